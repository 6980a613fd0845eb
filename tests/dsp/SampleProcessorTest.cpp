/*
 * Checks the editing operations of CSampleProcessor: fades, gain, normalizing, reversing,
 * clipping, gaps, vocal removal and loop crossfades. The tests attach a processor to a small
 * CWave, run an operation in place and compare samples worked out by hand or by a formula in the
 * test. They also fix how each operation treats its range, since some clamp the ends into the
 * sound while others refuse ends outside it. A refusal leaves the samples alone, whereas a
 * cancelled run keeps the blocks already done. The wave must outlive its use by the processor, and
 * it is refilled under the same attachment between runs.
 */
#include "dsp/SampleProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/dsp/DspFixtures.h"
#include "wave/Wave.h"

using dsptest::MakeWave;
using dsptest::Samples;

namespace {

// Gives first, first + 1 and so on, so by default frame i holds i + 1. As no two frames are equal,
// a moved or overwritten sample shows up in a comparison.
std::vector<float> Ramp(int n, float first = 1.0f)
{
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i)
    v[i] = first + static_cast<float>(i);
  return v;
}

// Wraps one operation with fixed arguments, so that a test can run operations with different
// signatures in one loop and name the one that fails.
struct Worker {
  const char* name;
  std::function<DspResult(CSampleProcessor&)> run;
};

const std::vector<Worker>& AllWorkers()
{
  // The table is built on the first call and lives until the program ends, which keeps the
  // returned reference valid.
  static const std::vector<Worker> workers = {
      {"Fade", [](CSampleProcessor& p) { return p.Fade(0, 0, 0, true); }},
      {"CrossfadeLoop", [](CSampleProcessor& p) { return p.CrossfadeLoop(1.0f); }},
      {"Gap", [](CSampleProcessor& p) { return p.Gap(0, 0, 10, 10, 0, 0.1f, 0.1f, 0.5f); }},
      {"Gain", [](CSampleProcessor& p) { return p.Gain(0, 0, 2.0f); }},
      {"RemoveVocalsAll", [](CSampleProcessor& p) { return p.RemoveVocalsAll(); }},
      {"RemoveVocals", [](CSampleProcessor& p) { return p.RemoveVocals(0, 0); }},
      {"Normalize", [](CSampleProcessor& p) { return p.Normalize(0, 0, 0.0f); }},
      {"Reverse", [](CSampleProcessor& p) { return p.Reverse(0, 0); }},
      {"RemoveDC", [](CSampleProcessor& p) { return p.RemoveDC(0, 0); }},
      {"Clip", [](CSampleProcessor& p) { return p.Clip(-6.0f, 0, 0); }},
      {"Interpolate", [](CSampleProcessor& p) { return p.Interpolate(0, 0); }},
      {"Invert", [](CSampleProcessor& p) { return p.Invert(0, 0); }},
  };
  return workers;
}

}  // namespace

TEST(SampleProcessor, EveryWorkerRefusesAnEmptySoundAndADetachedProcessor)
{
  CWave empty;
  // Creates a valid stereo format with no frames, so what gets refused is the missing sound and
  // not a missing wave.
  ASSERT_TRUE(empty.Create(44100, 2, 32, 0, 3));
  for (const Worker& w : AllWorkers()) {
    CSampleProcessor p;
    // The code is compared, not just the truth value, because a cancelled result also converts to
    // false.
    EXPECT_EQ(w.run(p).GetCode(), DspResult::kRefused) << w.name << " detached";
    p.Attach(&empty);
    EXPECT_EQ(w.run(p).GetCode(), DspResult::kRefused) << w.name << " on an empty sound";
    EXPECT_EQ(empty.GetFrameCount(), 0);
  }
}

