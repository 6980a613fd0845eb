/*
 * Checks CMP3Decoder against files made by lame, by CMP3Encoder and by hand. The static helpers,
 * such as ScanFrames and ReadEncoderInfo, are tested on bytes in memory; Decode is tested on whole
 * files, with the scan's count serving as a yardstick for how many frames must come out. mpg123
 * supplies the reference samples. Hand-built frames cover what the scan misjudges, such as a
 * channel change it does not see. Both tools must be installed, and files go into the fixture's
 * temporary directory.
 */
#include "wave/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"
#include "wave/Mp3Encoder.h"
#include "wave/Wave.h"

namespace {

class Mp3DecoderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A failed assertion in SetUp keeps the test body from running, so a missing tool is reported
    // as such and not as a string of decoding errors.
    for (const char* tool : {"lame", "mpg123"})
      ASSERT_TRUE(test::HasTool(tool)) << tool << " is missing: run tools/install-deps";
  }

  // An MP3 made by lame from the test signal, with extra lame options.
  std::string Encode(const test::Pcm& pcm, const std::string& name, const std::vector<std::string>& options)
  {
    const std::string source = m_Dir.File(name + ".wav");
    const std::string encoded = m_Dir.File(name + ".mp3");
    // ASSERT would need a void return type, so a failure here is recorded and the path is returned
    // anyway. A second call with the same name overwrites the earlier pair of files.
    EXPECT_TRUE(test::WriteWav(source, pcm));
    std::vector<std::string> args = {"lame", "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(source);
    args.push_back(encoded);
    EXPECT_EQ(test::RunTool(args), 0);
    return encoded;
  }

  test::TempDir m_Dir;
};

// The context is the vector that the test paired with this callback in m_Progress; it must outlive
// the Decode call.
void Progress(float fraction, void* context)
{
  static_cast<std::vector<float>*>(context)->push_back(fraction);
}

// Bytes written MSB first, as MPEG audio stores its fields.
class BitWriter {
public:
  // Appends the low bits of value, highest first, and opens a new byte when the last one is full.
  // Put(0xFFF, 12) leaves 0xFF, 0xF0 with m_nBit at 4; four more one-bits then complete the second
  // byte.
  void Put(uint32_t value, int bits)
  {
    for (int i = bits - 1; i >= 0; --i) {
      if (m_nBit == 0)
        m_Bytes.push_back(0);
      if ((value >> i) & 1)
        m_Bytes.back() |= static_cast<uint8_t>(0x80 >> m_nBit);
      m_nBit = (m_nBit + 1) % 8;
    }
  }
  // Pads with zero bytes up to the frame length. The length must not be below what was written,
  // since resize would then cut the frame.
  std::vector<uint8_t> Take(size_t bytes)
  {
    m_Bytes.resize(bytes, 0);
    return m_Bytes;
  }

private:
  std::vector<uint8_t> m_Bytes;
  // Next free bit in the last byte, counted from the top; 0 means that the next bit starts a new
  // byte.
  int m_nBit = 0;
};

