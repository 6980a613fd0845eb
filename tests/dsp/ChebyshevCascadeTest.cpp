// The Chebyshev filter's cascade against the plain frame-by-frame form it
// replaces for speed: the same operations on the same values in the same
// order, so every sample must come out bit for bit the same, for low and
// high pass, every pole count, one to sixteen channels, sounds shorter and
// longer than the filter's chunks and progress blocks, and a stop asked
// half-way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/BlockProgress.h"
#include "dsp/Filter.h"
#include "tests/dsp/DspFixtures.h"
#include "wave/Wave.h"

using dsptest::MakeWave;
using dsptest::Samples;

namespace {

// The cascade as it ran before: frame by frame, every channel through every
// section before the next frame, the state in memory; the same progress
// blocks and stop.
DspResult ReferenceChebyshev(CWave& wave, int poles, float cutoff, float ripple, int type)
{
  ChebyshevDesign design;
  if (!CFilter::DesignChebyshev(poles, cutoff, ripple, type, design))
    return DspResult::kRefused;
  const int64_t frames = wave.m_nFrames;
  const int n = wave.m_nChannels;
  float* s = wave.m_pSamples;
  const int order = design.nOrder;
  const int sections = design.nSections;
  auto in = [](float x) { return std::isfinite(x) ? static_cast<double>(x) : 0.0; };
  double state[CWave::kMaxChannels][ChebyshevDesign::kMaxPoles / 2][4] = {};
  auto step = [&](int c, double v) {
    for (int q = 0; q < sections; ++q) {
      const ChebyshevDesign::Section& sec = design.sections[q];
      double* st = state[c][q];
      const double y = sec.a0 * v + sec.a1 * st[0] + sec.a2 * st[1] + sec.b1 * st[2] + sec.b2 * st[3];
      st[1] = st[0];
      st[0] = v;
      st[3] = st[2];
      st[2] = y;
      v = y;
    }
    return v;
  };
  for (int64_t j = 0; j < order; ++j)
    for (int c = 0; c < n; ++c)
      step(c, j < frames ? in(s[j * n + c]) : 0.0);
  const dsp::CBlockProgress progress(wave.m_Progress, frames);
  for (int64_t b0 = 0; b0 < frames;) {
    const int64_t b1 = std::min(frames, b0 + dsp::kBlockFrames);
    for (int64_t i = b0; i < b1; ++i) {
      float* row = s + i * n;
      const float* ahead = i + order < frames ? s + (i + order) * n : nullptr;
      for (int c = 0; c < n; ++c) {
        const double y = step(c, ahead ? in(ahead[c]) : 0.0);
        row[c] = i < poles ? 0.0f : static_cast<float>(y);
      }
    }
    b0 = b1;
    if (b0 < frames && !progress.Step(b0))
      return DspResult::kCancelled;
  }
  return DspResult::kDone;
}

// Bit equality of two sample runs. The first difference in a run of the
// tests leaves the samples around it (expected, actual and their
// difference, raw floats) in files in the working folder, the build's.
testing::AssertionResult SameBits(const std::string& name, const std::vector<float>& expected,
                                  const std::vector<float>& actual)
{
  if (expected.size() != actual.size())
    return testing::AssertionFailure() << name << ": " << actual.size() << " samples, " << expected.size()
                                       << " expected";
  size_t first = expected.size();
  size_t count = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0) {
      first = std::min(first, i);
      ++count;
    }
  if (count == 0)
    return testing::AssertionSuccess();
  static bool written = false;
  const size_t from = first - std::min<size_t>(first, 1024);
  const size_t to = std::min(expected.size(), from + 65536);
  if (!written) {
    written = true;
    std::vector<float> difference(to - from);
    for (size_t i = from; i < to; ++i)
      difference[i - from] = actual[i] - expected[i];
    const std::pair<const char*, const float*> runs[] = {{"chebyshev-expected.f32", expected.data() + from},
                                                         {"chebyshev-actual.f32", actual.data() + from},
                                                         {"chebyshev-difference.f32", difference.data()}};
    for (const auto& [file, run] : runs)
      if (FILE* fp = std::fopen(file, "wb")) {
        std::fwrite(run, sizeof(float), to - from, fp);
        std::fclose(fp);
      }
  }
  return testing::AssertionFailure() << name << ": " << count << " samples differ, the first at " << first << " ("
                                     << actual[first] << ", expected " << expected[first] << ")";
}