TEST(SampleProcessor, LinearFadeInMultipliesItsEndsByZeroAndOne)
{
  CWave wave;
  MakeWave(wave, 1, std::vector<float>(30, 2.0f));
  CSampleProcessor p;
  p.Attach(&wave);
  // The gain runs from 0 at frame 10 to 1 at frame 20, so frame 15 gets 5 / 10 = 0.5 and 2.0
  // becomes 1.0. Frames 9 and 21 lie just outside and must keep 2.0.
  ASSERT_TRUE(p.Fade(20, 10, CSampleProcessor::kLinear, true)) << "ends in either order";
  EXPECT_FLOAT_EQ(wave.m_pSamples[9], 2.0f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[10], 0.0f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[15], 1.0f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[20], 2.0f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[21], 2.0f);
}

TEST(SampleProcessor, FadeCurvesHaveTheirValuesAtTheMiddleFrame)
{
  // Gain on frame 5 of a fade over 0..10, t = 0.5.
  const double e = std::numbers::e;
  // Curve 1 gives (1.6487 - 1) / (2.7183 - 1) = 0.3775 at the middle and curve 2 gives 1 - 0.7071
  // = 0.2929. Fading in and out share these values because t = 0.5 is its own mirror image.
  const double s = std::sin(std::numbers::pi / 4.0);
  struct Case {
    int curve;
    bool fadeIn;
    double gain;
  } cases[] = {
      {0, true, 0.5},
      {0, false, 0.5},
      {1, true, (std::exp(0.5) - 1.0) / (e - 1.0)},
      {1, false, (std::exp(0.5) - 1.0) / (e - 1.0)},
      {2, true, 1.0 - s},
      {2, false, 1.0 - s},
      {3, true, 0.25},
      {3, false, 0.25},
      {4, true, 0.125},
      {4, false, 0.125},
  };
  for (const Case& c : cases) {
    CWave wave;
    // Eleven frames put frame 5 exactly halfway between the ends 0 and 10.
    MakeWave(wave, 1, std::vector<float>(11, 1.0f));
    CSampleProcessor p;
    p.Attach(&wave);
    ASSERT_TRUE(p.Fade(0, 10, c.curve, c.fadeIn));
    EXPECT_FLOAT_EQ(wave.m_pSamples[5], static_cast<float>(c.gain)) << "curve " << c.curve << " in " << c.fadeIn;
    EXPECT_FLOAT_EQ(wave.m_pSamples[0], c.fadeIn ? 0.0f : 1.0f) << "curve " << c.curve;
    EXPECT_FLOAT_EQ(wave.m_pSamples[10], c.fadeIn ? 1.0f : 0.0f) << "curve " << c.curve;
    // Monotonic between the ends.
    for (int i = 1; i <= 10; ++i) {
      if (c.fadeIn)
        EXPECT_GE(wave.m_pSamples[i], wave.m_pSamples[i - 1]) << "curve " << c.curve << " frame " << i;
      else
        EXPECT_LE(wave.m_pSamples[i], wave.m_pSamples[i - 1]) << "curve " << c.curve << " frame " << i;
    }
  }
}

TEST(SampleProcessor, FadeRefusesBadRangesAndIgnoresUnknownCurves)
{
  // An unknown curve counts as done although nothing changes; only a bad range is refused. The
  // start of 2^40 has 32 zero low bits: cut down to 32 bits it would become 0 and make 0..2 look
  // like a valid range.
  struct Case {
    int64_t start, end;
    int curve;
    DspResult::Code code;
  } cases[] = {
      {5, 5, 0, DspResult::kRefused},     {0, 20, 0, DspResult::kRefused}, {20, 0, 0, DspResult::kRefused},
      {-1, 5, 0, DspResult::kRefused},    {0, 5, 5, DspResult::kDone},     {0, 5, -1, DspResult::kDone},
      {int64_t{1} << 40, 2, 0, DspResult::kRefused},
  };
  for (const Case& c : cases) {
    CWave wave;
    MakeWave(wave, 1, Ramp(20));
    CSampleProcessor p;
    p.Attach(&wave);
    EXPECT_EQ(p.Fade(c.start, c.end, c.curve, true).GetCode(), c.code) << c.start << ".." << c.end;
    EXPECT_EQ(Samples(wave), Ramp(20)) << c.start << ".." << c.end << " changes nothing";
  }
}

