/*
 * Checks CMP3Encoder in two ways. With the real lame library it encodes a test signal, reads the
 * header bits of the first frame and has the lame tool decode the file for comparison with the
 * source. With a scripted library put in its place, the tests see the settings, chunk sizes and
 * 16-bit samples that reach the library, and can make a chosen chunk fail. FakeLame::Reset comes
 * before an encode whose record is read, and TearDown puts the real library back for the next
 * test.
 */
#include "wave/Mp3Encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"
#include "wave/LameLibrary.h"
#include "wave/Wave.h"

namespace {

class Mp3EncoderTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(test::HasTool("lame")) << "lame is missing: run tools/install-deps"; }
  // The replacement is set through a free function and not tied to an object here, so without this
  // call it could reach a later test. TearDown also runs after a failed assertion.
  void TearDown() override { platform::ClearLibraryReplacements(); }

  std::vector<std::string> FilesInDir() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted for comparison with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir m_Dir;
};

void Fill(CWave& wave, const test::Pcm& pcm)
{
  ASSERT_TRUE(wave.Create(pcm.rate, pcm.channels, 16, static_cast<int>(pcm.Frames()), 1));
  for (size_t i = 0; i < pcm.samples.size(); ++i)
    wave.m_pSamples[i] = static_cast<float>(pcm.samples[i]);
}

void Progress(float fraction, void* context)
{
  static_cast<std::vector<float>*>(context)->push_back(fraction);
}

// The four bytes of the MPEG header at offset at.
struct FrameHeader {
  bool sync;
  // Raw field codes, not decoded values: version 3 is MPEG-1, layer 1 is layer III, and protection
  // 1 means that no CRC follows.
  int version, layer, protection, bitrateIndex, rateIndex, privateBit, mode, copyright, original, emphasis;
};

// The caller makes sure that b holds four bytes from at on. With 0xFB as the second byte, the
// version is (0xFB >> 3) & 3 = 3 and the layer (0xFB >> 1) & 3 = 1.
FrameHeader HeaderAt(const std::vector<uint8_t>& b, size_t at)
{
  FrameHeader h{};
  h.sync = b[at] == 0xFF && (b[at + 1] & 0xE0) == 0xE0;
  h.version = (b[at + 1] >> 3) & 3;
  h.layer = (b[at + 1] >> 1) & 3;
  h.protection = b[at + 1] & 1;
  h.bitrateIndex = b[at + 2] >> 4;
  h.rateIndex = (b[at + 2] >> 2) & 3;
  h.privateBit = b[at + 2] & 1;
  h.mode = b[at + 3] >> 6;
  h.copyright = (b[at + 3] >> 3) & 1;
  h.original = (b[at + 3] >> 2) & 1;
  h.emphasis = b[at + 3] & 3;
  return h;
}

}  // namespace

TEST_F(Mp3EncoderTest, BitrateOutsideTwentyTo320IsIgnored)
{
  struct Case {
    int value;
    int result;
  };
  // Both limits are accepted, and a refused value leaves the 128 that a new encoder starts with.
  for (const Case& c :
       {Case{19, 128}, Case{321, 128}, Case{320, 320}, Case{20, 20}, Case{0, 128}, Case{-5, 128}}) {
    CMP3Encoder encoder;
    encoder.SetBitrate(c.value);
    EXPECT_EQ(encoder.GetBitrate(), c.result) << c.value;
  }
}

