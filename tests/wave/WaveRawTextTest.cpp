/*
 * Writes and reads headerless sample files and text dumps in a temporary folder and checks them
 * byte by byte or sample by sample. A raw file carries no description of itself, so the reader has
 * to be told the channels, rate, width, sign, byte order, offset and format that the writer used.
 * The refusal tests also check what a failed call leaves in the sound.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

TEST(WaveRaw, ImportSizesFramesFromTheFileAndOffset)
{
  test::TempDir dir;
  const std::string path = dir.File("raw.bin");
  std::vector<uint8_t> bytes(1001);
  bytes[1] = 0xFF;
  bytes[2] = 0x7F;  // with offset 1, frame 0 is 0x7FFF
  ASSERT_TRUE(test::WriteFile(path, bytes));
  struct Case {
    int64_t offset;
    int frames;
  };
  // Whole frames of two bytes are counted and an odd byte at the end is dropped: 1001 bytes from
  // offset 0 and the 1000 from offset 1 both give 500, and offset 999 leaves 2 bytes, one frame.
  // An offset past the end of the file does not fail; it gives the 500 frames of the whole file.
  for (const Case& c : {Case{1, 500}, Case{5000, 500}, Case{0, 500}, Case{999, 1}}) {
    CWave wave;
    wave.m_Markers.AddAt(3);
    wave.SetFileName("keep.wav");
    ASSERT_TRUE(wave.ReadRaw(path.c_str(), 1, 8000, 16, CWave::kSigned, CWave::kLittleEndian, c.offset, 1))
        << c.offset;
    EXPECT_EQ(wave.GetFrameCount(), c.frames) << c.offset;
    EXPECT_EQ(wave.GetSampleRate(), 8000);
    EXPECT_EQ(wave.m_Markers.GetCount(), 1) << "markers are left alone";
    EXPECT_STREQ(wave.GetFileName(), "keep.wav");
    if (c.offset == 1) {
      // The bytes FF 7F read as little-endian are 32767, the positive full scale, which maps to
      // exactly 1.
      EXPECT_EQ(wave.GetSample(0, 0), 1.0f);
    }
  }
}

TEST(WaveRaw, ImportRefusesBadParameters)
{
  test::TempDir dir;
  const std::string path = dir.File("raw.bin");
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(64, 0)));
  struct Case {
    const char* name;
    int channels, rate, bits, sign, order;
    int64_t offset;
    int format;
  };
  // Rows start from settings that are valid together (1 channel, 8000, 16 bits, 0, 2, 0, 1) and
  // spoil one value or one pairing. The last row is valid in itself, but a frame of 16 channels of
  // 8 bytes needs 128 bytes and the file has 64.
  const Case cases[] = {
      {"sign 2", 1, 8000, 16, 2, 2, 0, 1},        {"order 1", 1, 8000, 16, 0, 1, 0, 1},
      {"0 channels", 0, 8000, 16, 0, 2, 0, 1},    {"17 channels", 17, 8000, 16, 0, 2, 0, 1},
      {"12 bits", 1, 8000, 12, 0, 2, 0, 1},       {"format 2", 1, 8000, 16, 0, 2, 0, 2},
      {"rate 0", 1, 0, 16, 0, 2, 0, 1},           {"negative rate", 1, -5, 16, 0, 2, 0, 1},
      {"negative offset", 1, 8000, 16, 0, 2, -1, 1}, {"24-bit float", 1, 8000, 24, 0, 2, 0, 3},
      {"64-bit integer", 1, 8000, 64, 0, 2, 0, 1}, {"fewer bytes than a frame", 16, 8000, 64, 0, 2, 0, 3},
  };
  for (const Case& c : cases) {
    CWave wave;
    EXPECT_FALSE(wave.ReadRaw(path.c_str(), c.channels, c.rate, c.bits, c.sign, c.order, c.offset, c.format))
        << c.name;
    // A refused import must leave the sound's length alone; 4410 is the frame count this otherwise
    // untouched object reports.
    EXPECT_EQ(wave.GetFrameCount(), 4410) << c.name;
  }
  CWave wave;
  EXPECT_FALSE(wave.ReadRaw(dir.File("missing").c_str(), 1, 8000, 16, 0, 2, 0, 1));
}

TEST(WaveRaw, ExportWritesEveryFrameWithoutAHeader)
{
  test::TempDir dir;
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 2, 1));
  wave.SetSample(0, 0, 0.5f);
  wave.SetSample(1, 1, -1.0f);
  struct Case {
    int bits, sign, order, format;
    std::vector<uint8_t> expected;
  };
  // The samples are 0.5, 0, 0, -1. In 16 bits 0.5 * 32767 truncates to 16383, 3F FF with the high
  // byte first, and -1 becomes -32767, 80 01. In unsigned 8 bits 0.5 * 127 + 128.5 gives 192,
  // silence 128 and -1 gives 1. The float row has the low byte first.
  const Case cases[] = {
      {16, 0, 3, 1, {0x3F, 0xFF, 0, 0, 0, 0, 0x80, 0x01}},
      {8, 1, 2, 1, {192, 128, 128, 1}},
      {32, 0, 2, 3, {0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xBF}},
  };
  for (const Case& c : cases) {
    // The same file is used for 8, then 4, then 16 bytes, so the comparison also fails if a
    // shorter export leaves old bytes at the end.
    const std::string path = dir.File("out.raw");
    ASSERT_TRUE(wave.WriteRaw(path.c_str(), c.bits, c.sign, c.order, c.format)) << c.bits;
    EXPECT_EQ(test::ReadFile(path), c.expected) << c.bits;
  }
  EXPECT_FALSE(wave.WriteRaw(dir.File("bad.raw").c_str(), 24, 0, 2, 3)) << "no 24-bit float writer";
  EXPECT_FALSE(wave.WriteRaw(dir.File("bad.raw").c_str(), 64, 0, 2, 1));
  EXPECT_FALSE(wave.WriteRaw("/nonexistent-folder-quorvane/x.raw", 16, 0, 2, 1));
}

// Stored as 32-bit float, so samples come back bit for bit and can be compared with ASSERT_EQ. The
// 24 bits given to Create do not limit the values held in memory.
TEST(WaveRaw, RawRoundTripKeepsTheSamples)
{
  test::TempDir dir;
  CWave wave;
  ASSERT_TRUE(wave.Create(48000, 3, 24, 777, 1));
  for (int f = 0; f < 777; ++f)
    for (int c = 0; c < 3; ++c)
      wave.SetSample(f, c, static_cast<float>(std::sin(f * 0.01 + c)) * 0.9f);
  const std::string path = dir.File("rt.raw");
  ASSERT_TRUE(wave.WriteRaw(path.c_str(), 32, 0, 2, 3));
  CWave back;
  ASSERT_TRUE(back.ReadRaw(path.c_str(), 3, 48000, 32, 0, 2, 0, 3));
  ASSERT_EQ(back.GetFrameCount(), 777);
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i)
    ASSERT_EQ(back.m_pSamples[i], wave.m_pSamples[i]) << i;
}

TEST(WaveText, OneLinePerFrameWithTabsInTheCLocale)
{
  test::TempDir dir;
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 2, 1));
  wave.SetSample(0, 0, 0.5f);
  wave.SetSample(0, 1, -0.25f);
  wave.SetSample(1, 1, 1.0f);
  const std::string path = dir.File("samples.txt");
  ASSERT_TRUE(wave.WriteText(path.c_str(), 0));
  const std::vector<uint8_t> bytes = test::ReadFile(path);
  // Six decimals with a point, a tab after the last channel too, and a bare newline at the end of
  // the line.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0.500000\t-0.250000\t\n0.000000\t1.000000\t\n");
  ASSERT_TRUE(wave.WriteText(path.c_str(), 3));
  EXPECT_TRUE(test::ReadFile(path).empty()) << "other modes write an empty file";
  EXPECT_FALSE(wave.WriteText(path.c_str(), -1));
  EXPECT_FALSE(wave.WriteText("/nonexistent-folder-quorvane/s.txt", 0));
}
