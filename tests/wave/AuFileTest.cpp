/*
 * Tests the reader of CWave for AU files, which are a big-endian header followed by raw samples.
 * Header builds the start of a file and each table row appends the sample bytes, then states
 * whether the stream reader must accept the result and with which frames, channels, bits, format
 * tag and rate. The last test covers the file type probe and the reader that takes a path.
 */
#include <gtest/gtest.h>

#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;

namespace {

Bytes Header(uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels, uint32_t offset = 24)
{
  Bytes b;
  b.Id(".snd").U32Be(offset).U32Be(size).U32Be(encoding).U32Be(rate).U32Be(channels);
  // The six fields take 24 bytes, so an offset of 40 adds 16 bytes of filler. Offsets of 8 or
  // 100000 add none: those rows need a header whose offset points to a place where no data can
  // start.
  b.Zeros(offset > 24 && offset < 1024 ? offset - 24 : 0);
  return b;
}

bool ReadStream(CWave& wave, FILE* fp)
{
  return wave.ReadAu(fp);
}

} // namespace

TEST(Au, ReadsTheThreeEncodings)
{
  const test::ReaderCase cases[] = {
      {"mono 8-bit, 1000 bytes", Header(1000, 2, 8000, 1).Zeros(1000), true, 1000, 1, 8, 1, 8000},
      {"stereo 16-bit, 4000 bytes", Header(4000, 3, 44100, 2).Zeros(4000), true, 1000, 2, 16, 1, 44100},
      {"4 channels of 16 bits, 8000 bytes", Header(8000, 3, 48000, 4).Zeros(8000), true, 1000, 4, 16, 1,
       48000},
      {"16-bit big-endian values", Header(4, 3, 8000, 1).U16Be(0x7FFF).U16Be(0x8001), true, 2, 1, 16, 1, 8000,
       [](const CWave& w) {
         // 0x7FFF is 32767 and 0x8001 is -32767, the two values that the division by 32767 turns
         // into exactly 1 and -1.
         EXPECT_EQ(w.GetSample(0, 0), 1.0f);
         EXPECT_EQ(w.GetSample(1, 0), -1.0f);
       }},
      {"8-bit signed values", Header(2, 2, 8000, 1).Raw({0x7F, 0x80}), true, 2, 1, 8, 1, 8000,
       [](const CWave& w) { EXPECT_FLOAT_EQ(w.GetSample(1, 0), -128.0f / 127.5f); }},
      {"mu-law keeps its tag", Header(2, 1, 8000, 1).Raw({0xFF, 0x00}), true, 2, 1, 8, 7, 8000,
       [](const CWave& w) {
         // Mu-law bytes are stored inverted, so 0xFF is silence and 0x00 the largest negative
         // value, -32124. The wave still reports 8 bits and tag 7, although its samples are
         // decoded.
         EXPECT_EQ(w.GetSample(0, 0), 0.0f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), -32124.0f / 32767.0f);
       }},
      {"a data offset past the header", Header(2, 3, 8000, 1, 40).U16Be(100), true, 1, 1, 16, 1, 8000,
       [](const CWave& w) { EXPECT_FLOAT_EQ(w.GetSample(0, 0), 100.0f / 32767.0f); }},
      {"an unknown size means to the end of the file", Header(0xFFFFFFFF, 3, 8000, 1).Zeros(10), true, 5, 1,
       16, 1, 8000},
      {"a size past the end holds the bytes present", Header(100000, 2, 8000, 1).Zeros(10), true, 10, 1, 8, 1,
       8000},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
}

TEST(Au, RefusesWhatItCannotDecode)
{
  // The data sizes match the headers where they can, as with 17 channels of 2 bytes making one
  // whole frame of 34, so that the named fault alone causes the refusal.
  const test::ReaderCase cases[] = {
      {"32-bit linear has no decoder here", Header(8, 5, 8000, 1).Zeros(8), false},
      {"0 channels", Header(8, 3, 8000, 0).Zeros(8), false},
      {"17 channels", Header(34, 3, 8000, 17).Zeros(34), false},
      {"a data offset inside the header", Header(8, 3, 8000, 1, 8).Zeros(8), false},
      {"a data offset past the end of the file", Header(8, 3, 8000, 1, 100000).Zeros(8), false},
      {"a rate beyond 32-bit signed", Header(8, 3, 0x80000000, 1).Zeros(8), false},
      {"a truncated header", Bytes().Id(".snd").U32Be(24), false},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
}

TEST(Au, ProbeAndPathReader)
{
  test::TempDir dir;
  const std::string path = dir.File("a.au");
  // The four magic bytes alone satisfy the probe; the reversed magic written below must not.
  ASSERT_TRUE(test::WriteFile(path, Bytes().Id(".snd").Data()));
  EXPECT_TRUE(CWave::IsAu(path.c_str()));
  ASSERT_TRUE(test::WriteFile(path, Bytes().Id("dns.").Data()));
  EXPECT_FALSE(CWave::IsAu(path.c_str()));
  test::ExpectPathReaderSetsTheName([](CWave& w, const char* p) { return w.ReadAu(p); },
                                    Header(2, 3, 8000, 1).U16Be(1));
}