TEST(SampleProcessor, DisabledChannelsAreLeftAlone)
{
  CWave wave;
  MakeWave(wave, 2, {0.5f, -0.5f, 0.25f, 0.1f, -0.5f, 0.3f, 0.2f, 0.2f});
  wave.SetChannelEnable(2, 1);  // channel 1 off
  CSampleProcessor p;
  p.Attach(&wave);
  // The operations run one after another on the same sound, each on what the last one left in
  // channel 0. Only channel 1, the odd indexes, is compared with this copy.
  const std::vector<float> before = Samples(wave);
  ASSERT_TRUE(p.Fade(0, 3, 0, true));
  ASSERT_TRUE(p.Gain(0, 3, 3.0f));
  ASSERT_TRUE(p.Invert(0, 3));
  ASSERT_TRUE(p.Reverse(0, 3));
  ASSERT_TRUE(p.RemoveDC(0, 3));
  ASSERT_TRUE(p.Normalize(0, 3, 0.0f));
  ASSERT_TRUE(p.Clip(-20.0f, 0, 3));
  for (int f = 0; f < 4; ++f)
    EXPECT_EQ(wave.m_pSamples[2 * f + 1], before[2 * f + 1]) << "frame " << f;
}

TEST(SampleProcessor, GainClampsBothEndsIntoTheSound)
{
  CWave wave;
  MakeWave(wave, 1, Ramp(5));
  CSampleProcessor p;
  p.Attach(&wave);
  // The end 1000 becomes the last frame, 4, so frames 3 and 4 double to 8 and 10. In the next call
  // the start -7 becomes 0 and only frame 0 is halved.
  ASSERT_TRUE(p.Gain(3, 1000, 2.0f));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 3, 8, 10}));
  ASSERT_TRUE(p.Gain(-7, 0, 0.5f));
  EXPECT_EQ(Samples(wave), (std::vector<float>{0.5f, 2, 3, 8, 10}));
}

TEST(SampleProcessor, NormalizeScalesTheLargestMagnitudeToTheLevel)
{
  CWave wave;
  MakeWave(wave, 1, {0.1f, -0.5f, 0.25f, 0.0f});
  CSampleProcessor p;
  p.Attach(&wave);
  // A level of 0 dB is a magnitude of 1. The peak is 0.5, from a negative sample, so the factor is
  // 2, and the signs are kept.
  ASSERT_TRUE(p.Normalize(0, 3, 0.0f));
  EXPECT_EQ(Samples(wave), (std::vector<float>{0.2f, -1.0f, 0.5f, 0.0f}));

  MakeWave(wave, 1, {0.1f, -0.2f, 0.4f});
  ASSERT_TRUE(p.Normalize(-5, 99, -6.0f)) << "ends clamped";
  // The peak 0.4 is scaled to 10^(-0.3), about 0.501.
  EXPECT_NEAR(wave.m_pSamples[2], std::pow(10.0, -6.0 / 20.0), 1e-6);
}