// An MPEG-1 layer I frame at 44100 Hz without padding: mono at 32 kbit/s
// (32 bytes) or stereo at 64 kbit/s (68 bytes), with subband 0 carrying
// 4-bit samples so that it decodes to a signal.
std::vector<uint8_t> LayerOneFrame(bool stereo, int seed)
{
  BitWriter w;
  w.Put(0xFFF, 12);
  w.Put(1, 1);               // MPEG-1
  w.Put(3, 2);               // layer I
  w.Put(1, 1);               // no CRC
  w.Put(stereo ? 2 : 1, 4);  // 64 or 32 kbit/s
  w.Put(0, 2);               // 44100 Hz
  w.Put(0, 1);               // no padding
  w.Put(0, 1);               // private
  w.Put(stereo ? 0 : 3, 2);  // stereo or mono
  w.Put(0, 2);               // mode extension
  w.Put(0, 1);               // copyright
  w.Put(1, 1);               // original
  w.Put(0, 2);               // emphasis
  const int channels = stereo ? 2 : 1;
  // The allocation table has one 4-bit code for each subband and channel. Code 3 selects 4-bit
  // samples, and 0 leaves the subband empty, with no scale factor or samples to follow.
  for (int sb = 0; sb < 32; ++sb)
    for (int c = 0; c < channels; ++c)
      w.Put(sb == 0 ? 3 : 0, 4);  // 4 bits a sample in subband 0
  for (int c = 0; c < channels; ++c)
    w.Put(8 + 4 * c, 6);  // scale factors
  for (int s = 0; s < 12; ++s)
    for (int c = 0; c < channels; ++c)
      w.Put(static_cast<uint32_t>((s * 5 + seed + 7 * c) % 15), 4);
  // The fields take 214 bits in mono and 396 in stereo, so 27 and 50 bytes; Take fills up the rest
  // of the frame.
  return w.Take(stereo ? 68 : 32);
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts)
{
  std::vector<uint8_t> all;
  for (const auto& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A layer III header at 44100 Hz, 128 kbit/s, MPEG-1: 417 bytes, 418
// padded; mono or joint stereo.
std::vector<uint8_t> LayerThreeHeader(bool padded, bool mono)
{
  // The third byte holds bit rate index 9 and rate index 0, with 2 added for the padding bit; 144
  // x 128000 / 44100 is rounded down to 417. The top two bits of the last byte are the mode: 3 for
  // mono, 1 for joint stereo.
  return {0xFF, 0xFB, static_cast<uint8_t>(padded ? 0x92 : 0x90), static_cast<uint8_t>(mono ? 0xC4 : 0x44)};
}

// Frame bodies made of decoy headers (MPEG-2 layer III, stereo): a scan
// that misjudges a frame length lands among them and counts them.
std::vector<uint8_t> DecoyBody(size_t bytes)
{
  static const uint8_t decoy[] = {0xFF, 0xF3, 0x10, 0x00};
  std::vector<uint8_t> body(bytes);
  // The body begins with a complete decoy, so even a scan that stepped over just the four header
  // bytes would show up as extra frames.
  for (size_t i = 0; i < bytes; ++i)
    body[i] = decoy[i % 4];
  return body;
}

}  // namespace

TEST_F(Mp3DecoderTest, SkipsAnId3v2TagOfVersionsTwoToFour)
{
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t tagSize;
  };
  // A tag is a 10-byte header plus a size held in four bytes of seven bits: 2, 1 at the end means
  // 2 x 128 + 1 = 257, so 267 in total. Top bits are masked off, which makes 0x81, 0x81 count as
  // 129, and a size past the end is limited to the file's length.
  const Case cases[] = {
      {"version 3", {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1}, 267},
      {"version 2", {'I', 'D', '3', 2, 0, 0, 0, 0, 0, 5}, 15},
      {"version 4", {'I', 'D', '3', 4, 0, 0, 0, 0, 1, 0}, 138},
      {"version 5", {'I', 'D', '3', 5, 0, 0, 0, 0, 0, 5}, 0},
      {"version 1", {'I', 'D', '3', 1, 0, 0, 0, 0, 0, 5}, 0},
      {"not a tag", {'I', 'D', '4', 3, 0, 0, 0, 0, 0, 5}, 0},
      {"seven bits a byte", {'I', 'D', '3', 3, 0, 0, 0x80, 0x80, 0x81, 0x81}, 129 + 10},
      {"header cut short", {'I', 'D', '3', 3, 0, 0, 0}, 0},
      {"tag larger than the file", {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 1, 2}, 12},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    if (bytes.size() == 10)
      bytes.resize(1000, 0);  // a file longer than its tag
    // A value that no row expects, so that a path leaving tagSize unset shows up.
    uint32_t tagSize = 99;
    CMP3Decoder::SkipId3v2(bytes.data(), static_cast<uint32_t>(bytes.size()), tagSize);
    EXPECT_EQ(tagSize, c.tagSize) << c.name;
  }
}

