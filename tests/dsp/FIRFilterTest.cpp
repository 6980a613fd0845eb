/*
 * Checks a windowed FIR filter that works in place on interleaved float sound. A helper configures
 * the filter, Design supplies its coefficients, and Process is compared with a direct convolution
 * using those same coefficients, so the fast path is judged apart from the design. Other checks
 * cover unity gain at 0 Hz, the zeros assumed beyond both ends of the sound, refused settings and
 * inputs, and progress reports with cancelling.
 */
#include "dsp/FIRFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/dsp/DspFixtures.h"

namespace {

// The rate is set before the cutoff because SetCutoff checks against half the current rate. In the
// other order, a cutoff of 30000 meant for a 96000 rate would be dropped against the default
// 44100, and silently, since the setters just keep the old value.
CFIRFilter Configured(int taps, int rate, double cutoff, int channels, int type, int window = 3)
{
  CFIRFilter f;
  f.SetTaps(taps);
  f.SetSampleRate(rate);
  f.SetCutoff(cutoff);
  f.SetChannels(channels);
  f.SetType(type);
  f.SetWindow(window);
  return f;
}

// y[i] = sum h[k] x[i - C + k], zeros outside, one channel of many.
std::vector<float> DirectConvolution(const std::vector<float>& x, int channels, const std::vector<double>& h)
{
  const int64_t frames = static_cast<int64_t>(x.size()) / channels;
  // For 101 coefficients the centre is 50, so output frame i draws on input frames i - 50 to i +
  // 50 and the result has no delay.
  const int64_t centre = static_cast<int64_t>(h.size()) / 2;
  std::vector<float> y(x.size());
  for (int c = 0; c < channels; ++c)
    for (int64_t i = 0; i < frames; ++i) {
      double sum = 0.0;
      for (int64_t k = 0; k < static_cast<int64_t>(h.size()); ++k) {
        const int64_t j = i - centre + k;
        if (j >= 0 && j < frames)
          sum += h[k] * x[j * channels + c];
      }
      y[i * channels + c] = static_cast<float>(sum);
    }
  return y;
}

}  // namespace

TEST(FIRFilter, SettersKeepTheOldValueForOneOutOfRange)
{
  CFIRFilter f;
  EXPECT_EQ(f.GetSampleRate(), 44100.0);
  EXPECT_EQ(f.GetCutoff(), 1000.0);
  EXPECT_EQ(f.GetTaps(), 1000);
  EXPECT_EQ(f.GetChannels(), 1);
  EXPECT_EQ(f.GetWindow(), 3);
  f.SetCutoff(30000.0);
  EXPECT_EQ(f.GetCutoff(), 1000.0) << "above half the rate";
  f.SetCutoff(0.0);
  EXPECT_EQ(f.GetCutoff(), 1000.0);
  // The highest cutoff used here, 1 Hz below half of 44100.
  f.SetCutoff(22049.0);
  EXPECT_EQ(f.GetCutoff(), 22049.0);
  f.SetSampleRate(0);
  f.SetSampleRate(-5);
  EXPECT_EQ(f.GetSampleRate(), 44100.0);
  f.SetTaps(0);
  f.SetTaps(-1);
  EXPECT_EQ(f.GetTaps(), 1000);
  // Channel counts run from 1 to 16; 0 and 17 fall just outside on either side.
  f.SetChannels(0);
  f.SetChannels(17);
  EXPECT_EQ(f.GetChannels(), 1);
  f.SetChannels(16);
  EXPECT_EQ(f.GetChannels(), 16);
}

TEST(FIRFilter, EvenTapCountsRunOneTapMoreAndStaySymmetric)
{
  for (int taps : {100, 200, 500, 101}) {
    CFIRFilter f = Configured(taps, 44100, 1000.0, 1, CFIRFilter::kLowPass);
    // Setting the lowest bit turns 100 into 101 and leaves 101 alone. An odd count has a middle
    // coefficient, which keeps the output aligned with the input.
    ASSERT_EQ(f.GetEffectiveTaps(), taps | 1);
    std::vector<double> h(f.GetEffectiveTaps());
    f.Design(h.data());
    double sum = 0.0;
    for (size_t k = 0; k < h.size(); ++k) {
      EXPECT_NEAR(h[k], h[h.size() - 1 - k], 1e-16) << taps << " taps, " << k;
      sum += h[k];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12) << "unity gain at 0 Hz";
  }
}

TEST(FIRFilter, ImpulseComesOutAsTheCoefficientsCentredOnIt)
{
  std::vector<float> x(10000, 0.0f);
  x[5000] = 1.0f;
  CFIRFilter f = Configured(200, 44100, 1000.0, 1, CFIRFilter::kLowPass);
  ASSERT_EQ(f.Process(x.data(), 10000), 0);
  std::vector<double> h(201);
  f.Design(h.data());
  for (int i = 0; i < 10000; ++i) {
    // With 201 coefficients the response covers frames 4900 to 5100, and h[100] lands on the
    // impulse at 5000. Reading h forwards is correct only because it is symmetric.
    const int k = i - 5000 + 100;
    const double expected = k >= 0 && k <= 200 ? h[k] : 0.0;
    ASSERT_NEAR(x[i], expected, 1e-8) << "frame " << i;  // float rounding of the output
  }
}

