/*
 * Checks CFilter on short sounds built in memory: moving average, one-pole RC filter, band pass
 * and reject, and Chebyshev filter. A typical test fills a CWave with MakeWave, points m_pWave at
 * it, runs a filter in place and compares the samples with worked values, with a recursion written
 * out in the test or with the amplitude of a steady sine. Since a successful run overwrites its
 * input, the wave is filled again wherever the original samples are needed. The last two tests run
 * the filters from case tables, for non-finite input and for progress and cancelling.
 */
#include "dsp/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/dsp/DspFixtures.h"
#include "wave/Wave.h"

using dsptest::MakeWave;
using dsptest::Samples;

namespace {

// The moving average as its recurrence reads, one channel.
std::vector<float> MovingAverageReference(const std::vector<float>& x, int n)
{
  // x must hold at least one frame, since y[0] is written without a check, and n must be at least
  // 1. For x = 1, 3, 5, 7 and n = 2 the result is 2, 4, 6, 3.5: each later output starts from the
  // one before, drops x[i - 1] / n and adds x[i + n - 1] / n while that frame exists.
  const int64_t frames = static_cast<int64_t>(x.size());
  std::vector<float> y(x.size());
  double sum = 0.0;
  // A window longer than the sound sums the frames there are but still divides by n, which equals
  // averaging in zeros.
  for (int64_t k = 0; k < std::min<int64_t>(n, frames); ++k)
    sum += x[k] / static_cast<double>(n);
  y[0] = static_cast<float>(sum);
  for (int64_t i = 1; i < frames; ++i) {
    // The feedback is the output already rounded to float, not a running double. The caller
    // compares with ASSERT_EQ, so extra precision kept here could change the last bits and fail
    // the test.
    double v = static_cast<double>(y[i - 1]) - x[i - 1] / static_cast<double>(n);
    if (i + n - 1 < frames)
      v += x[i + n - 1] / static_cast<double>(n);
    y[i] = static_cast<float>(v);
  }
  return y;
}

// Measures the part of the sound from first on, so that callers can step over the stretch where a
// recursive filter is still settling. The callers pass mono waves, where a frame number is also a
// sample index.
double SteadyAmplitude(const CWave& wave, double hz, int64_t first, int64_t count)
{
  return dsptest::Amplitude(wave.m_pSamples, first, count, hz, wave.GetSampleRate());
}

}  // namespace

TEST(MovingAverage, AveragesTheFramesAheadWithZerosPastTheEnd)
{
  CWave wave;
  MakeWave(wave, 1, {1, 3, 5, 7});
  CFilter filter;
  filter.m_pWave = &wave;
  ASSERT_TRUE(filter.MovingAverage(2));
  EXPECT_EQ(Samples(wave), (std::vector<float>{2, 4, 6, 3.5f}));

  MakeWave(wave, 1, {1, 3, 5, 7});
  ASSERT_TRUE(filter.MovingAverage(1));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 3, 5, 7}));

  MakeWave(wave, 1, {1, 3, 5, 7});
  ASSERT_TRUE(filter.MovingAverage(10)) << "a window longer than the sound";
  // Frame 0 is (1 + 3 + 5 + 7) / 10 = 1.6 and frame 3 is 7 / 10 = 0.7: the divisor stays 10
  // however few frames are left.
  EXPECT_FLOAT_EQ(wave.m_pSamples[0], 1.6f);
  EXPECT_FLOAT_EQ(wave.m_pSamples[3], 0.7f);
}

TEST(MovingAverage, MatchesItsRecurrenceAtOddSizesAndAcrossBlocks)
{
  // The sizes include sounds shorter than the window, such as 2 frames with n = 64, and one long
  // enough to be worked through in several blocks. There the exact comparison shows that the
  // running value and the frames read ahead carry over a block boundary.
  for (int frames : {1, 2, 13, 813, 200003}) {
    for (int n : {1, 5, 64}) {
      const std::vector<float> x = dsptest::Noise(frames, frames + n);
      CWave wave;
      MakeWave(wave, 1, x);
      CFilter filter;
      filter.m_pWave = &wave;
      ASSERT_TRUE(filter.MovingAverage(n));
      const std::vector<float> expected = MovingAverageReference(x, n);
      for (int i = 0; i < frames; ++i)
        ASSERT_EQ(wave.m_pSamples[i], expected[i]) << frames << " frames, n " << n << ", frame " << i;
    }
  }
}