TEST_F(Mp3DecoderTest, ScanWalksFrameHeadersByTheirLengths)
{
  using Bytes = std::vector<uint8_t>;
  // Bodies are four bytes shorter than their frames, as the header comes first: 4 + 413 = 417, and
  // 4 + 414 = 418 with padding.
  const Bytes mono = Concat({LayerThreeHeader(false, true), DecoyBody(413)});
  const Bytes monoPadded = Concat({LayerThreeHeader(true, true), DecoyBody(414)});
  const Bytes stereo = Concat({LayerThreeHeader(false, false), DecoyBody(413)});
  // MPEG-2 layer III, 22050 Hz, 64 kbit/s, mono: 576 / 8 x 64000 / 22050 = 208.
  const Bytes mpeg2 = Concat({{0xFF, 0xF3, 0x80, 0xC4}, DecoyBody(204)});
  // MPEG-1 layer II, 48000 Hz, 192 kbit/s, mono: 144 x 192000 / 48000 = 576.
  const Bytes layer2 = Concat({{0xFF, 0xFD, 0xA4, 0xC4}, DecoyBody(572)});
  // Claims 20 bytes after its header, 30 in all; the 20 bytes of 0x55 in the row that uses it are
  // the tag's content, and the seven zeros behind them are junk to step over.
  const Bytes id3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
  struct Case {
    const char* name;
    Bytes bytes;
    int64_t samples;
    int rate;
    int channels;
    uint32_t tagSize;
  };
  // One stereo frame is enough to make the result 2 channels, while the rate is that of the last
  // frame. A header with a reserved field, or cut off by the end, adds no samples. Without a frame
  // the results are 0 samples, 44100 Hz and mono.
  const Case cases[] = {
      {"417 and 418 bytes", Concat({mono, monoPadded, mono}), 3 * 1152, 44100, 1, 0},
      {"a stereo frame makes it stereo", Concat({mono, stereo, mono}), 3 * 1152, 44100, 2, 0},
      {"MPEG-2 frames hold 576", Concat({mpeg2, mpeg2}), 2 * 576, 22050, 1, 0},
      {"the last frame's rate", Concat({mono, layer2}), 2 * 1152, 48000, 1, 0},
      {"after a tag and junk", Concat({id3, Bytes(20, 0x55), Bytes(7, 0), mono, mono}), 2 * 1152, 44100, 1,
       30},
      {"a reserved rate is skipped", Concat({{0xFF, 0xFB, 0x9C, 0xC4}, Bytes(20, 0), mono}), 1152, 44100, 1,
       0},
      {"the reserved layer is no frame", Concat({{0xFF, 0xF9, 0x92, 0x04}, Bytes(20, 0), mono}), 1152, 44100,
       1, 0},
      {"a header cut by the end", Concat({mono, {0xFF, 0xFB, 0x90}}), 1152, 44100, 1, 0},
      {"a sync byte at the very end", Concat({mono, {0xFF}}), 1152, 44100, 1, 0},
      {"nothing", Bytes(100, 0), 0, 44100, 1, 0},
      {"empty", Bytes(), 0, 44100, 1, 0},
  };
  for (const Case& c : cases) {
    // An exact-size copy: reading past it is caught by the sanitizers.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
    std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
    int64_t samples = -1;
    int rate = 0;
    int channels = 0;
    uint32_t tagSize = 99;
    CMP3Decoder::ScanFrames(exact.get(), static_cast<uint32_t>(c.bytes.size()), samples, rate, channels,
                            tagSize);
    EXPECT_EQ(samples, c.samples) << c.name;
    EXPECT_EQ(rate, c.rate) << c.name;
    EXPECT_EQ(channels, c.channels) << c.name;
    EXPECT_EQ(tagSize, c.tagSize) << c.name;
  }
}

TEST_F(Mp3DecoderTest, EstimatesFramesWithoutOverflowForLargeFiles)
{
  // The estimate counts whole seconds of 16000 bytes, times 44100: 100000 / 16000 gives 6, hence
  // 264600, and 15999 bytes give 0. For 4000000000 bytes it is 250000 x 44100, which needs a
  // 64-bit result.
  struct Case {
    uint64_t bytes;
    int64_t frames;
  };
  for (const Case& c :
       {Case{100000, 264600}, Case{15999, 0}, Case{300000000, 826875000}, Case{4000000000, 11025000000}}) {
    EXPECT_EQ(CMP3Decoder::EstimateFrames(c.bytes), c.frames) << c.bytes;
  }
}