TEST(SampleProcessor, NormalizeSkipsNonFiniteSamplesAndLeavesSilenceAlone)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CWave wave;
  MakeWave(wave, 1, {0.25f, nan, -inf, -0.125f});
  CSampleProcessor p;
  p.Attach(&wave);
  // The largest finite magnitude is 0.25, giving a factor of 4. Infinity as the peak would have
  // made the factor 0 and wiped out the finite samples.
  ASSERT_TRUE(p.Normalize(0, 3, 0.0f));
  EXPECT_FLOAT_EQ(wave.m_pSamples[0], 1.0f) << "the infinity is not the peak";
  EXPECT_TRUE(std::isnan(wave.m_pSamples[1]));
  EXPECT_EQ(wave.m_pSamples[2], -inf);
  EXPECT_FLOAT_EQ(wave.m_pSamples[3], -0.5f);

  const std::vector<std::vector<float>> unchanged = {
      {0.0f, 0.0f, 0.0f},  // silence
      {nan, inf, nan},     // nothing to measure
      {1e-45f, 0.0f},      // the factor would be infinite
  };
  // These inputs give no usable factor, yet the call succeeds and leaves them unchanged. For
  // 1e-45f the factor would be near 7e44, beyond the largest float of about 3.4e38.
  for (const auto& samples : unchanged) {
    MakeWave(wave, 1, samples);
    ASSERT_TRUE(p.Normalize(0, static_cast<int64_t>(samples.size()) - 1, 0.0f));
    for (size_t i = 0; i < samples.size(); ++i) {
      // NaN never compares equal, not even to itself, so it needs its own check.
      if (std::isnan(samples[i]))
        EXPECT_TRUE(std::isnan(wave.m_pSamples[i]));
      else
        EXPECT_EQ(wave.m_pSamples[i], samples[i]) << "sample " << i;
    }
  }
}

TEST(SampleProcessor, ReverseSwapsAroundTheMiddleAndClampsIntoTheSound)
{
  CWave wave;
  MakeWave(wave, 1, Ramp(4));
  CSampleProcessor p;
  p.Attach(&wave);
  ASSERT_TRUE(p.Reverse(0, 3));
  EXPECT_EQ(Samples(wave), (std::vector<float>{4, 3, 2, 1}));

  MakeWave(wave, 1, Ramp(5));
  // With an odd number of frames the middle one, 3, stays where it is. The ends are again accepted
  // in either order.
  ASSERT_TRUE(p.Reverse(4, 0));
  EXPECT_EQ(Samples(wave), (std::vector<float>{5, 4, 3, 2, 1}));

  MakeWave(wave, 1, Ramp(5));
  // The range becomes 2..4, so frames 2 and 4 swap and frame 3 is the middle.
  ASSERT_TRUE(p.Reverse(2, 1000)) << "the end past the sound is clamped to its last frame";
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 5, 4, 3}));
}

TEST(SampleProcessor, RemoveDCSubtractsTheMeanOfTheFiniteSamples)
{
  CWave wave;
  MakeWave(wave, 1, {1, 2, 3, 4});
  CSampleProcessor p;
  p.Attach(&wave);
  // The mean is 10 / 4 = 2.5.
  ASSERT_TRUE(p.RemoveDC(0, 3));
  EXPECT_EQ(Samples(wave), (std::vector<float>{-1.5f, -0.5f, 0.5f, 1.5f}));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  MakeWave(wave, 1, {1, nan, 3});
  // The NaN is left out of both the sum and the count: the mean is (1 + 3) / 2 = 2. Dividing by
  // all three frames would give 1.33 instead.
  ASSERT_TRUE(p.RemoveDC(0, 2));
  EXPECT_FLOAT_EQ(wave.m_pSamples[0], -1.0f);
  EXPECT_TRUE(std::isnan(wave.m_pSamples[1]));
  EXPECT_FLOAT_EQ(wave.m_pSamples[2], 1.0f);

  MakeWave(wave, 1, {1, 2, 3});
  // Unlike Gain and Reverse, this operation does not clamp: the last valid frame is 2, so an end
  // of 3 is refused.
  EXPECT_FALSE(p.RemoveDC(0, 3));
  EXPECT_FALSE(p.RemoveDC(-1, 2));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 3}));
}

