// The Effects filters and the gapper in the whole application: each works
// on the whole sound whatever the selection, with a kind-1 record and its
// label, and one Undo puts every bit back; the gapper's gaps fall where
// its period says; a FIR filter longer than the sound and Cancel leave no
// trace.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <cmath>
#include <functional>

#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "dsp/BandPassDlg.h"
#include "dsp/GapperDlg.h"
#include "dsp/HighPerformanceFilterDlg.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Each test gets a freshly started application. A test opens one sound with OpenSound, chooses how
// dialogs are answered with OnDialogs, triggers a menu command, and then compares Samples() and
// History() with copies taken earlier.
class DocumentFilters : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }

  // A sound of noise-like floats (no 16-bit file holds them).
  CQuorvaneDoc* OpenSound(const std::string& name, int channels, int rate, int frames, float level = -1.0f)
  {
    // The file on disk holds only zeros; the real samples are written into the opened document's
    // memory afterwards, so 16-bit rounding does not touch them. This direct write records no undo
    // step.
    const std::string path = m_App.File(name);
    if (!test::WriteTestWav(path, channels, rate, std::vector<float>(static_cast<size_t>(channels) * frames, 0.0f)))
      return nullptr;
    CQuorvaneDoc* document = m_App.Open(path);
    if (!document)
      return nullptr;
    CWave& wave = document->m_Wave;
    // The fixed seed gives the same noise in each run. The top 24 bits of the 32-bit state are
    // scaled to -0.5 up to just below 0.5: the first step leaves 87628868, shifted to 342300,
    // which becomes about -0.4796. A level of zero or more replaces the noise with that constant.
    uint32_t seed = 12345;
    for (int64_t i = 0; i < wave.GetSampleCount(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      wave.m_pSamples[i] = level >= 0.0f ? level : static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
    }
    m_pDocument = document;
    return document;
  }

  // Returns a copy, so a snapshot taken before a command stays as it was while the command
  // rewrites the wave in place.
  std::vector<float> Samples() const
  {
    const CWave& w = m_pDocument->m_Wave;
    return std::vector<float>(w.m_pSamples, w.m_pSamples + w.GetSampleCount());
  }

  QStringList History() const { return m_pDocument->m_pHistoryDlg->GetLines(); }

  // Every dialog gets play (OK by default).
  void OnDialogs(std::function<void(CDialog&)> play = {})
  {
    // The handler is kept beyond this call, so play is captured by value. A play function has to
    // close the dialog itself, by OK or Cancel, because its result is read right after. A dialog
    // that is not a CDialog is rejected.
    m_App.OnDialog([play](QDialog& dialog) -> int {
      auto* d = qobject_cast<CDialog*>(&dialog);
      if (!d) {
        dialog.reject();
        return dialog.result();
      }
      if (play)
        play(*d);
      else
        d->ClickOk();
      return d->result();
    });
  }

  test::CDocumentApp m_App;
  CQuorvaneDoc* m_pDocument = nullptr;
};

}  // namespace

TEST_F(DocumentFilters, EveryFilterWorksOnTheWholeSoundAndUndoesBitForBit)
{
  ASSERT_TRUE(OpenSound("noise.wav", 2, 44100, 20000));
  struct Case {
    unsigned nId;
    const char* pszLabel;
  };
  const Case cases[] = {
      {ID_FILTER_MOVING_AVERAGE, "Moving average filter"},
      {ID_FILTER_RC, "RC Filter effect"},
      {ID_FILTER_CHEBYSHEV, "Chebyshev Filter effect"},
      {ID_FILTER_HIGH_PERFORMANCE, "High performance filter effect"},
      {ID_FILTER_BAND_PASS, "Band pass filter effect"},
      {ID_EFFECT_GAPPER, "Gapper effect"},
  };
  const std::vector<float> before = Samples();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszLabel);
    // A narrow selection is set before each command, so that a filter limited to the selection
    // would be told apart from one that takes the whole sound.
    m_pDocument->m_SampleEditor.m_nSelStart = 100;
    m_pDocument->m_SampleEditor.m_nSelStop = 200;
    OnDialogs();
    ASSERT_TRUE(m_App.Trigger(c.nId));
    // This must be an assertion that stops the test, since GetTop() is dereferenced on the next
    // line.
    ASSERT_TRUE(m_pDocument->m_UndoManager.CanUndo());
    EXPECT_EQ(m_pDocument->m_UndoManager.GetTop()->nKind, 1u);
    EXPECT_EQ(History().back(), c.pszLabel);
    // With two interleaved channels, sample 20000 is the first one of frame 10000, well past the
    // selection that ends at 200.
    const std::vector<float> after = Samples();
    // Frames far outside the selection changed too.
    EXPECT_NE(std::vector<float>(after.begin() + 20000, after.end()),
              std::vector<float>(before.begin() + 20000, before.end()));
    // Undoing inside the loop also gives the next filter the same starting samples, so one
    // snapshot serves all the cases. The comparison allows no tolerance.
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
    EXPECT_EQ(Samples(), before);
  }
}

