// The BPM calculator on the selection and the main frame's delay and note
// calculators: their results as shown, the values they keep in the
// profile, and what they ignore.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "document/QuorvaneDoc.h"
#include "dsp/CalculatorDialogs.h"
#include "dsp/NoteDlg.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// The delay and note calculators are opened with no document at all; the BPM test opens its own,
// since it needs a selection.
class DocumentCalculators : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }

  test::CDocumentApp m_App;
};

}  // namespace

TEST_F(DocumentCalculators, BpmFromTheSelectionAndTheBeats)
{
  const std::string path = m_App.File("two.wav");
  ASSERT_TRUE(test::WriteTestWav(path, 1, 44100, std::vector<float>(100000, 0.1f)));
  CQuorvaneDoc* document = m_App.Open(path);
  ASSERT_TRUE(document);

  // With no selection the command only shows a message; the dialog count proves that no calculator
  // came up behind it.
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_BPM_CALCULATOR));
  EXPECT_EQ(m_App.MessageTexts().back(), "Select file part first");
  EXPECT_EQ(m_App.DialogCount(), 0);

  document->m_SampleEditor.m_nSelStart = 90000;
  // The ends are given in reverse: 90000 - 1800 = 88200 frames, 2 s at 44100 Hz.
  document->m_SampleEditor.m_nSelStop = 1800;  // 88200 frames, either order
  QString duration, bpm, afterZero, afterEight;
  m_App.OnDialog([&](QDialog& dialog) -> int {
    auto& d = static_cast<CBpmCalculatorDlg&>(dialog);
    duration = d.GetDlgItem<QLabel>(CBpmCalculatorDlg::kDurationId)->text();
    bpm = d.GetDlgItem<QLabel>(CBpmCalculatorDlg::kBpmId)->text();
    auto* beats = d.GetDlgItem<QLineEdit>(CBpmCalculatorDlg::kBeatsId);
    // Both entries come after the first BPM was read, so an entry that was wrongly accepted would
    // show up as a change in afterZero.
    beats->setText("0");
    beats->setText("many");
    afterZero = d.GetDlgItem<QLabel>(CBpmCalculatorDlg::kBpmId)->text();
    beats->setText("8");
    afterEight = d.GetDlgItem<QLabel>(CBpmCalculatorDlg::kBpmId)->text();
    d.reject();
    return d.result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_BPM_CALCULATOR));
  // The duration is that of one beat: 2000 ms over 4 beats is 500 ms, and 60000 / 500 = 120 BPM.
  // With 8 beats it is 250 ms, hence 240.
  EXPECT_EQ(duration, "500.00 (ms)");
  EXPECT_EQ(bpm, "120.00");
  EXPECT_EQ(afterZero, "120.00") << "0 and text are ignored";
  EXPECT_EQ(afterEight, "240.00");
  // The beat number is kept although the dialog was rejected, and it is the last valid entry, not
  // the 0 or the text.
  EXPECT_EQ(m_App.ReadIni("quorvane.ini").GetString("BPM Calcutor", "Beat number").value_or(""), "8");
  // Calculating only reads the selection, so the document stays unmodified and gains no undo step.
  EXPECT_FALSE(document->IsModified());
  EXPECT_FALSE(document->m_UndoManager.CanUndo());
}

TEST_F(DocumentCalculators, DelaysAndRatesOfTheNoteValues)
{
  struct Row {
    unsigned nDelay;
    unsigned nRate;
    const char* pszDelay;
    const char* pszRate;
  };
  // The first two numbers are the control ids of a delay field in ms and its rate field in Hz. The
  // rate is 1000 / delay: 1000 / 125 = 8 and 1000 / 31.25 = 32.
  const Row rows[] = {{1137, 1144, "500.00", "2.00"}, {1139, 1146, "125.00", "8.00"}, {1141, 1148, "31.25", "32.00"}};
  std::vector<QString> shown;
  m_App.OnDialog([&](QDialog& dialog) -> int {
    auto& d = static_cast<CDelayCalculatorDlg&>(dialog);
    // The rows are read before the tempo is changed, so they show the values for the tempo of a
    // fresh profile. Each row adds two strings, which gives the six checked below.
    for (const Row& r : rows) {
      shown.push_back(d.GetDlgItem<QLineEdit>(r.nDelay)->text());
      shown.push_back(d.GetDlgItem<QLineEdit>(r.nRate)->text());
    }
    d.GetDlgItem<QLineEdit>(CDelayCalculatorDlg::kBpmId)->setText("-5");  // ignored
    d.GetDlgItem<QLineEdit>(CDelayCalculatorDlg::kBpmId)->setText("90");
    d.reject();
    return d.result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_DELAY_CALCULATOR));
  ASSERT_EQ(shown.size(), 6u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shown[2 * i], rows[i].pszDelay);
    EXPECT_EQ(shown[2 * i + 1], rows[i].pszRate);
  }
  // Kept however the dialog closed, and shown the next time.
  EXPECT_EQ(m_App.ReadIni("quorvane.ini").GetString("Delay calculator", "Bpm").value_or(""), "90.000000");
  QString bpm;
  // Replaces the first handler, whose edits would otherwise run again. The profile holds six
  // decimals, while the field shows two.
  m_App.OnDialog([&](QDialog& dialog) -> int {
    bpm = static_cast<CDialog&>(dialog).GetDlgItem<QLineEdit>(CDelayCalculatorDlg::kBpmId)->text();
    dialog.reject();
    return dialog.result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_DELAY_CALCULATOR));
  EXPECT_EQ(bpm, "90.00");
}

TEST_F(DocumentCalculators, TheNoteCalculatorOpensFromTheMainFrame)
{
  QString frequency;
  m_App.OnDialog([&](QDialog& dialog) -> int {
    // A dialog of another class leaves frequency empty, so the final check also proves that the
    // note calculator is what opened.
    auto* note = qobject_cast<CNoteDlg*>(&dialog);
    if (note)
      frequency = note->GetDlgItem<QLineEdit>(CNoteDlg::kFrequencyId)->text();
    dialog.reject();
    return dialog.result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_NOTE_CALCULATOR));
  // The frequency shown on opening, before anything is entered.
  EXPECT_EQ(frequency, "440.00");
}