TEST_F(Mp3EncoderTest, EncodesWhatTheReferenceDecoderGivesBackFrameForFrame)
{
  struct Case {
    int channels;
    int rate;
    int frames;
    int bitrate;
    int version;  // 3 MPEG-1, 2 MPEG-2
    int mode;     // 1 joint stereo, 3 mono
    int bitrateIndex;
  };
  // The meaning of the index depends on the version: in MPEG-1 layer III 9 is 128 kbit/s and 14 is
  // 320, while in MPEG-2 8 is 64. The row with 1152 frames is a sound of exactly one MPEG-1 frame.
  const Case cases[] = {
      {2, 44100, 44100, 128, 3, 1, 9},
      {1, 44100, 30001, 128, 3, 3, 9},
      {2, 48000, 1152, 320, 3, 1, 14},
      {2, 22050, 20000, 64, 2, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << ", " << c.frames
                                    << " frames");
    const test::Pcm pcm = test::MakeSignal(c.frames, c.channels, c.rate);
    CWave wave;
    Fill(wave, pcm);
    const std::string path = m_Dir.File("out.mp3");
    std::vector<float> fractions;
    CMP3Encoder encoder;
    encoder.SetBitrate(c.bitrate);
    encoder.m_Progress = {Progress, &fractions};
    ASSERT_EQ(encoder.Encode(path.c_str(), &wave), CMP3Encoder::kOk);
    EXPECT_FALSE(encoder.m_Progress) << "the progress callback is cleared at the end";
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.front(), 0.0f);

    const std::vector<uint8_t> bytes = test::ReadFile(path);
    // Stops the test before the header and the first 200 bytes are read from a file too short for
    // them.
    ASSERT_GT(bytes.size(), 2000u);
    const FrameHeader first = HeaderAt(bytes, 0);
    ASSERT_TRUE(first.sync) << "the file starts with a frame, not a tag";
    EXPECT_EQ(first.version, c.version);
    EXPECT_EQ(first.layer, 1);
    EXPECT_EQ(first.protection, 1) << "no CRC";
    EXPECT_EQ(first.bitrateIndex, c.bitrateIndex);
    EXPECT_EQ(first.privateBit, 0);
    EXPECT_EQ(first.mode, c.mode);
    EXPECT_EQ(first.copyright, 0);
    EXPECT_EQ(first.original, 1);
    EXPECT_EQ(first.emphasis, 0);
    const std::string head(bytes.begin(), bytes.begin() + 200);
    EXPECT_NE(head.find("Info"), std::string::npos) << "the info frame records delay and padding";

    const std::string decodedPath = m_Dir.File("decoded.wav");
    ASSERT_EQ(test::RunTool({"lame", "--quiet", "--decode", path, decodedPath}), 0);
    test::Pcm decoded;
    ASSERT_TRUE(test::ReadWav(decodedPath, decoded));
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.rate, c.rate);
    // The decoder drops the delay and padding recorded in the info frame, so wrong numbers there
    // would change the length here or the lag below.
    EXPECT_EQ(decoded.Frames(), c.frames) << "the same length as the sound";
    EXPECT_EQ(test::BestLag(pcm.samples, decoded.samples, c.channels, 2000), 0);
    EXPECT_GT(test::SnrDb(pcm.samples, decoded.samples, c.channels, 0, 100), 15.0);
  }
}

TEST_F(Mp3EncoderTest, AMissingLibraryOrFunctionFailsBeforeAnyFileIsMade)
{
  CWave wave;
  const std::string path = m_Dir.File("out.mp3");
  struct Case {
    const char* replacement;
    int result;
  };
  // The first name cannot be loaded; the second loads but lacks the functions, and each has its
  // own result. The empty directory also rules out a leftover temporary file.
  for (const Case& c : {Case{"libquorvane-missing.so.0", CMP3Encoder::kLibraryMissing},
                        Case{QUORVANE_FAKE_EMPTY_LIBRARY, CMP3Encoder::kEntryPointMissing}}) {
    platform::SetLibraryReplacement(CLameLibrary::kLibraryName, c.replacement);
    CMP3Encoder encoder;
    EXPECT_EQ(encoder.Encode(path.c_str(), &wave), c.result) << c.replacement;
    EXPECT_TRUE(FilesInDir().empty()) << c.replacement;
  }
}

TEST_F(Mp3EncoderTest, RefusesMoreThanTwoChannelsWithoutTouchingTheLibrary)
{
  // With the library missing, any use of it would give kLibraryMissing.
  platform::SetLibraryReplacement(CLameLibrary::kLibraryName, "libquorvane-missing.so.0");
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 4, 16, 100, 1));
  CMP3Encoder encoder;
  EXPECT_EQ(encoder.Encode(m_Dir.File("out.mp3").c_str(), &wave), CMP3Encoder::kFailed);
  // A null sound is refused just as early, with kFailed and not kLibraryMissing.
  EXPECT_EQ(encoder.Encode(m_Dir.File("out.mp3").c_str(), nullptr), CMP3Encoder::kFailed);
  EXPECT_TRUE(FilesInDir().empty());
}