// Noise and a sine of a different pitch on each channel, interleaved.
std::vector<float> Signal(int channels, int64_t frames, double rate, uint32_t seed)
{
  std::vector<float> out(static_cast<size_t>(channels * frames));
  const std::vector<float> noise = dsptest::Noise(channels * frames, seed);
  for (int c = 0; c < channels; ++c) {
    const std::vector<float> sine = dsptest::Sine(frames, 50.0 + 731.0 * c, rate, 0.45);
    for (int64_t f = 0; f < frames; ++f)
      out[f * channels + c] = sine[f] + 0.5f * noise[f * channels + c];
  }
  return out;
}

struct Design {
  int poles;
  float cutoff;
  float ripple;
  int type;
};

std::string Name(const Design& r, int channels, int64_t frames)
{
  return std::to_string(r.poles) + " poles " + (r.type ? "high" : "low") + " " + std::to_string(r.cutoff) + " " +
         std::to_string(r.ripple) + "%, " + std::to_string(channels) + " ch " + std::to_string(frames) + " frames";
}

void ExpectAsReference(const Design& r, int channels, const std::vector<float>& samples, int rate = 44100)
{
  CWave ours;
  CWave theirs;
  MakeWave(ours, channels, samples, rate);
  MakeWave(theirs, channels, samples, rate);
  CFilter filter;
  filter.m_pWave = &ours;
  const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
  ASSERT_EQ(ReferenceChebyshev(theirs, r.poles, r.cutoff, r.ripple, r.type).GetCode(), DspResult::kDone)
      << Name(r, channels, frames);
  ASSERT_EQ(filter.Chebyshev(r.poles, r.cutoff, r.ripple, r.type).GetCode(), DspResult::kDone) << Name(r, channels, frames);
  EXPECT_TRUE(SameBits(Name(r, channels, frames), Samples(theirs), Samples(ours)));
}

}  // namespace

// Every pole count and both types on sounds around the sizes where the
// work is split: shorter than the filter, one frame, a few, around the
// cache-sized chunks, and across a progress block.
TEST(ChebyshevCascade, MatchesTheFrameByFrameCascadeForEveryPoleCountAndLength)
{
  const int64_t lengths[] = {1, 2, 3, 13, 813, 1023, 1024, 1025, 2049, dsp::kBlockFrames + 37};
  for (int poles = 0; poles <= ChebyshevDesign::kMaxPoles; ++poles)
    for (int type : {0, 1})
      for (int64_t frames : lengths) {
        if (frames > 2049 && poles % 3 != 2)
          continue;  // the long sound for a spread of pole counts only
        const Design r{poles, type == 0 ? 0.07f : 0.31f, 0.5f, type};
        ExpectAsReference(r, 2, Signal(2, frames, 44100.0, static_cast<uint32_t>(poles * 31 + frames)));
        if (HasFailure())
          return;
      }
}

// Mono, stereo and the counts that leave a lone channel or fill every
// lane; the last channels must not take another's state.
TEST(ChebyshevCascade, MatchesTheFrameByFrameCascadeOnAnyChannelCount)
{
  const Design runs[] = {{8, 1000.0f / 44100.0f, 0.5f, 0}, {13, 0.2f, 10.0f, 1}, {20, 0.45f, 0.0f, 0},
                      {6, 0.002f, 25.0f, 1}};
  for (const Design& r : runs)
    for (int channels : {1, 2, 3, 4, 5, 7, 16})
      for (int64_t frames : {int64_t{5}, int64_t{3001}})
        ExpectAsReference(r, channels, Signal(channels, frames, 44100.0, static_cast<uint32_t>(channels + frames)));
}

