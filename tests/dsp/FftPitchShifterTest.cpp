/*
 * Checks a phase vocoder that shifts the pitch of one channel of interleaved float sound without
 * changing its length. The main reference is a slow vocoder written out with direct sums, which
 * must agree with the shifter sample by sample at small frame sizes. Larger sizes are judged by
 * properties of the output: alignment with the input, constant gain, and where a sine's energy
 * ends up. The rest covers in-place work, very short sounds, non-finite samples, refused settings,
 * and cancelling through a progress callback.
 */
#include "dsp/FftPitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/dsp/DspFixtures.h"

namespace {

// Least-squares gain of y against x over [first, last) and the relative
// residual left after it.
double Residual(const std::vector<float>& x, const std::vector<float>& y, int first, int last, int lag,
                double* gain = nullptr)
{
  // The gain that minimises the squared error is the sum of x * y over the sum of x * x. Each y[i]
  // is paired with x[i - lag], so first must be at least lag.
  double xy = 0.0;
  double xx = 0.0;
  for (int i = first; i < last; ++i) {
    xy += static_cast<double>(x[i - lag]) * y[i];
    xx += static_cast<double>(x[i - lag]) * x[i - lag];
  }
  const double g = xy / xx;
  double err = 0.0;
  double energy = 0.0;
  for (int i = first; i < last; ++i) {
    const double d = y[i] - g * x[i - lag];
    err += d * d;
    energy += static_cast<double>(y[i]) * y[i];
  }
  if (gain)
    *gain = g;
  return std::sqrt(err / energy);
}


// The vocoder written plainly: each frame by a direct DFT, std::atan2, and
// a direct inverse of the half spectrum with std::polar; read n frames
// ahead and flushed with n zeros like the shifter.
std::vector<double> PlainVocoder(const std::vector<float>& x, double pitch, int n, int oversampling, double rate)
{
  const double pi = std::numbers::pi;
  const int half = n / 2;
  // Each frame starts step samples after the previous one. With n = 1024 and an oversampling of 8,
  // step is 128 and the first 896 values of a frame are carried over from earlier input.
  const int step = n / oversampling;
  const int latency = n - step;
  const double binFrequency = rate / n;
  // Phase that a sine exactly on bin 1 gains in one step; bin k gains k times as much. For n =
  // 1024 and step 128 it is pi / 4.
  const double expected = 2.0 * pi * step / n;
  std::vector<double> window(n);
  for (int t = 0; t < n; ++t)
    window[t] = -0.5 * std::cos(2.0 * pi * t / n) + 0.5;
  std::vector<double> inFifo(n), outFifo(n), accumulator(2 * n), lastPhase(half + 1), sumPhase(half + 1);
  std::vector<double> source(x.begin(), x.end());
  // The extra n zeros push the last real samples through the delay line.
  source.resize(x.size() + n, 0.0);
  std::vector<double> raw(source.size());
  for (size_t j = 0; j < source.size(); j += step) {
    const size_t count = std::min<size_t>(step, source.size() - j);
    for (size_t i = 0; i < count; ++i) {
      inFifo[latency + i] = source[j + i];
      // Output is taken before this step's frame is computed, so it comes from the frames before
      // it. Together with the n - step samples of carried-over input, that makes a total delay of
      // n.
      raw[j + i] = outFifo[i];
    }
    // An incomplete last step still hands out finished output but cannot fill another frame.
    if (count < static_cast<size_t>(step))
      break;
    std::vector<double> magnitude(half + 1), frequency(half + 1);
    for (int k = 0; k <= half; ++k) {
      std::complex<double> sum = 0.0;
      for (int t = 0; t < n; ++t)
        sum += inFifo[t] * window[t] * std::polar(1.0, -2.0 * pi * k * t / n);
      // Bins 0 and n / 2 of a real frame are real: their phase is 0 or pi,
      // not whatever the sign of a rounding residue makes it.
      if (k == 0 || k == half)
        sum = sum.real();
      magnitude[k] = 2.0 * std::abs(sum);
      const double phase = std::atan2(sum.imag(), sum.real());
      // What remains after removing the bin's own advance tells how far the true frequency lies
      // from the bin centre.
      double d = phase - lastPhase[k] - k * expected;
      lastPhase[k] = phase;
      // Multiplied by 1 / pi like the shifter: a DC or Nyquist phase that
      // jumps between 0 and pi lands exactly on the wrap's edge.
      long q = static_cast<long>(d * (1.0 / pi));
      // Rounds an odd q away from zero to an even number, so that pi * q is a whole number of
      // turns. For d = 3.5 pi, q goes from 3 to 4 and d becomes -0.5 pi.
      q += q >= 0 ? (q & 1) : -(q & 1);
      // Turns the phase left over into a distance in bins. At an oversampling of 8, a remainder of
      // pi / 4 is exactly one bin.
      d = oversampling * (d - pi * q) / (2.0 * pi);
      frequency[k] = k * binFrequency + d * binFrequency;
    }
    std::vector<double> synthesisMagnitude(half + 1), synthesisFrequency(half + 1);
    for (int k = 0; k <= half; ++k) {
      const int target = static_cast<int>(k * pitch);
      if (target <= half) {
        // Several bins can land on one target when the pitch is below 1. At 0.5, bins 2 and 3 both
        // go to bin 1: their magnitudes add up, while the frequency of the later one stays.
        // Targets above half are dropped.
        synthesisMagnitude[target] += magnitude[k];
        synthesisFrequency[target] = frequency[k] * pitch;
      }
    }
    // The reverse of the analysis: the distance from the bin centre becomes phase again and is
    // added to the bin's own advance. The sum runs on from frame to frame, which keeps each
    // partial continuous.
    for (int k = 0; k <= half; ++k)
      sumPhase[k] += 2.0 * pi * (synthesisFrequency[k] - k * binFrequency) / binFrequency / oversampling +
                     k * expected;
    for (int t = 0; t < n; ++t) {
      double y = 0.0;
      for (int k = 0; k <= half; ++k)
        y += synthesisMagnitude[k] * std::cos(sumPhase[k] + 2.0 * pi * k * t / n);
      // The window is applied a second time here, which fades the frame's edges before it is added
      // to its neighbours.
      accumulator[t] += 2.0 * window[t] * y / (half * oversampling);
    }
    // Later frames begin step samples further on, so these values are complete.
    std::copy(accumulator.begin(), accumulator.begin() + step, outFifo.begin());
    // Only the first n entries are ever added to, so the shift brings zeros in from the second
    // half.
    std::copy(accumulator.begin() + step, accumulator.begin() + step + n, accumulator.begin());
    std::copy(inFifo.begin() + step, inFifo.end(), inFifo.begin());
  }
  // Dropping the first n values removes the delay and leaves as many as x has.
  return std::vector<double>(raw.begin() + n, raw.end());
}

}  // namespace

