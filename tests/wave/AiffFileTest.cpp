/*
 * Tests the AIFF reader of CWave on files built in memory. Small helpers assemble the COMM and
 * SSND chunks, Form wraps them, and each table row pairs the resulting bytes with the outcome
 * expected from the stream reader. One table holds files that must load, with their frames,
 * channels, bits, format tag and rate in that order, and the other holds files that must be
 * refused. The last test covers the file type probe and the reader that takes a path.
 */
#include <gtest/gtest.h>

#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;
using test::ChunkBe;
using test::Form;

namespace {

// COMM with the rate as an 80-bit extended value (exponent, mantissa).
Bytes Comm(uint16_t channels, uint32_t frames, uint16_t bits, uint16_t exponent, uint64_t mantissa)
{
  // The body comes to 18 bytes: 2 for channels, 4 for frames, 2 for bits and 10 for the rate.
  Bytes b;
  b.U16Be(channels).U32Be(frames).U16Be(bits).U16Be(exponent);
  b.U32Be(static_cast<uint32_t>(mantissa >> 32)).U32Be(static_cast<uint32_t>(mantissa));
  return ChunkBe("COMM", b);
}

Bytes Comm22050(uint16_t channels, uint32_t frames, uint16_t bits)
{
  // The exponent is biased by 16383, so 0x400D means 2 to the 14th. The mantissa has its top bit
  // as the units, which makes the value 0xAC44 / 2 = 44100 / 2 = 22050. One exponent higher gives
  // 44100.
  return Comm(channels, frames, bits, 0x400D, 0xAC44000000000000);
}

Bytes Ssnd(const Bytes& samples, uint32_t offset = 0)
{
  Bytes b;
  // The offset field counts filler bytes between the 8-byte SSND header and the first sample, so
  // that many zeros go in front of the samples. The second field is the block size, left at 0.
  b.U32Be(offset).U32Be(0).Zeros(offset).Append(samples);
  return ChunkBe("SSND", b);
}

Bytes Be16(std::initializer_list<int16_t> values)
{
  Bytes b;
  for (int16_t v : values)
    b.U16Be(static_cast<uint16_t>(v));
  return b;
}

bool ReadStream(CWave& wave, FILE* fp)
{
  // ReadAiff takes either a stream or a path; this wrapper picks the stream form for
  // RunReaderCase.
  return wave.ReadAiff(fp);
}

} // namespace

TEST(Aiff, ReadsTheRateChannelsAndSamples)
{
  const test::ReaderCase cases[] = {
      {"16-bit stereo at 22050 Hz", Form("AIFF", {Comm22050(2, 2, 16), Ssnd(Be16({32767, -32767, 256, 0}))}), true,
       2, 2, 16, 1, 22050,
       [](const CWave& w) {
         // 16-bit samples are divided by 32767, so 32767 and -32767 land exactly on 1 and -1.
         EXPECT_EQ(w.GetSample(0, 0), 1.0f);
         EXPECT_EQ(w.GetSample(0, 1), -1.0f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), 256.0f / 32767.0f);
       }},
      {"44100 Hz", Form("AIFF", {Comm(1, 1, 16, 0x400E, 0xAC44000000000000), Ssnd(Be16({1}))}), true, 1, 1, 16, 1,
       44100},
      {"22050.5 Hz keeps its integer part",
       Form("AIFF", {Comm(1, 1, 16, 0x400D, 0xAC45000000000000), Ssnd(Be16({1}))}), true, 1, 1, 16, 1, 22050},
      {"8-bit signed", Form("AIFF", {Comm22050(1, 3, 8), Ssnd(Bytes().Raw({0x7F, 0x80, 0x00}))}), true, 3, 1, 8, 1,
       22050,
       [](const CWave& w) {
         // 8-bit samples are signed in AIFF and scaled by 127.5, so neither end reaches exactly 1:
         // 0x80 is -128 and gives about -1.004.
         EXPECT_FLOAT_EQ(w.GetSample(0, 0), 127.0f / 127.5f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), -128.0f / 127.5f);
       }},
      {"24-bit big-endian", Form("AIFF", {Comm22050(1, 2, 24), Ssnd(Bytes().Raw({0x40, 0, 0, 0xC0, 0, 0}))}), true,
       2, 1, 24, 1, 22050,
       [](const CWave& w) {
         // 0x400000 is 2 to the 22nd, half of the 24-bit full scale of 2 to the 23rd. Bytes taken
         // in the wrong order would give a value near zero.
         EXPECT_EQ(w.GetSample(0, 0), 0.5f);
         EXPECT_EQ(w.GetSample(1, 0), -0.5f);
       }},
      {"32-bit big-endian", Form("AIFF", {Comm22050(1, 1, 32), Ssnd(Bytes().U32Be(0xC0000000))}), true, 1, 1, 32, 1,
       22050, [](const CWave& w) { EXPECT_EQ(w.GetSample(0, 0), -0.5f); }},
      {"SSND before COMM", Form("AIFF", {Ssnd(Be16({100, 200})), Comm22050(1, 2, 16)}), true, 2, 1, 16, 1, 22050,
       [](const CWave& w) { EXPECT_FLOAT_EQ(w.GetSample(1, 0), 200.0f / 32767.0f); }},
      {"the SSND offset is skipped", Form("AIFF", {Comm22050(1, 1, 16), Ssnd(Be16({300}), 6)}), true, 1, 1, 16, 1,
       22050, [](const CWave& w) { EXPECT_FLOAT_EQ(w.GetSample(0, 0), 300.0f / 32767.0f); }},
      {"an odd chunk and its pad byte before COMM",
       Form("AIFF", {ChunkBe("NAME", Bytes().Raw({'a', 'b', 'c'})), Comm22050(1, 1, 16), Ssnd(Be16({5}))}), true, 1,
       1, 16, 1, 22050},
      {"COMM counts fewer frames than SSND holds", Form("AIFF", {Comm22050(1, 2, 16), Ssnd(Be16({1, 2, 3, 4}))}),
       true, 2, 1, 16, 1, 22050},
      {"COMM counts more frames than there are: the frames present, the partial one completed",
       Form("AIFF", {Comm22050(2, 1000, 16), Ssnd(Be16({1, 2, 3}))}), true, 2, 2, 16, 1, 22050,
       [](const CWave& w) { EXPECT_EQ(w.GetSample(1, 1), 0.0f); }},
      {"zero frames", Form("AIFF", {Comm22050(1, 0, 16), Ssnd(Bytes())}), true, 0, 1, 16, 1, 22050},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
}