// A minute of sound at several rates, cutoffs near both ends of the band
// (where the sections ring longest), full-scale and tiny samples, a
// non-finite sample and long silence the recursion decays into.
TEST(ChebyshevCascade, AMinuteAtSeveralRatesComesOutBitForBitTheSame)
{
  struct Case {
    int rate;
    int channels;
    Design run;
  } cases[] = {
      {44100, 2, {8, 1000.0f / 44100.0f, 0.5f, 0}},
      {8000, 1, {20, 20.0f / 8000.0f, 0.5f, 1}},
      {96000, 2, {16, 40000.0f / 96000.0f, 1.0f, 0}},
      {22050, 3, {10, 0.25f, 0.0f, 1}},
  };
  for (const Case& c : cases) {
    const int64_t frames = 60LL * c.rate;
    std::vector<float> samples = Signal(c.channels, frames, c.rate, static_cast<uint32_t>(c.rate));
    // Full scale for a second, subnormal floats for a second, a NaN and an
    // infinity, then the last ten seconds silent.
    for (int64_t i = 0; i < c.rate * c.channels; ++i)
      samples[i] = samples[i] > 0 ? 1.0f : -1.0f;
    for (int64_t i = c.rate * c.channels; i < 2 * c.rate * c.channels; ++i)
      samples[i] *= std::numeric_limits<float>::denorm_min() * 1000.0f;
    samples[3 * c.rate * c.channels + 1] = std::numeric_limits<float>::quiet_NaN();
    samples[3 * c.rate * c.channels + 7] = -std::numeric_limits<float>::infinity();
    std::fill(samples.end() - 10 * c.rate * c.channels, samples.end(), 0.0f);
    ExpectAsReference(c.run, c.channels, samples, c.rate);
  }
}

// The filter works on every channel whatever the channel enable mask says,
// as it always has (the commands give it the whole sound).
TEST(ChebyshevCascade, FiltersEveryChannelWhateverTheEnableMask)
{
  const std::vector<float> samples = Signal(4, 5000, 44100.0, 99);
  CWave ours;
  CWave theirs;
  MakeWave(ours, 4, samples);
  MakeWave(theirs, 4, samples);
  ours.SetChannelEnable(1, 1);  // channel 1 alone
  theirs.SetChannelEnable(1, 1);
  ASSERT_FALSE(ours.IsChannelEnabled(0));
  ASSERT_TRUE(ours.IsChannelEnabled(1));
  CFilter filter;
  filter.m_pWave = &ours;
  ASSERT_TRUE(filter.Chebyshev(8, 0.05f, 0.5f, 0));
  ASSERT_EQ(ReferenceChebyshev(theirs, 8, 0.05f, 0.5f, 0).GetCode(), DspResult::kDone);
  EXPECT_TRUE(SameBits("enable mask", Samples(theirs), Samples(ours)));
  for (int c = 0; c < 4; ++c)
    EXPECT_NE(ours.GetSample(2000, c), samples[2000 * 4 + c]) << "channel " << c << " was filtered";
}

// A stop asked after a report leaves exactly what the frame-by-frame form
// left: the blocks before it filtered, the rest as it was; the reports come
// at the same fractions.
TEST(ChebyshevCascade, StopsAtTheSameBlockWithTheSameReports)
{
  const int64_t frames = 3 * dsp::kBlockFrames + 1000;
  for (int channels : {1, 2, 5})
    for (int cancelAfter : {-1, 1, 2, 3}) {
      const std::vector<float> samples = Signal(channels, frames, 44100.0, 7);
      CWave ours;
      CWave theirs;
      MakeWave(ours, channels, samples);
      MakeWave(theirs, channels, samples);
      dsptest::ProgressRecorder ourReports;
      dsptest::ProgressRecorder theirReports;
      ourReports.cancelAfter = theirReports.cancelAfter = cancelAfter;
      ourReports.Install(ours.m_Progress);
      theirReports.Install(theirs.m_Progress);
      CFilter filter;
      filter.m_pWave = &ours;
      const DspResult expected = ReferenceChebyshev(theirs, 12, 0.03f, 0.5f, 1);
      const DspResult actual = filter.Chebyshev(12, 0.03f, 0.5f, 1);
      const std::string name = std::to_string(channels) + " ch, stop after " + std::to_string(cancelAfter);
      EXPECT_EQ(actual.GetCode(), expected.GetCode()) << name;
      EXPECT_EQ(actual.IsCancelled(), cancelAfter > 0) << name;
      EXPECT_EQ(ourReports.fractions, theirReports.fractions) << name;
      EXPECT_EQ(ourReports.fractions.size(), cancelAfter > 0 ? static_cast<size_t>(cancelAfter) : 3u) << name;
      EXPECT_TRUE(SameBits(name, Samples(theirs), Samples(ours)));
      if (cancelAfter > 0) {
        // The frame just past the stop and the last one are untouched.
        const int64_t stop = cancelAfter * dsp::kBlockFrames;
        EXPECT_EQ(ours.GetSample(stop, 0), samples[stop * channels]) << name;
        EXPECT_EQ(ours.GetSample(frames - 1, channels - 1), samples.back()) << name;
      }
    }
}
