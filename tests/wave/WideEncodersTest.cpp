#include "wave/WideEncoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "wave/Wave.h"

// Each form of the 24- and 32-bit encoders (the portable one, and AVX2
// where the processor has it) against a plain one-sample-at-a-time
// reference kept here: the same bytes for every value, every length and
// every alignment, and not a byte written outside the output.

namespace {

using samplecodec::Order;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kMax = 2147483647;

// The encoders' formula: NaN as silence, the clip to [-1, 1], trunc(x 2^31)
// (exact in double for every float), then kept within +-(2^31 - 1) so that
// the range is symmetric.
int32_t ReferenceCode(float x)
{
  if (std::isnan(x))
    return 0;
  double c = x;
  c = c > 1.0 ? 1.0 : c;
  c = c < -1.0 ? -1.0 : c;
  double y = std::trunc(c * 2147483648.0);
  y = y > kMax ? kMax : y;
  y = y < -kMax ? -kMax : y;
  return static_cast<int32_t>(y);
}

// The 32-bit code's bytes, or its top three (the 24-bit code: the 32-bit
// one shifted right by 8, rounding down), in the given order.
void ReferenceEncode(int width, Order order, const float* in, size_t n, uint8_t* out)
{
  for (size_t i = 0; i < n; ++i) {
    const auto code = static_cast<uint32_t>(ReferenceCode(in[i]));
    const uint8_t highFirst[4] = {static_cast<uint8_t>(code >> 24), static_cast<uint8_t>(code >> 16),
                                  static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    for (int b = 0; b < width; ++b)
      out[i * static_cast<size_t>(width) + static_cast<size_t>(b)] =
          order == Order::Big ? highFirst[b] : highFirst[width - 1 - b];
  }
}

struct Encoder {
  const char* name;
  int width;
  Order order;
  CWideEncoders::Function CWideEncoders::Table::*member;
};

const Encoder kEncoders[] = {
    {"24-bit little-endian", 3, Order::Little, &CWideEncoders::Table::s24Little},
    {"24-bit big-endian", 3, Order::Big, &CWideEncoders::Table::s24Big},
    {"32-bit little-endian", 4, Order::Little, &CWideEncoders::Table::s32Little},
    {"32-bit big-endian", 4, Order::Big, &CWideEncoders::Table::s32Big},
};

float Bits(uint32_t bits)
{
  return std::bit_cast<float>(bits);
}

// Values with their 32-bit codes written out, so that the reference itself
// is held to them.
struct Case {
  float x;
  int32_t code;
};
const Case kCases[] = {
    {0.0f, 0},
    {-0.0f, 0},
    {1.0f, kMax},
    {-1.0f, -kMax},
    {0.5f, 0x40000000},
    {-0.5f, -0x40000000},
    // Just inside the range: the largest float below 1 is 1 - 2^-24.
    {std::nextafter(1.0f, 0.0f), 2147483520},
    {std::nextafter(-1.0f, 0.0f), -2147483520},
    // Just outside it, and far outside.
    {std::nextafter(1.0f, 2.0f), kMax},
    {std::nextafter(-1.0f, -2.0f), -kMax},
    {5.0f, kMax},
    {-1e30f, -kMax},
    {std::numeric_limits<float>::max(), kMax},
    {kInf, kMax},
    {-kInf, -kMax},
    // NaNs of either sign, quiet and signalling, with payloads.
    {std::numeric_limits<float>::quiet_NaN(), 0},
    {-std::numeric_limits<float>::quiet_NaN(), 0},
    {std::numeric_limits<float>::signaling_NaN(), 0},
    {Bits(0x7F800001u), 0},
    {Bits(0xFFFFFFFFu), 0},
    // Tiny values: the product is not a whole number and truncates toward
    // zero on both sides.
    {0x1p-31f, 1},
    {-0x1p-31f, -1},
    {0x1.8p-31f, 1},
    {-0x1.8p-31f, -1},
    {0x1.fffffep-31f, 1},
    {-0x1.fffffep-31f, -1},
    {0x1p-32f, 0},
    {-0x1p-32f, 0},
    {0x1.fffffep-8f, 16777215},  // still a whole product: 2^24 - 1
    {0x1.000002p-7f, 16777218},
    // Near a 24-bit step (256 32-bit codes): the 24-bit code rounds down,
    // so these go different ways on the two sides of zero.
    {0x1.8p-23f, 384},
    {-0x1.8p-23f, -384},
    {0x1.fffffep-24f, 255},
    {-0x1.fffffep-24f, -255},
    {0x1p-23f, 256},
    {-0x1p-23f, -256},
    // Denormals and the smallest normal.
    {std::numeric_limits<float>::denorm_min(), 0},
    {-std::numeric_limits<float>::denorm_min(), 0},
    {Bits(0x007FFFFFu), 0},
    {Bits(0x807FFFFFu), 0},
    {std::numeric_limits<float>::min(), 0},
    // Ordinary values: every float of at least 2^-7 has a whole product.
    {0.1f, 214748368},
    {-0.75f, -1610612736},
    {0.999f, 2145336192},
};

std::vector<float> CaseValues()
{
  std::vector<float> values;
  for (const Case& c : kCases)
    values.push_back(c.x);
  return values;
}

std::string Hex(const uint8_t* p, size_t n)
{
  std::string s;
  char byte[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(byte, sizeof byte, "%02X ", p[i]);
    s += byte;
  }
  return s;
}

class WideEncoders : public testing::TestWithParam<const char*> {
protected:
  void SetUp() override
  {
    if (std::string(GetParam()) == "Avx2") {
      m_pTable = CWideEncoders::Avx2();
      if (!m_pTable)
        GTEST_SKIP() << "this processor has no AVX2";
    } else {
      m_pTable = &CWideEncoders::Portable();
    }
  }

  // Encodes in[0..n) through the form at an output offset, with guard
  // bytes on both sides, and compares with the reference.
  void ExpectReference(const Encoder& e, const float* in, size_t n, size_t outOffset)
  {
    constexpr size_t kGuard = 40;
    constexpr uint8_t kFill = 0xA5;
    const size_t bytes = n * static_cast<size_t>(e.width);
    std::vector<uint8_t> got(outOffset + bytes + kGuard, kFill);
    std::vector<uint8_t> want(got.size(), kFill);
    (m_pTable->*e.member)(in, got.data() + outOffset, n);
    ReferenceEncode(e.width, e.order, in, n, want.data() + outOffset);
    if (got == want)
      return;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i]) {
        const bool inside = i >= outOffset && i < outOffset + bytes;
        const size_t sample = inside ? (i - outOffset) / static_cast<size_t>(e.width) : 0;
        ADD_FAILURE() << e.name << ", " << n << " samples at output offset " << outOffset << ": byte " << i
                      << (inside ? " of sample " + std::to_string(sample) : std::string(" outside the output"))
                      << (inside ? " (x = " + std::to_string(in[sample]) + ", bits " +
                                       Hex(reinterpret_cast<const uint8_t*>(in + sample), 4) + ")"
                                 : std::string())
                      << "\n  got  " << Hex(got.data() + i, std::min<size_t>(8, got.size() - i)) << "\n  want "
                      << Hex(want.data() + i, std::min<size_t>(8, want.size() - i));
        return;
      }
  }