TEST(FftPitchShifter, EqualsThePlainVocoderAtSmallSizes)
{
  // The smallest sizes are where the half-size transform degenerates (one
  // or two values) and its even and odd halves meet at the ends.
  struct Case {
    int size, overlap;
    float pitch;
  } cases[] = {{2, 1, 1.0f}, {2, 2, 1.7f}, {4, 2, 0.5f}, {4, 4, 2.0f},
               {8, 4, 1.3f}, {16, 8, 0.8f}, {64, 16, 1.5f}, {128, 4, 2.0f}};
  // Adding noise to the sine puts energy in every bin, so errors in bins the sine barely reaches
  // also show.
  std::vector<float> x = dsptest::Sine(900, 3000.0, 44100.0, 0.6);
  const std::vector<float> noise = dsptest::Noise(900, 99);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] += noise[i];
  for (const Case& c : cases) {
    const std::vector<double> want = PlainVocoder(x, c.pitch, c.size, c.overlap, 44100.0);
    std::vector<float> y(x.size());
    ASSERT_EQ(CFftPitchShifter::PitchShift(c.pitch, static_cast<int64_t>(x.size()), c.size, c.overlap, 44100.0f,
                                           x.data(), y.data(), 0, 1),
              0);
    double worst = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
      worst = std::max(worst, std::abs(y[i] - want[i]));
    EXPECT_LT(worst, 2e-6) << "size " << c.size << " overlap " << c.overlap << " pitch " << c.pitch;
  }
}

