// Tools > Synthesis > Simple in the whole application: the dialog gets the
// "Synthesis" profile values, OK writes them back and the waveform into the
// document with its undo record, History label and modified flag; Cancel
// changes nothing.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <functional>

#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "dsp/SynthesisDlg.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// The document starts with 800 stereo frames at 8000 Hz, a tenth of a second at a constant 0.25,
// so untouched frames are easy to tell from synthesised ones.
class DocumentSynthesis : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    const std::string path = m_App.File("quiet.wav");
    ASSERT_TRUE(test::WriteTestWav(path, 2, 8000, std::vector<float>(2 * 800, 0.25f)));
    m_pDocument = m_App.Open(path);
    ASSERT_TRUE(m_pDocument);
  }

  // The synthesis dialog gets play; others are cancelled.
  void OnSynthesisDialog(std::function<void(CSynthesisDlg&)> play)
  {
    // The function is captured by value because the handler runs after this method has returned.
    // What the function itself captures by reference must still be alive when the command is
    // triggered.
    m_App.OnDialog([play](QDialog& dialog) -> int {
      auto* synthesis = qobject_cast<CSynthesisDlg*>(&dialog);
      // Any other dialog is rejected at once, so that an unexpected one cannot hold up the test.
      if (!synthesis) {
        dialog.reject();
        return dialog.result();
      }
      play(*synthesis);
      return synthesis->result();
    });
  }

  test::CDocumentApp m_App;
  CQuorvaneDoc* m_pDocument = nullptr;
};

}  // namespace

TEST_F(DocumentSynthesis, AppendsTheWaveformWithUndoHistoryAndTheProfile)
{
  EXPECT_TRUE(m_App.IsEnabled(ID_SYNTHESIS_SIMPLE));
  QString shownFrequency;
  OnSynthesisDialog([&](CSynthesisDlg& d) {
    shownFrequency = d.GetDlgItem<QLineEdit>(CSynthesisDlg::kFrequencyId)->text();
    d.GetDlgItem<QLineEdit>(CSynthesisDlg::kFrequencyId)->setText("100");
    d.GetDlgItem<QLineEdit>(CSynthesisDlg::kDurationId)->setText("0.5");
    d.GetDlgItem<QLineEdit>(CSynthesisDlg::kVolumeId)->setText("-6");
    d.GetDlgItem<QComboBox>(CSynthesisDlg::kTypeId)->setCurrentIndex(1);  // square
    // Choosing the end position is what makes the document grow; it is stored below as position
    // type 3.
    d.GetDlgItem<QRadioButton>(CSynthesisDlg::kAtEndId)->click();
    d.ClickOk();
  });
  ASSERT_TRUE(m_App.Trigger(ID_SYNTHESIS_SIMPLE));
  EXPECT_EQ(shownFrequency, "1000.00") << "the default of a fresh profile";

  const CWave& wave = m_pDocument->m_Wave;
  // Half a second at 8000 Hz adds 4000 frames behind the 800 loaded ones.
  ASSERT_EQ(wave.GetFrameCount(), 800 + 4000);
  EXPECT_NEAR(wave.GetSample(0, 0), 0.25f, 1e-4) << "the old frames stay";
  EXPECT_NEAR(wave.GetSample(799, 1), 0.25f, 1e-4);
  // A volume of -6 dB is an amplitude of 10^(-6/20), about 0.501.
  const float a = static_cast<float>(std::pow(10.0, -6.0 / 20.0));
  EXPECT_FLOAT_EQ(wave.GetSample(800, 0), a);
  // At 100 Hz a period has 8000 / 100 = 80 frames: offsets 0 to 39 are positive and 40 to 79
  // negative, so offset 60 is well clear of the edges.
  EXPECT_FLOAT_EQ(wave.GetSample(800 + 60, 1), -a) << "the second half of the first 80-frame period";
  EXPECT_TRUE(m_pDocument->IsModified());
  EXPECT_EQ(m_pDocument->m_pHistoryDlg->GetLines().back(), "Synthesis");

  // The profile holds numbers with six decimals, while the dialog shows them with two.
  const platform::CIniDocument ini = m_App.ReadIni("quorvane.ini");
  EXPECT_EQ(ini.GetString("Synthesis", "Frequency").value_or(""), "100.000000");
  EXPECT_EQ(ini.GetString("Synthesis", "Duration").value_or(""), "0.500000");
  EXPECT_EQ(ini.GetString("Synthesis", "Type").value_or(""), "1");
  EXPECT_EQ(ini.GetString("Synthesis", "Position Type").value_or(""), "3");
  EXPECT_EQ(ini.GetString("Synthesis", "Mix Type").value_or(""), "0");

  // The next run starts from those values; Undo takes the frames away.
  OnSynthesisDialog([&](CSynthesisDlg& d) {
    shownFrequency = d.GetDlgItem<QLineEdit>(CSynthesisDlg::kFrequencyId)->text();
    d.ClickCancel();
  });
  ASSERT_TRUE(m_App.Trigger(ID_SYNTHESIS_SIMPLE));
  EXPECT_EQ(shownFrequency, "100.00");
  // A cancelled dialog lies between the synthesis and this Undo. One step still removes the 4000
  // frames, so the cancelled run left no record of its own.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(m_pDocument->m_Wave.GetFrameCount(), 800);
}

TEST_F(DocumentSynthesis, CancelChangesNothing)
{
  OnSynthesisDialog([](CSynthesisDlg& d) {
    d.GetDlgItem<QLineEdit>(CSynthesisDlg::kFrequencyId)->setText("50");
    d.ClickCancel();
  });
  ASSERT_TRUE(m_App.Trigger(ID_SYNTHESIS_SIMPLE));
  EXPECT_EQ(m_pDocument->m_Wave.GetFrameCount(), 800);
  EXPECT_NEAR(m_pDocument->m_Wave.GetSample(400, 0), 0.25f, 1e-4);
  EXPECT_FALSE(m_pDocument->IsModified());
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO));
  // The profile is fresh, so a missing key shows that nothing was written, not even the default.
  EXPECT_FALSE(m_App.ReadIni("quorvane.ini").GetString("Synthesis", "Frequency").has_value());
}

TEST_F(DocumentSynthesis, AFrequencyAboveHalfTheFileRateIsRefused)
{
  int messages = 0;
  OnSynthesisDialog([&](CSynthesisDlg& d) {
    // The value lies exactly on the limit, which shows that half the rate itself is already
    // refused.
    d.GetDlgItem<QLineEdit>(CSynthesisDlg::kFrequencyId)->setText("4000");  // half of 8000
    d.ClickOk();
    // Counting between OK and Cancel ties the message to the refused OK; the dialog is then
    // cancelled so that the command can finish.
    messages = static_cast<int>(m_App.MessageTexts().size());
    d.ClickCancel();
  });
  ASSERT_TRUE(m_App.Trigger(ID_SYNTHESIS_SIMPLE));
  ASSERT_EQ(messages, 1);
  EXPECT_EQ(m_App.MessageTexts()[0], "Frequency error");
  EXPECT_FALSE(m_pDocument->IsModified());
}