TEST(SampleProcessor, ClipLimitsMagnitudesToTheLevel)
{
  CWave wave;
  MakeWave(wave, 1, {0.9f, -0.9f, 0.3f, -0.3f, 0.0f, 0.501f});
  CSampleProcessor p;
  p.Attach(&wave);
  ASSERT_TRUE(p.Clip(-6.0f, 5, 0));
  // The level is about 0.50119, so the sample 0.501 stays just under it and must pass unchanged.
  // The power is taken in double and rounded to float once, which the exact comparisons depend on.
  const float t = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
  EXPECT_EQ(Samples(wave), (std::vector<float>{t, -t, 0.3f, -0.3f, 0.0f, 0.501f}));

  // Infinity has a magnitude above the level and is cut to it with its sign kept, while NaN is not
  // greater than anything and passes through.
  MakeWave(wave, 1, {NAN, 2.0f, -std::numeric_limits<float>::infinity(), 0.5f, 0.5f, 0.3f});
  ASSERT_TRUE(p.Clip(-6.0f, 0, 5));
  EXPECT_TRUE(std::isnan(wave.m_pSamples[0])) << "NaN stays";
  EXPECT_EQ(wave.m_pSamples[1], t);
  EXPECT_EQ(wave.m_pSamples[2], -t);
  EXPECT_EQ(wave.m_pSamples[3], 0.5f) << "just below the level";

  // The level of -20 dB is 0.1, so clipping the last sample, 0.3, would show.
  struct Range {
    int64_t a, b;
  } refused[] = {{2, 2}, {-1, 3}, {0, 6}};
  for (const Range& r : refused) {
    EXPECT_FALSE(p.Clip(-20.0f, r.a, r.b)) << r.a << ".." << r.b;
    EXPECT_FLOAT_EQ(wave.m_pSamples[5], 0.3f);
  }
}

TEST(SampleProcessor, InterpolateDrawsTheLineBetweenTheEnds)
{
  CWave wave;
  MakeWave(wave, 1, {0.0f, 9, -3, 7, 1.0f, 5});
  CSampleProcessor p;
  p.Attach(&wave);
  // From 0 at frame 0 to 1 at frame 4 each step is 0.25. The old values between the ends play no
  // part, and frame 5 is outside.
  ASSERT_TRUE(p.Interpolate(4, 0));
  EXPECT_EQ(Samples(wave), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 5}));

  EXPECT_FALSE(p.Interpolate(3, 3));
  EXPECT_FALSE(p.Interpolate(10, 20)) << "both ends clamp onto the last frame: no line";
  EXPECT_EQ(wave.m_pSamples[5], 5.0f);
}

TEST(SampleProcessor, InvertNegatesTheClampedRange)
{
  CWave wave;
  MakeWave(wave, 1, {1, -2, 3});
  CSampleProcessor p;
  p.Attach(&wave);
  // The end 50 is clamped to the last frame, 2, and frame 0 stays out of the range.
  ASSERT_TRUE(p.Invert(1, 50));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, -3}));
}

TEST(SampleProcessor, VocalRemoverWorksOnStereoOnly)
{
  CWave wave;
  MakeWave(wave, 2, {0.5f, 0.2f, 0.1f, 0.4f, 0.5f, 0.2f});
  wave.SetChannelEnable(2, 0);  // the flags are not looked at
  CSampleProcessor p;
  p.Attach(&wave);
  // Both channels receive left minus right: 0.1 - 0.4 = -0.3 in frame 1 and 0.5 - 0.2 = 0.3 in
  // frame 2. Frame 0 is outside the range and keeps its values until RemoveVocalsAll.
  ASSERT_TRUE(p.RemoveVocals(1, 2));
  EXPECT_FLOAT_EQ(wave.m_pSamples[0], 0.5f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[2], -0.3f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[3], -0.3f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[4], 0.3f) << "the last frame of the range is included";
  EXPECT_FLOAT_EQ(wave.m_pSamples[5], 0.3f);
  // Three frames end at frame 2, so the end 3 is refused and not clamped.
  EXPECT_FALSE(p.RemoveVocals(0, 3));
  ASSERT_TRUE(p.RemoveVocalsAll());
  EXPECT_FLOAT_EQ(wave.m_pSamples[0], 0.3f);

  for (int channels : {1, 4}) {
    CWave other;
    MakeWave(other, channels, std::vector<float>(4 * channels, 0.25f));
    p.Attach(&other);
    EXPECT_FALSE(p.RemoveVocalsAll());
    EXPECT_EQ(Samples(other), std::vector<float>(4 * channels, 0.25f));
  }
}