TEST(FftPitchShifter, PitchOneReproducesTheInputAlignedWithIt)
{
  const int frames = 20000;
  std::vector<float> x = dsptest::Sine(frames, 440.0, 44100.0, 0.5);
  const std::vector<float> s = dsptest::Sine(frames, 1310.0, 44100.0, 0.25);
  for (int i = 0; i < frames; ++i)
    x[i] += s[i];
  std::vector<float> y(frames, 99.0f);
  ASSERT_EQ(CFftPitchShifter::PitchShift(1.0f, frames, 1024, 8, 44100.0f, x.data(), y.data(), 0, 1), 0);
  double gain = 0.0;
  // Leaving out two frame lengths at each end avoids the places where fewer than eight frames
  // overlap.
  EXPECT_LT(Residual(x, y, 2048, frames - 2048, 0, &gain), 1e-3) << "no lag";
  EXPECT_GT(Residual(x, y, 2048, frames - 2048, 1024), 0.1) << "a lag of one frame size would not fit";
  // The scale factors leave 4 / 8 per frame, and the squared window summed over 8 overlapping
  // frames gives 8 * 3 / 8 = 3, hence 1.5.
  EXPECT_NEAR(gain, 1.5, 0.01) << "the window overlap's constant gain";
  // The last frames are kept: the sine goes on to the end.
  double tail = 0.0;
  // Without the flush at the end, these last 1024 frames would be missing from the output.
  for (int i = frames - 1024; i < frames; ++i)
    tail = std::max(tail, static_cast<double>(std::abs(y[i])));
  EXPECT_GT(tail, 0.5);
}

TEST(FftPitchShifter, PitchTwoMovesOneKilohertzToTwo)
{
  const int frames = 44100;
  const std::vector<float> x = dsptest::Sine(frames, 1000.0, 44100.0);
  std::vector<float> y(frames);
  ASSERT_EQ(CFftPitchShifter::PitchShift(2.0f, frames, 2048, 8, 44100.0f, x.data(), y.data(), 0, 1), 0);
  // The span of 35280 frames is 0.8 seconds: 1600 whole periods at 2000 Hz and 800 at 1000 Hz. It
  // starts 0.1 seconds in, past the onset.
  const double at2000 = dsptest::Amplitude(y.data(), 4410, 35280, 2000.0, 44100.0);
  const double at1000 = dsptest::Amplitude(y.data(), 4410, 35280, 1000.0, 44100.0);
  EXPECT_GT(at2000, 0.5);
  EXPECT_LT(at1000, 0.01 * at2000);
}

TEST(FftPitchShifter, WorksInPlaceOnOneChannelOfMany)
{
  const int frames = 5000;
  std::vector<float> stereo = dsptest::Noise(2 * frames);
  std::vector<float> left(frames);
  for (int i = 0; i < frames; ++i)
    left[i] = stereo[2 * i];
  std::vector<float> separate(frames);
  ASSERT_EQ(CFftPitchShifter::PitchShift(1.3f, frames, 256, 16, 44100.0f, left.data(), separate.data(), 0, 1), 0);
  const std::vector<float> before = stereo;
  // Source and destination are the same buffer here, so the shifter must not read a sample it has
  // already overwritten. The separate mono run gives the exact values to expect.
  ASSERT_EQ(CFftPitchShifter::PitchShift(1.3f, frames, 256, 16, 44100.0f, stereo.data(), stereo.data(), 0, 2), 0);
  for (int i = 0; i < frames; ++i) {
    ASSERT_EQ(stereo[2 * i], separate[i]) << "frame " << i;
    ASSERT_EQ(stereo[2 * i + 1], before[2 * i + 1]) << "the other channel, frame " << i;
  }
}

TEST(FftPitchShifter, ShortSoundsAreProcessedAndStayFinite)
{
  for (int frames : {0, 1, 13, 255}) {
    std::vector<float> x = dsptest::Noise(frames + 1);
    // The additional element at the end is a sentinel for writes past the given length, which also
    // makes the zero-frame case checkable.
    std::vector<float> y(frames + 1, 7.0f);
    ASSERT_EQ(CFftPitchShifter::PitchShift(0.5f, frames, 256, 8, 44100.0f, x.data(), y.data(), 0, 1), 0);
    for (int i = 0; i < frames; ++i)
      EXPECT_TRUE(std::isfinite(y[i])) << frames << " frames, " << i;
    EXPECT_EQ(y[frames], 7.0f) << "nothing written past the frames";
  }
}

