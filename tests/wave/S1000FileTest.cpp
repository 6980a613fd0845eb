/*
 * Builds small S1000 files in memory and checks that the reader takes rate and samples from them,
 * limits the frame count to the samples present, and that the probe refuses a header with a wrong
 * or cut-off mark.
 */
#include <gtest/gtest.h>

#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;

namespace {

// The 150-byte header with the probe's marks, a frame count and a rate.
Bytes Header(uint32_t frames, uint16_t rate, uint8_t second = 1)
{
  // The marks are byte 0, byte 1, byte 15 and the four bytes at 134; the frame count is at 26 and
  // the rate at 138. The tests rely on these offsets.
  Bytes b;
  b.U8(3).U8(second).Zeros(13).U8(0x80).Zeros(10).U32(frames).Zeros(104).U32(0xFFFF0000).U16(rate).Zeros(10);
  return b;
}

bool ReadStream(CWave& wave, FILE* fp)
{
  return wave.ReadS1000(fp);
}

} // namespace

TEST(S1000, ReadsTheHeaderAndTheMonoSamples)
{
  // A sample is value / 32767, so 32767 gives exactly 1.0. A bare header is a valid file of 0
  // frames, while 149 bytes fall one short of a header.
  const test::ReaderCase cases[] = {
      {"three frames", Header(3, 32000).I16(32767).I16(-32767).I16(0), true, 3, 1, 16, 1, 32000,
       [](const CWave& w) {
         EXPECT_EQ(w.GetSample(0, 0), 1.0f);
         EXPECT_EQ(w.GetSample(1, 0), -1.0f);
       }},
      {"more frames in the header than in the file", Header(0xFFFFFFFF, 44100).I16(5).I16(6), true, 2, 1, 16,
       1, 44100},
      {"a header alone", Header(10, 44100), true, 0, 1, 16, 1, 44100},
      {"fewer than 150 bytes", Bytes().Zeros(149), false},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
}

TEST(S1000, ProbeChecksItsFourMarks)
{
  test::TempDir dir;
  const std::string path = dir.File("s.s1000");
  struct Case {
    const char* name;
    Bytes bytes;
    bool expected;
  };
  Bytes noMark = Header(1, 1);
  std::vector<uint8_t> bytes = noMark.Data();
  bytes[15] = 0;
  // The last mark ends with byte 137, so a file of 137 bytes stops one byte before its end.
  const Case cases[] = {
      {"byte 1 = 0", Header(1, 8000, 0), true},
      {"byte 1 = 1", Header(1, 8000, 1), true},
      {"byte 1 = 2", Header(1, 8000, 2), false},
      {"137 bytes", Bytes().U8(3).U8(1).Zeros(13).U8(0x80).Zeros(121), false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(test::WriteFile(path, c.bytes.Data()));
    EXPECT_EQ(CWave::IsS1000(path.c_str()), c.expected) << c.name;
  }
  ASSERT_TRUE(test::WriteFile(path, bytes));
  EXPECT_FALSE(CWave::IsS1000(path.c_str())) << "byte 15 is not 0x80";
  test::ExpectPathReaderSetsTheName([](CWave& w, const char* p) { return w.ReadS1000(p); },
                                    Header(1, 8000).I16(1));
}
