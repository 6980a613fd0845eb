/*
 * Checks copying a range of a sound to the clipboard as a WAV image and pasting such an image
 * back. The fixture installs an in-memory clipboard, so a test can compare the copied bytes with
 * Header plus samples, or plant an image of its own before a paste. Copy tests fix the byte
 * layout, clipping and range rules; paste tests cover the round trip and the refusal of malformed
 * images, after which the sound must be as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Clipboard.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;

namespace {

// Installs an in-memory clipboard for one test.
class ClipboardTest : public testing::Test {
protected:
  void SetUp() override { platform::InstallClipboard(&m_Clipboard); }
  // The clipboard is a member of the fixture and is installed by address, so it is taken out
  // before the member is destroyed.
  void TearDown() override { platform::InstallClipboard(nullptr); }
  platform::CMemoryClipboard m_Clipboard;
};

// The image up to the samples, 48 bytes long. The RIFF size is the data size plus 40: 4 for WAVE,
// 8 + 20 for the fmt chunk and 8 for the data chunk's own head. The fmt body is 20 bytes, the
// usual 16 and two zero words.
Bytes Header(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize)
{
  const uint32_t align = bits / 8u * channels;
  Bytes b;
  b.Id("RIFF").U32(dataSize + 40).Id("WAVE").Id("fmt ").U32(20);
  b.U16(tag).U16(channels).U32(rate).U32(align * rate).U16(static_cast<uint16_t>(align)).U16(bits);
  b.U16(0).U16(0).Id("data").U32(dataSize);
  return b;
}

std::vector<uint8_t> Clip(platform::CMemoryClipboard& clipboard)
{
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(clipboard.GetWaveData(bytes));
  return bytes;
}

} // namespace

TEST_F(ClipboardTest, CopyWritesTheHeaderAndTheRangeUpToButNotIncludingItsEnd)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(22050, 2, 16, 20, 1));
  for (int f = 0; f < 20; ++f) {
    // Half a step above each integer, so that truncation lands on it.
    wave.SetSample(f, 0, (f + 0.5f) / 32767.0f);
    wave.SetSample(f, 1, -(f + 0.5f) / 32767.0f);
  }
  // The ends are given in reverse and still select frames 5, 6 and 7: three frames of 4 bytes make
  // the data size 12.
  ASSERT_TRUE(wave.CopyToClipboard(8, 5));
  Bytes expected = Header(1, 2, 22050, 16, 12);
  expected.I16(5).I16(-5).I16(6).I16(-6).I16(7).I16(-7);
  EXPECT_EQ(Clip(m_Clipboard), expected.Data());

  ASSERT_TRUE(wave.CopyToClipboard(10, 10));
  EXPECT_EQ(Clip(m_Clipboard), Header(1, 2, 22050, 16, 0).Data()) << "an empty range has a zero data size";
  ASSERT_TRUE(wave.CopyToClipboard(0, 20)) << "the end is exclusive, so the frame count is a valid end";
  // 20 frames x 2 channels x 2 bytes are 80, after the 48-byte head.
  EXPECT_EQ(Clip(m_Clipboard).size(), 48u + 80u);
}

TEST_F(ClipboardTest, CopyEncodesEveryWidthAndClipsIntegers)
{
  struct Case {
    const char* name;
    int bits, tag;
    Bytes samples;
  };
  // The inputs are 1.5, -3.0 and 0.5. Integer formats clip the first two to full scale, and the
  // negative end differs by width: 16-bit stops at -32767, while 24-bit reaches the lowest value,
  // bytes 00 00 80. For 0.5, 16-bit truncates 16383.5 to 16383. Float formats store the inputs as
  // they are.
  const Case cases[] = {
      {"8-bit", 8, 1, Bytes().Raw({255, 1, 192})},
      {"16-bit", 16, 1, Bytes().I16(32767).I16(-32767).I16(16383)},
      {"24-bit", 24, 1, Bytes().Raw({0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x00, 0x00, 0x40})},
      {"32-bit integer", 32, 1, Bytes().I32(INT32_MAX).I32(-INT32_MAX).I32(1 << 30)},
      {"32-bit float, not clipped", 32, 3, Bytes().F32(1.5f).F32(-3.0f).F32(0.5f)},
      {"64-bit float", 64, 3, Bytes().F64(1.5).F64(-3.0).F64(0.5)},
  };
  for (const Case& c : cases) {
    CWave wave;
    ASSERT_TRUE(wave.Create(8000, 1, c.bits, 3, c.tag));
    wave.SetSample(0, 0, 1.5f);
    wave.SetSample(1, 0, -3.0f);
    wave.SetSample(2, 0, 0.5f);
    ASSERT_TRUE(wave.CopyToClipboard(0, 3)) << c.name;
    // The 8-bit row has three data bytes, and the comparison allows no pad byte after them.
    Bytes expected = Header(static_cast<uint16_t>(c.tag), 1, 8000, static_cast<uint16_t>(c.bits),
                            static_cast<uint32_t>(c.samples.Size()));
    expected.Append(c.samples);
    EXPECT_EQ(Clip(m_Clipboard), expected.Data()) << c.name;
  }
}

TEST_F(ClipboardTest, CopyRefusesARangeOutsideTheSoundAndNeedsAClipboard)
{
  CWave wave;
  // Marker content: a refused copy must leave what was on the clipboard.
  m_Clipboard.SetWaveData(reinterpret_cast<const uint8_t*>("old"), 3);
  EXPECT_FALSE(wave.CopyToClipboard(-1, 5));
  // A new CWave holds 4410 frames, so 4411 is the first end that is out of range.
  EXPECT_FALSE(wave.CopyToClipboard(0, 4411));
  EXPECT_EQ(Clip(m_Clipboard), (std::vector<uint8_t>{'o', 'l', 'd'}));
  platform::InstallClipboard(nullptr);
  EXPECT_FALSE(wave.CopyToClipboard(0, 10));
  EXPECT_FALSE(wave.PasteFromClipboard());
}

TEST_F(ClipboardTest, PasteReplacesFormatAndSamplesButNotTheRest)
{
  CWave source;
  ASSERT_TRUE(source.Create(96000, 3, 24, 50, 1));
  for (int f = 0; f < 50; ++f)
    for (int c = 0; c < 3; ++c)
      source.SetSample(f, c, static_cast<float>(std::sin(f * 0.3 + c)));
  ASSERT_TRUE(source.CopyToClipboard(10, 40));

  CWave target;
  test::FillWithSomething(target);
  ASSERT_TRUE(target.PasteFromClipboard());
  EXPECT_EQ(target.GetFrameCount(), 30);
  EXPECT_EQ(target.GetChannelCount(), 3);
  EXPECT_EQ(target.GetSampleRate(), 96000);
  EXPECT_EQ(target.GetBitsPerSample(), 24);
  // Pasted frame f is source frame f + 10, since the copy began at 10. The tolerance is one 24-bit
  // step.
  for (int f = 0; f < 30; ++f)
    for (int c = 0; c < 3; ++c)
      ASSERT_NEAR(target.GetSample(f, c), source.GetSample(f + 10, c), 1.0 / 8388608) << f << "/" << c;
  EXPECT_EQ(target.m_Markers.GetCount(), 1) << "the paste command owns markers, loops, automation and name";
  EXPECT_TRUE(target.m_Loops.HasLoops());
  EXPECT_STREQ(target.GetFileName(), "before.wav");
}

TEST_F(ClipboardTest, PasteDecodesEveryWidthTheCopyWrites)
{
  // The first entry names the pair type, which the bare braces after it then take.
  for (const auto& [bits, tag] : {std::pair{8, 1}, {16, 1}, {24, 1}, {32, 1}, {32, 3}, {64, 3}}) {
    CWave source;
    ASSERT_TRUE(source.Create(44100, 2, bits, 100, tag));
    for (int f = 0; f < 100; ++f)
      for (int c = 0; c < 2; ++c)
        source.SetSample(f, c, static_cast<float>(std::cos(f * 0.1 + c)) * 0.9f);
    ASSERT_TRUE(source.CopyToClipboard(0, 100));
    CWave target;
    ASSERT_TRUE(target.PasteFromClipboard()) << bits << "/" << tag;
    ASSERT_EQ(target.GetFrameCount(), 100);
    EXPECT_EQ(target.GetFormatTag(), tag);
    // One quantisation step is allowed for 8 and 16 bits. For the wider formats 1e-6 is enough, as
    // a 24-bit step is about 1.2e-7.
    const double step = bits == 8 ? 1.0 / 127 : bits == 16 ? 1.0 / 32767 : 1e-6;
    // 100 frames of two channels are 200 interleaved samples.
    for (int64_t i = 0; i < 200; ++i)
      ASSERT_NEAR(target.m_pSamples[i], source.m_pSamples[i], step) << bits << "/" << tag << " at " << i;
  }
}

TEST_F(ClipboardTest, PasteChecksEveryOffsetAndSizeAndChangesNothingOnFailure)
{
  struct Case {
    const char* name;
    Bytes image;
    bool accepted;
    int frames;
  };
  // The RIFF size is 0 here and the image is still accepted, so acceptance doesn't hinge on that
  // field.
  Bytes extensible;
  extensible.Id("RIFF").U32(0).Id("WAVE").Append(
      test::Chunk("fmt ", test::ExtensibleFmtBody(1, 8000, 16, 1)));
  extensible.Id("data").U32(2).I16(100);
  Bytes withList = Header(1, 1, 8000, 16, 4);
  withList.I16(1).I16(2);
  Bytes listFirst;
  listFirst.Id("RIFF").U32(0).Id("WAVE").Append(test::Fmt(1, 1, 8000, 16));
  // The LIST body has an odd size of 3, so the step to the data chunk has to include its pad byte.
  listFirst.Append(test::Chunk("LIST", Bytes().Zeros(3))).Id("data").U32(2).I16(5);
  const Case cases[] = {
      {"a plain image", Header(1, 1, 8000, 16, 4).I16(1).I16(2), true, 2},
      {"a chunk between fmt and data is stepped over", listFirst, true, 1},
      {"data size past the end: the frames present", Header(1, 1, 8000, 16, 4000).I16(1).I16(2), true, 2},
      {"data size of 2^32 - 1", Header(1, 2, 8000, 16, 0xFFFFFFFF).I16(1).I16(2).I16(3), true, 2},
      {"extensible PCM", extensible, true, 1},
      {"17 channels", Header(1, 17, 8000, 16, 34).Zeros(34), false, 0},
      {"0 channels", Header(1, 0, 8000, 16, 4).Zeros(4), false, 0},
      {"0 bits", Header(1, 1, 8000, 0, 4).Zeros(4), false, 0},
      {"a tag without a decoder", Header(0x11, 1, 8000, 4, 4).Zeros(4), false, 0},
      {"16-bit float has no decoder", Header(3, 1, 8000, 16, 4).Zeros(4), false, 0},
      {"not RIFF", Bytes().Id("RIFX").U32(40).Id("WAVE").Zeros(40), false, 0},
      {"not WAVE", Bytes().Id("RIFF").U32(40).Id("WAVF").Zeros(40), false, 0},
      {"fmt size past the end", Bytes().Id("RIFF").U32(40).Id("WAVE").Id("fmt ").U32(0x7FFFFFFF).U16(1),
       false, 0},
      {"no data chunk", Bytes().Id("RIFF").U32(0).Id("WAVE").Append(test::Fmt(1, 1, 8000, 16)), false, 0},
      {"no fmt chunk", Bytes().Id("RIFF").U32(0).Id("WAVE").Append(test::Chunk("data", Bytes().I16(1))),
       false, 0},
      {"eleven bytes", Bytes().Id("RIFF").U32(0).Raw({'W', 'A', 'V'}), false, 0},
      {"nothing", Bytes(), false, 0},
  };
  for (const Case& c : cases) {
    m_Clipboard.SetWaveData(c.image.Data().data(), c.image.Size());
    CWave wave;
    // Filled anew for each row, so that ExpectUnchanged has known contents to compare with.
    test::FillWithSomething(wave);
    EXPECT_EQ(wave.PasteFromClipboard(), c.accepted) << c.name;
    if (c.accepted)
      EXPECT_EQ(wave.GetFrameCount(), c.frames) << c.name;
    else
      test::ExpectUnchanged(wave, c.name);
  }
  m_Clipboard.Clear();
  CWave wave;
  EXPECT_FALSE(wave.PasteFromClipboard()) << "no wave data on the clipboard";
}
