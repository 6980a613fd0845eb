// The processing commands against sox doing the same on 32-bit float WAVs
// made by sox: each command through its menu id (and its dialog, played
// through the dialog hook) on the whole sound equals sox's result to 1e-6.
// The RC and band filters write their output two frames earlier than the
// textbook recursion (so that they add no delay) and start from the input
// in place of zeros: they are compared two frames apart once that start has
// died away.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "document/QuorvaneDoc.h"
#include "dsp/BandPassDlg.h"
#include "dsp/HighPerformanceFilterDlg.h"
#include "dsp/RCFilterDlg.h"
#include "dsp/SynthesisDlg.h"
#include "dsp/Synthesizer.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/wave/CodecFixtures.h"

namespace {

constexpr int kRate = 8000;

struct SoxCase {
  const char* pszName;
  unsigned nId;
  int nChannels;
  bool bSelectAll;  // commands whose range rule takes the selection as it is
  // sox's effect; "@fir" stands for the file of scipy's FIR coefficients.
  std::vector<std::string> effect;
  // Plays the command's dialog (null: none).
  std::function<void(QDialog&)> play = {};
  int nShift = 0;   // ours at frame i against sox at i + nShift
  int nSettle = 0;  // the first frame compared
};

template <typename T>
std::function<void(QDialog&)> Play(std::function<void(T&)> play)
{
  return [play](QDialog& dialog) {
    auto* typed = qobject_cast<T*>(&dialog);
    ASSERT_TRUE(typed) << "an unexpected dialog";
    play(*typed);
  };
}

std::string Exact(double value)
{
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The RC filter with constant 0.5 is sox's single-pole low pass at the
// frequency whose pole is 0.5.
std::vector<std::string> OnePoleOfHalf()
{
  return {"lowpass", "-1", Exact(-std::log(0.5) * kRate / (2.0 * std::numbers::pi))};
}

// The band pass of centre 1000 Hz and bandwidth 5 % as sox's biquad: the
// two-pole resonator R = 1 - 3 BW with its gain K at the centre.
std::vector<std::string> BandPassBiquad()
{
  const double centre = static_cast<float>(1000.0 / kRate);
  const double bandwidth = static_cast<float>(5.0 / 100.0);
  const double r = 1.0 - 3.0 * bandwidth;
  const double cosine = std::cos(2.0 * std::numbers::pi * centre);
  const double k = (1.0 - 2.0 * r * cosine + r * r) / (2.0 - 2.0 * cosine);
  return {"biquad", Exact(1.0 - k), Exact(2.0 * (k - r) * cosine), Exact(r * r - k), "1",
          Exact(-2.0 * r * cosine), Exact(r * r)};
}

class DocumentProcessSox : public testing::TestWithParam<SoxCase> {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }
  test::CDocumentApp m_App;
};

}  // namespace

