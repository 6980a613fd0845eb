/*
 * Checks CWave's sample readers and writers against tables of bytes and floats, against formulas
 * in long double, and against each other in round trips. Decode and Encode turn a codec, sign and
 * byte order into the matching CWave call, each time with a new wave and stream, so nothing
 * carries over between calls. For the encoders, ThresholdSamples supplies the floats where codes
 * change, Code reads the written bytes back as integers, and the Exact functions say what they
 * must be. ProgressLog collects the fractions that a codec reports while it works.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

namespace {

// Every value has a reader in Decode; Encode handles those from Pcm8 to Float64.
enum class Codec { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64, MuLaw, ALaw, Adpcm };

// Decodes bytes as one mono sound of `frames` frames.
std::vector<float> Decode(Codec codec, int sign, int order, const std::vector<uint8_t>& bytes, int frames,
                          bool* complete = nullptr)
{
  // The readers take no length, so the frame count is set on the wave before the call. Checks in
  // here use EXPECT because ASSERT cannot be used in a function that returns a value. A codec that
  // ignores sign or order gets a call without it.
  CWave wave;
  EXPECT_TRUE(wave.Alloc(frames, 1));
  wave.m_nFrames = frames;
  test::TempStream in(bytes);
  bool ok = false;
  switch (codec) {
  case Codec::Pcm8: ok = wave.ReadPcm8(in.Get(), sign); break;
  case Codec::Pcm16: ok = wave.ReadPcm16(in.Get(), sign, order); break;
  case Codec::Pcm24: ok = wave.ReadPcm24(in.Get(), order); break;
  case Codec::Pcm32: ok = wave.ReadPcm32(in.Get(), order); break;
  case Codec::Float32: ok = wave.ReadFloat32(in.Get()); break;
  case Codec::Float64: ok = wave.ReadFloat64(in.Get()); break;
  case Codec::MuLaw: ok = wave.ReadMuLaw(in.Get()); break;
  case Codec::ALaw: ok = wave.ReadALaw(in.Get()); break;
  case Codec::Adpcm: ok = wave.DecodeAdpcm(in.Get()); break;
  }
  // Callers that do not care whether the stream held enough data leave the pointer null.
  if (complete)
    *complete = ok;
  // With one channel, frames and samples are the same number. The copy is taken while the wave
  // still owns the buffer.
  return std::vector<float>(wave.m_pSamples, wave.m_pSamples + frames);
}

std::vector<uint8_t> Encode(Codec codec, int sign, int order, const std::vector<float>& samples)
{
  CWave wave;
  test::TempStream out;
  const auto n = static_cast<int64_t>(samples.size());
  bool ok = false;
  switch (codec) {
  case Codec::Pcm8: ok = wave.WritePcm8(out.Get(), samples.data(), n, sign); break;
  case Codec::Pcm16: ok = wave.WritePcm16(out.Get(), samples.data(), n, sign, order); break;
  case Codec::Pcm24: ok = wave.WritePcm24(out.Get(), samples.data(), n, order); break;
  case Codec::Pcm32: ok = wave.WritePcm32(out.Get(), samples.data(), n, order); break;
  case Codec::Float32: ok = wave.WriteFloat32(out.Get(), samples.data(), n); break;
  case Codec::Float64: ok = wave.WriteFloat64(out.Get(), samples.data(), n); break;
  // Codecs without a writer here leave ok false, which fails the test instead of returning empty
  // bytes unnoticed.
  default: break;
  }
  EXPECT_TRUE(ok);
  return out.Contents();
}

// The tables also pass S and LE where a codec takes no sign or order; there the values have no
// effect.
constexpr int S = CWave::kSigned;
constexpr int U = CWave::kUnsigned;
constexpr int LE = CWave::kLittleEndian;
constexpr int BE = CWave::kBigEndian;

}  // namespace

// The scale differs by format. Unsigned 8-bit is (byte - 128) / 127, signed 8-bit divides by
// 127.5, 16-bit by 32767, and 24- and 32-bit by 2^31, with the 24-bit code as the top three bytes:
// 7F FF FF counts as 0x7FFFFF00 = 2147483392. The lowest 8-bit unsigned and 16-bit codes therefore
// decode to slightly less than -1.0. In the Dialogic row one byte holds two samples: nibble 7 at
// step 16 adds 16 + 8 + 4 + 2 = 30, then at step 34 it adds 34 + 17 + 8 + 4 = 63, giving 93.
TEST(WaveCodecs, DecodingTable)
{
  struct Case {
    const char* name;
    Codec codec;
    int sign, order;
    std::vector<uint8_t> bytes;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"u8", Codec::Pcm8, U, LE, {255, 128, 0}, {1.0f, 0.0f, static_cast<float>(-128 / 127.0)}},
      {"s8", Codec::Pcm8, S, LE, {0x7F, 0x80}, {static_cast<float>(127 / 127.5), static_cast<float>(-128 / 127.5)}},
      {"s16 le", Codec::Pcm16, S, LE, {0x00, 0x80, 0xFF, 0x7F}, {static_cast<float>(-32768 / 32767.0), 1.0f}},
      {"s16 be", Codec::Pcm16, S, BE, {0x80, 0x00, 0x40, 0x00}, {static_cast<float>(-32768 / 32767.0),
                                                                 static_cast<float>(16384 / 32767.0)}},
      {"u16 le", Codec::Pcm16, U, LE, {0x00, 0x80, 0xFF, 0xFF}, {0.0f, 1.0f}},
      {"u16 be", Codec::Pcm16, U, BE, {0x00, 0x00, 0x80, 0x00}, {static_cast<float>(-32768 / 32767.0), 0.0f}},
      {"s24 le", Codec::Pcm24, S, LE, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80},
       {static_cast<float>(2147483392 / 2147483648.0), -1.0f}},
      {"s24 be", Codec::Pcm24, S, BE, {0x7F, 0xFF, 0xFF, 0x40, 0x00, 0x00},
       {static_cast<float>(2147483392 / 2147483648.0), 0.5f}},
      {"s32 le", Codec::Pcm32, S, LE, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
      {"s32 be", Codec::Pcm32, S, BE, {0xC0, 0x00, 0x00, 0x00}, {-0.5f}},
      {"f32", Codec::Float32, S, LE, {0x00, 0x00, 0xC0, 0x3F}, {1.5f}},
      {"f64", Codec::Float64, S, LE, {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}, {-0.5f}},
      {"mu-law", Codec::MuLaw, S, LE, {0x00, 0xFF, 0x80, 0x7F},
       {static_cast<float>(-32124 / 32767.0), 0.0f, static_cast<float>(32124 / 32767.0), 0.0f}},
      {"A-law", Codec::ALaw, S, LE, {0xD5, 0x55, 0xAA, 0x2A},
       {static_cast<float>(8 / 32767.0), static_cast<float>(-8 / 32767.0), static_cast<float>(32256 / 32767.0),
        static_cast<float>(-32256 / 32767.0)}},
      {"Dialogic", Codec::Adpcm, S, LE, {0x77}, {30 / 2048.0f, 93 / 2048.0f}},
  };
  for (const Case& c : cases) {
    const std::vector<float> got = Decode(c.codec, c.sign, c.order, c.bytes, static_cast<int>(c.expected.size()));
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    // Compared for equality, so a decoder has to round exactly as the division in double followed
    // by the cast to float does.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], c.expected[i]) << c.name << " sample " << i;
  }
}

// Integer formats clip to -1.0 to 1.0 before scaling, and a NaN becomes the code for silence, 128
// in u8. Since -1.0 scales to -32767, signed 16-bit gives 0x8001 and the lowest code 0x8000 is not
// produced. For 32 bits -1.0 gives 0x80000001, and 24 bits keeps the top three bytes of that,
// 0x800000. The float formats store values beyond 1.0 as they are.
TEST(WaveCodecs, EncodingTableClipsFirst)
{
  struct Case {
    const char* name;
    Codec codec;
    int sign, order;
    std::vector<float> samples;
    std::vector<uint8_t> expected;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"u8", Codec::Pcm8, U, LE, {1.0f, 0.0f, -1.0f, 1.5f, -7.0f, nan}, {255, 128, 1, 255, 1, 128}},
      {"s8", Codec::Pcm8, S, LE, {1.0f, -1.0f, 0.5f}, {127, 0x81, 63}},
      {"s16 le", Codec::Pcm16, S, LE, {0.5f, -1.0f, 2.0f}, {0xFF, 0x3F, 0x01, 0x80, 0xFF, 0x7F}},
      {"s16 be", Codec::Pcm16, S, BE, {0.5f, -1.0f}, {0x3F, 0xFF, 0x80, 0x01}},
      {"u16 le", Codec::Pcm16, U, LE, {0.0f, 1.0f, -1.0f}, {0x00, 0x80, 0xFF, 0xFF, 0x01, 0x00}},
      {"u16 be", Codec::Pcm16, U, BE, {1.0f}, {0xFF, 0xFF}},
      {"s24 le", Codec::Pcm24, S, LE, {1.0f, -1.0f, 0.0f}, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0, 0, 0}},
      {"s24 be", Codec::Pcm24, S, BE, {1.0f, 5.0f}, {0x7F, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF}},
      {"s32 le", Codec::Pcm32, S, LE, {1.0f, -1.0f}, {0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80}},
      {"s32 be", Codec::Pcm32, S, BE, {-2.0f}, {0x80, 0x00, 0x00, 0x01}},
      {"f32 is not clipped", Codec::Float32, S, LE, {1.5f}, {0x00, 0x00, 0xC0, 0x3F}},
      {"f64 is not clipped", Codec::Float64, S, LE, {-2.0f}, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Encode(c.codec, c.sign, c.order, c.samples), c.expected) << c.name;
}

// Writes the codes in ascending order, low byte first, so code v is found at index v + 32768. A
// decoder that multiplies by a rounded reciprocal could differ from the division in the last bit
// for some of them.
TEST(WaveCodecs, Every16BitValueDecodesAsTheDivisionDoes)
{
  std::vector<uint8_t> bytes;
  for (int v = -32768; v <= 32767; ++v) {
    bytes.push_back(static_cast<uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  const std::vector<float> got = Decode(Codec::Pcm16, S, LE, bytes, 65536);
  for (int v = -32768; v <= 32767; ++v)
    ASSERT_EQ(got[static_cast<size_t>(v + 32768)], static_cast<float>(v / 32767.0)) << v;
}

TEST(WaveCodecs, IntegerRoundTripsKeepEveryCode)
{
  // Loading and saving changes nothing: every code read and written again
  // comes back, except the most negative 8- and 16-bit codes, which lie
  // below -1.0 and are clipped up one step.
  struct Case {
    Codec codec;
    int sign, order, width;
  };
  const Case cases[] = {{Codec::Pcm8, U, LE, 1},  {Codec::Pcm16, S, LE, 2}, {Codec::Pcm16, S, BE, 2},
                        {Codec::Pcm16, U, LE, 2}, {Codec::Pcm16, U, BE, 2}, {Codec::Pcm24, S, LE, 3},
                        {Codec::Pcm24, S, BE, 3}, {Codec::Pcm32, S, LE, 4}};
  for (const Case& c : cases) {
    // Every 8- and 16-bit code; for 24 and 32 bits a spread of codes that a
    // float holds exactly (32-bit codes with 24 significant bits).
    std::vector<uint8_t> bytes;
    const int frames = c.width <= 2 ? 1 << (8 * c.width) : 70000;
    for (int i = 0; i < frames; ++i) {
      // The product wraps at 32 bits, and because the factor is odd no two values of i give the
      // same one. For 24 bits the byte loop below takes the low three bytes.
      uint32_t code = c.width <= 2 ? static_cast<uint32_t>(i) : static_cast<uint32_t>(i) * 2654435761u;
      if (c.width == 4)
        code &= 0xFFFFFF00u;
      for (int b = 0; b < c.width; ++b) {
        // Bytes are pushed in file order: for two bytes, little-endian uses the shifts 0 and 8,
        // big-endian 8 and 0.
        const int shift = c.order == LE ? 8 * b : 8 * (c.width - 1 - b);
        bytes.push_back(static_cast<uint8_t>(code >> shift));
      }
    }
    const std::vector<float> decoded = Decode(c.codec, c.sign, c.order, bytes, frames);
    const std::vector<uint8_t> again = Encode(c.codec, c.sign, c.order, decoded);
    ASSERT_EQ(again.size(), bytes.size());
    int moved = 0;
    // Steps by whole codes, so a code that differs in several bytes counts once.
    for (size_t i = 0; i < bytes.size(); i += static_cast<size_t>(c.width))
      if (!std::equal(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i) + c.width,
                      again.begin() + static_cast<long>(i)))
        ++moved;
    // One code moves in each 8- and 16-bit case, signed or not: unsigned 8-bit 0 decodes to
    // -128/127, is clipped to -1.0 and comes back as 1. In 24 bits the lowest code is exactly -1.0
    // and survives.
    const int clipped = c.width <= 2 && c.sign == S ? 1 : c.width <= 2 ? 1 : 0;
    EXPECT_EQ(moved, clipped) << "width " << c.width << " sign " << c.sign << " order " << c.order;
  }
}

TEST(WaveCodecs, ShortReadZeroFillsAndReports)
{
  for (Codec codec : {Codec::Pcm8, Codec::Pcm16, Codec::Pcm24, Codec::Pcm32, Codec::Float32, Codec::Float64,
                      Codec::MuLaw, Codec::Adpcm}) {
    // Five bytes are also no whole number of 2-, 3-, 4- or 8-byte samples, so those readers meet a
    // sample cut off in the middle.
    const std::vector<uint8_t> bytes(5, 0x40);
    bool complete = true;
    const std::vector<float> got = Decode(codec, S, LE, bytes, 2000, &complete);
    EXPECT_FALSE(complete) << static_cast<int>(codec);
    // Five bytes hold at most ten samples, with two ADPCM nibbles to a byte, so everything from
    // sample 12 on lies past the data for every codec in the list.
    for (size_t i = 12; i < got.size(); ++i)
      ASSERT_EQ(got[i], 0.0f) << static_cast<int>(codec) << " sample " << i;
  }
}

// The predictor is a signed 12-bit value, so it stops at 2047 and -2048, which scale to 2047/2048
// and -1.0. The second run climbs to the top for 80 samples and then takes 160 downward nibbles,
// so it also shows that the predictor leaves the upper limit again.
TEST(WaveCodecs, AdpcmPredictorAndIndexAreClamped)
{
  // Nibble 7 repeatedly drives the predictor to its top; 0xF to its bottom.
  std::vector<uint8_t> up(40, 0x77), down(80, 0xFF);
  std::vector<float> high = Decode(Codec::Adpcm, S, LE, up, 80);
  EXPECT_FLOAT_EQ(high.back(), 2047 / 2048.0f);
  std::vector<uint8_t> both = up;
  both.insert(both.end(), down.begin(), down.end());
  std::vector<float> low = Decode(Codec::Adpcm, S, LE, both, 240);
  EXPECT_FLOAT_EQ(low.back(), -1.0f) << "stays at -2048";
}

namespace {

struct ProgressLog {
  std::vector<float> calls;
  // Static, so that it fits a plain function pointer; the log itself travels as the context and
  // has to outlive the codec calls.
  static void Record(float fraction, void* context) { static_cast<ProgressLog*>(context)->calls.push_back(fraction); }
};

}  // namespace

TEST(WaveCodecs, ProgressOncePerFullBlock)
{
  struct Case {
    int frames;
    std::vector<float> expected;
  };
  // A block is 512 frames, and each full block reports its index divided by the number of full
  // blocks. 1600 frames hold three, giving 0, 1/3 and 2/3; the remaining 64 report nothing. With
  // 511 frames there is no full block and no call, and 1.0 is not reported.
  const Case cases[] = {{511, {}}, {1000, {0.0f}}, {1024, {0.0f, 0.5f}}, {1600, {0.0f, 1 / 3.0f, 2 / 3.0f}}};
  for (const Case& c : cases) {
    CWave wave;
    ASSERT_TRUE(wave.Create(44100, 2, 16, c.frames, 1));
    ProgressLog log;
    wave.m_Progress = {&ProgressLog::Record, &log};
    // Two channels of two bytes make four bytes a frame.
    test::TempStream in(std::vector<uint8_t>(static_cast<size_t>(c.frames) * 4, 0));
    wave.ReadPcm16(in.Get(), S, LE);
    EXPECT_EQ(log.calls, c.expected) << c.frames << " frames read";
    // Without this the fractions from reading would still be in the log when writing is compared.
    log.calls.clear();
    test::TempStream out;
    wave.WritePcm16(out.Get(), wave.m_pSamples, c.frames, S, LE);
    EXPECT_EQ(log.calls, c.expected) << c.frames << " frames written";
  }
}

TEST(WaveCodecs, OnlyTheDocumentedCodecsReportProgress)
{
  struct Case {
    const char* name;
    Codec codec;
    int sign, order;
    bool reports;
  };
  const Case cases[] = {
      {"u8", Codec::Pcm8, U, LE, true},         {"s16 le", Codec::Pcm16, S, LE, true},
      {"u16 be", Codec::Pcm16, U, BE, false},   {"s24", Codec::Pcm24, S, LE, false},
      {"s32 le", Codec::Pcm32, S, LE, true},    {"s32 be", Codec::Pcm32, S, BE, false},
      {"f32", Codec::Float32, S, LE, false},    {"f64", Codec::Float64, S, LE, true},
      {"mu-law", Codec::MuLaw, S, LE, false},   {"adpcm", Codec::Adpcm, S, LE, false},
  };
  for (const Case& c : cases) {
    CWave wave;
    // 2048 frames are four full blocks, enough for any codec that reports to do so.
    ASSERT_TRUE(wave.Alloc(2048, 1));
    wave.m_nFrames = 2048;
    ProgressLog log;
    wave.m_Progress = {&ProgressLog::Record, &log};
    // Eight bytes a frame suits the widest format, so no reader runs out of data.
    test::TempStream in(std::vector<uint8_t>(2048 * 8, 0));
    switch (c.codec) {
    case Codec::Pcm8: wave.ReadPcm8(in.Get(), c.sign); break;
    case Codec::Pcm16: wave.ReadPcm16(in.Get(), c.sign, c.order); break;
    case Codec::Pcm24: wave.ReadPcm24(in.Get(), c.order); break;
    case Codec::Pcm32: wave.ReadPcm32(in.Get(), c.order); break;
    case Codec::Float32: wave.ReadFloat32(in.Get()); break;
    case Codec::Float64: wave.ReadFloat64(in.Get()); break;
    case Codec::MuLaw: wave.ReadMuLaw(in.Get()); break;
    // Codecs without a case of their own run the ADPCM decoder, so a row for another codec needs a
    // case first.
    default: wave.DecodeAdpcm(in.Get()); break;
    }
    EXPECT_EQ(!log.calls.empty(), c.reports) << c.name;
  }
}

namespace {

// The exact codes of the encoders' formulas, in long double (64 or more
// mantissa bits hold x * 32767 + 1/256 exactly for every float x that can
// reach code 1).
int64_t ExactS16(float x)
{
  const long double c = std::isnan(x) ? 0.0L : std::clamp<long double>(x, -1.0L, 1.0L);
  const long double magnitude = std::floor(std::fabs(c) * 32767.0L + 1.0L / 256.0L);
  return c < 0 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}
// Takes the floor of the signed value, so negative samples round down instead of toward zero. For
// -0.5 the floor of -16383.496 is -16384 and the code is 16384, not the signed code plus 32768,
// which would be 16385.
int64_t ExactU16(float x)
{
  const long double c = std::isnan(x) ? 0.0L : std::clamp<long double>(x, -1.0L, 1.0L);
  return 32768 + static_cast<int64_t>(std::floor(c * 32767.0L + 1.0L / 256.0L));
}
// Adds one half before the floor, which rounds to the nearest code: 0.5 gives 128 + floor(64.0) =
// 192, and -1.0 gives 128 - 127 = 1.
int64_t ExactU8(float x)
{
  const long double c = std::isnan(x) ? 0.0L : std::clamp<long double>(x, -1.0L, 1.0L);
  return 128 + static_cast<int64_t>(std::floor(c * 127.0L + 0.5L));
}
// Cuts toward zero without rounding, so 0.5 gives 63 and -0.5 gives -63.
int64_t ExactS8(float x)
{
  const long double c = std::isnan(x) ? 0.0L : std::clamp<long double>(x, -1.0L, 1.0L);
  return static_cast<int64_t>(std::trunc(c * 127.0L));
}
int64_t ExactS32(float x)
{
  const long double c = std::isnan(x) ? 0.0L : std::clamp<long double>(x, -1.0L, 1.0L);
  // 1.0 scales to 2147483648, one more than 32 bits can hold, so the conversion goes to 64 bits
  // and is clamped afterwards. The lower bound makes -1.0 give -2147483647.
  return std::clamp<int64_t>(static_cast<int64_t>(std::trunc(c * 2147483648.0L)), -2147483647, 2147483647);
}

// Floats on both sides of every threshold (code -+ h) / (2^m - 1), of
// either sign (the signed codes are symmetric, the unsigned ones are not),
// with the edge values.
std::vector<float> ThresholdSamples(int codes, long double h)
{
  std::vector<float> samples = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -7.0f, std::nanf(""),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::denorm_min(), 1e-30f};
  // Runs one code past either end to cover the clipped range. Code 1 of signed 16-bit starts at (1
  // - 1/256) / 32767; its negative twin lies at (-1 + 1/256) / 32767, which is why both offsets
  // are needed.
  for (int k = -codes - 1; k <= codes + 1; ++k)
    for (long double offset : {-h, h}) {
      const auto threshold = static_cast<float>((k + offset) / codes);
      float below = threshold;
      float above = threshold;
      // Three steps down and three up give seven neighbouring floats around each threshold, so the
      // rounding of the threshold itself to a float does not matter. For 32767 codes that makes
      // 65537 * 2 * 7 = 917518 samples besides the edge values.
      for (int step = 0; step < 3; ++step) {
        below = std::nextafter(below, -2.0f);
        above = std::nextafter(above, 2.0f);
      }
      for (float x = below; x <= above; x = std::nextafter(x, 2.0f))
        samples.push_back(x);
    }
  return samples;
}

int64_t Code(const std::vector<uint8_t>& bytes, size_t index, int width, int order, bool isSigned)
{
  uint64_t bits = 0;
  for (int b = 0; b < width; ++b) {
    const int shift = order == LE ? 8 * b : 8 * (width - 1 - b);
    // The byte is widened to 64 bits before the shift, so a high byte cannot run into the sign of
    // an int.
    bits |= uint64_t{bytes[index * static_cast<size_t>(width) + static_cast<size_t>(b)]} << shift;
  }
  if (!isSigned)
    return static_cast<int64_t>(bits);
  // Moves the code's top bit to bit 63 and shifts back, which fills in the sign: the 16-bit code
  // 0x8001 becomes -32767.
  const int unused = 64 - 8 * width;
  return static_cast<int64_t>(bits << unused) >> unused;
}

}  // namespace

TEST(WaveCodecs, EncodersGiveTheExactCodeOnBothSidesOfEveryThreshold)
{
  struct Case {
    const char* name;
    Codec codec;
    int sign, order, width, codes;
    long double h;
    // The reference formula. For 24 bits its 32-bit result is shifted right by 8, which rounds
    // down as dropping the low byte does: -2147483647 becomes -8388608.
    int64_t (*exact)(float);
    bool isSigned;
    int shift;  // the 24-bit code is the 32-bit code's top three bytes
  };
  const Case cases[] = {
      {"s16 le", Codec::Pcm16, S, LE, 2, 32767, 1.0L / 256, ExactS16, true, 0},
      {"s16 be", Codec::Pcm16, S, BE, 2, 32767, 1.0L / 256, ExactS16, true, 0},
      {"u16 le", Codec::Pcm16, U, LE, 2, 32767, 1.0L / 256, ExactU16, false, 0},
      {"u16 be", Codec::Pcm16, U, BE, 2, 32767, 1.0L / 256, ExactU16, false, 0},
      {"u8", Codec::Pcm8, U, LE, 1, 127, 0.5L, ExactU8, false, 0},
      {"s8", Codec::Pcm8, S, LE, 1, 127, 0.0L, ExactS8, true, 0},
      {"s32 le", Codec::Pcm32, S, LE, 4, 32767, 1.0L / 256, ExactS32, true, 0},
      {"s32 be", Codec::Pcm32, S, BE, 4, 32767, 1.0L / 256, ExactS32, true, 0},
      {"s24 le", Codec::Pcm24, S, LE, 3, 32767, 1.0L / 256, ExactS32, true, 8},
      {"s24 be", Codec::Pcm24, S, BE, 3, 32767, 1.0L / 256, ExactS32, true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Near every 16-bit (8-bit) threshold; for 24 and 32 bits these are
    // just many values of every magnitude.
    const std::vector<float> samples = ThresholdSamples(c.codes, c.h);
    const std::vector<uint8_t> bytes = Encode(c.codec, c.sign, c.order, samples);
    // Also keeps the reads in Code within the bytes.
    ASSERT_EQ(bytes.size(), samples.size() * static_cast<size_t>(c.width));
    for (size_t i = 0; i < samples.size(); ++i)
      ASSERT_EQ(Code(bytes, i, c.width, c.order, c.isSigned), c.exact(samples[i]) >> c.shift)
          << "sample " << i << " = " << samples[i];
  }
}

TEST(WaveCodecs, BlocksOfAnyLengthGiveTheSameCodesAsOneSampleAtATime)
{
  // The block codecs work four or more samples at a time and the rest one
  // by one: a sample's code must not depend on where it falls.
  std::vector<float> samples;
  uint32_t noise = 12345;
  // 813 is not a multiple of 4 or 8, so samples are left over after the groups.
  for (int i = 0; i < 813; ++i) {
    noise = noise * 1664525u + 1013904223u;
    // The divisor is smaller than 2^31, so the values reach about 1.13 on either side and some of
    // them are clipped. The sequence is the same in every run.
    samples.push_back(static_cast<float>(static_cast<int32_t>(noise)) / 1.9e9f);
  }
  samples[5] = std::nanf("");
  samples[17] = -1.0f;
  samples[40] = 1.0f;
  // A codec belongs here if Encode can write it and each of its samples stands alone. ADPCM does
  // not, since every sample builds on the one before. Where a codec ignores sign or order, the
  // loops repeat the same check.
  const Codec codecs[] = {Codec::Pcm8, Codec::Pcm16, Codec::Pcm24, Codec::Pcm32, Codec::Float64};
  for (Codec codec : codecs)
    for (int sign : {S, U})
      for (int order : {LE, BE}) {
        SCOPED_TRACE(testing::Message() << "codec " << static_cast<int>(codec) << " sign " << sign << " order "
                                        << order);
        const std::vector<uint8_t> whole = Encode(codec, sign, order, samples);
        std::vector<uint8_t> single;
        for (float x : samples) {
          const std::vector<uint8_t> one = Encode(codec, sign, order, {x});
          single.insert(single.end(), one.begin(), one.end());
        }
        ASSERT_EQ(whole, single);
        // Decoded whole, in uneven pieces (1, 2, 13 and the rest), and one
        // at a time: the same floats.
        const int frames = static_cast<int>(samples.size());
        // Bytes per sample, taken from the output so that the loop needs no table of widths.
        const size_t width = whole.size() / samples.size();
        const std::vector<float> decoded = Decode(codec, sign, order, whole, frames);
        std::vector<float> pieces;
        size_t at = 0;
        // The pieces begin at samples 0, 1, 3 and 16, so most samples get another place within a
        // group than in the whole. The last piece has 813 - 16 = 797 samples.
        for (size_t length : {size_t{1}, size_t{2}, size_t{13}, samples.size() - 16}) {
          const std::vector<uint8_t> part(whole.begin() + static_cast<long>(at * width),
                                          whole.begin() + static_cast<long>((at + length) * width));
          const std::vector<float> got = Decode(codec, sign, order, part, static_cast<int>(length));
          pieces.insert(pieces.end(), got.begin(), got.end());
          at += length;
        }
        ASSERT_EQ(pieces.size(), decoded.size());
        for (size_t i = 0; i < decoded.size(); ++i) {
          // As bits: a NaN stored as a 64-bit float comes back as NaN.
          ASSERT_EQ(std::bit_cast<uint32_t>(pieces[i]), std::bit_cast<uint32_t>(decoded[i])) << "sample " << i;
          const std::vector<uint8_t> one(whole.begin() + static_cast<long>(i * width),
                                         whole.begin() + static_cast<long>((i + 1) * width));
          ASSERT_EQ(std::bit_cast<uint32_t>(Decode(codec, sign, order, one, 1)[0]),
                    std::bit_cast<uint32_t>(decoded[i]))
              << "sample " << i;
        }
      }
}
