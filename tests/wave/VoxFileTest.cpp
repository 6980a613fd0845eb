/*
 * Checks that headerless VOX data is decoded as mono 16-bit sound at 8000 Hz, two samples to a
 * byte, from a stream and from a path.
 */
#include <gtest/gtest.h>

#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;

namespace {

bool ReadStream(CWave& wave, FILE* fp)
{
  return wave.ReadVox(fp);
}

} // namespace

TEST(Vox, TheWholeFileIsAdpcmAt8000Hz)
{
  const test::ReaderCase cases[] = {
      {"4000 bytes are one second", Bytes().Zeros(4000), true, 8000, 1, 16, 1, 8000},
      {"the first byte 0x77", Bytes().Raw({0x77}), true, 2, 1, 16, 1, 8000,
       [](const CWave& w) {
         // Code 7 adds 30 at first; the step then grows, so the second 7 adds 63 and reaches 93.
         EXPECT_FLOAT_EQ(w.GetSample(0, 0), 30.0f / 2048.0f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), 93.0f / 2048.0f);
       }},
      {"an empty file is an empty sound", Bytes(), true, 0, 1, 16, 1, 8000},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
  test::ExpectPathReaderSetsTheName([](CWave& w, const char* p) { return w.ReadVox(p); }, Bytes().Zeros(10));
}