TEST_F(DocumentFilters, BandRejectHasItsOwnLabelAndTheProfileKeepsTheChoice)
{
  ASSERT_TRUE(OpenSound("noise.wav", 1, 44100, 5000));
  OnDialogs([](CDialog& d) {
    d.GetDlgItem<QAbstractButton>(CBandPassDlg::kRejectId)->click();
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_FILTER_BAND_PASS));
  EXPECT_EQ(History().back(), "Band reject filter effect");
  // Reject is stored as "0". A missing key turns into an empty string and fails the comparison.
  EXPECT_EQ(m_App.ReadIni("quorvane.ini").GetString("Band Pass Filter", "Type").value_or(""), "0");
}

TEST_F(DocumentFilters, GapsFollowThePeriodAndIgnoreAnUncheckedStop)
{
  // At 2 gaps a second and 44100 Hz a period is 22050 frames, half sound and half gap. The sound
  // is 66150 frames long, which is three periods, and its constant level means that a zero can
  // only come from a gap.
  ASSERT_TRUE(OpenSound("level.wav", 1, 44100, 66150, 0.5f));
  OnDialogs([](CDialog& d) {
    d.GetDlgItem<QLineEdit>(CGapperDlg::kStartId)->setText("2");
    d.GetDlgItem<QLineEdit>(CGapperDlg::kStopId)->setText("7");  // the box is off: ignored
    d.GetDlgItem<QAbstractButton>(CGapperDlg::kNoneId)->click();
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_EFFECT_GAPPER));
  const CWave& wave = m_pDocument->m_Wave;
  for (int f = 0; f <= 11024; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), 0.5f) << f;
  // The gap starts at half a period, 11025, and includes frame 22050, so the sound returns at
  // 22051. The next gap starts at 22050 + 11025 = 33075. The level jumps between neighbouring
  // frames, without a fade.
  for (int f = 11025; f <= 22050; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), 0.0f) << f;
  for (int f = 22051; f <= 33074; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), 0.5f) << f;
  EXPECT_EQ(wave.GetSample(33075, 0), 0.0f);
}

TEST_F(DocumentFilters, GapperDialogRefusals)
{
  ASSERT_TRUE(OpenSound("level.wav", 1, 44100, 1000, 0.5f));
  struct Case {
    unsigned nId;
    const char* pszText;
    const char* pszMessage;
  };
  // Zero and 10000.5 are numbers out of range and "often" is no number, yet all three get the same
  // message. No case touches the stop box, and a bad stop text is still expected to be refused.
  const Case cases[] = {
      {CGapperDlg::kStartId, "0", "Frequency error"},     {CGapperDlg::kStartId, "10000.5", "Frequency error"},
      {CGapperDlg::kStartId, "often", "Frequency error"}, {CGapperDlg::kStopId, "0", "Frequency stop error"},
      {CGapperDlg::kFadeInId, "101", "Fade percent error"}, {CGapperDlg::kFadeOutId, "-1", "Fade percent error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszText);
    bool open = false;
    // The handler refers to locals of this round, so it is installed anew for each case. The
    // result is read between the two clicks: anything but IDOK there means that OK was refused,
    // and Cancel then closes the dialog so that the command can return.
    OnDialogs([&](CDialog& d) {
      d.GetDlgItem<QLineEdit>(c.nId)->setText(c.pszText);
      d.ClickOk();
      open = d.result() != IDOK;
      d.ClickCancel();
    });
    ASSERT_TRUE(m_App.Trigger(ID_EFFECT_GAPPER));
    EXPECT_TRUE(open);
    EXPECT_EQ(m_App.MessageTexts().back(), c.pszMessage);
  }
  EXPECT_FALSE(m_pDocument->IsModified());
}

TEST_F(DocumentFilters, AFirFilterLongerThanTheSoundLeavesNoTrace)
{
  // Only 50 frames, fewer than the filter's length with its default settings, so the command must
  // stop with a message before it changes anything.
  ASSERT_TRUE(OpenSound("short.wav", 1, 44100, 50));
  const std::vector<float> before = Samples();
  OnDialogs();
  ASSERT_TRUE(m_App.Trigger(ID_FILTER_HIGH_PERFORMANCE));
  EXPECT_EQ(m_App.MessageTexts().back(), "The file is shorter than the filter");
  EXPECT_EQ(Samples(), before);
  EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo());
  EXPECT_FALSE(m_pDocument->IsModified());
  // The empty check comes first because back() needs at least one line.
  EXPECT_TRUE(History().isEmpty() || History().back() != "High performance filter effect");
}

// Ten minutes through the Chebyshev filter, stopped at its first progress
// report: sound, undo stack, History and modified flag as before.
TEST_F(DocumentFilters, ACancelledChebyshevLeavesTheDocumentAsItWas)
{
  // 4,800,000 frames give the filter enough work to report progress before it ends.
  ASSERT_TRUE(OpenSound("ten.wav", 1, 8000, 10 * 60 * 8000));
  const std::vector<float> before = Samples();
  const int lines = static_cast<int>(History().size());
  int reports = 0;
  // Only the first report asks for the cancel; later ones are just counted. The count checked
  // below proves that the probe ran at all.
  m_pDocument->m_WorkerProbe = [&](float) {
    if (reports++ == 0)
      m_pDocument->RequestCancel();
  };
  OnDialogs();
  ASSERT_TRUE(m_App.Trigger(ID_FILTER_CHEBYSHEV));
  EXPECT_GE(reports, 1);
  EXPECT_EQ(Samples(), before);
  EXPECT_FALSE(m_pDocument->m_UndoManager.CanUndo());
  EXPECT_EQ(History().size(), lines);
  EXPECT_FALSE(m_pDocument->IsModified());
}
