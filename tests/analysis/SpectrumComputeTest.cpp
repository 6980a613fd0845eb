// One spectrum by FFT and by the band DFT, against plain reference loops,
// and the record operations.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/DftAnalyzer.h"
#include "analysis/SpectrumCompute.h"
#include "analysis/SpectrumRecord.h"
#include "dsp/WindowFunction.h"
#include "tests/analysis/AnalysisFixtures.h"

using analysistest::MakeRecord;
using analysistest::MakeWave;
using analysistest::Sine;

namespace {

// 2 |X_k| / N by the definition, sin and cos per term.
double PlainFftValue(const CWave& wave, int start, int size, int window, int k, int c)
{
  // A spectrum of size bins is taken from twice as many frames.
  const int n = 2 * size;
  std::vector<double> w(n);
  CWindowFunction::Generate(w.data(), n, window);
  double re = 0.0, im = 0.0;
  for (int i = 0; i < n; ++i) {
    // Frames past the end of the sound count as silence, so a block may overrun it.
    const double x = start + i < wave.GetFrameCount() ? wave.GetSample(start + i, c) : 0.0;
    // Starting with a double keeps the whole product in floating point; k * i / n in integers
    // would lose the fraction.
    const double phase = -2.0 * std::numbers::pi * k * i / n;
    re += x * w[i] * std::cos(phase);
    im += x * w[i] * std::sin(phase);
  }
  // The doubled magnitude is divided by size and by 2, which is 2 |X| / N. Complete silence is
  // lifted to 1e-11 first, so at size 16 it ends as 1e-11 / 32, and results above 1 are cut to 1.
  double m = 2.0 * std::sqrt(re * re + im * im);
  if (m <= 0.0)
    m = 1e-11;
  return std::min(m / size / 2.0, 1.0);
}

// The band DFT term by term, as the window defines it.
double PlainDftValue(const CWave& wave, int start, int bins, int count, int window, double startRel, double stopRel,
                     int k, int c)
{
  std::vector<double> w(count);
  CWindowFunction::Generate(w.data(), count, window);
  const double step = -std::numbers::pi / bins;
  // The relative limits are fractions of half the sample rate, and bins are spread evenly from
  // startRel. With 20 bins from 900 to 1100 Hz, bin 10 is 1000 Hz and the last bin is 1090 Hz, one
  // step short of the upper limit.
  const double a = bins * startRel + k * (stopRel - startRel);
  double re = 0.0, im = 0.0;
  for (int i = 0; i < count; ++i) {
    const double x = start + i < wave.GetFrameCount() ? wave.GetSample(start + i, c) : 0.0;
    const double phase = step * a * i;
    re += std::cos(phase) * x * w[i];
    im += std::sin(phase) * x * w[i];
  }
  // Dividing by the number of frames without doubling makes a constant signal return its own value
  // at 0 Hz.
  re /= count;
  im /= count;
  const double v = std::sqrt(re * re + im * im);
  // The floor keeps the result above zero, so a logarithm can be taken of it.
  return v <= 0.0 ? 1e-12 : v;
}

}  // namespace