TEST(MovingAverage, RefusesAZeroCountAndSkipsDisabledChannels)
{
  CWave wave;
  MakeWave(wave, 2, {1, 1, 3, 3, 5, 5});
  CFilter filter;
  EXPECT_FALSE(filter.MovingAverage(2)) << "no wave";
  filter.m_pWave = &wave;
  EXPECT_FALSE(filter.MovingAverage(0));
  EXPECT_FALSE(filter.MovingAverage(-3));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 1, 3, 3, 5, 5}));
  // This turns off channel 0, which therefore keeps 1, 3, 5. Channel 1 held the same values and
  // becomes 2, 4 and 5 / 2 = 2.5.
  wave.SetChannelEnable(2, 0);
  ASSERT_TRUE(filter.MovingAverage(2));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 3, 4, 5, 2.5f}));
}

TEST(RcFilter, ZeroConstantLowPassShiftsTwoFramesEarlierAndKeepsTheEnds)
{
  CWave wave;
  MakeWave(wave, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  CFilter filter;
  filter.m_pWave = &wave;
  ASSERT_TRUE(filter.RcFilter(true, 0.0f));
  // Without feedback the output at frame i is simply x[i + 2], so frames 2 to 5 take 5, 6, 7, 8.
  // The first two frames are kept as the start of the recursion, the last two because no frame
  // lies two ahead of them.
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 5, 6, 7, 8, 7, 8}));
}

TEST(RcFilter, RunsTheOnePoleRecursionOnEveryChannel)
{
  const std::vector<float> x = dsptest::Noise(2 * 813);
  for (bool low : {true, false}) {
    CWave wave;
    MakeWave(wave, 2, x);
    wave.SetChannelEnable(2, 1);  // the enable flags are not looked at
    CFilter filter;
    filter.m_pWave = &wave;
    // The constant goes through float first, so that the coefficients below come from the same
    // rounded value the filter receives.
    const double c = static_cast<double>(0.8f);
    ASSERT_TRUE(filter.RcFilter(low, static_cast<float>(c)));
    // With c = 0.8 the low pass has a0 = 0.2, and a constant input settles at 0.2 / (1 - 0.8) = 1
    // times itself. The high pass has a0 = 0.9 and a1 = -0.9, which cancel on a constant input.
    const double a0 = low ? 1.0 - c : (1.0 + c) / 2.0;
    const double a1 = low ? 0.0 : -(1.0 + c) / 2.0;
    for (int ch = 0; ch < 2; ++ch) {
      // Frame 1 is not filtered; its input sample stands in as the previous output for frame 2.
      float previous = x[2 + ch];
      for (int i = 2; i < 813 - 2; ++i) {
        const float y = static_cast<float>(a0 * x[2 * (i + 2) + ch] + a1 * x[2 * (i + 1) + ch] +
                                           static_cast<double>(static_cast<float>(c)) * previous);
        ASSERT_FLOAT_EQ(wave.m_pSamples[2 * i + ch], y) << "low " << low << " channel " << ch << " frame " << i;
        previous = y;
      }
      EXPECT_EQ(wave.m_pSamples[2 * 811 + ch], x[2 * 811 + ch]);
      EXPECT_EQ(wave.m_pSamples[2 * 812 + ch], x[2 * 812 + ch]);
    }
  }
}

TEST(RcFilter, RefusesConstantsOutsideZeroToOneAndShortSoundsStay)
{
  CWave wave;
  MakeWave(wave, 1, {1, 2, 3, 4, 5, 6});
  CFilter filter;
  filter.m_pWave = &wave;
  // NaN makes both c < 0 and c > 1 false, so a range check written that way would accept it; hence
  // its own case.
  for (float c : {1.5f, -0.1f, NAN}) {
    EXPECT_FALSE(filter.RcFilter(true, c)) << c;
    EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  }
  // Frames 2 up to frames - 2 are filtered, which is an empty range for four frames. The call
  // still succeeds.
  MakeWave(wave, 1, {1, 2, 3, 4});
  EXPECT_TRUE(filter.RcFilter(true, 0.0f));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 3, 4}));
}