TEST(FIRFilter, MatchesDirectConvolutionAtOddSizesAndAcrossBlocks)
{
  struct Case {
    int taps, channels;
    int64_t frames;
    int type;
  } cases[] = {{101, 1, 101, 0}, {101, 1, 813, 1}, {5, 2, 13, 0}, {31, 3, 10007, 0}, {200, 2, 9000, 1}, {101, 3, 20011, 0}, {65, 1, 8200, 1}};
  for (const Case& c : cases) {
    const std::vector<float> x = dsptest::Noise(c.frames * c.channels, c.taps);
    std::vector<float> y = x;
    CFIRFilter f = Configured(c.taps, 48000, 3000.0, c.channels, c.type, 5);
    // The length is given in frames, not samples: 13 frames of two channels are 26 floats.
    ASSERT_EQ(f.Process(y.data(), c.frames), 0);
    std::vector<double> h(f.GetEffectiveTaps());
    f.Design(h.data());
    const std::vector<float> expected = DirectConvolution(x, c.channels, h);
    for (size_t i = 0; i < y.size(); ++i)
      ASSERT_NEAR(y[i], expected[i], 2e-7) << c.taps << " taps, " << c.frames << " frames, sample " << i;
  }
}

TEST(FIRFilter, LowPassKeepsAConstantAndHighPassRemovesIt)
{
  const int frames = 20000;
  for (int type : {CFIRFilter::kLowPass, CFIRFilter::kHighPass}) {
    std::vector<float> x(frames, 0.5f);
    CFIRFilter f = Configured(1000, 44100, 1000.0, 1, type);
    ASSERT_EQ(f.Process(x.data(), frames), 0);
    const float middle = type == CFIRFilter::kLowPass ? 0.5f : 0.0f;
    // 1000 taps run as 1001, reaching 500 frames to each side, so the frames in this range never
    // see the zeros beyond the ends.
    for (int i = 501; i < frames - 501; ++i)
      ASSERT_NEAR(x[i], middle, 1e-6) << "type " << type << " frame " << i;
    if (type == CFIRFilter::kLowPass) {
      // Zeros beyond the ends: the first frame sees the upper half of the
      // coefficients, about half the level.
      std::vector<double> h(f.GetEffectiveTaps());
      f.Design(h.data());
      double upper = 0.0;
      for (size_t k = h.size() / 2; k < h.size(); ++k)
        upper += h[k];
      EXPECT_NEAR(x[0], 0.5 * upper, 1e-6);
      EXPECT_NEAR(x[frames - 1], 0.5 * upper, 1e-6);
      // The upper half includes the centre coefficient, so it sums to half of 1 plus half that
      // coefficient, a little over 0.5.
      EXPECT_NEAR(upper, 0.5, 0.05);
    }
  }
}

TEST(FIRFilter, RefusesShortSoundsAndNullBlocks)
{
  std::vector<float> x = dsptest::Noise(100);
  CFIRFilter f = Configured(100, 44100, 1000.0, 1, 0);  // runs 101 taps
  // One frame fewer than the 101 coefficients is already too short, and the samples must stay
  // unchanged.
  EXPECT_EQ(f.Process(x.data(), 100), CFIRFilter::kFailed);
  EXPECT_EQ(x, dsptest::Noise(100));
  EXPECT_EQ(f.Process(nullptr, 1000), CFIRFilter::kFailed);
}

TEST(FIRFilter, NonFiniteInputCountsAsSilence)
{
  std::vector<float> clean = dsptest::Noise(3000);
  std::vector<float> broken = clean;
  clean[1500] = 0.0f;
  broken[1500] = std::numeric_limits<float>::quiet_NaN();
  clean[10] = 0.0f;
  broken[10] = -std::numeric_limits<float>::infinity();
  CFIRFilter f = Configured(101, 44100, 2000.0, 1, 0);
  ASSERT_EQ(f.Process(clean.data(), 3000), 0);
  ASSERT_EQ(f.Process(broken.data(), 3000), 0);
  // NaN never equals itself, so this comparison also fails if one survives into the output.
  EXPECT_EQ(clean, broken);
}

TEST(FIRFilter, ReportsPerBlockAndStopsWhenAsked)
{
  const int frames = 200000;
  std::vector<float> x(frames, 0.5f);
  CFIRFilter f = Configured(11, 44100, 1000.0, 1, 0);
  dsptest::ProgressRecorder recorder;
  // The filter keeps a raw pointer to the recorder, which therefore has to outlive the Process
  // calls.
  recorder.Install(f.m_Progress);
  ASSERT_EQ(f.Process(x.data(), frames), 0);
  EXPECT_EQ(recorder.fractions.size(), 3u);

  std::fill(x.begin(), x.end(), 0.5f);
  recorder.fractions.clear();
  recorder.cancelAfter = 1;
  EXPECT_EQ(f.Process(x.data(), frames), CFIRFilter::kCancelled);
  // A full run would pull the last frame below 0.5, because zeros beyond the end enter its sum.
  // Finding 0.5 shows that the last block was not written.
  EXPECT_EQ(x[frames - 1], 0.5f);
}
