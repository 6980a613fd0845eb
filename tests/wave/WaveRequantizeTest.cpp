/*
 * Checks the two steps of reducing a sound to 8 or 16 bits: Requantize, which moves samples onto
 * the grid of the width, and Dither, which adds small noise before that. Both work on the float
 * samples in place and leave the sound declared as 32-bit float. The expected values come from the
 * encoding arithmetic, and the dither checks use fixed seeds, so their statistics repeat from run
 * to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "wave/Wave.h"

namespace {

// Values go straight into the buffer, so a test can put in NaN or samples beyond full scale
// unchanged.
void FillMono(CWave& wave, const std::vector<float>& values)
{
  ASSERT_TRUE(wave.Create(44100, 1, 32, static_cast<int>(values.size()), 3));
  for (size_t i = 0; i < values.size(); ++i)
    wave.m_pSamples[i] = values[i];
}

std::vector<float> Samples(const CWave& wave)
{
  return std::vector<float>(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
}

// A ramp over more than the full range, stereo.
void FillRamp(CWave& wave, int frames)
{
  // The ramp runs over the interleaved index, from -1.25 up to just under 1.25. About a fifth of
  // the samples therefore lie beyond full scale and exercise clipping.
  ASSERT_TRUE(wave.Create(44100, 2, 32, frames, 3));
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i)
    wave.m_pSamples[i] = static_cast<float>(-1.25 + 2.5 * static_cast<double>(i) / wave.GetSampleCount());
}

}  // namespace

TEST(WaveRequantize, RoundsThroughTheIntegerEncodingAndBack)
{
  struct Case {
    int bits;
    float in;
    float out;
  };
  // In 16 bits the product is cut toward zero: 0.50001 * 32767 = 16383.8 becomes 16383, and the
  // negative value -16383. In 8 bits the byte is trunc(x * 127 + 128.5), so -0.5 gives 65, which
  // is -63 after taking off 128, while 0.5 gives +64. Out-of-range input clips and NaN becomes
  // silence.
  const Case cases[] = {
      {16, 0.50001f, static_cast<float>(16383 / 32767.0)},
      {16, 1.2f, 1.0f},
      {16, -1.5f, -1.0f},
      {16, -0.50001f, static_cast<float>(-16383 / 32767.0)},
      {16, 0.0f, 0.0f},
      {16, 1e-5f, 0.0f},
      {16, std::nanf(""), 0.0f},
      {8, 0.0f, 0.0f},
      {8, -1.0f, -1.0f},
      {8, 1.0f, 1.0f},
      {8, 0.5f, static_cast<float>(64 / 127.0)},  // byte trunc(63.5 + 128.5) = 192
      {8, -0.5f, static_cast<float>(-63 / 127.0)},
      {8, 7.0f, 1.0f},
      {8, std::nanf(""), 0.0f},
  };
  for (const Case& c : cases) {
    CWave wave;
    FillMono(wave, {c.in});
    EXPECT_TRUE(wave.Requantize(c.bits));
    EXPECT_EQ(wave.m_pSamples[0], c.out) << c.bits << " bits, " << c.in;
  }
}

// A width without a grid of its own counts as success, so a true result does not show that samples
// were changed.
TEST(WaveRequantize, OtherWidthsLeaveTheSamplesAndFormatUnchanged)
{
  for (int bits : {4, 24, 32, 64}) {
    CWave wave;
    FillRamp(wave, 1000);
    const std::vector<float> before = Samples(wave);
    EXPECT_TRUE(wave.Requantize(bits));
    EXPECT_EQ(Samples(wave), before) << bits;
    EXPECT_EQ(wave.GetBitsPerSample(), 32);
    EXPECT_EQ(wave.GetFormatTag(), 3);
  }
}

TEST(WaveRequantize, PutsEverySampleOnTheGridOfItsWidth)
{
  for (int bits : {8, 16}) {
    const double scale = bits == 8 ? 127.0 : 32767.0;
    CWave wave;
    FillRamp(wave, 5000);
    const std::vector<float> before = Samples(wave);
    ASSERT_TRUE(wave.Requantize(bits));
    const std::vector<float> once = Samples(wave);
    for (size_t i = 0; i < once.size(); ++i) {
      ASSERT_LE(std::fabs(once[i]), 1.0f);
      // The tolerance has to cover float storage: a value just below 1 can be off by 2^-25, which
      // times 32767 is a little under 0.001.
      ASSERT_NEAR(once[i] * scale, std::round(once[i] * scale), 1e-3) << bits;
      // 8 bits round to the nearest step, 16 bits truncate toward zero.
      const double clipped = std::clamp(static_cast<double>(before[i]), -1.0, 1.0);
      // Compared with the clipped input, because the ramp goes past full scale. The limits are
      // half a step for 8 bits and a full step for 16, with a little room for float rounding.
      ASSERT_LT(std::fabs(once[i] - clipped), (bits == 8 ? 0.5001 : 1.0001) / scale) << bits << " at " << i;
    }
    EXPECT_EQ(wave.GetBitsPerSample(), 32);
  }
}

// A stored step sits half a step away from the nearest rounding edge, so a second pass finds it
// again: 64 / 127 gives 64 + 128.5 = 192.5, which truncates to byte 192 as before.
TEST(WaveRequantize, EightBitsLeaveValuesOnTheGridWhereTheyAre)
{
  CWave wave;
  FillRamp(wave, 5000);
  ASSERT_TRUE(wave.Requantize(8));
  const std::vector<float> once = Samples(wave);
  ASSERT_TRUE(wave.Requantize(8));
  EXPECT_EQ(Samples(wave), once);
}

TEST(WaveDither, StaysWithinItsBoundAndAveragesNearZero)
{
  struct Case {
    int bits, type;
    double bound;
  };
  // Type 0 reaches half a step of the width, type 1 a full step: 1 / 65536 against 1 / 32768 for
  // 16 bits. The factor 1.0001 is needed because the largest draw, 32767, gives 1.00009 steps by
  // the formula used in the next test.
  for (const Case& c : {Case{16, 0, 1.0001 / 65536}, Case{16, 1, 1.0001 / 32768}, Case{8, 0, 1.0001 / 256},
                        Case{8, 1, 1.0001 / 128}}) {
    CWave wave;
    FillRamp(wave, 50000);
    const std::vector<float> before = Samples(wave);
    EXPECT_TRUE(wave.Dither(c.bits, c.type, 12345));
    const std::vector<float> after = Samples(wave);
    double sum = 0.0, largest = 0.0;
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      const double d = static_cast<double>(after[i]) - before[i];
      // Holds for the samples beyond full scale too, which shows that Dither does not clip:
      // pulling 1.25 back to 1 would be a change of 0.25.
      ASSERT_LT(std::fabs(d), c.bound) << c.bits << "/" << c.type << " at " << i;
      sum += d;
      largest = std::max(largest, std::fabs(d));
      changed += d != 0.0;
    }
    // Spread over the whole bound, centred on zero, on nearly every sample.
    EXPECT_GT(largest, 0.95 * c.bound);
    EXPECT_LT(std::fabs(sum / after.size()), 0.01 * c.bound);
    EXPECT_GT(changed, static_cast<int>(after.size() * 9 / 10));
  }
}

TEST(WaveDither, DrawsOneNumberPerSampleFromTheFifteenBitSequence)
{
  // The first numbers of the sequence seeded with 1 are 41, 18467, 6334.
  CWave wave;
  FillMono(wave, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(wave.Dither(16, 1, 1));
  const int expected[] = {41, 18467, 6334};
  for (int i = 0; i < 3; ++i) {
    const double u = expected[i] / 32768.0;
    // On silent input the sample is the noise itself. For the draw 41 this is (65538 * 41 / 32768
    // - 32766) / 32767 = -0.9975 of a step, near the lower end, and 18467 gives about 0.127.
    const double d = (6.0 * 10923.0 * u - 32766.0) / 32767.0;
    EXPECT_NEAR(wave.m_pSamples[i], d / 32768.0, 1e-9) << i;
  }
}

TEST(WaveDither, DifferentSeedsAddDifferentNoiseAndTheSameSeedTheSame)
{
  // A fresh sound for each run, so that the seed is what differs. Neighbouring seeds have to be
  // enough to change the noise.
  auto run = [](uint32_t seed) {
    CWave wave;
    FillMono(wave, std::vector<float>(1000, 0.25f));
    wave.Dither(16, 0, seed);
    return Samples(wave);
  };
  EXPECT_EQ(run(1700000000u), run(1700000000u));
  EXPECT_NE(run(1700000000u), run(1700000001u));
}

TEST(WaveDither, UnknownTypesAndWidthsAddNothing)
{
  struct Case {
    int bits, type;
  };
  // An unsupported pairing is reported as success with nothing added, the same convention
  // Requantize follows for other widths.
  for (const Case& c : {Case{16, 2}, Case{8, -1}, Case{24, 0}, Case{32, 1}}) {
    CWave wave;
    FillRamp(wave, 100);
    const std::vector<float> before = Samples(wave);
    EXPECT_TRUE(wave.Dither(c.bits, c.type));
    EXPECT_EQ(Samples(wave), before) << c.bits << "/" << c.type;
  }
}

TEST(WaveDither, ThenRequantizeGivesValuesOnTheGrid)
{
  CWave wave;
  FillRamp(wave, 2000);
  // The noise has to come first: added after the rounding, it would move the samples off the grid
  // again.
  ASSERT_TRUE(wave.Dither(8, 0));
  ASSERT_TRUE(wave.Requantize(8));
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i) {
    const double x = wave.m_pSamples[i] * 127.0;
    ASSERT_NEAR(x, std::round(x), 1e-3);
  }
}