TEST_F(Mp3EncoderTest, AnUncreatableFileIsReported)
{
  CWave wave;
  CMP3Encoder encoder;
  // No replacement is set, so the library loads and the missing folder is the first thing to go
  // wrong.
  EXPECT_EQ(encoder.Encode(m_Dir.File("no-such-folder/out.mp3").c_str(), &wave),
            CMP3Encoder::kFileNotCreated);
}

namespace {

// The scripted libmp3lame, loaded by the test as well so that its record
// can be read after an encode.
class FakeLame {
public:
  // Opening the same file that the encoder will load gives both one loaded copy, so the calls the
  // encoder makes appear in the record read here.
  FakeLame()
  {
    platform::SetLibraryReplacement(CLameLibrary::kLibraryName, QUORVANE_FAKE_LAME);
    m_Library.Open(QUORVANE_FAKE_LAME);
    m_Library.Resolve("FakeLameReset", m_Reset);
    m_Library.Resolve("FakeLameCalls", m_Calls);
    m_Library.Resolve("FakeLameFramesOfCall", m_FramesOfCall);
    m_Library.Resolve("FakeLameCloses", m_Closes);
    m_Library.Resolve("FakeLameSetting", m_Setting);
    m_Library.Resolve("FakeLameSampleCount", m_SampleCount);
    m_Library.Resolve("FakeLameSample", m_Sample);
  }
  // The other members call straight through these pointers, so a test asserts this before it uses
  // them.
  bool IsReady() const
  {
    return m_Reset && m_Calls && m_FramesOfCall && m_Closes && m_Setting && m_SampleCount && m_Sample;
  }
  // failAt is the zero-based number of the encode call that is to fail; with -1 none does.
  void Reset(int failAt) { m_Reset(failAt); }
  std::vector<int> FramesOfCalls() const
  {
    std::vector<int> frames;
    for (int i = 0; i < m_Calls(); ++i)
      frames.push_back(m_FramesOfCall(i));
    return frames;
  }
  std::vector<int> Samples() const
  {
    std::vector<int> samples;
    for (int i = 0; i < m_SampleCount(); ++i)
      samples.push_back(m_Sample(i));
    return samples;
  }
  int Closes() const { return m_Closes(); }
  int Setting(int which) const { return m_Setting(which); }

private:
  // Keeps the library loaded for as long as the pointers below, which lead into it, are in use.
  platform::CDynamicLibrary m_Library;
  void (*m_Reset)(int) = nullptr;
  int (*m_Calls)() = nullptr;
  int (*m_FramesOfCall)(int) = nullptr;
  int (*m_Closes)() = nullptr;
  int (*m_Setting)(int) = nullptr;
  int (*m_SampleCount)() = nullptr;
  int (*m_Sample)(int) = nullptr;
};

}  // namespace

TEST_F(Mp3EncoderTest, ASoundOfOneChunkRunsTwoChunksButEncodesOnlyItsFrames)
{
  FakeLame fake;
  ASSERT_TRUE(fake.IsReady());
  fake.Reset(-1);
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 1152, 1));
  std::vector<float> fractions;
  CMP3Encoder encoder;
  encoder.m_Progress = {Progress, &fractions};
  const std::string path = m_Dir.File("out.mp3");
  ASSERT_EQ(encoder.Encode(path.c_str(), &wave), CMP3Encoder::kOk);
  // The chunk count is 1152 / 1152 + 1 = 2, and the second chunk has no frames left. Progress is
  // the chunk's number over that count, 0 / 2 and 1 / 2, so 1 is not reported.
  EXPECT_EQ(fake.FramesOfCalls(), (std::vector<int>{1152, 0}));
  EXPECT_EQ(fractions, (std::vector<float>{0.0f, 0.5f}));
  EXPECT_EQ(fake.Closes(), 1);
  // The chunks' bytes, the flushed tail, and the info frame written over
  // the start.
  const std::vector<uint8_t> bytes = test::ReadFile(path);
  // The scripted library gives one byte for a frame and four on flushing. "HEAD" replaces the
  // first four bytes and adds none, so the size stays 1152 + 4.
  ASSERT_EQ(bytes.size(), 1152u + 4u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "HEAD");
  EXPECT_EQ(bytes[4], 0xA5);
  EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "TAIL");
}