TEST(SpectrumCompute, FftEqualsTheDefinitionForOddChannelCountsAndPositions)
{
  struct Case {
    // Odd channel counts check the stride through interleaved samples. The third case reads frames
    // 60 to 123 of a sound with 100, so its tail must count as zeros.
    int channels, frames, start, size, window;
  } cases[] = {
      {1, 300, 0, 64, CWindowFunction::kHanning},
      {2, 300, 17, 64, CWindowFunction::kBlackmannHarris},
      {3, 100, 60, 32, CWindowFunction::kRectangular},  // reads past the end
      {5, 2000, 1000, 128, CWindowFunction::kHamming},
  };
  for (const Case& t : cases) {
    CWave wave;
    MakeWave(wave, t.channels, t.frames, 44100, [](int f, int c) {
      return Sine(1000.0 * (c + 1), f, 44100, 0.5) + 0.1 * std::cos(0.37 * f * (c + 2));
    });
    SpectrumRecord rec;
    ASSERT_TRUE(ComputeFftSpectrum(wave, t.start, t.size, t.window, rec));
    ASSERT_EQ(rec.bins, t.size);
    ASSERT_EQ(rec.channels, t.channels);
    EXPECT_TRUE(rec.isFft);
    // An FFT record starts at 0.001 Hz rather than 0 and ends at half the sample rate.
    EXPECT_DOUBLE_EQ(rec.freqStart, 0.001);
    EXPECT_DOUBLE_EQ(rec.freqStop, 22050.0);
    EXPECT_DOUBLE_EQ(rec.sampleRate, 44100.0);
    for (int c = 0; c < t.channels; ++c)
      for (int k = 0; k < t.size; ++k)
        ASSERT_NEAR(rec.Value(k, c), PlainFftValue(wave, t.start, t.size, t.window, k, c), 1e-12)
            << "channels " << t.channels << " c " << c << " k " << k;
  }
}