TEST(BandPass, RejectRemovesASteadySineAtItsCentreAndPassKeepsIt)
{
  const double rate = 44100.0;
  const double hz = 2205.0;  // 20 frames per period
  for (bool pass : {false, true}) {
    CWave wave;
    MakeWave(wave, 1, dsptest::Sine(44100, hz, rate));
    CFilter filter;
    filter.m_pWave = &wave;
    ASSERT_TRUE(filter.BandPass(static_cast<float>(hz / rate), 0.01f, pass));
    // The centre is 2205 / 44100 = 0.05 of the sample rate. Measuring starts at frame 20000, after
    // the filter has settled, and spans 20000 frames, exactly 1000 periods of the sine.
    const double amplitude = SteadyAmplitude(wave, hz, 20000, 20000);
    if (pass)
      EXPECT_NEAR(amplitude, 1.0, 0.01);
    else
      EXPECT_LT(amplitude, 1e-4);
  }
}

TEST(BandPass, RefusesCentresAndWidthsOutsideTheStableRange)
{
  // The centres 0 and 0.5 are refused themselves, so the accepted range is open at both ends, and
  // a width of 0 is refused as well.
  struct Case {
    float centre, width;
  } cases[] = {{0.0f, 0.01f}, {0.5f, 0.01f}, {-0.1f, 0.01f}, {0.1f, 0.0f}, {0.1f, 0.34f}, {0.1f, NAN}};
  for (const Case& c : cases) {
    CWave wave;
    MakeWave(wave, 1, dsptest::Noise(100));
    CFilter filter;
    filter.m_pWave = &wave;
    EXPECT_FALSE(filter.BandPass(c.centre, c.width, true)) << c.centre << " " << c.width;
    EXPECT_EQ(Samples(wave), dsptest::Noise(100));
  }
}

TEST(Chebyshev, TwoPoleDesignHasTheTextbookValues)
{
  ChebyshevDesign design;
  ASSERT_TRUE(CFilter::DesignChebyshev(2, 0.1, 0.5, 0, design));
  // The b values are added in the recursion, so the gain for a constant input is (a0 + a1 + a2) /
  // (1 - b1 - b2) = 0.25492 / 0.25491, or 1 within rounding. Type 0 is thus a low pass with unit
  // gain at zero frequency.
  EXPECT_NEAR(design.a[0], 0.06373, 5e-5);
  EXPECT_NEAR(design.a[1], 0.12746, 5e-5);
  EXPECT_NEAR(design.a[2], 0.06373, 5e-5);
  EXPECT_NEAR(design.b[1], 1.19437, 5e-5);
  EXPECT_NEAR(design.b[2], -0.44928, 5e-5);
  // The one section is the expanded form itself.
  EXPECT_NEAR(design.sections[0].a0, design.a[0], 1e-12);
  EXPECT_NEAR(design.sections[0].a1, design.a[1], 1e-12);
  EXPECT_NEAR(design.sections[0].a2, design.a[2], 1e-12);
  EXPECT_NEAR(design.sections[0].b1, design.b[1], 1e-12);
  EXPECT_NEAR(design.sections[0].b2, design.b[2], 1e-12);
}