TEST_P(DocumentProcessSox, EqualsSox)
{
  const SoxCase& c = GetParam();
  const std::string in = m_App.File("in.wav");
  const std::string out = m_App.File("sox.wav");
  std::vector<std::string> make = {"-n", "-e", "floating-point", "-b", "32", "-r", "8000", "-c",
                                   std::to_string(c.nChannels), in, "synth", "0.5", "sine", "300"};
  if (c.nChannels == 2)
    make.insert(make.end(), {"sine", "700"});
  make.insert(make.end(), {"vol", "0.4"});
  ASSERT_TRUE(test::RunSox(make));
  std::vector<std::string> run = {in, "-e", "floating-point", "-b", "32", out};
  for (const std::string& word : c.effect) {
    if (word != "@fir") {
      run.push_back(word);
      continue;
    }
    // scipy's windowed-sinc design of the 101 taps the low quality gives.
    const std::string taps = m_App.File("fir.txt");
    ASSERT_EQ(test::RunTool({QUORVANE_SYSTEM_PYTHON, "-c",
                             "import sys\nfrom scipy import signal\n"
                             "h = signal.firwin(101, 1000.0, window='blackmanharris', fs=8000)\n"
                             "open(sys.argv[1], 'w').write('\\n'.join(repr(float(v)) for v in h))\n",
                             taps}),
              0);
    run.push_back(taps);
  }
  ASSERT_TRUE(test::RunSox(run));

  CQuorvaneDoc* document = m_App.Open(in);
  ASSERT_TRUE(document);
  if (c.bSelectAll) {
    document->m_SampleEditor.m_nSelStart = 0;
    document->m_SampleEditor.m_nSelStop = document->m_Wave.GetFrameCount() - 1;
  }
  int dialogs = 0;
  if (c.play)
    m_App.OnDialog([&](QDialog& dialog) -> int {
      ++dialogs;
      c.play(dialog);
      return dialog.result();
    });
  ASSERT_TRUE(m_App.Trigger(c.nId));
  EXPECT_EQ(dialogs, c.play ? 1 : 0);
  CWave sox;
  ASSERT_EQ(sox.ReadWav(out.c_str()), 0);
  const CWave& ours = document->m_Wave;
  ASSERT_EQ(ours.GetChannelCount(), sox.GetChannelCount());
  ASSERT_EQ(ours.GetFrameCount(), sox.GetFrameCount());
  const int channels = ours.GetChannelCount();
  ASSERT_GT(ours.GetFrameCount(), c.nSettle + 1000);
  for (int64_t f = c.nSettle; f + c.nShift < ours.GetFrameCount(); ++f)
    for (int ch = 0; ch < channels; ++ch)
      ASSERT_NEAR(ours.GetSample(f, ch), sox.GetSample(f + c.nShift, ch), 1e-6) << "frame " << f << " channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentProcessSox,
    testing::Values(
        SoxCase{"Reverse", ID_PROCESS_REVERSE, 2, false, {"reverse"}},
        SoxCase{"Invert", ID_PROCESS_INVERT, 2, false, {"vol", "-1"}},
        SoxCase{"SwapChannels", ID_PROCESS_SWAP_CHANNELS, 2, true, {"swap"}},
        SoxCase{"VocalRemover", ID_PROCESS_VOCAL_REMOVER, 2, false, {"remix", "1,2v-1", "1,2v-1"}},
        SoxCase{"VolumeMinus6", ID_PROCESS_VOLUME_MINUS_6, 2, true, {"vol", "0.5"}},
        SoxCase{"VolumePlus6", ID_PROCESS_VOLUME_PLUS_6, 2, true, {"vol", "2"}},
        SoxCase{"Normalize1", ID_PROCESS_NORMALIZE_1, 2, false, {"gain", "-n", "-1"}},
        SoxCase{"MonoMixAll", ID_PROCESS_MONO_MIX_ALL, 2, false, {"remix", "1,2"}},
        SoxCase{"ToStereo", ID_PROCESS_TO_STEREO, 1, false, {"remix", "1", "1"}},
        SoxCase{"RcLowPass", ID_FILTER_RC, 2, false, OnePoleOfHalf(),
                Play<CRCFilterDlg>([](CRCFilterDlg& d) {
                  d.GetDlgItem<QAbstractButton>(CRCFilterDlg::kLowPassId)->click();
                  d.GetDlgItem<QLineEdit>(CRCFilterDlg::kConstantId)->setText("0.5");
                  d.ClickOk();
                }),
                2, 200},
        SoxCase{"BandPass", ID_FILTER_BAND_PASS, 2, false, BandPassBiquad(),
                Play<CBandPassDlg>([](CBandPassDlg& d) {
                  d.GetDlgItem<QAbstractButton>(CBandPassDlg::kPassId)->click();
                  d.GetDlgItem<QLineEdit>(CBandPassDlg::kFrequencyId)->setText("1000");
                  d.GetDlgItem<QLineEdit>(CBandPassDlg::kBandwidthId)->setText("5");
                  d.ClickOk();
                }),
                2, 1000},
        SoxCase{"HighPerformanceLowPass", ID_FILTER_HIGH_PERFORMANCE, 2, false, {"fir", "@fir"},
                Play<CHighPerformanceFilterDlg>([](CHighPerformanceFilterDlg& d) {
                  d.GetDlgItem<QAbstractButton>(CHighPerformanceFilterDlg::kLowPassId)->click();
                  d.GetDlgItem<QAbstractButton>(CHighPerformanceFilterDlg::kLowQualityId)->click();
                  d.GetDlgItem<QLineEdit>(CHighPerformanceFilterDlg::kFrequencyId)->setText("1000");
                  d.ClickOk();
                })},
        SoxCase{"SynthesisSine", ID_SYNTHESIS_SIMPLE, 2, false, {"synth", "sine", "1000"},
                Play<CSynthesisDlg>([](CSynthesisDlg& d) {
                  d.GetDlgItem<QComboBox>(CSynthesisDlg::kTypeId)->setCurrentIndex(CSynthesizer::kSinus);
                  d.GetDlgItem<QLineEdit>(CSynthesisDlg::kFrequencyId)->setText("1000");
                  d.GetDlgItem<QLineEdit>(CSynthesisDlg::kVolumeId)->setText("0");
                  d.GetDlgItem<QAbstractButton>(CSynthesisDlg::kWholeFileId)->click();
                  d.GetDlgItem<QAbstractButton>(CSynthesisDlg::kNoMixId)->click();
                  d.ClickOk();
                })}),
    [](const testing::TestParamInfo<SoxCase>& info) { return std::string(info.param.pszName); });
