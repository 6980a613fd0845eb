/*
 * Tests rate conversion by interpolating kernels, by plain index mapping and by a band-limited
 * filter, along with pitch shifting built on the same idea. Results are compared with exact source
 * samples, with polynomials a kernel must reproduce, with measured frequency and level, or with a
 * plain version of the filter sum kept here. Markers, loops and automation have to follow the new
 * length, and a refused or cancelled conversion must leave the sound as it was. Further tests
 * cover identical output for different thread counts, and progress and cancel callbacks that reach
 * a log object through a context pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "wave/Wave.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A sound of `frames` frames at `rate` whose sample (f, c) is value(f, c).
void Fill(CWave& wave, int rate, int channels, int frames, const std::function<double(int, int)>& value)
{
  ASSERT_TRUE(wave.Create(rate, channels, 16, frames, 1));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave.SetSample(f, c, static_cast<float>(value(f, c)));
}

std::vector<float> Samples(const CWave& wave)
{
  return std::vector<float>(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
}

// Frequency of a sine in a channel from its first and last rising zero
// crossings (linearly interpolated), over frames [from, to).
double MeasureFrequency(const CWave& wave, int channel, int from, int to)
{
  // A crossing lies at frame 0 or later, so -1 can mean that none has been found yet.
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (int f = from; f + 1 < to; ++f) {
    const double a = wave.GetSample(f, channel);
    const double b = wave.GetSample(f + 1, channel);
    if (a < 0.0 && b >= 0.0) {
      // Where the straight line between the two samples meets zero: a = -0.1 and b = 0.3 give f +
      // 0.25. Without this the result would be limited to whole-frame precision.
      const double at = f + a / (a - b);
      if (first < 0.0)
        first = at;
      last = at;
      ++crossings;
    }
  }
  // N crossings enclose N - 1 periods. With fewer than two there is no distance to divide by, so
  // the answer is 0, which no test expects.
  return crossings < 2 ? 0.0 : (crossings - 1) * wave.GetSampleRate() / (last - first);
}

// Takes frames [from, to), which must not be empty. Callers leave out the ends, where the kernels
// run into the silence outside the sound.
double Rms(const CWave& wave, int channel, int from, int to)
{
  double sum = 0.0;
  for (int f = from; f < to; ++f)
    sum += static_cast<double>(wave.GetSample(f, channel)) * wave.GetSample(f, channel);
  return std::sqrt(sum / (to - from));
}

// The band-limited conversion written out plainly, term by term.
std::vector<float> PlainBandLimited(const CWave& source, double newRate, int taps)
{
  const int n = source.GetFrameCount();
  const int channels = source.GetChannelCount();
  // The ratio does two jobs: it spaces the output frames 1 / fc source frames apart, and it widens
  // the sinc so that its cutoff falls on half the new rate.
  const double fc = newRate / source.GetSampleRate();
  // The length is cut, not rounded: 813 frames from 48000 to 44100 give 746.9, so 746. A very
  // short sound can come out with no frames.
  const auto m = static_cast<int64_t>(n * fc);
  std::vector<float> out(static_cast<size_t>(m * channels));
  for (int64_t k = 0; k < m; ++k) {
    const double centre = k / fc;
    for (int c = 0; c < channels; ++c) {
      double sum = 0.0;
      for (int j = -taps / 2; j < taps / 2; ++j) {
        const double idx = std::floor(j + centre);
        const double d = idx - centre;
        // A raised cosine that is 1 at the centre and falls to 0 at taps / 2 source frames on
        // either side, so the sinc ends without a step.
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * (d / taps + 0.5));
        const double x = kPi * fc * d;
        // At the centre the quotient would be 0 / 0, which would turn the whole sum into NaN; its
        // limit there is 1.
        const double sinc = x == 0.0 ? 1.0 : std::sin(x) / x;
        // Terms outside the sound are left out, which treats the samples there as zero. The factor
        // fc keeps the gain near 1, since the widened sinc sums to about 1 / fc.
        if (idx >= 0 && idx < n)
          sum += fc * w * sinc * source.GetSample(static_cast<int64_t>(idx), c);
      }
      out[static_cast<size_t>(k * channels + c)] = static_cast<float>(sum);
    }
  }
  return out;
}

// Keeps the thread of each report next to its fraction, so a test can also tell which thread
// called back. The log has to outlive the conversion, as the callback gets nothing but its
// address.
struct ProgressLog {
  std::vector<float> fractions;
  std::vector<std::thread::id> threads;
  static void Callback(float fraction, void* context)
  {
    auto* log = static_cast<ProgressLog*>(context);
    log->fractions.push_back(fraction);
    log->threads.push_back(std::this_thread::get_id());
  }
};

// Every fraction k / M for the output frames k in [first, M), in order.
void ExpectOneReportPerFrame(const ProgressLog& log, int first, int frames)
{
  ASSERT_EQ(log.fractions.size(), static_cast<size_t>(frames - first));
  for (int k = first; k < frames; ++k)
    ASSERT_NEAR(log.fractions[static_cast<size_t>(k - first)], static_cast<double>(k) / frames, 1e-6) << k;
  for (std::thread::id id : log.threads)
    ASSERT_EQ(id, std::this_thread::get_id());
}

}  // namespace

TEST(WaveResample, TheSameRateChangesNothing)
{
  CWave wave;
  Fill(wave, 44100, 2, 100, [](int f, int c) { return (f - 50) / 64.0 + c; });
  wave.m_Markers.AddAt(70);
  const std::vector<float> before = Samples(wave);
  // The same sound is converted three times in a row, once per type, so a change made by one type
  // would also show up in the checks of the next.
  for (int type : {0, 5, 10}) {
    EXPECT_TRUE(wave.Resample(44100.0, true, type));
    EXPECT_EQ(wave.GetFrameCount(), 100);
    EXPECT_EQ(Samples(wave), before);
    EXPECT_EQ(wave.m_Markers.GetPosition(0), 70);
  }
}

TEST(WaveResample, RefusedConversionsLeaveEverythingAsItWas)
{
  struct Case {
    const char* what;
    int rate;
    double newRate;
    bool interpolate;
    int type;
  };
  // The two rows with no frame left have a valid rate, but 1000 * 10 / 44100 is 0.23 and is cut to
  // 0. The row about length asks for about 2.1e12 frames. The last row is refused because the
  // band-limited filter is for lowering the rate.
  const Case refused[] = {
      {"zero rate", 44100, 0.0, true, 0},
      {"negative rate", 44100, -22050.0, false, 0},
      {"not a number", 44100, std::nan(""), true, 3},
      {"below one hertz", 44100, 0.5, true, 0},
      {"rate beyond 32 bits", 44100, 4294967296.0, true, 0},
      {"length beyond the frame limit", 1, 2147483647.0, false, 0},
      {"no frame left", 44100, 10.0, true, 0},
      {"no frame left, band-limited", 44100, 10.0, true, 10},
      {"unknown kernel", 44100, 22050.0, true, 7},
      {"band-limited upsampling", 44100, 48000.0, true, 10},
  };
  for (const Case& c : refused) {
    CWave wave;
    Fill(wave, c.rate, 2, 1000, [](int f, int ch) { return std::sin(f * 0.01 + ch); });
    // Marker, loop and automation sit at or near the end, where a conversion that changed them
    // before finding out that it must refuse would show.
    wave.m_Markers.AddAt(999);
    wave.m_Loops.SetSingleLoop(100, 900);
    wave.m_Automation.SetLength(1000);
    ASSERT_TRUE(wave.m_Automation.AddChannel());
    ASSERT_TRUE(wave.m_Automation.AddChannel());
    const std::vector<float> before = Samples(wave);
    EXPECT_FALSE(wave.Resample(c.newRate, c.interpolate, c.type)) << c.what;
    EXPECT_EQ(wave.GetSampleRate(), c.rate) << c.what;
    EXPECT_EQ(wave.GetFrameCount(), 1000) << c.what;
    EXPECT_EQ(Samples(wave), before) << c.what;
    EXPECT_EQ(wave.m_Markers.GetPosition(0), 999) << c.what;
    EXPECT_EQ(wave.m_Loops.GetLoopEnd(0), 900) << c.what;
    // The arguments are point and then channel. A channel starts with a point at each end, so
    // point 1 lies on the last frame, 999.
    EXPECT_EQ(wave.m_Automation.GetPointPosition(1, 1), 999) << c.what;
    EXPECT_EQ(wave.m_Automation.GetLength(), 1000) << c.what;
  }
}

TEST(WaveResample, HalvingWithoutInterpolationTakesEverySecondFrameAndMovesMarkersAndLoops)
{
  CWave wave;
  Fill(wave, 44100, 2, 1000, [](int f, int c) { return f / 1000.0 - c; });
  wave.m_Markers.AddAt(100);
  wave.m_Markers.AddAt(999);
  wave.m_Loops.SetSingleLoop(200, 400);
  ASSERT_TRUE(wave.Resample(22050.0, false, 0));
  EXPECT_EQ(wave.GetSampleRate(), 22050);
  ASSERT_EQ(wave.GetFrameCount(), 500);
  // Output frame k is source frame 2k. The expected value repeats the formula of the fill, so the
  // comparison can be exact.
  for (int k = 0; k < 500; ++k)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(wave.GetSample(k, c), static_cast<float>(2 * k / 1000.0 - c)) << k;
  EXPECT_EQ(wave.m_Markers.GetPosition(0), 50);
  // 999 / 2 = 499.5 is cut to 499, still the last of the 500 frames.
  EXPECT_EQ(wave.m_Markers.GetPosition(1), 499);
  EXPECT_EQ(wave.m_Loops.GetLoopStart(0), 100);
  EXPECT_EQ(wave.m_Loops.GetLoopEnd(0), 200);
}

// 1001 frames halve to 500, and position 1000 halves to 500 too, one past the last frame. Marker
// and loop end must therefore be pulled back to 499, while positions further in, such as 10,
// simply halve.
TEST(WaveResample, APositionTruncatedOntoTheNewEndGoesToTheLastFrame)
{
  CWave wave;
  Fill(wave, 44100, 1, 1001, [](int, int) { return 0.0; });
  wave.m_Markers.AddAt(1000);
  wave.m_Loops.SetSingleLoop(10, 1000);
  ASSERT_TRUE(wave.Resample(22050.0, true, 0));
  ASSERT_EQ(wave.GetFrameCount(), 500);
  EXPECT_EQ(wave.m_Markers.GetPosition(0), 499);
  EXPECT_EQ(wave.m_Loops.GetLoopEnd(0), 499);
  EXPECT_EQ(wave.m_Loops.GetLoopStart(0), 5);
}

TEST(WaveResample, DoublingWithLinearInterpolationPutsMeansBetweenFramesAndFadesToZeroAtTheEnd)
{
  CWave wave;
  Fill(wave, 22050, 1, 1000, [](int f, int) { return std::sin(f * 0.37); });
  const std::vector<float> source = Samples(wave);
  ASSERT_TRUE(wave.Resample(44100.0, true, CWave::kLinear));
  EXPECT_EQ(wave.GetSampleRate(), 44100);
  ASSERT_EQ(wave.GetFrameCount(), 2000);
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(wave.GetSample(2 * k, 0), source[static_cast<size_t>(k)]) << k;
    // Past the end the source counts as 0, so the very last output frame is half the last sample.
    const double next = k + 1 < 1000 ? source[static_cast<size_t>(k + 1)] : 0.0;
    ASSERT_FLOAT_EQ(wave.GetSample(2 * k + 1, 0),
                    static_cast<float>((source[static_cast<size_t>(k)] + next) / 2))
        << k;
  }
}

TEST(WaveResample, OnADoubledRateTheSplineIsOneFrameLateAndTheCubicIsNot)
{
  for (int type : {CWave::kSpline, CWave::kSecondDegree, CWave::kThirdDegree, CWave::kFourthDegree,
                   CWave::kFifthDegree}) {
    CWave wave;
    Fill(wave, 22050, 2, 300, [](int f, int c) { return std::cos(f * 0.21 + c); });
    const std::vector<float> source = Samples(wave);
    ASSERT_TRUE(wave.Resample(44100.0, true, type));
    ASSERT_EQ(wave.GetFrameCount(), 600);
    // For these two kernels, output frame 2k equals source frame k + 1. The loop stops one frame
    // early for them, because the last pair would need source frame 300, which does not exist.
    const int late = type == CWave::kSpline || type == CWave::kSecondDegree ? 1 : 0;
    for (int k = 0; k + late < 300; ++k)
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(wave.GetSample(2 * k, c), source[static_cast<size_t>((k + late) * 2 + c)])
            << "type " << type << " frame " << k;
  }
}

TEST(WaveResample, EachKernelReproducesThePolynomialsOfItsDegree)
{
  struct Case {
    int type;
    int degree;
    int late;  // source frames the kernel lags behind the position
    int width;
  };
  const Case cases[] = {{CWave::kLinear, 1, 0, 2},
                        {CWave::kSecondDegree, 2, 1, 3},
                        {CWave::kThirdDegree, 3, 0, 4},
                        {CWave::kFourthDegree, 4, 0, 5},
                        {CWave::kFifthDegree, 5, 0, 6}};
  for (const Case& c : cases) {
    // Small integers over a power of two: every sample is exact in float.
    auto poly = [&c](double x) { return std::pow((x - 40.0) / 16.0, c.degree) / 64.0; };
    // Up and down, by ratios near 1 where an in-place pass would read frames
    // it has already written.
    for (double newRate : {48000.0, 44101.0, 40000.0, 22050.0}) {
      CWave wave;
      Fill(wave, 44100, 1, 100, [&](int f, int) { return poly(f); });
      ASSERT_TRUE(wave.ResampleInterpolated(newRate, true, c.type));
      const double step = 44100.0 / newRate;
      const int frames = wave.GetFrameCount();
      ASSERT_EQ(frames, static_cast<int>(100 / step));
      // When the rate goes down, frame 0 is copied from the source as it is. A kernel that lags by
      // one frame would be expected to give source frame 1 there, so the comparison starts at 1.
      for (int k = newRate < 44100.0 ? 1 : 0; k < frames; ++k) {
        // The position in source frames: going to 22050 the step is 2, so output frame 10 sits at
        // 20, and a kernel that is one frame late is compared with the curve at 21.
        const double pos = k * step;
        if (static_cast<int>(pos) + c.width > 100)
          break;  // the kernel reaches past the end, where samples count as 0
        ASSERT_NEAR(wave.GetSample(k, 0), poly(pos + c.late), 2e-6)
            << "type " << c.type << " to " << newRate << " frame " << k;
      }
    }
  }
}

// The channels get different frequencies and levels, so reading from the wrong channel of the
// interleaved buffer changes the result. Equality is exact, and both runs use one thread.
TEST(WaveResample, EachChannelOfAStereoSoundComesOutAsItWouldAlone)
{
  for (int type = CWave::kLinear; type <= CWave::kFifthDegree; ++type) {
    for (double newRate : {48000.0, 32000.0}) {
      auto value = [](int f, int c) { return std::sin(f * (0.03 + 0.05 * c)) * (0.9 - 0.2 * c); };
      CWave stereo;
      Fill(stereo, 44100, 2, 999, value);
      ASSERT_TRUE(stereo.ResampleInterpolated(newRate, true, type, 1));
      for (int c = 0; c < 2; ++c) {
        CWave mono;
        Fill(mono, 44100, 1, 999, [&](int f, int) { return value(f, c); });
        ASSERT_TRUE(mono.ResampleInterpolated(newRate, true, type, 1));
        ASSERT_EQ(mono.GetFrameCount(), stereo.GetFrameCount());
        for (int f = 0; f < mono.GetFrameCount(); ++f)
          ASSERT_EQ(stereo.GetSample(f, c), mono.GetSample(f, 0)) << type << " " << newRate << " " << f;
      }
    }
  }
}

TEST(WaveResample, KernelsKeepTheFrequencyAndLevelOfASine)
{
  for (int type = CWave::kLinear; type <= CWave::kFifthDegree; ++type) {
    CWave wave;
    Fill(wave, 44100, 2, 44100,
         [](int f, int c) { return (c ? 0.25 : 0.5) * std::sin(2 * kPi * 1000.0 * f / 44100); });
    ASSERT_TRUE(wave.Resample(48000.0, true, type));
    ASSERT_EQ(wave.GetFrameCount(), 48000);
    EXPECT_NEAR(MeasureFrequency(wave, 0, 100, 47900), 1000.0, 0.01) << type;
    EXPECT_NEAR(MeasureFrequency(wave, 1, 100, 47900), 1000.0, 0.01) << type;
    // The RMS of a sine is its amplitude over the square root of 2; 0.1 dB allows a deviation of
    // about 1.2 percent.
    EXPECT_NEAR(20 * std::log10(Rms(wave, 0, 100, 47900) / (0.5 / std::sqrt(2.0))), 0.0, 0.1) << type;
  }
}

TEST(WaveResample, BandLimitedMatchesThePlainSumOfItsTerms)
{
  struct Case {
    int rate;
    double newRate;
    int channels;
    int frames;
  };
  // Beyond common rates, these include a sound of 13 frames, far shorter than the 200 taps, a
  // ratio just under 1, and a fractional rate. For 32000.5 the ratio uses the full value, while
  // the stored rate is cut to 32000.
  const Case cases[] = {{48000, 44100.0, 1, 813}, {44100, 22050.0, 2, 1000}, {44100, 8000.0, 3, 2000},
                        {48000, 24000.0, 2, 13},  {44100, 32000.5, 2, 601},  {96000, 95999.0, 1, 400}};
  for (const Case& c : cases) {
    CWave wave;
    Fill(wave, c.rate, c.channels, c.frames,
         [](int f, int ch) { return 0.6 * std::sin(f * 0.05 * (ch + 1)) + 0.3 * std::cos(f * 1.3); });
    // Must be computed before the conversion, which replaces the samples and the rate it reads.
    const std::vector<float> expected = PlainBandLimited(wave, c.newRate, 200);
    ASSERT_TRUE(wave.ResampleBandLimited(c.newRate, 200));
    EXPECT_EQ(wave.GetSampleRate(), static_cast<int>(c.newRate));
    ASSERT_EQ(static_cast<size_t>(wave.GetSampleCount()), expected.size()) << c.rate << " to " << c.newRate;
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(wave.m_pSamples[i], expected[i], 1e-6) << c.rate << " to " << c.newRate << " at " << i;
  }
}

TEST(WaveResample, BandLimitedKeepsAConstantAwayFromTheEnds)
{
  CWave wave;
  Fill(wave, 48000, 1, 4800, [](int, int) { return 1.0; });
  ASSERT_TRUE(wave.Resample(24000.0, true, CWave::kBandLimited));
  ASSERT_EQ(wave.GetFrameCount(), 2400);
  // The filter reaches 100 source frames to either side, which is 50 output frames at half the
  // rate, so frames 100 to 2299 are clear of the silence outside.
  for (int k = 100; k < 2300; ++k)
    ASSERT_NEAR(wave.GetSample(k, 0), 1.0, 1e-3) << k;
}

// The tones stay below half the new rate, the closest being 9000 Hz against 11025. The sounds last
// one second, and the frequency may be off by one part in 100000.
TEST(WaveResample, BandLimitedKeepsTheFrequencyAndLevelOfASineBelowTheNewNyquist)
{
  struct Case {
    int rate;
    double newRate;
    double hz;
  };
  for (const Case& c : {Case{48000, 44100.0, 1000.0}, Case{44100, 22050.0, 1000.0},
                        Case{44100, 22050.0, 9000.0}, Case{96000, 44100.0, 15000.0}}) {
    CWave wave;
    Fill(wave, c.rate, 1, c.rate, [&](int f, int) { return 0.5 * std::sin(2 * kPi * c.hz * f / c.rate); });
    ASSERT_TRUE(wave.Resample(c.newRate, true, CWave::kBandLimited));
    const int frames = wave.GetFrameCount();
    EXPECT_NEAR(MeasureFrequency(wave, 0, 200, frames - 200), c.hz, c.hz * 1e-5) << c.hz;
    EXPECT_NEAR(20 * std::log10(Rms(wave, 0, 200, frames - 200) / (0.5 / std::sqrt(2.0))), 0.0, 0.1) << c.hz;
  }
}

// Half the new rate is 11025 Hz. Taking every second frame without a filter would fold the 15000
// Hz tone down to 7050 Hz at full level, so a quiet result shows that the filter works.
TEST(WaveResample, BandLimitedRemovesWhatLiesAboveTheNewNyquist)
{
  CWave wave;
  Fill(wave, 44100, 1, 44100, [](int f, int) { return 0.5 * std::sin(2 * kPi * 15000.0 * f / 44100); });
  ASSERT_TRUE(wave.Resample(22050.0, true, CWave::kBandLimited));
  EXPECT_LT(Rms(wave, 0, 200, wave.GetFrameCount() - 200), 0.5 / std::sqrt(2.0) / 1000);  // below -60 dB
}

TEST(WaveResample, BandLimitedWorksOnSoundsShorterThanItsTaps)
{
  for (int frames : {1, 2, 13, 199}) {
    CWave wave;
    Fill(wave, 44100, 2, frames, [](int f, int c) { return 0.5 - f * 0.01 + c * 0.1; });
    const std::vector<float> expected = PlainBandLimited(wave, 22050.0, 200);
    // One frame at half the rate leaves 0.5, cut to 0, so the conversion has to refuse and keep
    // the frame. The other lengths leave 1, 6 and 99 frames.
    if (expected.empty()) {
      EXPECT_FALSE(wave.ResampleBandLimited(22050.0, 200)) << frames;
      EXPECT_EQ(wave.GetFrameCount(), frames);
      continue;
    }
    ASSERT_TRUE(wave.ResampleBandLimited(22050.0, 200)) << frames;
    ASSERT_EQ(static_cast<size_t>(wave.GetSampleCount()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      ASSERT_NEAR(wave.m_pSamples[i], expected[i], 1e-6) << frames << " at " << i;
  }
}

TEST(WaveResample, BandLimitedGivesTheSameBitsOnAnyNumberOfThreads)
{
  std::vector<float> single;
  // The run with one thread comes first and becomes the reference. Any split of the output among
  // threads must give the same floats, so the comparison is exact; a thread count of 0 is a valid
  // argument and has to agree as well.
  for (int threads : {1, 2, 3, 8, 0}) {
    CWave wave;
    Fill(wave, 48000, 2, 100000, [](int f, int c) { return std::sin(f * 0.013 * (c + 1)) * 0.7; });
    ASSERT_TRUE(wave.ResampleBandLimited(44100.0, 200, threads));
    if (single.empty())
      single = Samples(wave);
    else
      ASSERT_EQ(Samples(wave), single) << threads << " threads";
  }
}

TEST(WaveResample, KernelsGiveTheSameBitsOnAnyNumberOfThreads)
{
  // Linear and fifth degree are the narrowest and widest kernels of the polynomial test, and three
  // channels make a split in the middle of a frame visible.
  for (int type : {CWave::kLinear, CWave::kFifthDegree}) {
    std::vector<float> single;
    for (int threads : {1, 2, 5, 0}) {
      CWave wave;
      Fill(wave, 22050, 3, 30000, [](int f, int c) { return std::sin(f * 0.011 * (c + 1)) * 0.7; });
      ASSERT_TRUE(wave.ResampleInterpolated(48000.0, true, type, threads));
      if (single.empty())
        single = Samples(wave);
      else
        ASSERT_EQ(Samples(wave), single) << "type " << type << ", " << threads << " threads";
    }
  }
}

TEST(WaveResample, ProgressComesOncePerOutputFrameInOrderOnTheCallingThread)
{
  struct Case {
    int rate;
    double newRate;
    bool interpolate;
    int type;
    int first;  // downsampling by a kernel keeps frame 0 and reports from 1
  };
  // The two middle cases give 20000 frames and report 1 / 20000 first, 19999 reports in all. The
  // others start with a report of 0.
  for (const Case& c : {Case{22050, 44100.0, true, 5, 0}, Case{44100, 22050.0, true, 3, 1},
                        Case{44100, 22050.0, false, 0, 1}, Case{48000, 44100.0, true, 10, 0}}) {
    CWave wave;
    Fill(wave, c.rate, 2, 40000, [](int f, int) { return f % 7 * 0.1; });
    ProgressLog log;
    // The third member, the cancel query, is left out here, so this also covers progress without a
    // way to cancel.
    wave.m_Progress = {&ProgressLog::Callback, &log};
    ASSERT_TRUE(wave.Resample(c.newRate, c.interpolate, c.type));
    ExpectOneReportPerFrame(log, c.first, wave.GetFrameCount());
  }
}

TEST(WaveResample, AutomationIsScaledWithItsLastPointOnTheNewLastFrame)
{
  CWave wave;
  Fill(wave, 44100, 2, 1000, [](int, int) { return 0.0; });
  // The length is set before the channels are added, so that the end point of each channel is
  // placed on frame 999.
  wave.m_Automation.SetLength(1000);
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  ASSERT_TRUE(wave.m_Automation.InsertPoint(300, 0.25f, 1, 0));
  ASSERT_TRUE(wave.Resample(88200.0, true, CWave::kLinear));
  ASSERT_EQ(wave.GetFrameCount(), 2000);
  EXPECT_EQ(wave.m_Automation.GetLength(), 2000);
  ASSERT_EQ(wave.m_Automation.GetPointCount(0), 2);
  EXPECT_EQ(wave.m_Automation.GetPointPosition(0, 0), 0);
  // Scaling alone would take 999 to 1998. The last point is put on the new last frame, 1999,
  // instead, while the inserted one at 300 simply doubles to 600.
  EXPECT_EQ(wave.m_Automation.GetPointPosition(1, 0), 1999);
  ASSERT_EQ(wave.m_Automation.GetPointCount(1), 3);
  EXPECT_EQ(wave.m_Automation.GetPointPosition(1, 1), 600);
  EXPECT_EQ(wave.m_Automation.GetPointPosition(2, 1), 1999);
}

TEST(WavePitchShift, AnOctaveUpHalvesTheLengthAndKeepsTheRate)
{
  CWave wave;
  Fill(wave, 44100, 1, 1000, [](int f, int) { return std::sin(f * 0.1); });
  wave.m_Markers.AddAt(600);
  ASSERT_TRUE(wave.PitchShift(12, 0, true));
  EXPECT_EQ(wave.GetFrameCount(), 499);  // twelve divisions leave the rate a little below 22050
  EXPECT_EQ(wave.GetSampleRate(), 44100);
  // The ratio is a little under one half, so 600 becomes 299.99 and is cut to 299.
  EXPECT_EQ(wave.m_Markers.GetPosition(0), 299);
}

TEST(WavePitchShift, ShiftsByRepeatedSemitonesAndCents)
{
  struct Case {
    int semitones, cents, frames;
  };
  // 44100 x 2^(-n/12) and the length it gives 10000 frames.
  for (const Case& c : {Case{-12, 0, 20000}, Case{0, 1200, 4999}, Case{7, 0, 6674}, Case{-1, -50, 10905},
                        Case{0, 0, 10000}}) {
    CWave wave;
    Fill(wave, 44100, 2, 10000, [](int f, int ch) { return std::sin(f * 0.02 + ch); });
    ASSERT_TRUE(wave.PitchShift(c.semitones, c.cents, true));
    EXPECT_NEAR(wave.GetFrameCount(), c.frames, 1) << c.semitones << " " << c.cents;
    EXPECT_EQ(wave.GetSampleRate(), 44100);
  }
}

TEST(WavePitchShift, AShiftNoRateCanMeetIsRefusedWithoutChange)
{
  // 2000 semitones up push the intermediate rate toward 0 and 2000 down push it far beyond 32
  // bits, so both fall under the limits on rates. The largest int must come back as a refusal too.
  for (int semitones : {2000, -2000, 2147483647}) {
    CWave wave;
    Fill(wave, 44100, 1, 1000, [](int f, int) { return f * 0.001; });
    const std::vector<float> before = Samples(wave);
    EXPECT_FALSE(wave.PitchShift(semitones, 0, true)) << semitones;
    EXPECT_EQ(wave.GetFrameCount(), 1000);
    EXPECT_EQ(wave.GetSampleRate(), 44100);
    EXPECT_EQ(Samples(wave), before);
  }
}

// --- Cancel -------------------------------------------------------------------

namespace {

// Wraps a conversion as a callable, so that the two parameterised tests can run it without knowing
// which one it is.
struct CancelCase {
  const char* name;
  std::function<bool(CWave&)> run;
};

// Cancels once the first progress report came: the conversion has written
// part of its output by then.
struct CCancelAtFirstReport {
  bool reported = false;
  // Counts the answers given, so a test can tell that the conversion asked more than once.
  int queries = 0;
  static void OnProgress(float, void* context) { static_cast<CCancelAtFirstReport*>(context)->reported = true; }
  static bool OnCancel(void* context)
  {
    auto* self = static_cast<CCancelAtFirstReport*>(context);
    ++self->queries;
    return self->reported;
  }
};

bool NeverCancel(void*) { return false; }
void IgnoreProgress(float, void*) {}

// Covers raising and lowering the rate for kernels and index mapping, the band-limited filter,
// several threads, and pitch shifts both ways. The names become part of the test names, so they
// must be unique and made of letters and digits.
const CancelCase kCancelCases[] = {
    {"UpLinear", [](CWave& w) { return w.Resample(88200, true, CWave::kLinear); }},
    {"UpFifthOnFourThreads", [](CWave& w) { return w.ResampleInterpolated(96000, true, CWave::kFifthDegree, 4); }},
    {"DownSpline", [](CWave& w) { return w.Resample(22050, true, CWave::kSpline); }},
    {"DownThirdDegree", [](CWave& w) { return w.Resample(16000, true, CWave::kThirdDegree); }},
    {"DownIndexMapping", [](CWave& w) { return w.Resample(22050, false, CWave::kLinear); }},
    {"UpIndexMapping", [](CWave& w) { return w.Resample(88200, false, CWave::kLinear); }},
    {"BandLimited", [](CWave& w) { return w.Resample(22050, true, CWave::kBandLimited); }},
    {"BandLimitedOnFourThreads", [](CWave& w) { return w.ResampleBandLimited(16000, 64, 4); }},
    {"PitchShiftUp", [](CWave& w) { return w.PitchShift(12, 0, true); }},
    {"PitchShiftDown", [](CWave& w) { return w.PitchShift(-7, 30, true); }},
};

class WaveResampleCancel : public testing::TestWithParam<CancelCase> {
protected:
  // Stereo, several runs of output frames whichever way it is converted,
  // with a marker and automation that a conversion would move.
  void FillSound(CWave& wave)
  {
    Fill(wave, 44100, 2, 40000, [](int f, int c) { return 0.5 * std::sin(2 * kPi * (440.0 + 110 * c) * f / 44100); });
  }
};

}  // namespace

TEST_P(WaveResampleCancel, CancelAtTheFirstReportLeavesTheSoundBitForBit)
{
  CWave wave;
  FillSound(wave);
  const std::vector<float> before = Samples(wave);
  // The address is kept as well as the contents: after a cancel the sound must still own the same
  // buffer, so a pointer taken before the call stays usable.
  const float* block = wave.m_pSamples;
  CCancelAtFirstReport cancel;
  // One context pointer serves both callbacks, which is how the cancel query sees that a report
  // has come.
  wave.m_Progress = {&CCancelAtFirstReport::OnProgress, &cancel, &CCancelAtFirstReport::OnCancel};

  EXPECT_FALSE(GetParam().run(wave));
  EXPECT_TRUE(wave.WasCancelled());
  EXPECT_TRUE(cancel.reported);
  EXPECT_GE(cancel.queries, 2);
  EXPECT_EQ(wave.GetSampleRate(), 44100);
  EXPECT_EQ(wave.GetFrameCount(), 40000);
  EXPECT_EQ(wave.GetChannelCount(), 2);
  EXPECT_EQ(wave.m_pSamples, block);
  EXPECT_EQ(Samples(wave), before);
}

// A cancel query that never answers true changes nothing in the result,
// and a finished conversion is not reported as cancelled.
TEST_P(WaveResampleCancel, AQueryThatNeverCancelsGivesTheSameResult)
{
  CWave plain;
  FillSound(plain);
  ASSERT_TRUE(GetParam().run(plain));

  CWave asked;
  FillSound(asked);
  asked.m_Progress = {&IgnoreProgress, nullptr, &NeverCancel};
  ASSERT_TRUE(GetParam().run(asked));
  EXPECT_FALSE(asked.WasCancelled());
  EXPECT_EQ(asked.GetSampleRate(), plain.GetSampleRate());
  EXPECT_EQ(asked.GetFrameCount(), plain.GetFrameCount());
  // All the conversions in the table change the length, so this rules out two sounds that match
  // because nothing was done to either.
  EXPECT_NE(asked.GetFrameCount(), 40000);
  EXPECT_EQ(Samples(asked), Samples(plain));
}

INSTANTIATE_TEST_SUITE_P(Conversions, WaveResampleCancel, testing::ValuesIn(kCancelCases),
                         [](const testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// A refusal is no cancel, even after a cancelled call.
TEST(WaveResampleCancelFlag, ARefusalAfterACancelIsNotReportedAsCancelled)
{
  CWave wave;
  Fill(wave, 44100, 1, 20000, [](int f, int) { return std::sin(f * 0.01); });
  CCancelAtFirstReport cancel;
  wave.m_Progress = {&CCancelAtFirstReport::OnProgress, &cancel, &CCancelAtFirstReport::OnCancel};
  ASSERT_FALSE(wave.Resample(88200, true, CWave::kLinear));
  ASSERT_TRUE(wave.WasCancelled());
  // A rate below one hertz is refused. The cancel object still answers true if asked, since its
  // report flag stays set, so the result has to come from the flag being reset by the new call.
  EXPECT_FALSE(wave.Resample(0.5, true, CWave::kLinear));
  EXPECT_FALSE(wave.WasCancelled());
}