TEST(SpectrumCompute, FftFloorClampAndSizes)
{
  CWave silent;
  MakeWave(silent, 1, 100, 44100, [](int, int) { return 0.0; });
  SpectrumRecord rec;
  ASSERT_TRUE(ComputeFftSpectrum(silent, 0, 16, 4, rec));
  for (int k = 0; k < 16; ++k)
    EXPECT_DOUBLE_EQ(rec.Value(k, 0), 1e-11 / 32.0);
  // At the frame count everything reads as zeros.
  CWave dc;
  MakeWave(dc, 2, 64, 44100, [](int, int) { return 1.0; });
  // A start equal to the frame count is accepted; every frame read is then past the end.
  ASSERT_TRUE(ComputeFftSpectrum(dc, 64, 16, 0, rec));
  EXPECT_DOUBLE_EQ(rec.Value(3, 1), 1e-11 / 32.0);
  // Full-scale DC with the rectangular window: 2.0 at bin 0, stored as 1.0.
  ASSERT_TRUE(ComputeFftSpectrum(dc, 0, 32, 0, rec));
  // The 64 ones sum to 64, and 2 * 64 / 64 is 2.0 before the limit of 1 applies.
  EXPECT_DOUBLE_EQ(rec.Value(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(rec.Value(0, 1), 1.0);
  EXPECT_LT(rec.Value(5, 0), 1e-9);
}

TEST(SpectrumCompute, FftRefusesBadSizesAndLeavesTheRecord)
{
  CWave wave;
  MakeWave(wave, 1, 64, 44100, [](int f, int) { return Sine(440, f, 44100); });
  SpectrumRecord rec;
  MakeRecord(rec, 1, {0.25, 0.5}, 5.0, 50.0, 8000.0);
  // Set to false because a successful FFT would make it true, so a partly written record would
  // show.
  rec.isFft = false;
  // 4 is below the smallest size of 8, 524288 is above the largest of 262144, and 7 and 100 are
  // not powers of two.
  for (int size : {0, 4, 7, 100, 524288, -8})
    EXPECT_FALSE(ComputeFftSpectrum(wave, 0, size, 4, rec)) << size;
  // A negative start is refused even with a valid size.
  EXPECT_FALSE(ComputeFftSpectrum(wave, -1, 16, 4, rec));
  ASSERT_EQ(rec.bins, 2);
  EXPECT_EQ(rec.Value(1, 0), 0.5);
  EXPECT_EQ(rec.freqStart, 5.0);
  EXPECT_EQ(rec.sampleRate, 8000.0);
  EXPECT_FALSE(rec.isFft);
  for (int size : {8, 262144})
    EXPECT_TRUE(IsValidFftSize(size)) << size;
}

TEST(SpectrumCompute, FftPeakOfASineSitsAtItsBinWithItsAmplitude)
{
  // 1378.125 Hz is bin 64 of N = 2048 at 44100 Hz: exact, no leakage.
  CWave wave;
  MakeWave(wave, 2, 4096, 44100, [](int f, int c) { return Sine(1378.125, f, 44100, c ? 0.25 : 0.5); });
  SpectrumRecord rec;
  ASSERT_TRUE(ComputeFftSpectrum(wave, 0, 1024, CWindowFunction::kRectangular, rec));
  // Such a sine has |X| = A * N / 2, so 2 |X| / N returns its amplitude A unchanged.
  EXPECT_NEAR(rec.Value(64, 0), 0.5, 1e-6);
  EXPECT_NEAR(rec.Value(64, 1), 0.25, 1e-6);
  // The peak frequency is interpolated across the record's range: bin 64 of 1024 lies one
  // sixteenth of the way from 0.001 to 22050 Hz.
  EXPECT_NEAR(FindPeak(rec, 0.0), 0.001 + 64.0 / 1024 * (22050.0 - 0.001), 1e-9);
}

TEST(SpectrumCompute, DftEqualsTheTermByTermSum)
{
  struct Case {
    int channels, frames, start, bins, count, window, f1, f2;
  } cases[] = {
      {1, 5000, 0, 37, 1000, CWindowFunction::kHanning, 10, 22050},
      {2, 3000, 2500, 20, 813, CWindowFunction::kRectangular, 900, 1100},  // past the end
      {3, 200, 0, 5, 13, CWindowFunction::kGaussian5, 0, 100},
      {1, 20000, 100, 8, 16384, CWindowFunction::kBlackmann, 1000, 1001},
  };
  for (const Case& t : cases) {
    CWave wave;
    MakeWave(wave, t.channels, t.frames, 44100,
             [](int f, int c) { return Sine(1000.0 + 300.0 * c, f, 44100, 0.7) + 0.01 * ((f * 7919) % 13 - 6); });
    // Frequencies are handed over relative to half the sample rate, so 22050 Hz becomes 1.
    const double startRel = 2.0 * t.f1 / 44100.0, stopRel = 2.0 * t.f2 / 44100.0;
    CDftAnalyzer dft;
    ASSERT_TRUE(dft.Analyse(t.start, t.bins, t.count, t.window, startRel, stopRel, wave.m_pSamples, t.channels,
                            wave.GetFrameCount()));
    for (int k = 0; k < t.bins; ++k)
      for (int c = 0; c < t.channels; ++c)
        ASSERT_NEAR(dft.result[k * t.channels + c],
                    PlainDftValue(wave, t.start, t.bins, t.count, t.window, startRel, stopRel, k, c), 1e-9)
            << "count " << t.count << " k " << k << " c " << c;
  }
}

TEST(SpectrumCompute, DftRecordBandFloorAndNoClamp)
{
  CWave dc;
  MakeWave(dc, 1, 4096, 44100, [](int, int) { return 1.5; });
  SpectrumParams p;
  p.computeFft = false;
  // This is the number of bins in the band; dftDataSize is the number of frames analysed and need
  // not be a power of two.
  p.dftSize = 16;
  p.dftDataSize = 512;
  p.dftStartFreq = 0;
  p.dftStopFreq = 1000;
  p.window = CWindowFunction::kRectangular;
  SpectrumRecord rec;
  // Preset to the opposite so the check below shows that the DFT path writes the flag.
  rec.isFft = true;
  ASSERT_TRUE(ComputeSpectrum(dc, 0, p, rec));
  EXPECT_FALSE(rec.isFft);
  EXPECT_EQ(rec.freqStart, 0.0);
  EXPECT_EQ(rec.freqStop, 1000.0);
  EXPECT_NEAR(rec.Value(0, 0), 1.5, 1e-12);  // never clamped
  // Starting at the frame count leaves only zeros, so each bin holds the DFT floor.
  ASSERT_TRUE(ComputeSpectrum(dc, 4096, p, rec));
  EXPECT_EQ(rec.Value(7, 0), 1e-12);
}

TEST(SpectrumCompute, DftRefusesSizesOutOfRangeAndLeavesTheRecord)
{
  CWave wave;
  MakeWave(wave, 1, 64, 44100, [](int f, int) { return Sine(440, f, 44100); });
  SpectrumRecord rec;
  MakeRecord(rec, 1, {0.5}, 1.0, 2.0);
  SpectrumParams p;
  p.computeFft = false;
  // One bin count and one frame count are zero, and the other two are one above the limits of 2^20
  // bins and 2^24 frames.
  for (auto [bins, count] : {std::pair{0, 10}, {10, 0}, {(1 << 20) + 1, 10}, {10, (1 << 24) + 1}}) {
    p.dftSize = bins;
    p.dftDataSize = count;
    EXPECT_FALSE(ComputeSpectrum(wave, 0, p, rec)) << bins << " " << count;
  }
  // The record made above must survive all four refusals.
  ASSERT_EQ(rec.bins, 1);
  EXPECT_EQ(rec.Value(0, 0), 0.5);
}

TEST(SpectrumRecordOps, AllocateClearCopy)
{
  SpectrumRecord a(0x123456, true);
  ASSERT_TRUE(AllocateRecord(a, 3, 2));
  EXPECT_FALSE(AllocateRecord(a, 0, 2));
  // Both refused calls, zero bins and 17 * 2^20 values, leave the 3 by 2 record in place.
  EXPECT_FALSE(AllocateRecord(a, 1 << 20, 17));
  EXPECT_EQ(a.bins, 3);
  EXPECT_EQ(a.channels, 2);
  for (int i = 0; i < 6; ++i)
    a.values[i] = i;
  a.freqStart = 1;
  a.freqStop = 7;
  a.sampleRate = 96000;
  a.isFft = true;
  SpectrumRecord b(0x00ff00, false);
  ASSERT_TRUE(CopyRecord(b, a));
  // Copying takes the data, range and kind but leaves the target its own colour and visibility.
  EXPECT_EQ(b.colour, 0x00ff00u);
  EXPECT_FALSE(b.visible);
  EXPECT_TRUE(b.isFft);
  EXPECT_EQ(b.freqStop, 7.0);
  // Bin 2 of channel 1 is values[2 * 2 + 1], which the loop above set to 5.
  EXPECT_EQ(b.Value(2, 1), 5.0);
  // The copy has a buffer of its own, so clearing the source does not free the copy's values.
  EXPECT_NE(b.values, a.values);
  ClearRecord(a);
  EXPECT_EQ(a.values, nullptr);
  EXPECT_EQ(a.bins, 0);
  // Clearing drops the values and hides the record, but its kind and colour stay.
  EXPECT_FALSE(a.visible);
  EXPECT_TRUE(a.isFft);
  EXPECT_EQ(a.colour, 0x123456u);
}

TEST(SpectrumRecordOps, FindPeakTakesTheLastChannelAndTheLowestEqualBin)
{
  SpectrumRecord rec;
  // Left peaks at bin 1 (0.9), right at bin 2 (0.3 twice: bins 2 and 3).
  MakeRecord(rec, 2, {0.1, 0.1, 0.9, 0.2, 0.1, 0.3, 0.1, 0.3}, 100.0, 500.0);
  // Only the last channel decides, so the 0.9 on the left is passed over. Of the two equal bins
  // the lower wins: bin 2 of 4 is halfway from 100 to 500, which is 300.
  EXPECT_DOUBLE_EQ(FindPeak(rec, -1.0), 100.0 + 2.0 / 4.0 * 400.0);
  SpectrumRecord empty;
  // With no bins to search, the second argument is returned unchanged.
  EXPECT_EQ(FindPeak(empty, 42.0), 42.0);
}