TEST_F(Mp3DecoderTest, DecodesRealFilesAsTheReferenceDecoderDoes)
{
  // With lame's information frame the file opens as exactly the frames
  // lame was given, aligned with the source as the reference decoder (which
  // drops the same delays) gives them; without it, every decoded frame.
  struct Case {
    const char* name;
    int channels;
    int rate;
    int frames;
    std::vector<std::string> options;
    bool infoFrame;
  };
  const std::vector<std::string> tagged = {"-b", "128", "--add-id3v2", "--tt", "Title", "--pad-id3v2-size",
                                           "777"};
  // None of the lengths is a multiple of the samples in a frame, so a file that came back with its
  // padding still attached would have a wrong frame count. The -t option makes lame leave out the
  // information frame.
  const Case cases[] = {
      {"stereo 192 kbit/s", 2, 44100, 44100, {"-b", "192"}, true},
      {"mono 128 kbit/s", 1, 44100, 30011, {"-b", "128"}, true},
      {"MPEG-2 stereo", 2, 22050, 20000, {"-b", "64"}, true},
      {"behind an ID3v2 tag", 2, 44100, 20000, tagged, true},
      {"VBR", 2, 44100, 33333, {"-V", "2"}, true},
      {"MPEG-2 VBR mono", 1, 16000, 7001, {"-V", "5"}, true},
      {"no info frame", 2, 48000, 10000, {"-b", "160", "-t"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string encoded = Encode(test::MakeSignal(c.frames, c.channels, c.rate), "signal", c.options);
    const std::string reference = m_Dir.File("reference.wav");
    ASSERT_EQ(test::RunTool({"mpg123", "-q", "-e", "f32", "-w", reference, encoded}), 0);

    std::vector<float> fractions;
    CWave wave;
    CMP3Decoder decoder;
    // Decode clears m_Progress when it ends, so the callback has to be set again before another
    // decode that should report.
    decoder.m_Progress = {Progress, &fractions};
    ASSERT_EQ(decoder.Decode(encoded.c_str(), &wave), 0);
    EXPECT_FALSE(decoder.m_Progress) << "cleared at the end";
    EXPECT_EQ(wave.GetChannelCount(), c.channels);
    EXPECT_EQ(wave.GetSampleRate(), c.rate);
    EXPECT_EQ(wave.GetBitsPerSample(), 16);
    EXPECT_STREQ(wave.GetFileName(), encoded.c_str());

    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> bytes = CMP3Decoder::LoadFile(encoded.c_str(), size);
    ASSERT_TRUE(bytes);
    int64_t samples = 0;
    int rate = 0;
    int channels = 0;
    uint32_t tagSize = 0;
    CMP3Decoder::ScanFrames(bytes.get(), size, samples, rate, channels, tagSize);
    // MPEG-1 layer III frames hold 1152 samples; the MPEG-2 ones, used for the rates below 32000
    // Hz, hold 576.
    const int perFrame = c.rate < 32000 ? 576 : 1152;
    // Every frame decodes, the last one too; one progress report for each
    // audio frame, the last at 1.
    EXPECT_EQ(wave.GetFrameCount(), c.infoFrame ? c.frames : samples);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0f);
    // The scan counts the information frame like an audio frame, but it holds no sound and gets no
    // report, hence the 1 taken off.
    EXPECT_EQ(fractions.size(), static_cast<size_t>(samples / perFrame - (c.infoFrame ? 1 : 0)));

    test::Pcm decoded;
    ASSERT_TRUE(test::ReadWav(reference, decoded));
    ASSERT_EQ(decoded.channels, c.channels);
    if (c.infoFrame) {
      EXPECT_EQ(decoded.Frames(), c.frames) << "the reference drops the same samples";
    }
    const std::vector<double> ours = test::SamplesOf(wave);
    // The search spans 3000 frames but must settle on 0: a delay left in the sound would appear
    // here as a shift, even where the length happened to be right.
    const int lag = test::BestLag(decoded.samples, ours, c.channels, 3000);
    EXPECT_EQ(lag, 0);
    EXPECT_GT(test::SnrDb(decoded.samples, ours, c.channels, lag), 60.0) << "lag " << lag;
  }
}

TEST_F(Mp3DecoderTest, ReadsTheDelaysOfTheInformationFrame)
{
  const std::string cbr = Encode(test::MakeSignal(5000, 2, 44100), "cbr", {"-b", "128"});
  const std::string vbr = Encode(test::MakeSignal(5000, 1, 22050), "vbr", {"-V", "4"});
  const std::string plain = Encode(test::MakeSignal(5000, 2, 44100), "plain", {"-b", "128", "-t"});
  struct Case {
    const char* name;
    std::string path;
    bool found;
    uint32_t frameBytes;
    int samplesPerFrame;
  };
  // A frameBytes of 0 skips the length check, which the -V row needs as it has no fixed bit rate.
  // At 128 kbit/s and 44100 Hz the length is 417.
  const Case cases[] = {
      {"CBR Info frame", cbr, true, 417, 1152},
      {"VBR Xing frame, MPEG-2", vbr, true, 0, 576},
      {"no information frame", plain, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> bytes = CMP3Decoder::LoadFile(c.path.c_str(), size);
    ASSERT_TRUE(bytes);
    CMP3Decoder::EncoderInfo info;
    ASSERT_EQ(CMP3Decoder::ReadEncoderInfo(bytes.get(), size, 0, info), c.found);
    if (!c.found)
      continue;
    if (c.frameBytes) {
      EXPECT_EQ(info.nFrameBytes, c.frameBytes);
    }
    EXPECT_EQ(info.nSamplesPerFrame, c.samplesPerFrame);
    EXPECT_EQ(info.nDelay, 576) << "lame's delay";
    // lame pads to whole frames: delay + sound + padding fill the frames.
    int64_t samples = 0;
    int rate = 0;
    int channels = 0;
    uint32_t tagSize = 0;
    CMP3Decoder::ScanFrames(bytes.get(), size, samples, rate, channels, tagSize);
    // The information frame's own samples come off first. What remains has to be 576 + 5000 +
    // padding, so a wrongly read padding is caught without knowing its value beforehand.
    EXPECT_EQ(samples - info.nSamplesPerFrame, info.nDelay + 5000 + info.nPadding);
  }
}

TEST_F(Mp3DecoderTest, ADamagedInformationFrameIsDecodedAsAudio)
{
  // Each row spoils one part of lame's information frame; the file then
  // decodes as a file without one: every frame, the first one included.
  constexpr int kFrames = 3000;
  const std::string encoded = Encode(test::MakeSignal(kFrames, 2, 44100), "tagged", {"-b", "128"});
  const std::vector<uint8_t> original = test::ReadFile(encoded);
  // A mark that is absent gives the size of the file, which the two ASSERT_LT checks turn into a
  // failure before an offset is used.
  auto find = [&](const char* text) {
    const auto at = std::search(original.begin(), original.end(), text, text + 4);
    return static_cast<size_t>(at - original.begin());
  };
  const size_t info = find("Info");
  const size_t lame = find("LAME");
  ASSERT_LT(info, 100u);
  ASSERT_LT(lame, 200u);
  struct Case {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // Delay and padding share three bytes, 12 bits each, starting 21 bytes after the beginning of
  // the encoder's name. Filled with 0xFF they read 4095 and 4095, 8190 together.
  const Case cases[] = {
      {"no Xing or Info mark", info, {'I', 'n', 'f', 'x'}},
      {"another encoder's extension", lame, {'X', 'Y', 'Z', 'W'}},
      {"delay and padding longer than the file", lame + 21, {0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = original;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
    const std::string path = m_Dir.File("damaged.mp3");
    ASSERT_TRUE(test::WriteFile(path, bytes));
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> loaded = CMP3Decoder::LoadFile(path.c_str(), size);
    int64_t samples = 0;
    int rate = 0;
    int channels = 0;
    uint32_t tagSize = 0;
    CMP3Decoder::ScanFrames(loaded.get(), size, samples, rate, channels, tagSize);
    CWave wave;
    CMP3Decoder decoder;
    ASSERT_EQ(decoder.Decode(path.c_str(), &wave), 0);
    EXPECT_EQ(wave.GetFrameCount(), samples);
    // A lower bound that does not rest on the scan: the sound, the 1152 samples of the information
    // frame now kept, and the encoder delay give 3000 + 1152 + 576 = 4728.
    EXPECT_GE(wave.GetFrameCount(), kFrames + 1152 + 576);
  }
  // A buffer cut inside the tag holds no information frame.
  CMP3Decoder::EncoderInfo parsed;
  // The unspoiled bytes must be accepted, or the refusals that follow would prove nothing.
  EXPECT_TRUE(CMP3Decoder::ReadEncoderInfo(original.data(), static_cast<uint32_t>(original.size()), 0, parsed));
  // Ends one byte before the delay field, which starts at lame + 21.
  EXPECT_FALSE(CMP3Decoder::ReadEncoderInfo(original.data(), static_cast<uint32_t>(lame + 20), 0, parsed));
  EXPECT_FALSE(CMP3Decoder::ReadEncoderInfo(nullptr, 0, 0, parsed));
}

TEST_F(Mp3DecoderTest, AMonoPartIsDuplicatedIntoBothChannels)
{
  const std::string mono = Encode(test::MakeSignal(11025, 1, 44100), "mono", {"-b", "128", "-t"});
  test::Pcm wide = test::MakeSignal(11025, 2, 44100);
  // Plain stereo (-m s) codes left and right separately, and -t on both files keeps an information
  // frame out of the middle of the joined stream.
  const std::string stereo = Encode(wide, "stereo", {"-b", "128", "-t", "-m", "s"});
  const std::string joined = m_Dir.File("joined.mp3");
  ASSERT_TRUE(test::WriteFile(joined, Concat({test::ReadFile(mono), test::ReadFile(stereo)})));
  CWave wave;
  CMP3Decoder decoder;
  ASSERT_EQ(decoder.Decode(joined.c_str(), &wave), 0);
  ASSERT_EQ(wave.GetChannelCount(), 2);
  int same = 0;
  int different = 0;
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    const bool equal = wave.GetSample(f, 0) == wave.GetSample(f, 1);
    // The mono part lasts at least 11025 frames, so the first 9000 lie well inside it. The stretch
    // from 9000 to 16000 holds the join with its delay and padding, and is not judged.
    if (f < 9000)
      same += equal;
    else if (f > 16000)
      different += !equal;
  }
  EXPECT_EQ(same, 9000);
  // Left and right of a stereo sound can meet on the same value now and then, so nine tenths of
  // the frames are enough.
  EXPECT_GT(different, (wave.GetFrameCount() - 16000) * 9 / 10);
}

TEST_F(Mp3DecoderTest, AStereoBlockTurnsAMonoContainerStereoAndItGrows)
{
  // Layer I frame lengths as the scan computes them run two bytes past the
  // real ones, so it misses every other frame: it sees mono frames only and
  // too few of them. The decoder meets the stereo frames and the missing
  // length while it decodes.
  std::vector<std::vector<uint8_t>> frames;
  // Even frames are mono, odd ones stereo. The scan gives the 32-byte mono frame a length of 34,
  // which lands behind the sync of the stereo frame at 32; the next header it finds is the mono
  // one at 32 + 68 = 100.
  for (int i = 0; i < 40; ++i)
    frames.push_back(LayerOneFrame(i % 2 == 1, i));
  const std::vector<uint8_t> bytes = Concat(frames);
  int64_t samples = 0;
  int rate = 0;
  int channels = 0;
  uint32_t tagSize = 0;
  CMP3Decoder::ScanFrames(bytes.data(), static_cast<uint32_t>(bytes.size()), samples, rate, channels,
                          tagSize);
  // These two are preconditions: if the scan saw stereo or 40 frames, the container would start
  // out right and neither change would be exercised.
  ASSERT_EQ(channels, 1);
  ASSERT_EQ(samples, 20 * 384);

  const std::string path = m_Dir.File("layer1.mp2");
  ASSERT_TRUE(test::WriteFile(path, bytes));
  CWave wave;
  CMP3Decoder decoder;
  ASSERT_EQ(decoder.Decode(path.c_str(), &wave), 0);
  EXPECT_EQ(wave.GetChannelCount(), 2);
  // The scan announced 20 x 384 = 7680 frames and 15360 must come out, so the container grows and
  // gains a channel while it already holds decoded samples.
  EXPECT_EQ(wave.GetFrameCount(), 40 * 384);
  int monoSame = 0;
  int stereoDifferent = 0;
  double energy = 0;
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    const float l = wave.GetSample(f, 0);
    const float r = wave.GetSample(f, 1);
    energy += l * l;
    if ((f / 384) % 2 == 0)
      monoSame += l == r;
    else
      stereoDifferent += l != r;
  }
  // Silence would also have equal channels, so the count of equal samples means something only if
  // there is a signal.
  EXPECT_GT(energy, 1.0) << "the frames decode to a signal";
  EXPECT_EQ(monoSame, 20 * 384) << "mono blocks, also those before the change, fill both channels";
  EXPECT_GT(stereoDifferent, 20 * 384 / 2);
}

TEST_F(Mp3DecoderTest, EndsExactlyAtTheDecodedLength)
{
  const std::string encoded = Encode(test::MakeSignal(11025, 2, 44100), "short", {"-b", "128", "-t"});
  CWave plain;
  CMP3Decoder decoder;
  ASSERT_EQ(decoder.Decode(encoded.c_str(), &plain), 0);

  // Headers the scan counts (a bad bit rate with padding) but libmad
  // rejects: the container is cut to what decoded.
  std::vector<uint8_t> bytes = test::ReadFile(encoded);
  for (int i = 0; i < 30; ++i)
    bytes.insert(bytes.end(), {0xFF, 0xFB, 0xF2, 0x44});
  const std::string padded = m_Dir.File("padded.mp3");
  ASSERT_TRUE(test::WriteFile(padded, bytes));
  CWave wave;
  // The same decoder object is used a second time, so this also shows that a decode leaves nothing
  // behind that disturbs the next.
  ASSERT_EQ(decoder.Decode(padded.c_str(), &wave), 0);
  EXPECT_EQ(wave.GetFrameCount(), plain.GetFrameCount());
  EXPECT_EQ(std::vector<double>(test::SamplesOf(wave)), test::SamplesOf(plain));
}

TEST_F(Mp3DecoderTest, AFileWithoutFramesIsSizedByEstimateAndFails)
{
  const std::string path = m_Dir.File("noise.mp3");
  std::vector<uint8_t> bytes(100000);
  // The remainder is taken before the mask, as & binds last, so the bytes stay within 0 to 0x7F.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>((i * 37 + 11) % 0xFF & 0x7F);  // never a sync byte
  ASSERT_TRUE(test::WriteFile(path, bytes));
  CWave wave;
  CMP3Decoder decoder;
  // The container is set up before decoding and keeps its size after the failure: 100000 / 16000
  // gives 6 whole seconds, and 6 x 44100 = 264600. Mono and 44100 Hz are what the scan reports
  // without a frame.
  EXPECT_EQ(decoder.Decode(path.c_str(), &wave), -1);
  EXPECT_EQ(wave.GetFrameCount(), 264600);
  EXPECT_EQ(wave.GetChannelCount(), 1);
  EXPECT_EQ(wave.GetSampleRate(), 44100);
  EXPECT_STREQ(wave.GetFileName(), CWave::kDefaultFileName) << "the name is set on success only";
}

TEST_F(Mp3DecoderTest, UnreadableAndDamagedFilesFail)
{
  const std::string empty = m_Dir.File("empty.mp3");
  ASSERT_TRUE(test::MakeEmptyFile(empty));
  // A tag that claims a megabyte in a file of 500 bytes.
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0x40, 0, 0};
  tag.resize(500, 0xFF);
  const std::string cutTag = m_Dir.File("tag.mp3");
  ASSERT_TRUE(test::WriteFile(cutTag, tag));
  // The last path is the directory itself: it exists, but cannot be read as a file.
  for (const std::string& path : {m_Dir.File("missing.mp3"), empty, cutTag, m_Dir.Path()}) {
    CWave wave;
    CMP3Decoder decoder;
    EXPECT_EQ(decoder.Decode(path.c_str(), &wave), -1) << path;
  }
  CMP3Decoder decoder;
  EXPECT_EQ(decoder.Decode(empty.c_str(), nullptr), -1);
  // Starts at 7 to show that a failed load sets the size to 0.
  uint32_t size = 7;
  EXPECT_FALSE(CMP3Decoder::LoadFile(m_Dir.File("missing.mp3").c_str(), size));
  EXPECT_EQ(size, 0u);
}

TEST_F(Mp3DecoderTest, TwoDecodesAtOnceEachFillTheirOwnContainer)
{
  const std::string a = Encode(test::MakeSignal(88200, 2, 44100), "a", {"-b", "192"});
  const std::string b = Encode(test::MakeSignal(66150, 1, 22050), "b", {"-b", "64"});
  CWave aAlone;
  CWave bAlone;
  std::vector<float> aAloneFractions;
  std::vector<float> bAloneFractions;
  // Decoding the files one after the other first gives the samples and reports that the threads
  // have to reproduce.
  CMP3Decoder decoder;
  decoder.m_Progress = {Progress, &aAloneFractions};
  ASSERT_EQ(decoder.Decode(a.c_str(), &aAlone), 0);
  decoder.m_Progress = {Progress, &bAloneFractions};
  ASSERT_EQ(decoder.Decode(b.c_str(), &bAlone), 0);

  CWave aWave;
  CWave bWave;
  // Decode gives 0 or -1 in these tests, so -9 would reveal a thread that did not store its
  // result.
  int aResult = -9;
  int bResult = -9;
  std::vector<float> aFractions;
  std::vector<float> bFractions;
  // The thread has its own decoder, container and report vector, and shares just the read-only
  // path. A difference from the earlier run therefore points to state shared between decoders.
  std::thread first([&] {
    CMP3Decoder own;
    own.m_Progress = {Progress, &aFractions};
    aResult = own.Decode(a.c_str(), &aWave);
  });
  std::thread second([&] {
    CMP3Decoder own;
    own.m_Progress = {Progress, &bFractions};
    bResult = own.Decode(b.c_str(), &bWave);
  });
  // Results are compared after both joins, which order the threads' writes before the reads here.
  first.join();
  second.join();
  ASSERT_EQ(aResult, 0);
  ASSERT_EQ(bResult, 0);
  EXPECT_EQ(test::SamplesOf(aWave), test::SamplesOf(aAlone));
  EXPECT_EQ(test::SamplesOf(bWave), test::SamplesOf(bAlone));
  EXPECT_EQ(aFractions, aAloneFractions);
  EXPECT_EQ(bFractions, bAloneFractions);
  EXPECT_EQ(aAlone.GetFrameCount(), 88200);
  EXPECT_EQ(bAlone.GetFrameCount(), 66150);
}

TEST_F(Mp3DecoderTest, DecodesWhatOurEncoderWrote)
{
  const test::Pcm pcm = test::MakeSignal(30000, 2, 44100);
  CWave source;
  ASSERT_TRUE(source.Create(44100, 2, 16, 30000, 1));
  for (size_t i = 0; i < pcm.samples.size(); ++i)
    source.m_pSamples[i] = static_cast<float>(pcm.samples[i]);
  const std::string path = m_Dir.File("ours.mp3");
  CMP3Encoder encoder;
  ASSERT_EQ(encoder.Encode(path.c_str(), &source), CMP3Encoder::kOk);
  CWave wave;
  CMP3Decoder decoder;
  ASSERT_EQ(decoder.Decode(path.c_str(), &wave), 0);
  EXPECT_EQ(wave.GetChannelCount(), 2);
  // The export writes the information frame, so the sound comes back with
  // its own length and in place; exporting it again changes neither.
  EXPECT_EQ(wave.GetFrameCount(), 30000);
  const int lag = test::BestLag(pcm.samples, test::SamplesOf(wave), 2, 3000);
  EXPECT_EQ(lag, 0);
  EXPECT_GT(test::SnrDb(pcm.samples, test::SamplesOf(wave), 2, lag, 100), 15.0);
  // A second round trip makes errors add up: a delay that was written but not removed would
  // lengthen the sound or shift it against the first source.
  const std::string again = m_Dir.File("again.mp3");
  ASSERT_EQ(encoder.Encode(again.c_str(), &wave), CMP3Encoder::kOk);
  CWave twice;
  ASSERT_EQ(decoder.Decode(again.c_str(), &twice), 0);
  EXPECT_EQ(twice.GetFrameCount(), 30000);
  EXPECT_EQ(test::BestLag(pcm.samples, test::SamplesOf(twice), 2, 3000), 0);
}

TEST_F(Mp3DecoderTest, DecodesMpegAudioInsideAWavFile)
{
  const std::string encoded = Encode(test::MakeSignal(22050, 2, 44100), "inner", {"-b", "128", "-t"});
  const std::vector<uint8_t> mp3 = test::ReadFile(encoded);
  test::Bytes wav;
  // The RIFF size covers 4 bytes for WAVE, 8 + 30 = 38 for the format chunk, 8 for the data
  // header, and the MPEG stream.
  wav.Id("RIFF").U32(static_cast<uint32_t>(4 + 38 + 8 + mp3.size())).Id("WAVE");
  // Format 0x55 is MPEG layer III, and 16000 is the byte rate of 128 kbit/s. The 30 bytes are 16
  // of basic format, a two-byte extension size and the 12 bytes that it announces.
  wav.Id("fmt ").U32(30).U16(0x55).U16(2).U32(44100).U32(16000).U16(1).U16(0);
  wav.U16(12).U16(1).U32(2).U16(417).U16(1).U16(1393);
  wav.Id("data").U32(static_cast<uint32_t>(mp3.size()));
  std::vector<uint8_t> bytes = wav.Data();
  bytes.insert(bytes.end(), mp3.begin(), mp3.end());
  const std::string path = m_Dir.File("mpeg.wav");
  ASSERT_TRUE(test::WriteFile(path, bytes));

  CWave plain;
  CWave inside;
  CMP3Decoder decoder;
  ASSERT_EQ(decoder.Decode(encoded.c_str(), &plain), 0);
  ASSERT_EQ(decoder.Decode(path.c_str(), &inside), 0);
  EXPECT_EQ(inside.GetChannelCount(), 2);
  // The header in front must leave no trace: neither extra samples nor a shift against the bare
  // stream.
  EXPECT_EQ(test::SamplesOf(inside), test::SamplesOf(plain));
  EXPECT_STREQ(inside.GetFileName(), path.c_str());
}