TEST(Chebyshev, ZeroesTheFirstPoleFramesAndRunsTheTextbookRecursionAlignedEarlier)
{
  // Odd pole counts design their lower even half but zero all their frames.
  for (int poles : {2, 3, 4}) {
    const int frames = 813;
    const std::vector<float> x = dsptest::Noise(2 * frames, poles);
    CWave wave;
    MakeWave(wave, 2, x);
    CFilter filter;
    filter.m_pWave = &wave;
    ASSERT_TRUE(filter.Chebyshev(poles, 0.1f, 0.5f, 0));
    ChebyshevDesign d;
    ASSERT_TRUE(CFilter::DesignChebyshev(poles, 0.1f, 0.5f, 0, d));
    // The order can be lower than the requested pole count. The shift below uses the order, while
    // the zeroed start uses the pole count.
    const int order = d.nOrder;
    for (int c = 0; c < 2; ++c) {
      // t = the expanded recursion over the whole channel (zeros after it),
      // textbook-causal; the filter's frame i is t[i + order].
      std::vector<double> t(frames + order, 0.0);
      // Running order steps past the last frame gives the final frames their values too: frame i
      // draws on inputs i to i + order, and inputs beyond the end count as zero.
      for (int m = 0; m < frames + order; ++m) {
        double v = 0.0;
        for (int k = 0; k <= order; ++k)
          if (m - k >= 0 && m - k < frames)
            v += d.a[k] * x[2 * (m - k) + c];
        for (int k = 1; k <= order; ++k)
          if (m - k >= 0)
            v += d.b[k] * t[m - k];
        t[m] = v;
      }
      for (int i = 0; i < frames; ++i) {
        if (i < poles)
          ASSERT_EQ(wave.m_pSamples[2 * i + c], 0.0f) << poles << " poles, frame " << i;
        else
          ASSERT_NEAR(wave.m_pSamples[2 * i + c], t[i + order], 1e-6) << poles << " poles, channel " << c << " frame " << i;
      }
    }
  }
}

TEST(Chebyshev, SixteenPolesStayFiniteAndCutAtThreeDecibels)
{
  const double rate = 44100.0;
  struct Case {
    double hz;
    int type;
  } cases[] = {{20.0, 0}, {21000.0, 0}, {20.0, 1}, {21000.0, 1}, {1000.0, 0}, {1000.0, 1}};
  for (const Case& c : cases) {
    // A steady sine at the cutoff, long enough for the 20 Hz filter to settle.
    const int frames = 4 * 44100;
    CWave wave;
    MakeWave(wave, 1, dsptest::Sine(frames, c.hz, rate));
    CFilter filter;
    filter.m_pWave = &wave;
    ASSERT_TRUE(filter.Chebyshev(16, static_cast<float>(c.hz / rate), 0.5f, c.type));
    // The amplitude is taken from one stretch only, so a value that overflows elsewhere would go
    // unnoticed without this check on each frame.
    for (int i = 0; i < frames; ++i)
      ASSERT_TRUE(std::isfinite(wave.m_pSamples[i])) << c.hz << " Hz frame " << i;
    // The third second is measured, which holds whole periods of each case frequency. An amplitude
    // of about 0.708 gives the expected -3 dB.
    const double amplitude = SteadyAmplitude(wave, c.hz, 2 * 44100, 44100);
    EXPECT_NEAR(20.0 * std::log10(amplitude), -3.0, 0.1) << c.hz << " Hz type " << c.type;
  }
}

TEST(Chebyshev, RefusesUnusableDesignsAndHandlesShortSounds)
{
  struct Case {
    int poles;
    float cutoff, ripple;
    int type;
  } cases[] = {{2, 0.0f, 0.5f, 0},  {2, 0.5f, 0.5f, 0},  {2, -0.1f, 0.5f, 0}, {2, 0.1f, -1.0f, 0},
               {2, 0.1f, 100.0f, 0}, {2, 0.1f, 50.0f, 0}, {-2, 0.1f, 0.5f, 0}, {22, 0.1f, 0.5f, 0},
               {2, 0.1f, 0.5f, 2},   {2, NAN, 0.5f, 0}};
  for (const Case& c : cases) {
    CWave wave;
    MakeWave(wave, 1, dsptest::Noise(100));
    CFilter filter;
    filter.m_pWave = &wave;
    EXPECT_FALSE(filter.Chebyshev(c.poles, c.cutoff, c.ripple, c.type))
        << c.poles << " poles, " << c.cutoff << ", " << c.ripple << " %";
    EXPECT_EQ(Samples(wave), dsptest::Noise(100));
  }

  CWave wave;
  MakeWave(wave, 2, {1, 2, 3, 4, 5, 6});
  CFilter filter;
  filter.m_pWave = &wave;
  // The first 8 frames are to be zeroed and the sound has 3, so all of it turns to zero and the
  // zeroing must stop at the end.
  ASSERT_TRUE(filter.Chebyshev(8, 0.1f, 0.5f, 0)) << "fewer frames than poles";
  EXPECT_EQ(Samples(wave), std::vector<float>(6, 0.0f));

  MakeWave(wave, 1, {1, 2, 3});
  ASSERT_TRUE(filter.Chebyshev(0, 0.1f, 0.5f, 0));
  EXPECT_EQ(Samples(wave), (std::vector<float>{1, 2, 3})) << "no pole: unchanged";
}