TEST(SampleProcessor, CrossfadeLoopFadesTheLoopEndAndMixesTheFramesBeforeItsStart)
{
  const int frames = 6000;
  std::vector<float> left = dsptest::Noise(frames, 1);
  std::vector<float> right = dsptest::Noise(frames, 2);
  // Frame i of the left channel sits at index 2i and that of the right at 2i + 1. The separate
  // copies stay untouched as the source for the expected values.
  std::vector<float> interleaved(2 * frames);
  for (int i = 0; i < frames; ++i) {
    interleaved[2 * i] = left[i];
    interleaved[2 * i + 1] = right[i];
  }
  CWave wave;
  MakeWave(wave, 2, interleaved);
  // The loop ends are passed in reverse; the expected values below treat 1000 as the start and
  // 5000 as the end.
  ASSERT_TRUE(wave.m_Loops.SetSingleLoop(5000, 1000));
  wave.SetChannelEnable(2, 1);  // the fade skips channel 1, the mix does not
  CSampleProcessor p;
  p.Attach(&wave);
  ASSERT_TRUE(p.CrossfadeLoop(0.5f));

  // L = min(4000, 1000) x 0.5 = 500: frames 4500..5000 fade out, frames
  // 500..999 are added faded in onto 4500..4999.
  for (int i = 0; i < frames; ++i) {
    float l = left[i];
    float r = right[i];
    if (i >= 4500 && i <= 5000) {
      // The fade divides by 500 because frame 5000 belongs to it: the gain is 1 at 4500, 0.5 at
      // 4750 and 0 at 5000.
      const float g = static_cast<float>(1.0 - (i - 4500) / 500.0);
      l *= g;
    }
    if (i >= 4500 && i < 5000) {
      // The mix covers 500 frames and divides by 499, so its weight reaches exactly 1 at frame
      // 4999. That frame takes source frame 999, the one just before the loop start, which leads
      // smoothly into frame 1000 when the loop repeats.
      const float w = static_cast<float>((i - 4500) / 499.0);
      // The faded sample was already rounded to float and the sum is rounded again. The right
      // channel gets the mix on its unfaded sample, as only the fade honours the enable flags.
      l = static_cast<float>(static_cast<double>(w) * left[i - 4000] + l);
      r = static_cast<float>(static_cast<double>(w) * right[i - 4000] + r);
    }
    ASSERT_FLOAT_EQ(wave.m_pSamples[2 * i], l) << "left frame " << i;
    ASSERT_FLOAT_EQ(wave.m_pSamples[2 * i + 1], r) << "right frame " << i;
  }
}