  const CWideEncoders::Table* m_pTable = nullptr;
};

}  // namespace

TEST(WideEncodersReference, GivesTheWrittenOutCodes)
{
  for (const Case& c : kCases)
    EXPECT_EQ(ReferenceCode(c.x), c.code) << "x = " << c.x;
  // Byte order and the 24-bit code's place, on one value.
  const float x = -0x1.8p-23f;  // code -384: FF FF FE 80
  uint8_t out[4];
  ReferenceEncode(4, Order::Big, &x, 1, out);
  EXPECT_EQ(Hex(out, 4), "FF FF FE 80 ");
  ReferenceEncode(4, Order::Little, &x, 1, out);
  EXPECT_EQ(Hex(out, 4), "80 FE FF FF ");
  ReferenceEncode(3, Order::Big, &x, 1, out);
  EXPECT_EQ(Hex(out, 3), "FF FF FE ");
  ReferenceEncode(3, Order::Little, &x, 1, out);
  EXPECT_EQ(Hex(out, 3), "FE FF FF ");
}

TEST_P(WideEncoders, EveryCaseAloneAndInEveryLane)
{
  const std::vector<float> values = CaseValues();
  for (const Encoder& e : kEncoders) {
    for (float x : values)
      ExpectReference(e, &x, 1, 0);
    // The whole table as one block after 0..15 leading samples, so that
    // each value falls in every lane of a vector and in the tail.
    for (size_t lead = 0; lead < 16; ++lead) {
      std::vector<float> block(lead, 0.25f);
      block.insert(block.end(), values.begin(), values.end());
      ExpectReference(e, block.data(), block.size(), 0);
    }
  }
}