TEST_F(Mp3EncoderTest, PassesTheExportSettings)
{
  FakeLame fake;
  ASSERT_TRUE(fake.IsReady());
  struct Case {
    int channels, rate, bitrate, mode;
  };
  // The mode is not set by the caller but follows from the channel count: 1, joint stereo, for two
  // channels and 3, mono, for one.
  for (const Case& c : {Case{2, 44100, 192, 1}, Case{1, 32000, 64, 3}}) {
    fake.Reset(-1);
    CWave wave;
    ASSERT_TRUE(wave.Create(c.rate, c.channels, 16, 10, 1));
    CMP3Encoder encoder;
    encoder.SetBitrate(c.bitrate);
    ASSERT_EQ(encoder.Encode(m_Dir.File("out.mp3").c_str(), &wave), CMP3Encoder::kOk);
    EXPECT_EQ(fake.Setting(0), c.rate);
    EXPECT_EQ(fake.Setting(1), c.bitrate);
    EXPECT_EQ(fake.Setting(2), c.mode);
    EXPECT_EQ(fake.Setting(3), 2) << "quality of the high-quality preset";
    EXPECT_EQ(fake.Setting(4), 1) << "no bit reservoir";
    EXPECT_EQ(fake.Setting(5), 1) << "not a copy";
    EXPECT_EQ(fake.Setting(6), 1) << "info frame";
    EXPECT_EQ(fake.Setting(7), c.channels);
  }
}

TEST_F(Mp3EncoderTest, SamplesAreClippedAndTruncatedTo16Bits)
{
  FakeLame fake;
  ASSERT_TRUE(fake.IsReady());
  fake.Reset(-1);
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 4, 1));
  const float values[] = {1.5f, -1.5f, 0.5f, -0.5f, 1.0f / 32767.0f * 0.99f, -1.0f, NAN, 0.25f};
  std::memcpy(wave.m_pSamples, values, sizeof values);
  CMP3Encoder encoder;
  ASSERT_EQ(encoder.Encode(m_Dir.File("out.mp3").c_str(), &wave), CMP3Encoder::kOk);
  // Values are limited to -1 to 1, multiplied by 32767 and cut toward zero: 0.5 gives 16383.5, so
  // 16383, and -0.5 gives -16383. The lowest result is therefore -32767, not -32768, and NaN
  // becomes 0.
  EXPECT_EQ(fake.Samples(), (std::vector<int>{32767, -32767, 16383, -16383, 0, -32767, 0, 8191}));

  fake.Reset(-1);
  CWave mono;
  ASSERT_TRUE(mono.Create(44100, 1, 16, 3, 1));
  // Frame 1 is left alone and must arrive as 0, so Create has to hand out zeroed samples. The
  // three results also show that mono is passed on once and not doubled.
  mono.SetSample(0, 0, 0.5f);
  mono.SetSample(2, 0, -0.25f);
  ASSERT_EQ(encoder.Encode(m_Dir.File("mono.mp3").c_str(), &mono), CMP3Encoder::kOk);
  EXPECT_EQ(fake.Samples(), (std::vector<int>{16383, 0, -8191}));
}

TEST_F(Mp3EncoderTest, AFailedExportLeavesTheExistingFileUntouched)
{
  FakeLame fake;
  ASSERT_TRUE(fake.IsReady());
  const std::string path = m_Dir.File("song.mp3");
  const std::vector<uint8_t> original = {'o', 'l', 'd'};
  ASSERT_TRUE(test::WriteFile(path, original));
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 5000, 1));
  // 5000 frames make four chunks of 1152 and one of 392. Two chunks have succeeded by the time of
  // the failure, so encoded data already exists and must not have reached song.mp3.
  fake.Reset(2);  // the third chunk fails
  CMP3Encoder encoder;
  EXPECT_EQ(encoder.Encode(path.c_str(), &wave), CMP3Encoder::kFailed);
  EXPECT_EQ(test::ReadFile(path), original);
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"song.mp3"})) << "no partial file is left";
  EXPECT_EQ(fake.Closes(), 1) << "the stream is closed on failure";

  fake.Reset(-1);
  EXPECT_EQ(encoder.Encode(path.c_str(), &wave), CMP3Encoder::kOk);
  // The same encoder works again after the failure, and now the old three bytes are replaced: one
  // byte for each of the 5000 frames and the four of the flushed tail.
  EXPECT_EQ(test::ReadFile(path).size(), 5000u + 4u);
  EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"song.mp3"}));
}