TEST(SampleProcessor, CrossfadeLoopEdgeCases)
{
  CSampleProcessor p;
  CWave wave;

  // A loop starting at frame 0 has nothing before it.
  MakeWave(wave, 1, Ramp(100));
  // Here L = min(50, 0) = 0, so there is nothing to fade or mix, and the call counts as a success.
  wave.m_Loops.SetSingleLoop(0, 50);
  p.Attach(&wave);
  EXPECT_TRUE(p.CrossfadeLoop(1.0f));
  EXPECT_EQ(Samples(wave), Ramp(100));

  // A one-frame crossfade: the fade leaves frame 9 and silences frame 10,
  // the mix weighs 0.
  MakeWave(wave, 1, Ramp(100));
  // Here L = min(9, 1) x 1 = 1. A weight dividing by L - 1 would divide by 0, so this case pins
  // the weight to 0 for a single frame.
  wave.m_Loops.SetSingleLoop(1, 10);
  ASSERT_TRUE(p.CrossfadeLoop(1.0f));
  std::vector<float> expected = Ramp(100);
  expected[10] = 0.0f;
  EXPECT_EQ(Samples(wave), expected);

  // Loops past the end, empty loops and fractions outside 0..1 are refused.
  struct Case {
    // A loop end of 100 is one past the last frame, 99.
    int a, b;
    float fraction;
  } refused[] = {{10, 100, 1.0f}, {10, 10, 1.0f}, {50, 80, 1.5f}, {50, 80, -0.5f}, {50, 80, NAN}};
  for (const Case& c : refused) {
    MakeWave(wave, 1, Ramp(100));
    wave.m_Loops.SetSingleLoop(c.a, c.b);
    EXPECT_FALSE(p.CrossfadeLoop(c.fraction)) << c.a << ".." << c.b;
    EXPECT_EQ(Samples(wave), Ramp(100));
  }
  // The last loop set was 50..80, valid for a fraction of 1. The refusal therefore depends on
  // MakeWave dropping the loop when it refills the wave.
  MakeWave(wave, 1, Ramp(100));
  EXPECT_FALSE(p.CrossfadeLoop(1.0f)) << "no loop";
}

TEST(SampleProcessor, GapSilencesEachPeriodAfterItsSoundingPart)
{
  // 1000 Hz rate, 10 Hz gaps: periods of 100 frames, the first half
  // sounding. With no fades the silence runs from frame 50 of a period up to
  // and including the first frame of the next.
  CWave wave;
  MakeWave(wave, 1, std::vector<float>(1000, 1.0f), 1000);
  CSampleProcessor p;
  p.Attach(&wave);
  ASSERT_TRUE(p.Gap(0, 999, 10.0f, 10.0f, 0, 0.0f, 0.0f, 0.5f));
  for (int i = 0; i < 1000; ++i) {
    const int phase = i % 100;
    // Frame 100 is silent because the silence of one period takes in the first frame of the next.
    // Frame 0 has no period before it and keeps sounding.
    const bool silent = phase >= 50 || (phase == 0 && i > 0);
    ASSERT_EQ(wave.m_pSamples[i], silent ? 0.0f : 1.0f) << "frame " << i;
  }
}

TEST(SampleProcessor, GapFadesInAndOutWithinEachPeriod)
{
  CWave wave;
  MakeWave(wave, 1, std::vector<float>(400, 1.0f), 1000);
  CSampleProcessor p;
  p.Attach(&wave);
  // Period 100, sounding 60 with its first 30 frames fading in; the gap's
  // first half (20 frames) fades out.
  ASSERT_TRUE(p.Gap(0, 399, 10.0f, 10.0f, 0, 0.5f, 0.5f, 0.6f));
  // The fade in covers 60 x 0.5 = 30 frames, so frame 15 is halfway up and frame 45 is at full
  // level. The fade out covers 40 x 0.5 = 20 frames from frame 60, so frame 70 is halfway down and
  // frame 90 silent. Frame 115 repeats frame 15 one period later.
  EXPECT_FLOAT_EQ(wave.m_pSamples[0], 0.0f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[15], 0.5f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[45], 1.0f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[70], 0.5f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[90], 0.0f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[115], 0.5f);
}