TEST(Filters, TakeANonFiniteSampleAsSilence)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<DspResult(CFilter&)> run;
  } cases[] = {
      {"moving average", [](CFilter& f) { return f.MovingAverage(7); }},
      {"RC low", [](CFilter& f) { return f.RcFilter(true, 0.9f); }},
      {"RC high", [](CFilter& f) { return f.RcFilter(false, 0.9f); }},
      {"band pass", [](CFilter& f) { return f.BandPass(0.05f, 0.02f, true); }},
      {"band reject", [](CFilter& f) { return f.BandPass(0.05f, 0.02f, false); }},
      {"Chebyshev", [](CFilter& f) { return f.Chebyshev(6, 0.05f, 0.5f, 0); }},
  };
  for (const auto& c : cases) {
    // The same noise is filtered twice, once with zeros and once with NaN and minus infinity at
    // frames 100 and 300. Equal results show that bad samples count as 0; in a recursion a single
    // NaN would otherwise spread to every later frame.
    std::vector<float> clean = dsptest::Noise(500);
    std::vector<float> broken = clean;
    clean[100] = 0.0f;
    clean[300] = 0.0f;
    broken[100] = nan;
    broken[300] = -inf;
    CWave a;
    CWave b;
    MakeWave(a, 1, clean);
    MakeWave(b, 1, broken);
    CFilter fa;
    CFilter fb;
    fa.m_pWave = &a;
    fb.m_pWave = &b;
    ASSERT_TRUE(c.run(fa)) << c.name;
    ASSERT_TRUE(c.run(fb)) << c.name;
    for (int i = 0; i < 500; ++i) {
      ASSERT_EQ(a.m_pSamples[i], b.m_pSamples[i]) << c.name << " frame " << i;
      ASSERT_TRUE(std::isfinite(b.m_pSamples[i])) << c.name << " frame " << i;
    }
  }
}

TEST(Filters, ReportPerBlockAndStopWhenAsked)
{
  const int frames = 200000;
  struct Case {
    const char* name;
    std::function<DspResult(CFilter&)> run;
  } cases[] = {
      {"moving average", [](CFilter& f) { return f.MovingAverage(3); }},
      {"RC", [](CFilter& f) { return f.RcFilter(true, 0.5f); }},
      {"band", [](CFilter& f) { return f.BandPass(0.1f, 0.05f, true); }},
      {"Chebyshev", [](CFilter& f) { return f.Chebyshev(4, 0.1f, 0.5f, 0); }},
  };
  for (const auto& c : cases) {
    CWave wave;
    MakeWave(wave, 1, std::vector<float>(frames, 0.5f));
    dsptest::ProgressRecorder recorder;
    recorder.Install(wave.m_Progress);
    CFilter filter;
    filter.m_pWave = &wave;
    ASSERT_TRUE(c.run(filter)) << c.name;
    // Three reports for 200000 frames fit four blocks with no report after the last one.
    EXPECT_EQ(recorder.fractions.size(), 3u) << c.name;

    // The recorder is not installed again, so this run depends on the progress callback staying in
    // the wave when MakeWave refills it.
    MakeWave(wave, 1, std::vector<float>(frames, 0.5f));
    recorder.fractions.clear();
    recorder.cancelAfter = 1;
    EXPECT_TRUE(c.run(filter).IsCancelled()) << c.name;
    EXPECT_EQ(wave.m_pSamples[frames - 10], 0.5f) << c.name << ": the frames after the stop stay";
  }
}