TEST(FftPitchShifter, NonFiniteInputCountsAsSilence)
{
  std::vector<float> clean = dsptest::Noise(3000);
  std::vector<float> broken = clean;
  clean[700] = 0.0f;
  broken[700] = std::numeric_limits<float>::quiet_NaN();
  clean[1900] = 0.0f;
  broken[1900] = std::numeric_limits<float>::infinity();
  std::vector<float> a(3000);
  std::vector<float> b(3000);
  ASSERT_EQ(CFftPitchShifter::PitchShift(1.2f, 3000, 512, 8, 44100.0f, clean.data(), a.data(), 0, 1), 0);
  ASSERT_EQ(CFftPitchShifter::PitchShift(1.2f, 3000, 512, 8, 44100.0f, broken.data(), b.data(), 0, 1), 0);
  EXPECT_EQ(a, b);
}

TEST(FftPitchShifter, RefusesUnusableSettings)
{
  struct Case {
    const char* what;
    float pitch;
    int size, overlap;
    float rate;
    int channel, channels;
  } cases[] = {
      {"size above 8192", 1.0f, 16384, 8, 44100.0f, 0, 1},
      {"size not a power of two", 1.0f, 1000, 8, 44100.0f, 0, 1},
      {"size 1", 1.0f, 1, 1, 44100.0f, 0, 1},
      {"overlap not dividing", 1.0f, 1024, 3, 44100.0f, 0, 1},
      {"overlap 0", 1.0f, 1024, 0, 44100.0f, 0, 1},
      {"pitch below 0.5", 0.49f, 1024, 8, 44100.0f, 0, 1},
      {"pitch above 2", 2.01f, 1024, 8, 44100.0f, 0, 1},
      {"NaN pitch", NAN, 1024, 8, 44100.0f, 0, 1},
      {"zero rate", 1.0f, 1024, 8, 0.0f, 0, 1},
      {"channel outside", 1.0f, 1024, 8, 44100.0f, 1, 1},
  };
  // NaN compares false with both pitch limits, so a check that only looks for values below 0.5 or
  // above 2 would let it pass. Channels count from 0, which puts channel 1 of 1 outside.
  for (const Case& c : cases) {
    std::vector<float> x = dsptest::Noise(4000);
    std::vector<float> y(4000, 3.0f);
    EXPECT_EQ(CFftPitchShifter::PitchShift(c.pitch, 2000, c.size, c.overlap, c.rate, x.data(), y.data(), c.channel,
                                           c.channels),
              CFftPitchShifter::kRefused)
        << c.what;
    EXPECT_EQ(y, std::vector<float>(4000, 3.0f)) << c.what;
  }
  EXPECT_EQ(CFftPitchShifter::PitchShift(1.0f, 10, 64, 8, 44100.0f, nullptr, nullptr, 0, 1),
            CFftPitchShifter::kRefused);
}

TEST(FftPitchShifter, ReportsPerBlockAndStopsWhenAsked)
{
  const int frames = 140000;
  std::vector<float> x(frames, 0.25f);
  dsptest::ProgressRecorder recorder;
  ProgressCallback progress;
  recorder.Install(progress);
  ASSERT_EQ(CFftPitchShifter::PitchShift(1.0f, frames, 64, 8, 44100.0f, x.data(), x.data(), 0, 1, &progress), 0);
  EXPECT_EQ(recorder.fractions.size(), 2u);
  // The first run worked in place, so the input has to be restored before the cancelled one.
  std::fill(x.begin(), x.end(), 0.25f);
  recorder.fractions.clear();
  recorder.cancelAfter = 1;
  EXPECT_EQ(CFftPitchShifter::PitchShift(1.0f, frames, 64, 8, 44100.0f, x.data(), x.data(), 0, 1, &progress),
            CFftPitchShifter::kCancelled);
  // The last frame still holds the refill value because the run ended after the first report.
  EXPECT_EQ(x[frames - 1], 0.25f);
}