TEST(SampleProcessor, GapRefusesUnusableArguments)
{
  // At a rate of 1000, a frequency of 5000 gives a period of 0.2 frames, too short to hold a
  // single frame. The end 1000 is one past the last frame.
  struct Case {
    const char* what;
    int64_t a, b;
    float f0, f1, in, out, on;
  } cases[] = {
      {"start = end", 5, 5, 10, 10, 0, 0, 0.5f},
      {"end outside", 0, 1000, 10, 10, 0, 0, 0.5f},
      {"zero frequency", 0, 999, 0, 10, 0, 0, 0.5f},
      {"negative stop", 0, 999, 10, -1, 0, 0, 0.5f},
      {"period below a frame", 0, 999, 5000, 10, 0, 0, 0.5f},
      {"negative fade in", 0, 999, 10, 10, -0.1f, 0, 0.5f},
      {"negative fade out", 0, 999, 10, 10, 0, -0.1f, 0.5f},
      {"negative on", 0, 999, 10, 10, 0, 0, -0.5f},
      {"NaN frequency", 0, 999, NAN, 10, 0, 0, 0.5f},
  };
  for (const Case& c : cases) {
    CWave wave;
    MakeWave(wave, 1, std::vector<float>(1000, 1.0f), 1000);
    CSampleProcessor p;
    p.Attach(&wave);
    EXPECT_FALSE(p.Gap(c.a, c.b, c.f0, c.f1, 0, c.in, c.out, c.on)) << c.what;
    EXPECT_EQ(Samples(wave), std::vector<float>(1000, 1.0f)) << c.what;
  }
}

TEST(SampleProcessor, LongWorkersReportOncePerBlockAndStopWhenAsked)
{
  // The lambdas below use this without capturing it, which the language allows only because it is
  // a constant integer known at compile time.
  const int frames = 300000;  // five blocks (65536 frames each)
  struct Case {
    const char* name;
    std::function<DspResult(CSampleProcessor&)> run;
    int reports;  // for the two-pass workers, per pass plus one
  } cases[] = {
      {"Gain", [](CSampleProcessor& p) { return p.Gain(0, frames - 1, 2.0f); }, 4},
      {"Invert", [](CSampleProcessor& p) { return p.Invert(0, frames - 1); }, 4},
      {"Fade", [](CSampleProcessor& p) { return p.Fade(0, frames - 1, 1, true); }, 4},
      {"Normalize", [](CSampleProcessor& p) { return p.Normalize(0, frames - 1, 0.0f); }, 9},
      {"RemoveDC", [](CSampleProcessor& p) { return p.RemoveDC(0, frames - 1); }, 9},
  };
  for (const auto& c : cases) {
    CWave wave;
    MakeWave(wave, 1, std::vector<float>(frames, 0.25f));
    dsptest::ProgressRecorder recorder;
    recorder.Install(wave.m_Progress);
    CSampleProcessor p;
    p.Attach(&wave);
    ASSERT_TRUE(c.run(p)) << c.name;
    // Five blocks give four reports, as none follows the last block; two passes give 4 + 4 + 1 =
    // 9. Stopping here on a mismatch also keeps back() below from being called on an empty list.
    ASSERT_EQ(static_cast<int>(recorder.fractions.size()), c.reports) << c.name;
    // The fractions must rise across both passes, so the second pass has to continue the scale of
    // the first and not start again at 0.
    for (size_t i = 1; i < recorder.fractions.size(); ++i)
      EXPECT_GT(recorder.fractions[i], recorder.fractions[i - 1]) << c.name;
    EXPECT_LT(recorder.fractions.back(), 1.0f) << c.name;
  }

  // Cancelled after the first block: that block is changed, the rest not.
  CWave wave;
  MakeWave(wave, 1, std::vector<float>(frames, 0.25f));
  dsptest::ProgressRecorder recorder;
  recorder.cancelAfter = 1;
  recorder.Install(wave.m_Progress);
  CSampleProcessor p;
  p.Attach(&wave);
  const DspResult result = p.Gain(0, frames - 1, 2.0f);
  EXPECT_TRUE(result.IsCancelled());
  // A cancelled result is false like a refused one, so only IsCancelled tells that part of the
  // sound has changed.
  EXPECT_FALSE(result);
  // Frame 65535 is the last of the first block and is doubled to 0.5; frame 65536 opens the second
  // block and keeps 0.25.
  EXPECT_EQ(wave.m_pSamples[65535], 0.5f);
  EXPECT_EQ(wave.m_pSamples[65536], 0.25f);
}
