// The synthesis and note dialogs on Qt's offscreen platform: what they show,
// what OK accepts and stores, and the messages of what it refuses. A dialog
// hook plays the user.

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <vector>

#include "dsp/NoteDlg.h"
#include "dsp/SynthesisDlg.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"

namespace {

// Replaces the user for both kinds of dialog: message boxes are recorded and answered with OK, and
// Run lets a function act on the dialog in place of a person.
class DialogTest : public testing::Test {
protected:
  void SetUp() override
  {
    // The hook holds this, so it must not outlive the fixture; TearDown takes it out.
    SetMessageBoxHook([this](const CMessageBoxRequest& request) {
      m_Messages.push_back(request.strText);
      return IDOK;
    });
  }
  void TearDown() override
  {
    SetMessageBoxHook({});
    // Needed for tests that set a dialog hook themselves and do not go through Run, since such a
    // hook refers to locals of the test.
    SetDialogHook({});
  }

  // Runs dialog with play acting on it; the result of DoModal.
  template <class D>
  int Run(D& dialog, std::function<void(D&)> play)
  {
    SetDialogHook([&](QDialog& shown) -> int {
      // A dialog of another type is rejected at once, so an unexpected one ends as cancelled and
      // cannot wait for input that never comes.
      auto* d = dynamic_cast<D*>(&shown);
      if (!d) {
        shown.reject();
        return IDCANCEL;
      }
      play(*d);
      // The outcome comes from the dialog's own result, so an OK that the dialog refused does not
      // count as IDOK.
      return d->result() == IDOK ? IDOK : IDCANCEL;
    });
    const int result = dialog.DoModal();
    // The hook refers to play and to other locals of this call, so it has to go before Run
    // returns.
    SetDialogHook({});
    return result;
  }

  std::vector<QString> m_Messages;
};

// The id must belong to a line edit of d, as the pointer is used without a check; the same holds
// for SetEdit.
QString EditText(CDialog& d, unsigned id)
{
  return d.GetDlgItem<QLineEdit>(id)->text();
}

void SetEdit(CDialog& d, unsigned id, const char* text)
{
  d.GetDlgItem<QLineEdit>(id)->setText(QString::fromLatin1(text));
}

}  // namespace

using NoteDialog = DialogTest;
using SynthesisDialog = DialogTest;