TEST_P(WideEncoders, RandomBlocksOfEveryLengthAndAlignment)
{
  // Ordinary values over and a little past the range, with the table's
  // special values and raw bit patterns (NaNs, infinities, denormals of
  // every kind) mixed in.
  std::mt19937 random(20261219);
  std::uniform_real_distribution<float> uniform(-1.25f, 1.25f);
  const std::vector<float> special = CaseValues();
  std::vector<float> samples(8 + 67);
  for (float& x : samples) {
    const uint32_t pick = random() % 8;
    if (pick == 0)
      x = special[random() % special.size()];
    else if (pick == 1)
      x = Bits(static_cast<uint32_t>(random()));
    else
      x = uniform(random);
  }
  for (const Encoder& e : kEncoders)
    for (size_t length = 0; length <= 67; ++length)
      for (size_t inOffset = 0; inOffset < 8; ++inOffset)
        for (size_t outOffset = 0; outOffset < 4; ++outOffset)
          ExpectReference(e, samples.data() + inOffset, length, outOffset);
}

TEST_P(WideEncoders, LongRunMatchesTheReference)
{
  // A chunk as long as the codecs pass at once, of values spread evenly
  // over the range and past it.
  std::vector<float> samples(65536 / 3);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(((static_cast<int64_t>(i) * 7919) % 65536) / 32000.0 - 1.024);
  for (const Encoder& e : kEncoders)
    ExpectReference(e, samples.data(), samples.size(), 1);
}

TEST_P(WideEncoders, ASweepOverAllFloatBitPatterns)
{
  // Every 4099th pattern of the 2^32 (odd, so that each sign, exponent and
  // low mantissa bit comes up), in blocks as long as a codec chunk.
  std::vector<float> samples(16384);
  uint64_t bits = 0;
  while (bits < (uint64_t{1} << 32)) {
    size_t n = 0;
    for (; n < samples.size() && bits < (uint64_t{1} << 32); ++n, bits += 4099)
      samples[n] = Bits(static_cast<uint32_t>(bits));
    for (const Encoder& e : kEncoders)
      ExpectReference(e, samples.data(), n, 0);
    if (HasFailure())
      return;
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, WideEncoders, testing::Values("Portable", "Avx2"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(WideEncodersChoice, TheFastestFormIsChosenAndCWaveWritesThroughIt)
{
  const CWideEncoders::Table& want = CWideEncoders::Avx2() ? *CWideEncoders::Avx2() : CWideEncoders::Portable();
  EXPECT_EQ(CWideEncoders::S24(Order::Little), want.s24Little);
  EXPECT_EQ(CWideEncoders::S24(Order::Big), want.s24Big);
  EXPECT_EQ(CWideEncoders::S32(Order::Little), want.s32Little);
  EXPECT_EQ(CWideEncoders::S32(Order::Big), want.s32Big);

  // Two channels of 777 frames through CWave's writers: the reference's
  // bytes in each width and order.
  std::vector<float> samples(2 * 777);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)) * 1.1);
  samples[3] = std::numeric_limits<float>::quiet_NaN();
  samples[100] = -kInf;
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 24, 777, 1));
  for (const Encoder& e : kEncoders) {
    SCOPED_TRACE(e.name);
    std::vector<uint8_t> got(samples.size() * static_cast<size_t>(e.width) + 1, 0);
    FILE* fp = fmemopen(got.data(), got.size(), "wb");
    ASSERT_NE(fp, nullptr);
    const int order = e.order == Order::Big ? CWave::kBigEndian : CWave::kLittleEndian;
    const bool ok = e.width == 3 ? wave.WritePcm24(fp, samples.data(), 777, order)
                                 : wave.WritePcm32(fp, samples.data(), 777, order);
    ASSERT_EQ(std::fclose(fp), 0);
    EXPECT_TRUE(ok);
    got.pop_back();  // fmemopen's room for a terminating zero
    std::vector<uint8_t> want(got.size());
    ReferenceEncode(e.width, e.order, samples.data(), samples.size(), want.data());
    EXPECT_EQ(got, want);
  }
}
