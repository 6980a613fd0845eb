// The cancel query of the sound's in-place and layout conversions:
// requantize and dither, the trim of silent ends, the silence remover and
// the channel conversions. Stopped at the first progress report each one
// says so (false, WasCancelled); the trim, whose search only reads, leaves
// the sound untouched. A query that never stops them changes nothing in
// their result.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "wave/Wave.h"

namespace {

// Longer than one progress block at each end, so that the trim reports
// before it has found the sound.
constexpr int kQuiet = 70000;
constexpr int kLoud = 120000;

struct CConversionCase {
  const char* pszName;
  int nChannels;
  std::function<bool(CWave&)> run;
  bool bUntouchedOnCancel;  // the sound stays exactly as it was
};

void Fill(CWave& wave, int channels)
{
  ASSERT_TRUE(wave.Create(8000, channels, 16, 2 * kQuiet + kLoud, 1));
  for (int f = kQuiet; f < kQuiet + kLoud; ++f) {
    if ((f / 3000) % 2 == 1 && f % 3000 < 1500)
      continue;  // gaps the silence remover cuts
    for (int c = 0; c < channels; ++c)
      wave.SetSample(f, c, static_cast<float>(0.3 * std::sin(0.05 * f + c) + 0.1 * c + 0.001));
  }
}

std::vector<float> Samples(const CWave& wave)
{
  return std::vector<float>(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
}

struct CCancelAtFirstReport {
  int reports = 0;
  static void OnProgress(float, void* context) { ++static_cast<CCancelAtFirstReport*>(context)->reports; }
  static bool OnCancel(void* context) { return static_cast<CCancelAtFirstReport*>(context)->reports > 0; }
};

struct CCountReports {
  int reports = 0;
  float last = -1.0f;
  bool rising = true;
  static void OnProgress(float fraction, void* context)
  {
    auto* self = static_cast<CCountReports*>(context);
    self->rising = self->rising && fraction > self->last && fraction < 1.0f;
    self->last = fraction;
    ++self->reports;
  }
  static bool OnCancel(void*) { return false; }
};

const CConversionCase kCases[] = {
    {"Dither8", 2, [](CWave& w) { return w.Dither(8, 1, 1234u); }, false},
    {"Requantize8", 2, [](CWave& w) { return w.Requantize(8); }, false},
    {"Requantize16", 2, [](CWave& w) { return w.Requantize(16); }, false},
    {"TrimSilence", 2, [](CWave& w) { return w.TrimSilence(-50.0f); }, true},
    {"RemoveSilences", 2, [](CWave& w) { return w.RemoveSilences(-50.0f, 0.1f); }, false},
    {"MixToMonoAll", 2, [](CWave& w) { return w.MixToMono(-1); }, false},
    {"MixToMonoRight", 2, [](CWave& w) { return w.MixToMono(1); }, false},
    {"MonoToStereo", 1, [](CWave& w) { return w.MonoToStereo(); }, false},
    {"AddChannel", 2, [](CWave& w) { return w.AddChannel(); }, false},
};

class WaveConversionCancel : public testing::TestWithParam<CConversionCase> {};

}  // namespace

TEST_P(WaveConversionCancel, StopsAtTheFirstReport)
{
  CWave wave;
  Fill(wave, GetParam().nChannels);
  const std::vector<float> before = Samples(wave);
  CCancelAtFirstReport cancel;
  wave.m_Progress = {&CCancelAtFirstReport::OnProgress, &cancel, &CCancelAtFirstReport::OnCancel};
  EXPECT_FALSE(GetParam().run(wave));
  EXPECT_TRUE(wave.WasCancelled());
  EXPECT_EQ(cancel.reports, 1) << "no block after the one that was stopped";
  if (GetParam().bUntouchedOnCancel) {
    EXPECT_EQ(wave.GetFrameCount(), 2 * kQuiet + kLoud);
    EXPECT_EQ(Samples(wave), before);
  }
}

TEST_P(WaveConversionCancel, AQueryThatNeverCancelsGivesTheSameResult)
{
  CWave plain;
  Fill(plain, GetParam().nChannels);
  const std::vector<float> before = Samples(plain);
  ASSERT_TRUE(GetParam().run(plain));
  EXPECT_FALSE(plain.WasCancelled());

  CWave asked;
  Fill(asked, GetParam().nChannels);
  CCountReports count;
  asked.m_Progress = {&CCountReports::OnProgress, &count, &CCountReports::OnCancel};
  ASSERT_TRUE(GetParam().run(asked));
  EXPECT_FALSE(asked.WasCancelled());
  EXPECT_GE(count.reports, 1);
  EXPECT_TRUE(count.rising) << "fractions rise and stay below 1";
  EXPECT_EQ(asked.GetChannelCount(), plain.GetChannelCount());
  EXPECT_EQ(asked.GetFrameCount(), plain.GetFrameCount());
  EXPECT_EQ(Samples(asked), Samples(plain));
  EXPECT_NE(Samples(plain), before) << "the conversion changed the sound";
}

INSTANTIATE_TEST_SUITE_P(Conversions, WaveConversionCancel, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CConversionCase>& info) {
                           return std::string(info.param.pszName);
                         });

// A later call that runs to its end is not reported as cancelled.
TEST(WaveConversionCancelFlag, ClearsOnTheNextCall)
{
  CWave wave;
  Fill(wave, 2);
  // The first and last frames a channel of makes loud.
  const double threshold = std::pow(10.0, -50.0 / 20.0);
  int first = -1;
  int last = -1;
  for (int f = 0; f < wave.GetFrameCount(); ++f)
    if (std::fabs(static_cast<double>(wave.GetSample(f, 0))) > threshold ||
        std::fabs(static_cast<double>(wave.GetSample(f, 1))) > threshold) {
      first = first < 0 ? f : first;
      last = f;
    }
  ASSERT_GT(first, kQuiet - 1);
  CCancelAtFirstReport cancel;
  wave.m_Progress = {&CCancelAtFirstReport::OnProgress, &cancel, &CCancelAtFirstReport::OnCancel};
  ASSERT_FALSE(wave.Dither(16, 0, 7u));
  ASSERT_TRUE(wave.WasCancelled());
  wave.m_Progress = {};
  Fill(wave, 2);
  EXPECT_TRUE(wave.TrimSilence(-50.0f));
  EXPECT_FALSE(wave.WasCancelled());
  EXPECT_EQ(wave.GetFrameCount(), last - first + 1) << "trimmed to the loud part";
}
