/*
 * Feeds IFF sample files built in memory to CWave's reader, as a stream and by path, and to its
 * probe. Tables of cases go through one shared runner, which gets the reader as a function;
 * accepted cases list the expected format and may add a check of single samples. The refused ones
 * show which defects stop a load instead of shortening it.
 */
#include <gtest/gtest.h>

#include "tests/support/ByteFile.h"
#include "tests/wave/WavFixtures.h"
#include "wave/Wave.h"

using test::Bytes;
using test::ChunkBe;
using test::Form;

namespace {

Bytes Vhdr(uint16_t rate, uint8_t compression = 0)
{
  Bytes b;
  // The body is 20 bytes, with the rate at offset 12 and the compression at offset 15.
  b.U32Be(0).U32Be(0).U32Be(0).U16Be(rate).U8(1).U8(compression).U32Be(0x10000);
  return ChunkBe("VHDR", b);
}

bool ReadStream(CWave& wave, FILE* fp)
{
  return wave.ReadIff(fp);
}

} // namespace

TEST(Iff, Reads8svxAnd16sv)
{
  Bytes name;
  name.Raw({'a', 'b', 'c', 'd', 'e', 'f', 'g'});
  // Chunk order does not matter, and a false BODY size is cut to the bytes present: 0xFFFFFF00
  // claimed with 3 held gives 3 frames.
  const test::ReaderCase cases[] = {
      {"8SVX with a 7-byte NAME before BODY",
       Form("8SVX", {Vhdr(8363), ChunkBe("NAME", name), ChunkBe("BODY", Bytes().Raw({0x7F, 0x80, 0x01}))}),
       true, 3, 1, 8, 1, 8363,
       [](const CWave& w) {
         // 8-bit values are divided by 127.5, so 127 gives about 0.996 and -128 slightly less than
         // -1.
         EXPECT_FLOAT_EQ(w.GetSample(0, 0), 127.0f / 127.5f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), -128.0f / 127.5f);
         EXPECT_FLOAT_EQ(w.GetSample(2, 0), 1.0f / 127.5f);
       }},
      {"16SV samples are read least significant byte first",
       Form("16SV", {Vhdr(16000), ChunkBe("BODY", Bytes().Raw({0xFF, 0x7F, 0x00, 0x01}))}), true, 2, 1, 16, 1,
       16000,
       [](const CWave& w) {
         // FF 7F is 32767 in this order; read big-endian, as the chunk sizes are, it would be
         // -129.
         EXPECT_EQ(w.GetSample(0, 0), 1.0f);
         EXPECT_FLOAT_EQ(w.GetSample(1, 0), 256.0f / 32767.0f);
       }},
      {"BODY before VHDR", Form("8SVX", {ChunkBe("BODY", Bytes().Raw({1, 2})), Vhdr(11025)}), true, 2, 1, 8,
       1, 11025},
      {"without VHDR the rate stays", Form("8SVX", {ChunkBe("BODY", Bytes().Raw({1, 2}))}), true, 2, 1, 8, 1,
       22050},
      {"a BODY larger than the file holds the bytes present",
       Form("8SVX", {Vhdr(8000), test::ChunkWithSize("BODY", 0xFFFFFF00, Bytes().Raw({1, 2, 3}))}), true, 3,
       1, 8, 1, 8000},
      {"an odd-sized 16SV BODY completes its last frame with silence",
       Form("16SV", {Vhdr(8000), test::ChunkWithSize("BODY", 100, Bytes().Raw({0, 1, 2}))}), true, 2, 1, 16,
       1, 8000, [](const CWave& w) { EXPECT_EQ(w.GetSample(1, 0), 0.0f); }},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
}

TEST(Iff, RefusesFilesWithoutSamplesOrWithCompressedOnes)
{
  // A missing VHDR is tolerated above, but one of 8 bytes refuses the file.
  const test::ReaderCase cases[] = {
      {"no BODY", Form("8SVX", {Vhdr(8000)}), false},
      {"Fibonacci-delta compression", Form("8SVX", {Vhdr(8000, 1), ChunkBe("BODY", Bytes().Raw({1, 2}))}),
       false},
      {"VHDR too short", Form("8SVX", {ChunkBe("VHDR", Bytes().Zeros(8)), ChunkBe("BODY", Bytes().Raw({1}))}),
       false},
      {"another form type", Form("ILBM", {ChunkBe("BODY", Bytes().Raw({1, 2}))}), false},
      {"a truncated header", Bytes().Id("FORM").U16(0), false},
  };
  for (const test::ReaderCase& c : cases)
    test::RunReaderCase(ReadStream, c);
}

TEST(Iff, ProbeAndPathReader)
{
  test::TempDir dir;
  const std::string path = dir.File("a.iff");
  // The forms hold no chunks, so the probe must answer from the form type alone, even where the
  // reader would refuse the file for lack of a BODY.
  for (const auto& [type, expected] :
       {std::pair{"8SVX", true}, {"16SV", true}, {"AIFF", false}, {"ILBM", false}}) {
    ASSERT_TRUE(test::WriteFile(path, Form(type, {}).Data()));
    EXPECT_EQ(CWave::IsIff(path.c_str()), expected) << type;
  }
  test::ExpectPathReaderSetsTheName([](CWave& w, const char* p) { return w.ReadIff(p); },
                                    Form("8SVX", {Vhdr(8000), ChunkBe("BODY", Bytes().Raw({1, 2}))}));
}
