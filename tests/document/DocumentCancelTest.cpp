// Cancel of the whole-sound conversions that change samples in place or
// change the length or the channel layout: requantize and dither, the auto
// trim, the silence remover and the channel conversions. Each is stopped at
// its first progress report and must leave the document bit for bit as it
// was: samples, format, markers, no undo record, no History line, the
// modified flag as before. The same command run to its end must change the
// sound, so that a command that ignores Cancel cannot pass.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "dsp/BitDepthConverterDlg.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

constexpr int kRate = 8000;
// Silent ends longer than one progress block, so that even the trim's
// read-only search reports before it changes anything.
constexpr int kQuiet = 100000;
constexpr int kLoud = 200000;

struct CCancelCase {
  const char* pszName;
  unsigned nCommand;
  int nChannels;
  // Plays the command's dialog (null: the command has none).
  std::function<void(QDialog&)> play;
};

void EightBitsWithDither(QDialog& dialog)
{
  auto* d = qobject_cast<CBitDepthConverterDlg*>(&dialog);
  ASSERT_TRUE(d);
  d->GetDlgItem<QAbstractButton>(CBitDepthConverterDlg::k8BitsId)->click();
  auto* quantize = d->GetDlgItem<QAbstractButton>(CBitDepthConverterDlg::kQuantizationId);
  if (!quantize->isChecked())
    quantize->click();
  auto* dither = d->GetDlgItem<QAbstractButton>(CBitDepthConverterDlg::kDitheringId);
  if (!dither->isChecked())
    dither->click();
  d->ClickOk();
}

std::string CaseName(const testing::TestParamInfo<CCancelCase>& info)
{
  return info.param.pszName;
}

class DocumentCancel : public testing::TestWithParam<CCancelCase> {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    const int channels = GetParam().nChannels;
    const int frames = 2 * kQuiet + kLoud;
    // Quiet, a tone with short gaps (which the silence remover cuts), quiet.
    std::vector<float> samples(static_cast<size_t>(frames) * channels, 0.0f);
    for (int f = kQuiet; f < kQuiet + kLoud; ++f) {
      if ((f / 4000) % 2 == 1 && f % 4000 < 2000)
        continue;
      for (int c = 0; c < channels; ++c)
        samples[static_cast<size_t>(f) * channels + c] =
            static_cast<float>(0.3 * std::sin(2 * M_PI * 300.0 * f / kRate + c) + 0.1 * c);
    }
    const std::string path = m_App.File("cancel.wav");
    ASSERT_TRUE(test::WriteTestWav(path, channels, kRate, samples));
    m_pDocument = m_App.Open(path);
    ASSERT_TRUE(m_pDocument);
    m_pDocument->m_Wave.m_Markers.AddAt(kQuiet + 10);
    m_pDocument->m_Wave.m_Markers.AddAt(kQuiet + kLoud + 10);
    if (GetParam().play)
      m_App.OnDialog([play = GetParam().play](QDialog& dialog) -> int {
        play(dialog);
        return dialog.result();
      });
  }

  struct CState {
    std::vector<float> samples;
    int nChannels = 0;
    int nRate = 0;
    int nBits = 0;
    int nFormat = 0;
    std::vector<int> markers;
    bool operator==(const CState&) const = default;
  };

  CState State() const
  {
    const CWave& w = m_pDocument->m_Wave;
    CState state;
    state.samples.assign(w.m_pSamples, w.m_pSamples + w.GetSampleCount());
    state.nChannels = w.GetChannelCount();
    state.nRate = w.GetSampleRate();
    state.nBits = w.GetBitsPerSample();
    state.nFormat = w.GetFormatTag();
    for (int i = 0; i < w.m_Markers.GetCount(); ++i)
      state.markers.push_back(w.m_Markers.GetPosition(i));
    return state;
  }

  int HistoryLines() const { return static_cast<int>(m_pDocument->m_pHistoryDlg->GetLines().size()); }

  test::CDocumentApp m_App;
  CQuorvaneDoc* m_pDocument = nullptr;
};

}  // namespace

TEST_P(DocumentCancel, StoppedAtTheFirstReportLeavesTheDocumentAsItWas)
{
  const CState before = State();
  const int lines = HistoryLines();
  int reports = 0;
  m_pDocument->m_WorkerProbe = [&](float) {
    if (reports++ == 0)
      m_pDocument->RequestCancel();
  };
  ASSERT_TRUE(m_App.Trigger(GetParam().nCommand));
  EXPECT_GE(reports, 1) << "the work reports progress";
  EXPECT_TRUE(State() == before) << "sound, format and markers as before";
  EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo()) << "the record is dropped";
  EXPECT_EQ(HistoryLines(), lines);
  EXPECT_FALSE(m_pDocument->IsModified());
  EXPECT_FALSE(m_pDocument->IsWorking());

  // Run to its end, the same command does change the sound, and Undo
  // brings it back bit for bit.
  m_pDocument->m_WorkerProbe = {};
  ASSERT_TRUE(m_App.Trigger(GetParam().nCommand));
  EXPECT_FALSE(State() == before);
  EXPECT_EQ(HistoryLines(), lines + 1);
  EXPECT_TRUE(m_pDocument->IsModified());
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_TRUE(State() == before);
}

// Run to its end, each command reports one rise of the progress (the bit
// depth's two passes included), below 1 throughout.
TEST_P(DocumentCancel, ReportsOneRisingProgress)
{
  std::vector<float> fractions;
  m_pDocument->m_WorkerProbe = [&](float fraction) { fractions.push_back(fraction); };
  ASSERT_TRUE(m_App.Trigger(GetParam().nCommand));
  m_pDocument->m_WorkerProbe = {};
  ASSERT_GE(fractions.size(), 2u);
  for (size_t i = 0; i < fractions.size(); ++i) {
    EXPECT_GE(fractions[i], 0.0f) << i;
    EXPECT_LT(fractions[i], 1.0f) << i;
    if (i > 0) {
      EXPECT_GT(fractions[i], fractions[i - 1]) << i;
    }
  }
}

// A document already modified stays modified after Cancel.
TEST_P(DocumentCancel, KeepsAModifiedFlagThatWasSet)
{
  m_pDocument->SetModifiedFlag(true);
  const CState before = State();
  int reports = 0;
  m_pDocument->m_WorkerProbe = [&](float) {
    if (reports++ == 0)
      m_pDocument->RequestCancel();
  };
  ASSERT_TRUE(m_App.Trigger(GetParam().nCommand));
  EXPECT_GE(reports, 1);
  EXPECT_TRUE(State() == before);
  EXPECT_TRUE(m_pDocument->IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, DocumentCancel,
    testing::Values(CCancelCase{"BitDepthWithDither", ID_PROCESS_BIT_DEPTH, 2, EightBitsWithDither},
                    CCancelCase{"AutoTrim", ID_AUTO_TRIM_50, 2, {}},
                    CCancelCase{"SilenceRemover", ID_SILENCE_REMOVER_50, 2, {}},
                    CCancelCase{"MonoMixAll", ID_PROCESS_MONO_MIX_ALL, 2, {}},
                    CCancelCase{"MonoMixActive", ID_PROCESS_MONO_MIX_ACTIVE, 2, {}},
                    CCancelCase{"MonoRight", ID_PROCESS_MONO_RIGHT, 2, {}},
                    CCancelCase{"ToStereo", ID_PROCESS_TO_STEREO, 1, {}},
                    CCancelCase{"InsertChannel", ID_PROCESS_INSERT_CHANNEL, 2, {}}),
    CaseName);
