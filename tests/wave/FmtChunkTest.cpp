/*
 * Checks the format chunk reader and writer against byte images built in memory. Each image read
 * starts at the size field, since Read runs once the id has been consumed, while Write puts out
 * the id itself. A table pairs the images with a result code and the four output values, and an id
 * appended to each shows where Read left the stream.
 */
#include "wave/FmtChunk.h"

#include <gtest/gtest.h>

#include "tests/support/ByteFile.h"

namespace {

// The 9s mark outputs that Read left alone: refused cases expect {1, 9, 9, 9}, so the tag falls
// back to 1 and the rest stays untouched. The order here is tag, channels, bits, rate, but Read
// takes the rate before the bits.
struct Format {
  uint16_t tag = 9, channels = 9, bits = 9;
  int32_t rate = 9;
};

test::Bytes PlainBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t extra = 0)
{
  test::Bytes body;
  // The size counts the extra bytes, so 2 of them make an 18-byte body whose extension size is 0.
  body.U32(16 + extra).U16(tag).U16(channels).U32(rate).U32(rate * channels * bits / 8)
      .U16(static_cast<uint16_t>(channels * bits / 8)).U16(bits).Zeros(extra);
  return body;
}

}  // namespace

TEST(FmtChunk, ReadsEveryAcceptedLayoutAndStopsAtTheNextChunk)
{
  struct Case {
    const char* name;
    test::Bytes chunk;
    int result;
    Format expected;
  };
  test::Bytes extensible;
  // 40 is 16 plain bytes, 2 for the extension size and 22 of extension: valid bits (2), channel
  // mask (4), sub-format (16).
  extensible.U32(40).U16(0xFFFE).U16(2).U32(48000).U32(288000).U16(6).U16(24);
  extensible.U16(22).U16(24).U32(3).Zeros(16);
  // Extensible bodies with a standard sub-format {code-0000-0010-8000-00AA00389B71}.
  auto withSubFormat = [](uint16_t code, uint16_t bits) {
    test::Bytes body;
    body.U32(40).U16(0xFFFE).U16(1).U32(44100).U32(44100 * bits / 8).U16(bits / 8).U16(bits);
    body.U16(22).U16(bits).U32(4).U16(code);
    body.Raw({0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return body;
  };
  // Microsoft ADPCM: extra size 32, samples per block, 7 coefficient pairs.
  test::Bytes msAdpcm;
  // 50 = 16 + 2 + 32, and the 32 are 2 + 2 + 7 x 4 coefficient bytes.
  msAdpcm.U32(50).U16(2).U16(1).U32(8000).U32(4096).U16(256).U16(4).U16(32).U16(500).U16(7).Zeros(28);
  // Tag 2 with an 18-byte body and no extension stays Dialogic ADPCM.
  test::Bytes dialogic = PlainBody(2, 1, 8000, 4, 2);
  // The size says 17; the zero appended next lies outside it, yet Read must skip it too.
  test::Bytes odd = PlainBody(1, 1, 8000, 8, 1);
  odd.U8(0);
  const Case cases[] = {
      {"plain 16-byte body", PlainBody(1, 2, 44100, 16), 0, {1, 2, 16, 44100}},
      {"18-byte body with extra size 0", PlainBody(3, 1, 96000, 32, 2), 0, {3, 1, 32, 96000}},
      {"odd body and pad byte", odd, 0, {1, 1, 8, 8000}},
      {"extensible 24-bit", extensible, 0, {0xFFFE, 2, 24, 48000}},
      {"A-law", PlainBody(6, 1, 8000, 8), 0, {6, 1, 8, 8000}},
      {"extensible PCM sub-format", withSubFormat(1, 32), 0, {0xFFFE, 1, 32, 44100}},
      {"extensible float sub-format gives tag 3", withSubFormat(3, 32), 0, {3, 1, 32, 44100}},
      {"extensible mu-law sub-format gives tag 7", withSubFormat(7, 8), 0, {7, 1, 8, 44100}},
      {"extensible sub-format without a decoder", withSubFormat(0x55, 16), -1, {1, 9, 9, 9}},
      {"Microsoft ADPCM coefficients", msAdpcm, -1, {1, 9, 9, 9}},
      {"tag 2 without the extension", dialogic, 0, {2, 1, 4, 8000}},
      {"MPEG layer 3", PlainBody(0x55, 2, 44100, 0), -2, {1, 9, 9, 9}},
      {"unknown tag 0x11", PlainBody(0x11, 1, 8000, 4), -1, {1, 9, 9, 9}},
      {"0 channels", PlainBody(1, 0, 44100, 16), -1, {1, 9, 9, 9}},
      {"17 channels", PlainBody(1, 17, 44100, 16), -1, {1, 9, 9, 9}},
      {"0 bits", PlainBody(1, 2, 44100, 0), -1, {1, 9, 9, 9}},
      {"body too short", test::Bytes().U32(6).U16(1).U16(2).U16(0), -1, {1, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    test::Bytes file = c.chunk;
    file.Id("next");
    test::TempStream in(file);
    Format f;
    EXPECT_EQ(CFmtChunk().Read(in.Get(), f.tag, f.channels, f.rate, f.bits), c.result) << c.name;
    EXPECT_EQ(f.tag, c.expected.tag) << c.name;
    EXPECT_EQ(f.channels, c.expected.channels) << c.name;
    EXPECT_EQ(f.bits, c.expected.bits) << c.name;
    EXPECT_EQ(f.rate, c.expected.rate) << c.name;
    // This holds for refused formats as well, so a caller can go on to the next chunk.
    char id[4] = {};
    ASSERT_TRUE(platform::ReadId(in.Get(), id)) << c.name;
    EXPECT_EQ(std::string(id, 4), "next") << c.name;
  }
}

TEST(FmtChunk, WritesThePlainFormForEveryTag)
{
  test::TempStream out;
  // 24 is the 8 bytes of id and size plus the 16-byte body.
  EXPECT_EQ(CFmtChunk().Write(out.Get(), 1, 2, 48000, 24), 24);
  EXPECT_EQ(CFmtChunk().Write(out.Get(), 3, 1, 44100, 32), 24);
  test::Bytes expected;
  expected.Id("fmt ").U32(16).U16(1).U16(2).U32(48000).U32(288000).U16(6).U16(24);
  expected.Id("fmt ").U32(16).U16(3).U16(1).U32(44100).U32(176400).U16(4).U16(32);
  EXPECT_EQ(out.Contents(), expected.Data());
}