TEST_F(NoteDialog, ShowsTheEqualTemperedFrequencies)
{
  // The texts follow 440 * 2^(n / 12), n in semitones from A. Note 2 is C, three semitones up: 440
  // * 2^(3 / 12) = 523.25. Three octaves down gives 440 / 8 = 55.00. Nine steps either way run
  // into the ends: from octave 3 to 0 is again 55.00, and to 8 is 440 * 32 = 14080.00.
  struct Case {
    int note;
    unsigned accidental;
    int octaveSteps;  // clicks on "-" (negative) or "+"
    const char* text;
  } cases[] = {
      {0, CNoteDlg::kNoneId, 0, "440.00"},  {2, CNoteDlg::kNoneId, 0, "523.25"},
      {5, CNoteDlg::kNoneId, 0, "698.46"},  {0, CNoteDlg::kSharpId, 0, "466.16"},
      {0, CNoteDlg::kNoneId, -3, "55.00"},  {0, CNoteDlg::kFlatId, -3, "51.91"},
      {0, CNoteDlg::kNoneId, -9, "55.00"},  {0, CNoteDlg::kNoneId, 9, "14080.00"},
  };
  for (const Case& c : cases) {
    CNoteDlg dialog;
    QString shown;
    QString octave;
    const int result = Run<CNoteDlg>(dialog, [&](CNoteDlg& d) {
      EXPECT_EQ(EditText(d, CNoteDlg::kFrequencyId), "440.00") << "A in octave 3 at the start";
      d.GetDlgItem<QComboBox>(CNoteDlg::kNoteId)->setCurrentIndex(c.note);
      d.GetDlgItem<QRadioButton>(c.accidental)->click();
      // With 0 steps this picks the "+" button, but the loop then never clicks it.
      const unsigned button = c.octaveSteps < 0 ? CNoteDlg::kOctaveDownId : CNoteDlg::kOctaveUpId;
      for (int i = 0; i < std::abs(c.octaveSteps); ++i)
        d.GetDlgItem<QPushButton>(button)->click();
      shown = EditText(d, CNoteDlg::kFrequencyId);
      octave = EditText(d, CNoteDlg::kOctaveId);
      d.ClickOk();
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(shown, c.text) << c.note << " " << c.octaveSteps;
    // The frequency stored by OK is rounded to the two places of the edit field, so the stored and
    // the shown value are held to the same text.
    EXPECT_EQ(QString::fromStdString(platform::FormatC("%.2f", dialog.m_dFrequency)), c.text);
    if (c.octaveSteps == -9) {
      EXPECT_EQ(octave, "0") << "the octave stops at 0";
    }
    if (c.octaveSteps == 9) {
      EXPECT_EQ(octave, "8") << "and at 8";
    }
  }
}

TEST_F(SynthesisDialog, ShowsItsValuesAndTheTenWaveforms)
{
  CSynthesisDlg dialog;
  dialog.m_fFrequency = 440.0f;
  dialog.m_fVolume = 0.5f;
  dialog.m_fDuration = 2.5f;
  dialog.m_nType = 8;
  dialog.m_nPosition = 3;
  dialog.m_nMix = 3;
  Run<CSynthesisDlg>(dialog, [&](CSynthesisDlg& d) {
    EXPECT_EQ(EditText(d, CSynthesisDlg::kFrequencyId), "440.00");
    // The volume member is a gain while the field shows decibels: 20 * log10(0.5) = -6.02.
    EXPECT_EQ(EditText(d, CSynthesisDlg::kVolumeId), "-6.02");
    EXPECT_EQ(EditText(d, CSynthesisDlg::kDurationId), "2.50");
    EXPECT_TRUE(d.GetDlgItem<QRadioButton>(CSynthesisDlg::kAtEndId)->isChecked());
    EXPECT_TRUE(d.GetDlgItem<QRadioButton>(CSynthesisDlg::kMultiplyId)->isChecked());
    auto* types = d.GetDlgItem<QComboBox>(CSynthesisDlg::kTypeId);
    QStringList names;
    for (int i = 0; i < types->count(); ++i)
      names << types->itemText(i);
    // The order matters as much as the names, because m_nType is the index into this list: 8
    // selects "Red noise (brownian)".
    EXPECT_EQ(names, (QStringList{"Sinus", "Square", "Ramp up", "Ramp down", "Triangle", "White noise", "Abs sinus",
                                  "Abs square", "Red noise (brownian)", "Dirac train"}));
    EXPECT_EQ(types->currentIndex(), 8);
    // The frequency is selected in full when the dialog appears, so typing replaces it.
    EXPECT_EQ(d.GetDlgItem<QLineEdit>(CSynthesisDlg::kFrequencyId)->selectedText(), "440.00");
    d.ClickCancel();
  });
}

TEST_F(SynthesisDialog, ProfileValuesOutsideTheChoicesTakeTheNearest)
{
  // Types run from 0 to 9 and positions from 0 to 3, so 12 becomes 9 and 7 becomes 3, and
  // negatives become 0. The mix values are 0, 1 and 3 with a gap at 2, which lies equally near to
  // 1 and 3 and goes to 1.
  struct Case {
    int type, position, mix;
    int wantType, wantPosition, wantMix;
  } cases[] = {{12, 7, 2, 9, 3, 1}, {-4, -1, -3, 0, 0, 0}, {5, 2, 9, 5, 2, 3}};
  for (const Case& c : cases) {
    CSynthesisDlg dialog;
    dialog.m_nType = c.type;
    dialog.m_nPosition = c.position;
    dialog.m_nMix = c.mix;
    ASSERT_EQ(Run<CSynthesisDlg>(dialog, [](CSynthesisDlg& d) { d.ClickOk(); }), IDOK);
    EXPECT_EQ(dialog.m_nType, c.wantType);
    EXPECT_EQ(dialog.m_nPosition, c.wantPosition);
    EXPECT_EQ(dialog.m_nMix, c.wantMix);
  }
}

TEST_F(SynthesisDialog, OkRefusesBadFieldsWithTheirMessages)
{
  // Every row has one bad field and two good ones, so the message shows which check refused it.
  // 22050 is half the sample rate set below and already too high.
  struct Case {
    const char* frequency;
    const char* duration;
    const char* volume;
    const char* message;
  } cases[] = {
      {"0", "1", "0", "Frequency error"},       {"-5", "1", "0", "Frequency error"},
      {"abc", "1", "0", "Frequency error"},     {"22050", "1", "0", "Frequency error"},
      {"1000", "0", "0", "Duration error"},     {"1000", "3600.5", "0", "Duration error"},
      {"1000", "x", "0", "Duration error"},     {"1000", "1", "12", "Volume error"},
      {"1000", "1", "-121", "Volume error"},    {"1000", "1", "loud", "Volume error"},
  };
  for (const Case& c : cases) {
    // The fixture lives through the whole loop, so messages of the previous row would otherwise be
    // counted again.
    m_Messages.clear();
    CSynthesisDlg dialog;
    dialog.m_nSampleRate = 44100;
    bool stayedOpen = false;
    Run<CSynthesisDlg>(dialog, [&](CSynthesisDlg& d) {
      SetEdit(d, CSynthesisDlg::kFrequencyId, c.frequency);
      SetEdit(d, CSynthesisDlg::kDurationId, c.duration);
      SetEdit(d, CSynthesisDlg::kVolumeId, c.volume);
      d.ClickOk();
      // Read between the two clicks: the cancel that follows closes the dialog and settles its
      // result.
      stayedOpen = d.result() != IDOK;
      d.ClickCancel();
    });
    EXPECT_TRUE(stayedOpen) << c.frequency << " " << c.duration << " " << c.volume;
    ASSERT_EQ(m_Messages.size(), 1u) << c.message;
    EXPECT_EQ(m_Messages[0], c.message);
  }
}

TEST_F(SynthesisDialog, OkStoresTheValuesAndFieldsReadBeforeAFailureStay)
{
  CSynthesisDlg dialog;
  ASSERT_EQ(Run<CSynthesisDlg>(dialog,
                               [](CSynthesisDlg& d) {
                                 SetEdit(d, CSynthesisDlg::kFrequencyId, "250.5");
                                 // The longest duration accepted; the test above has 3600.5
                                 // refused.
                                 SetEdit(d, CSynthesisDlg::kDurationId, "3600");
                                 SetEdit(d, CSynthesisDlg::kVolumeId, "-6");
                                 d.GetDlgItem<QComboBox>(CSynthesisDlg::kTypeId)->setCurrentIndex(4);
                                 d.GetDlgItem<QRadioButton>(CSynthesisDlg::kSelectionId)->click();
                                 d.GetDlgItem<QRadioButton>(CSynthesisDlg::kMixId)->click();
                                 d.ClickOk();
                               }),
            IDOK);
  EXPECT_FLOAT_EQ(dialog.m_fFrequency, 250.5f);
  EXPECT_FLOAT_EQ(dialog.m_fDuration, 3600.0f);
  // -6 dB is 10^(-6 / 20) = 0.501 as a gain.
  EXPECT_NEAR(dialog.m_fVolume, 0.501, 0.001);
  EXPECT_EQ(dialog.m_nType, 4);
  EXPECT_EQ(dialog.m_nPosition, 1);
  EXPECT_EQ(dialog.m_nMix, 1);

  // The fields are stored one by one while they are checked, the frequency before the duration. A
  // refused OK therefore leaves the new frequency in the member, and cancelling afterwards does
  // not restore the old one.
  CSynthesisDlg partial;
  Run<CSynthesisDlg>(partial, [](CSynthesisDlg& d) {
    SetEdit(d, CSynthesisDlg::kFrequencyId, "300");
    SetEdit(d, CSynthesisDlg::kDurationId, "0");
    d.ClickOk();
    d.ClickCancel();
  });
  EXPECT_FLOAT_EQ(partial.m_fFrequency, 300.0f) << "read before the duration failed";
  EXPECT_FLOAT_EQ(partial.m_fDuration, 1.0f);
}

TEST_F(SynthesisDialog, NoteButtonWritesTheNoteFrequency)
{
  CSynthesisDlg dialog;
  QString shown;
  // Run does not fit here, as it rejects any dialog but its own type. The click on the note button
  // opens the note dialog from inside this hook, which is then entered a second time and takes the
  // first branch.
  SetDialogHook([&](QDialog& d) -> int {
    if (auto* note = dynamic_cast<CNoteDlg*>(&d)) {
      note->GetDlgItem<QComboBox>(CNoteDlg::kNoteId)->setCurrentIndex(2);
      note->ClickOk();
      return IDOK;
    }
    auto* synthesis = dynamic_cast<CSynthesisDlg*>(&d);
    synthesis->GetDlgItem<QPushButton>(CSynthesisDlg::kNoteId)->click();
    shown = EditText(*synthesis, CSynthesisDlg::kFrequencyId);
    synthesis->ClickOk();
    return IDOK;
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, "523.25");
  // The member is read back from the two-place text, so it is 523.25 and not the unrounded pitch
  // of the note.
  EXPECT_FLOAT_EQ(dialog.m_fFrequency, 523.25f);
}