TEST(Aiff, RefusesFilesWithoutSoundOrWithFormatsItCannotDecode)
{
  // Apart from the empty file, each row spoils one thing in an otherwise plain file. For the
  // rates, 0xC00D is 0x400D with the sign bit set, 0x4040 stands for 2 to the 65th, and an
  // exponent of 0x7FFF marks infinity.
  const test::ReaderCase cases[] = {
      {"no SSND", Form("AIFF", {Comm22050(1, 10, 16)}), false},
      {"no COMM", Form("AIFF", {Ssnd(Be16({1, 2}))}), false},
      {"12-bit samples", Form("AIFF", {Comm22050(1, 1, 12), Ssnd(Be16({16}))}), false},
      {"0 channels", Form("AIFF", {Comm22050(0, 1, 16), Ssnd(Be16({1}))}), false},
      {"17 channels", Form("AIFF", {Comm22050(17, 1, 16), Ssnd(Be16({1}))}), false},
      {"COMM too short", Form("AIFF", {ChunkBe("COMM", Bytes().Zeros(10)), Ssnd(Be16({1}))}), false},
      {"negative rate", Form("AIFF", {Comm(1, 1, 16, 0xC00D, 0xAC44000000000000), Ssnd(Be16({1}))}), false},
      {"rate beyond 32 bits", Form("AIFF", {Comm(1, 1, 16, 0x4040, 0x8000000000000000), Ssnd(Be16({1}))}),
       false},
      {"infinite rate", Form("AIFF", {Comm(1, 1, 16, 0x7FFF, 0x8000000000000000), Ssnd(Be16({1}))}), false},
      {"AIFC is another form", Form("AIFC", {Comm22050(1, 1, 16), Ssnd(Be16({1}))}), false},
      {"the file ends inside COMM", Form("AIFF", {Bytes().Id("COMM").U32Be(18).U16Be(1)}), false},
      {"empty", Bytes(), false},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
}

TEST(Aiff, ProbeAndPathReader)
{
  test::TempDir dir;
  const std::string path = dir.File("a.aif");
  // A form without any chunks is enough for the probe, which therefore does not depend on COMM or
  // SSND being there.
  ASSERT_TRUE(test::WriteFile(path, Form("AIFF", {}).Data()));
  EXPECT_TRUE(CWave::IsAiff(path.c_str()));
  ASSERT_TRUE(test::WriteFile(path, Form("AIFC", {}).Data()));
  EXPECT_FALSE(CWave::IsAiff(path.c_str()));
  EXPECT_FALSE(CWave::IsAiff(dir.File("missing").c_str()));
  test::ExpectPathReaderSetsTheName([](CWave& w, const char* p) { return w.ReadAiff(p); },
                                    Form("AIFF", {Comm22050(1, 1, 16), Ssnd(Be16({1}))}));
}
