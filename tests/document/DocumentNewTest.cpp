// Documents made from no file: File > New with its dialog and its profile
// section, NewDocument for the commands that fill a document themselves,
// and the binary import of a headerless raw file.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/ImportBinaryDlg.h"
#include "app/MainFrame.h"
#include "app/NewAudioFileDlg.h"
#include "document/ChildFrame.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

namespace {

using NewAction = std::function<void(CNewAudioFileDlg&)>;
using ImportAction = std::function<void(CImportBinaryDlg&)>;

// Goes through click(), so the button's own slots run as they do for a user. Qt ignores click() on
// a disabled button, and the 64-bit PCM check further down relies on that.
void Click(CDialog& dialog, unsigned id)
{
  dialog.GetDlgItem<QRadioButton>(id)->click();
}

// Replaces the whole text. setText also works on a disabled edit, so a test can fill one that the
// user could not reach.
void Type(CDialog& dialog, unsigned id, const QString& text)
{
  dialog.GetDlgItem<QLineEdit>(id)->setText(text);
}

bool Checked(const CDialog& dialog, unsigned id)
{
  return dialog.GetDlgItem<QRadioButton>(id)->isChecked();
}

bool Enabled(const CDialog& dialog, unsigned id)
{
  return dialog.GetDlgItem(id)->isEnabled();
}

QString TextOf(const CDialog& dialog, unsigned id)
{
  return dialog.GetDlgItem<QLineEdit>(id)->text();
}

// A process-wide locale that writes numbers with a decimal comma, for as
// long as it lives (when the system has one).
class CCommaLocale {
public:
  // A null name only asks for the current locale. The answer is copied into a string because the
  // storage behind the returned pointer may be overwritten by the next setlocale call.
  CCommaLocale() : m_strOld(std::setlocale(LC_ALL, nullptr))
  {
    // The first name the system knows wins. A failed setlocale changes nothing, so with none of
    // them installed the old locale stays and m_bActive stays false.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_ALL, name)) {
        m_bActive = true;
        return;
      }
  }
  // Runs on every way out of the test, including the return inside GTEST_SKIP, so the comma does
  // not leak into later tests of the same process.
  ~CCommaLocale() { std::setlocale(LC_ALL, m_strOld.c_str()); }
  bool IsActive() const { return m_bActive; }

private:
  std::string m_strOld;
  bool m_bActive = false;
};

// GoogleTest builds a new fixture for each test, so m_App and the dialog handlers set on it are
// not shared between tests. The helpers give a test the whole round: run a dialog, pick up the
// document, read back the profile.
class DocumentNew : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests may use m_App without
  // asking whether it started.
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }

  // File > New: act sets the dialog's controls, then OK is pressed, and
  // Cancel after it when OK was refused. True when OK closed the dialog.
  bool RunNew(const NewAction& act) { return RunDialog<CNewAudioFileDlg>(ID_FILE_NEW, act); }
  // The same for the binary import.
  bool RunImport(const ImportAction& act) { return RunDialog<CImportBinaryDlg>(ID_FILE_IMPORT_BINARY, act); }

  // Installs a handler for the dialog first and then triggers the command that opens it, so act
  // runs while the dialog is up. The result speaks only for the dialog: a command can accept its
  // values, return true here and still fail to make a document, as the tests on length and
  // unreadable files show.
  template <typename Dialog, typename Action> bool RunDialog(unsigned command, const Action& act)
  {
    bool accepted = false;
    m_App.OnDialog([&](QDialog& dialog) {
      auto* box = qobject_cast<Dialog*>(&dialog);
      // Another kind of dialog gives a null cast. It is rejected and accepted stays false, so a
      // test that expects OK fails instead of hanging on a dialog nobody answers.
      if (!box) {
        dialog.reject();
        return dialog.result();
      }
      // An empty std::function tests as false. OK is then pressed on the dialog just as it opened.
      if (act)
        act(*box);
      box->ClickOk();
      accepted = box->result() == IDOK;
      // A refused OK leaves the dialog open with no final result, so Cancel has to end it before
      // the handler can return one.
      if (!accepted)
        box->ClickCancel();
      return box->result();
    });
    EXPECT_TRUE(m_App.Trigger(command));
    // Lets queued events run, so the caller looks at documents and windows after pending work is
    // done.
    test::CAppHarness::ProcessEvents();
    return accepted;
  }
  // Null stands for no document as well as for two or more, so a test that asserts the pointer
  // also asserts that there is exactly one.
  CQuorvaneDoc* OnlyDocument() const
  {
    const std::vector<CQuorvaneDoc*> documents = m_App.Documents();
    return documents.size() == 1 ? documents.front() : nullptr;
  }
  std::string Key(const char* section, const char* key) const
  {
    return m_App.ReadIni("quorvane.ini").GetString(section, key).value_or("<none>");
  }
  // Gives the path as a QString for edits and file dialogs. Code that compares titles, path names
  // or profile values uses m_App.File directly, which is the same path as a std::string.
  QString Path(const std::string& name) const { return QString::fromStdString(m_App.File(name)); }

  test::CDocumentApp m_App;
};

// --- File > New: the dialog ---------------------------------------------------------

struct CNewErrorCase {
  const char* pszName;
  NewAction act;
  const char* pszMessage;
};

// Each row changes only the controls it needs and leaves the rest at their defaults, so the
// message can come from nothing else. The duration rows press no button because length by duration
// is the default; the sample count row has to choose its button first.
TEST_F(DocumentNew, BadValuesKeepTheDialogOpenWithTheirMessage)
{
  const std::vector<CNewErrorCase> cases = {
      {"other rate 0",
       [](CNewAudioFileDlg& d) {
         Click(d, CNewAudioFileDlg::kOtherRateId);
         Type(d, CNewAudioFileDlg::kRateEditId, "0");
       },
       "Frequency Error"},
      {"other rate not a number",
       [](CNewAudioFileDlg& d) {
         Click(d, CNewAudioFileDlg::kOtherRateId);
         Type(d, CNewAudioFileDlg::kRateEditId, "fast");
       },
       "Frequency Error"},
      {"other channels 17",
       [](CNewAudioFileDlg& d) {
         Click(d, CNewAudioFileDlg::kOtherChannelsId);
         Type(d, CNewAudioFileDlg::kChannelsEditId, "17");
       },
       "Channel Error"},
      {"other channels 0",
       [](CNewAudioFileDlg& d) {
         Click(d, CNewAudioFileDlg::kOtherChannelsId);
         Type(d, CNewAudioFileDlg::kChannelsEditId, "0");
       },
       "Channel Error"},
      {"the rate is looked at before the channels",
       [](CNewAudioFileDlg& d) {
         Click(d, CNewAudioFileDlg::kOtherRateId);
         Type(d, CNewAudioFileDlg::kRateEditId, "-1");
         Click(d, CNewAudioFileDlg::kOtherChannelsId);
         Type(d, CNewAudioFileDlg::kChannelsEditId, "17");
       },
       "Frequency Error"},
      {"a duration that is no number",
       [](CNewAudioFileDlg& d) { Type(d, CNewAudioFileDlg::kDurationEditId, "long"); }, "Length Error"},
      {"a negative duration", [](CNewAudioFileDlg& d) { Type(d, CNewAudioFileDlg::kDurationEditId, "-2"); },
       "Length Error"},
      {"a sample count of 0",
       [](CNewAudioFileDlg& d) {
         Click(d, CNewAudioFileDlg::kSampleId);
         Type(d, CNewAudioFileDlg::kSampleEditId, "0");
       },
       "Sample number Error"},
  };
  for (const CNewErrorCase& row : cases) {
    // Message boxes pile up over the rows, so each row counts from where the last one ended.
    // Exactly one more also shows that checking stops at the first bad value: rate -1 with 17
    // channels gives one message, not two.
    const size_t before = m_App.MessageBoxes().size();
    EXPECT_FALSE(RunNew(row.act)) << row.pszName;
    ASSERT_EQ(m_App.MessageBoxes().size(), before + 1) << row.pszName;
    EXPECT_EQ(m_App.MessageBoxes().back().strText, row.pszMessage) << row.pszName;
    EXPECT_EQ(m_App.MessageBoxes().back().nFlags, MB_OK) << row.pszName;
    EXPECT_TRUE(m_App.Documents().empty()) << row.pszName;
  }
  // Covers the refused OK and the Cancel after it, for all rows together, since they share one
  // profile.
  EXPECT_EQ(Key("New File", "Frequency"), "<none>") << "nothing is stored without OK";
}

// 8000 Hz and 3 channels match no standard button, so both "other" buttons must be chosen and
// their edits open. Size type 0 selects the sample count, and 32 bits with format 3 selects the
// float button rather than the PCM one.
TEST_F(DocumentNew, TheDialogOpensWithTheLastValues)
{
  m_App.WriteText("quorvane.ini",
                  "[New File]\nFrequency=8000\nChannel number=3\nBits per sample=32\nFormat=3\n"
                  "Size duration=2.25\nSize sample=777\nSize type=0\n");
  // The expectations in the lambda run only if the dialog opens, so the flag proves that they were
  // reached.
  bool looked = false;
  RunNew([&](CNewAudioFileDlg& d) {
    looked = true;
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::kOtherRateId));
    EXPECT_EQ(TextOf(d, CNewAudioFileDlg::kRateEditId), "8000");
    EXPECT_TRUE(Enabled(d, CNewAudioFileDlg::kRateEditId));
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::kOtherChannelsId));
    EXPECT_EQ(TextOf(d, CNewAudioFileDlg::kChannelsEditId), "3");
    EXPECT_TRUE(Enabled(d, CNewAudioFileDlg::kChannelsEditId));
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::k32BitsFloatId));
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::kSampleId));
    EXPECT_FALSE(Enabled(d, CNewAudioFileDlg::kDurationEditId));
    EXPECT_TRUE(Enabled(d, CNewAudioFileDlg::kSampleEditId));
    // The edit shows four decimals, whatever the profile holds: 2.25 becomes 2.2500.
    EXPECT_EQ(TextOf(d, CNewAudioFileDlg::kDurationEditId), "2.2500");
    EXPECT_EQ(TextOf(d, CNewAudioFileDlg::kSampleEditId), "777");
    // A standard button takes its value and locks the edit again.
    Click(d, CNewAudioFileDlg::kStereoId);
    EXPECT_FALSE(Enabled(d, CNewAudioFileDlg::kChannelsEditId));
    Click(d, CNewAudioFileDlg::k48000HzId);
    EXPECT_FALSE(Enabled(d, CNewAudioFileDlg::kRateEditId));
  });
  ASSERT_TRUE(looked);
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->m_Wave.GetSampleRate(), 48000);
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 2);
  // The length is the stored count and does not follow the new rate. Had the duration been used,
  // 2.25 s at 48000 Hz would have given 108000 frames.
  EXPECT_EQ(document->m_Wave.GetFrameCount(), 777);
  EXPECT_EQ(document->m_Wave.GetFormatTag(), 3);
  EXPECT_EQ(document->m_Wave.GetBitsPerSample(), 32);
}

// Every value but the size type is out of range, and each one falls back on its own default. "nan"
// is a text that common number parsers accept, so a check that only asks whether the text parsed
// would let it through.
TEST_F(DocumentNew, DamagedLastValuesOpenTheDialogWithTheDefaults)
{
  m_App.WriteText("quorvane.ini",
                  "[New File]\nFrequency=-5\nChannel number=40\nBits per sample=13\nFormat=7\n"
                  "Size duration=nan\nSize sample=-9\nSize type=1\n");
  RunNew([&](CNewAudioFileDlg& d) {
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::k44100HzId));
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::kMonoId));
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::k16BitsId));
    EXPECT_TRUE(Checked(d, CNewAudioFileDlg::kDurationId));
    EXPECT_EQ(TextOf(d, CNewAudioFileDlg::kDurationEditId), "1.0000");
    EXPECT_EQ(TextOf(d, CNewAudioFileDlg::kSampleEditId), "44100");
  });
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  // One second at 44100 Hz, from the default duration that the dialog showed.
  EXPECT_EQ(document->m_Wave.GetFrameCount(), 44100);
  EXPECT_EQ(document->m_Wave.GetFormatTag(), 1);
}

// The profile pairs 64 bits with the PCM tag 1. The dialog must turn that into tag 3 (IEEE float),
// both in the sound it makes and in what it stores again.
TEST_F(DocumentNew, SixtyFourBitsIsAlwaysFloat)
{
  m_App.WriteText("quorvane.ini", "[New File]\nBits per sample=64\nFormat=1\n");
  RunNew([&](CNewAudioFileDlg& d) { EXPECT_TRUE(Checked(d, CNewAudioFileDlg::k64BitsFloatId)); });
  ASSERT_EQ(m_App.Documents().size(), 1u);
  EXPECT_EQ(m_App.Documents()[0]->m_Wave.GetBitsPerSample(), 64);
  EXPECT_EQ(m_App.Documents()[0]->m_Wave.GetFormatTag(), 3);
  EXPECT_EQ(Key("New File", "Format"), "3");

  // The buttons set both: 32 bits PCM, then 64 bits float.
  RunNew([&](CNewAudioFileDlg& d) {
    // This dialog opens with the stored 64 bits float, so going through 32 bits PCM first is what
    // makes the last click change both values. Tag 1 is checked in between to show that the step
    // happened.
    Click(d, CNewAudioFileDlg::k32BitsPcmId);
    EXPECT_EQ(d.m_nFormat, 1);
    Click(d, CNewAudioFileDlg::k64BitsFloatId);
  });
  ASSERT_EQ(m_App.Documents().size(), 2u);
  // The document of the first dialog is still open, so both sounds are checked.
  for (CQuorvaneDoc* document : m_App.Documents()) {
    EXPECT_EQ(document->m_Wave.GetBitsPerSample(), 64);
    EXPECT_EQ(document->m_Wave.GetFormatTag(), 3);
  }
}

// --- File > New: the document ---------------------------------------------------------

TEST_F(DocumentNew, OneAndAHalfSecondsAt44100HzAre66150SilentFrames)
{
  ASSERT_TRUE(RunNew([](CNewAudioFileDlg& d) {
    Click(d, CNewAudioFileDlg::k44100HzId);
    Click(d, CNewAudioFileDlg::kStereoId);
    Click(d, CNewAudioFileDlg::k24BitsId);
    Type(d, CNewAudioFileDlg::kDurationEditId, "1.5");
  }));
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  const CWave& wave = document->m_Wave;
  // 1.5 s times 44100 Hz. Frames do not double with stereo; the channel count is separate.
  EXPECT_EQ(wave.GetFrameCount(), 66150);
  EXPECT_EQ(wave.GetChannelCount(), 2);
  EXPECT_EQ(wave.GetBitsPerSample(), 24);
  EXPECT_EQ(wave.GetFormatTag(), 1);
  EXPECT_EQ(wave.GetSampleRate(), 44100);
  EXPECT_TRUE(std::all_of(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount(),
                          [](float sample) { return sample == 0.0f; }));
  for (int channel = 0; channel < 2; ++channel)
    EXPECT_TRUE(wave.IsChannelEnabled(channel));

  // Shown, titled "new.wav", with no path, not modified, fitted to its view.
  CChildFrame* frame = test::FrameOf(document);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "new.wav");
  EXPECT_EQ(document->GetTitle(), "new.wav");
  EXPECT_STREQ(wave.GetFileName(), "new.wav");
  EXPECT_TRUE(document->GetPathName().empty());
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->m_nFileType, kFileNew);
  // The zoom is compared with what the editor itself works out as fitting, so the test does not
  // depend on the size of the window.
  EXPECT_EQ(document->m_SampleEditor.m_nZoom, document->m_SampleEditor.GetFitZoom());
  EXPECT_EQ(m_App.Frame()->m_pActiveDoc, document);
  EXPECT_EQ(frame->GetPaneText(1), "24 bit");
  EXPECT_EQ(frame->GetPaneText(2), "STEREO");
  EXPECT_TRUE(m_App.MessageBoxes().empty());

  // All seven values are stored.
  EXPECT_EQ(Key("New File", "Frequency"), "44100");
  EXPECT_EQ(Key("New File", "Bits per sample"), "24");
  EXPECT_EQ(Key("New File", "Channel number"), "2");
  EXPECT_EQ(Key("New File", "Format"), "1");
  // The profile keeps six decimals, while the edit shows four.
  EXPECT_EQ(Key("New File", "Size duration"), "1.500000");
  // The sample count keeps its default, as the length was given as a duration. It is not updated
  // to the 66150 frames made.
  EXPECT_EQ(Key("New File", "Size sample"), "44100");
  EXPECT_EQ(Key("New File", "Size type"), "1");
}

// Under a decimal comma, the C library functions stop reading "0.25" at the point and write
// "0,25". The test therefore covers each way a number goes: from profile to edit, from edit to
// length, and back to the profile.
TEST_F(DocumentNew, TheDialogsNumbersIgnoreTheUsersLocale)
{
  CCommaLocale comma;
  if (!comma.IsActive())
    GTEST_SKIP() << "no locale with a decimal comma";
  m_App.WriteText("quorvane.ini", "[New File]\nSize duration=0.25\n");
  ASSERT_TRUE(RunNew([](CNewAudioFileDlg& d) {
    EXPECT_EQ(TextOf(d, CNewAudioFileDlg::kDurationEditId), "0.2500");
    Type(d, CNewAudioFileDlg::kDurationEditId, "0.5");
  }));
  ASSERT_TRUE(OnlyDocument());
  // 0.5 s at the default 44100 Hz. Reading only up to the point would give 0 frames.
  EXPECT_EQ(OnlyDocument()->m_Wave.GetFrameCount(), 22050);
  EXPECT_EQ(Key("New File", "Size duration"), "0.500000");
}

// 0.00001 s times 44100 Hz is 0.441 frames, which comes to 0. A duration above zero is accepted
// even so, while a sample count of 0 is refused by the dialog.
TEST_F(DocumentNew, ADurationShorterThanOneFrameMakesAnEmptySound)
{
  ASSERT_TRUE(RunNew([](CNewAudioFileDlg& d) { Type(d, CNewAudioFileDlg::kDurationEditId, "0.00001"); }));
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->m_Wave.GetFrameCount(), 0);
  // The empty sound draws, and saves as a WAV without samples.
  const QImage image = test::Render(test::ViewOf(document));
  EXPECT_FALSE(image.isNull());
  // The sound has no path yet, so Save asks for a name and needs this answer.
  m_App.AnswerFileDialogs({Path("empty.wav")});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE));
  CWave back;
  // ReadWav returns 0 on success, so a file without samples must still read as a valid WAV.
  ASSERT_EQ(back.ReadWav(m_App.File("empty.wav").c_str()), 0);
  EXPECT_EQ(back.GetFrameCount(), 0);
}

TEST_F(DocumentNew, TheSampleCountGivesTheLengthWhenChosen)
{
  ASSERT_TRUE(RunNew([](CNewAudioFileDlg& d) {
    Click(d, CNewAudioFileDlg::kSampleId);
    EXPECT_FALSE(Enabled(d, CNewAudioFileDlg::kDurationEditId));
    Type(d, CNewAudioFileDlg::kSampleEditId, "12345");
    // This text would be a Length Error if the duration were in use. OK going through shows that
    // the edit of the unchosen size is not parsed.
    Type(d, CNewAudioFileDlg::kDurationEditId, "not read");
    Click(d, CNewAudioFileDlg::k11025HzId);
    Click(d, CNewAudioFileDlg::k8BitsId);
  }));
  ASSERT_TRUE(OnlyDocument());
  EXPECT_EQ(OnlyDocument()->m_Wave.GetFrameCount(), 12345);
  EXPECT_EQ(OnlyDocument()->m_Wave.GetSampleRate(), 11025);
  EXPECT_EQ(OnlyDocument()->m_Wave.GetBitsPerSample(), 8);
  EXPECT_EQ(Key("New File", "Size type"), "0");
  EXPECT_EQ(Key("New File", "Size sample"), "12345");
  EXPECT_EQ(Key("New File", "Size duration"), "1.000000") << "the duration stays as it was";
}

// 0.5 s at 8000 Hz gives 4000 frames, so the typed rate sets the length as well as the format.
// Three channels have no name of their own in the status pane, which shows "3 CH" where two show
// "STEREO".
TEST_F(DocumentNew, OtherRateAndChannelsAreReadFromTheirEdits)
{
  ASSERT_TRUE(RunNew([](CNewAudioFileDlg& d) {
    Click(d, CNewAudioFileDlg::kOtherRateId);
    Type(d, CNewAudioFileDlg::kRateEditId, "8000");
    Click(d, CNewAudioFileDlg::kOtherChannelsId);
    Type(d, CNewAudioFileDlg::kChannelsEditId, "3");
    Type(d, CNewAudioFileDlg::kDurationEditId, "0.5");
  }));
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->m_Wave.GetSampleRate(), 8000);
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 3);
  EXPECT_EQ(document->m_Wave.GetFrameCount(), 4000);
  EXPECT_EQ(test::FrameOf(document)->GetPaneText(2), "3 CH");
  EXPECT_EQ(Key("New File", "Frequency"), "8000");
  EXPECT_EQ(Key("New File", "Channel number"), "3");
}

// 1000000 s at 96000 Hz is 96000000000 frames, far past 2147483647. The dialog accepts the number,
// so RunNew returns true; the refusal comes afterwards, when the sound is to be made.
TEST_F(DocumentNew, ALengthPastWhatASoundHoldsIsRefused)
{
  EXPECT_TRUE(RunNew([](CNewAudioFileDlg& d) {
    Click(d, CNewAudioFileDlg::k96000HzId);
    Type(d, CNewAudioFileDlg::kDurationEditId, "1000000");
  }));
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_App.MessageBoxes()[0].strText,
            "Unable to create file: a sound holds at most 2147483647 samples");
  EXPECT_TRUE(m_App.Documents().empty());
  // An absurd duration stays a number the next dialog can show.
  EXPECT_TRUE(RunNew([](CNewAudioFileDlg& d) { Type(d, CNewAudioFileDlg::kDurationEditId, "1e300"); }));
  EXPECT_EQ(m_App.MessageBoxes().size(), 2u);
  EXPECT_TRUE(m_App.Documents().empty());
  // Checks only that a huge number was stored, so the value may be smaller than the 1e300 typed.
  // It is there at all because OK stores the values before the sound is refused.
  EXPECT_GT(platform::ToDouble(Key("New File", "Size duration")), 1e38);
}

TEST_F(DocumentNew, CancelMakesNothingAndStoresNothing)
{
  // The same handler serves both commands, since rejecting needs nothing from either dialog's
  // class.
  m_App.OnDialog([](QDialog& dialog) {
    dialog.reject();
    return dialog.result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_FILE_NEW));
  ASSERT_TRUE(m_App.Trigger(ID_FILE_IMPORT_BINARY));
  // Without this count the checks below would also pass if neither dialog had opened.
  EXPECT_EQ(m_App.DialogCount(), 2);
  EXPECT_TRUE(m_App.Documents().empty());
  EXPECT_EQ(Key("New File", "Frequency"), "<none>");
  EXPECT_EQ(Key("Import Binary", "Frequency"), "<none>");
}

TEST_F(DocumentNew, ANewSoundIsSavedThroughSaveAs)
{
  ASSERT_TRUE(RunNew([](CNewAudioFileDlg& d) {
    Click(d, CNewAudioFileDlg::k22050HzId);
    Type(d, CNewAudioFileDlg::kDurationEditId, "0.1");
  }));
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  document->m_Wave.SetSample(10, 0, 0.5f);
  // The sample was written straight into the wave, so the test marks the document itself. The save
  // then has a flag to clear.
  document->SetModifiedFlag(true);
  m_App.AnswerFileDialogs({Path("made.wav")});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE));
  ASSERT_EQ(m_App.ProposedNames().size(), 1u) << "Save asks for a name";
  EXPECT_EQ(m_App.ProposedNames()[0], "new.wav");
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->m_nFileType, kFileWav);
  EXPECT_EQ(document->GetPathName(), m_App.File("made.wav"));
  CWave back;
  ASSERT_EQ(back.ReadWav(m_App.File("made.wav").c_str()), 0);
  // 0.1 s at 22050 Hz. 0.1 has no exact binary form, yet no frame may be lost to rounding.
  EXPECT_EQ(back.GetFrameCount(), 2205);
  EXPECT_EQ(back.GetSampleRate(), 22050);
  EXPECT_EQ(back.GetBitsPerSample(), 16);
  // One 16-bit step is about 0.00003, so the tolerance covers the rounding of the save and little
  // more.
  EXPECT_NEAR(back.GetSample(10, 0), 0.5f, 1e-4f);
}

// --- NewDocument ------------------------------------------------------------------------

TEST_F(DocumentNew, NewDocumentShowsAnUntitledSoundOfTheFormat)
{
  // The arguments are rate, channels, bits, frames and format tag, as the checks below show.
  CQuorvaneDoc* document = m_App.App()->NewDocument(22050, 4, 32, 1000, 3);
  test::CAppHarness::ProcessEvents();
  ASSERT_TRUE(document);
  EXPECT_EQ(m_App.Documents(), std::vector<CQuorvaneDoc*>{document});
  EXPECT_EQ(document->m_Wave.GetSampleRate(), 22050);
  EXPECT_EQ(document->m_Wave.GetChannelCount(), 4);
  EXPECT_EQ(document->m_Wave.GetBitsPerSample(), 32);
  EXPECT_EQ(document->m_Wave.GetFrameCount(), 1000);
  EXPECT_EQ(document->m_Wave.GetFormatTag(), 3);
  // Unlike File > New, which titles its sound "new.wav", NewDocument leaves the title empty.
  EXPECT_TRUE(document->GetTitle().empty());
  EXPECT_TRUE(document->GetPathName().empty());
  EXPECT_FALSE(document->IsModified());
  ASSERT_TRUE(test::FrameOf(document));
  EXPECT_TRUE(test::FrameOf(document)->isVisible());
  EXPECT_EQ(test::FrameOf(document)->GetPaneText(2), "4 CH");
}

TEST_F(DocumentNew, NewDocumentOfAFormatTheContainerRefusesLeavesNothing)
{
  // Each call has one bad value among good ones: 17 channels, 12 bits, format tag 2, then -1
  // frames.
  EXPECT_EQ(m_App.App()->NewDocument(44100, 17, 16, 100, 1), nullptr);
  EXPECT_EQ(m_App.App()->NewDocument(44100, 1, 12, 100, 1), nullptr);
  EXPECT_EQ(m_App.App()->NewDocument(44100, 1, 16, 100, 2), nullptr);
  EXPECT_EQ(m_App.App()->NewDocument(44100, 1, 16, -1, 1), nullptr);
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(m_App.Documents().empty());
  // A frame window without a document would be left over from a half-made one, so the window list
  // is checked as well as the documents.
  EXPECT_TRUE(m_App.Frame()->GetMdiArea()->subWindowList().empty());
}

// --- The binary import ------------------------------------------------------------------

struct CImportErrorCase {
  const char* pszName;
  ImportAction act;
  const char* pszMessage;
};

// The first row has a bad offset and a bad rate, and the offset's message must win. The row that
// does nothing has an empty file name, which is refused although all the numbers are at their
// defaults.
TEST_F(DocumentNew, BadImportValuesKeepTheDialogOpenWithTheirMessage)
{
  const QString file = Path("take.raw");
  ASSERT_TRUE(test::WriteFile(m_App.File("take.raw"), std::vector<uint8_t>(100, 0)));
  const std::vector<CImportErrorCase> cases = {
      {"a negative offset, before the rate is looked at",
       [&](CImportBinaryDlg& d) {
         Type(d, CImportBinaryDlg::kFileNameId, file);
         Type(d, CImportBinaryDlg::kOffsetId, "-4");
         Type(d, CImportBinaryDlg::kRateId, "0");
       },
       "File Offset Error"},
      {"rate 0",
       [&](CImportBinaryDlg& d) {
         Type(d, CImportBinaryDlg::kFileNameId, file);
         Type(d, CImportBinaryDlg::kRateId, "0");
       },
       "Frequency Error"},
      {"17 channels",
       [&](CImportBinaryDlg& d) {
         Type(d, CImportBinaryDlg::kFileNameId, file);
         Type(d, CImportBinaryDlg::kChannelsId, "17");
       },
       "Channel Error: bad number"},
      {"no channel count",
       [&](CImportBinaryDlg& d) {
         Type(d, CImportBinaryDlg::kFileNameId, file);
         Type(d, CImportBinaryDlg::kChannelsId, "");
       },
       "Channel Error: bad number"},
      {"no file name", [](CImportBinaryDlg&) {}, "Bad file name"},
      // The file holds 100 bytes: from offset 100 on there is nothing to read.
      {"an offset at the end",
       [&](CImportBinaryDlg& d) {
         Type(d, CImportBinaryDlg::kFileNameId, file);
         Type(d, CImportBinaryDlg::kOffsetId, "100");
       },
       "File Offset Error"},
      {"an offset past the end",
       [&](CImportBinaryDlg& d) {
         Type(d, CImportBinaryDlg::kFileNameId, file);
         Type(d, CImportBinaryDlg::kOffsetId, "5000");
       },
       "File Offset Error"},
  };
  // A refused dialog stores nothing, so each row starts from the defaults again and a bad value
  // cannot carry over to the next.
  for (const CImportErrorCase& row : cases) {
    const size_t before = m_App.MessageBoxes().size();
    EXPECT_FALSE(RunImport(row.act)) << row.pszName;
    ASSERT_EQ(m_App.MessageBoxes().size(), before + 1) << row.pszName;
    EXPECT_EQ(m_App.MessageBoxes().back().strText, row.pszMessage) << row.pszName;
    EXPECT_TRUE(m_App.Documents().empty()) << row.pszName;
  }
  EXPECT_EQ(Key("Import Binary", "File name"), "<none>");
}

TEST_F(DocumentNew, AnImportedRawFileHasItsSamplesAndIsTitledWithItsName)
{
  // Six header bytes to skip, then stereo 16-bit big-endian frames.
  const std::vector<int16_t> values = {16384, -16384, 32767, -32768, 0, 100, -1, 1};
  // The file has 6 bytes of header and 8 values of 2 bytes. With the header skipped, 16 bytes at 4
  // bytes per stereo frame make 4 frames.
  test::Bytes bytes;
  bytes.Raw({'h', 'e', 'a', 'd', 'e', 'r'});
  for (int16_t value : values)
    bytes.U16Be(static_cast<uint16_t>(value));
  ASSERT_TRUE(test::WriteFile(m_App.File("take 1.raw"), bytes.Data()));
  ASSERT_TRUE(RunImport([&](CImportBinaryDlg& d) {
    // The defaults: 44100 Hz, one channel, 16-bit signed little-endian.
    EXPECT_EQ(TextOf(d, CImportBinaryDlg::kRateId), "44100");
    EXPECT_EQ(TextOf(d, CImportBinaryDlg::kChannelsId), "1");
    EXPECT_EQ(TextOf(d, CImportBinaryDlg::kOffsetId), "0");
    EXPECT_TRUE(Checked(d, CImportBinaryDlg::k16BitsId));
    EXPECT_TRUE(Checked(d, CImportBinaryDlg::kSignedId));
    EXPECT_TRUE(Checked(d, CImportBinaryDlg::kLittleEndianId));
    Type(d, CImportBinaryDlg::kFileNameId, Path("take 1.raw"));
    Type(d, CImportBinaryDlg::kRateId, "8000");
    Type(d, CImportBinaryDlg::kChannelsId, "2");
    Type(d, CImportBinaryDlg::kOffsetId, "6");
    // Read in the default byte order, the first value 16384 (0x4000) would come out as 0x0040,
    // which is 64.
    Click(d, CImportBinaryDlg::kBigEndianId);
  }));
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  const CWave& wave = document->m_Wave;
  ASSERT_EQ(wave.GetFrameCount(), 4);
  ASSERT_EQ(wave.GetChannelCount(), 2);
  EXPECT_EQ(wave.GetSampleRate(), 8000);
  EXPECT_EQ(wave.GetBitsPerSample(), 16);
  // Samples lie interleaved, so the order in memory is that of the file. Dividing by 32767 takes
  // 32767 to exactly 1.0 and -32768 to about -1.00003, so the lowest value is not clipped to -1.
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_FLOAT_EQ(wave.m_pSamples[i], static_cast<float>(values[i] / 32767.0)) << i;

  EXPECT_EQ(document->GetTitle(), m_App.File("take 1.raw")) << "the name as entered";
  EXPECT_EQ(test::FrameOf(document)->windowTitle(), Path("take 1.raw"));
  EXPECT_TRUE(test::FrameOf(document)->isVisible());
  // The raw file's name serves only as the title. The path stays empty and the type kFileNew, as
  // for a sound from File > New.
  EXPECT_TRUE(document->GetPathName().empty());
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->m_nFileType, kFileNew);
  EXPECT_STREQ(wave.GetFileName(), "new.wav");
  EXPECT_TRUE(m_App.MessageBoxes().empty());

  EXPECT_EQ(Key("Import Binary", "File name"), m_App.File("take 1.raw"));
  // Sign type 0 is signed and byte order 3 is big-endian, the choices made in the dialog. The next
  // test reads the same keys the other way round, from profile to buttons.
  EXPECT_EQ(Key("Import Binary", "Sign type"), "0");
  EXPECT_EQ(Key("Import Binary", "Byte order"), "3");
  EXPECT_EQ(Key("Import Binary", "Bits per sample"), "16");
  EXPECT_EQ(Key("Import Binary", "Format"), "1");
  EXPECT_EQ(Key("Import Binary", "Channel number"), "2");
  EXPECT_EQ(Key("Import Binary", "File offset"), "6");
  EXPECT_EQ(Key("Import Binary", "Frequency"), "8000");
}

// Three doubles of 8 bytes make 3 mono frames. The profile starts at 8 bits unsigned, so the float
// format can only come from the click in the dialog.
TEST_F(DocumentNew, TheImportDialogOpensWithTheLastValuesAndImportsFloats)
{
  test::Bytes bytes;
  for (double value : {0.25, -0.75, 1.5})
    bytes.F64(value);
  ASSERT_TRUE(test::WriteFile(m_App.File("doubles.bin"), bytes.Data()));
  m_App.WriteText("quorvane.ini", "[Import Binary]\nFile name=" + m_App.File("doubles.bin") +
                                      "\nSign type=1\nByte order=3\nBits per sample=8\nFormat=1\n"
                                      "Channel number=1\nFile offset=0\nFrequency=22050\n");
  ASSERT_TRUE(RunImport([&](CImportBinaryDlg& d) {
    EXPECT_EQ(TextOf(d, CImportBinaryDlg::kFileNameId), Path("doubles.bin"));
    EXPECT_EQ(TextOf(d, CImportBinaryDlg::kRateId), "22050");
    EXPECT_TRUE(Checked(d, CImportBinaryDlg::k8BitsId));
    EXPECT_TRUE(Checked(d, CImportBinaryDlg::kUnsignedId));
    EXPECT_TRUE(Checked(d, CImportBinaryDlg::kBigEndianId));
    EXPECT_TRUE(Enabled(d, CImportBinaryDlg::kSignedId));
    EXPECT_FALSE(Enabled(d, CImportBinaryDlg::kBigEndianId)) << "8 bits have no byte order";
    Click(d, CImportBinaryDlg::k64BitsFloatId);
    // Floats carry their own sign, so the choice that was open for 8 bits is locked again.
    EXPECT_FALSE(Enabled(d, CImportBinaryDlg::kSignedId));
    EXPECT_FALSE(Enabled(d, CImportBinaryDlg::k64BitsPcmId)) << "no codec: it cannot be chosen";
    // The button is disabled, so the click must do nothing: the float button stays checked and
    // both format fields keep its values.
    Click(d, CImportBinaryDlg::k64BitsPcmId);
    EXPECT_FALSE(Checked(d, CImportBinaryDlg::k64BitsPcmId));
    EXPECT_TRUE(Checked(d, CImportBinaryDlg::k64BitsFloatId));
    EXPECT_EQ(d.m_nBitsPerSample, 64);
    EXPECT_EQ(d.m_nFormat, 3);
  }));
  CQuorvaneDoc* document = OnlyDocument();
  ASSERT_TRUE(document);
  ASSERT_EQ(document->m_Wave.GetFrameCount(), 3);
  EXPECT_EQ(document->m_Wave.GetFormatTag(), 3);
  EXPECT_EQ(document->m_Wave.GetBitsPerSample(), 64);
  EXPECT_FLOAT_EQ(document->m_Wave.GetSample(0, 0), 0.25f);
  EXPECT_FLOAT_EQ(document->m_Wave.GetSample(1, 0), -0.75f);
  EXPECT_FLOAT_EQ(document->m_Wave.GetSample(2, 0), 1.5f) << "never clipped";
  EXPECT_EQ(Key("Import Binary", "Bits per sample"), "64");
  EXPECT_EQ(Key("Import Binary", "Format"), "3");
}

TEST_F(DocumentNew, BrowsePutsTheChosenFileIntoTheImportDialog)
{
  ASSERT_TRUE(test::WriteFile(m_App.File("browsed.raw"), std::vector<uint8_t>(8, 0)));
  bool accepted = false;
  // Two dialogs are open at once here: the import dialog goes to the lambda, and the file dialog
  // that Browse opens over it gets the listed path. RunImport has no answer for the second one, so
  // this test sets up its own handler.
  m_App.AnswerFileDialogs({Path("browsed.raw")}, [&](QDialog& dialog) {
    auto* box = qobject_cast<CImportBinaryDlg*>(&dialog);
    box->GetDlgItem<QPushButton>(CImportBinaryDlg::kBrowseId)->click();
    // The click returns only after the file dialog is answered, so the edit can be read at once.
    EXPECT_EQ(TextOf(*box, CImportBinaryDlg::kFileNameId), Path("browsed.raw"));
    box->ClickOk();
    accepted = box->result() == IDOK;
    return box->result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_FILE_IMPORT_BINARY));
  EXPECT_TRUE(accepted);
  ASSERT_TRUE(OnlyDocument());
  // 8 bytes at the default 16 bits and one channel make 4 frames.
  EXPECT_EQ(OnlyDocument()->m_Wave.GetFrameCount(), 4);
  EXPECT_EQ(OnlyDocument()->GetTitle(), m_App.File("browsed.raw"));
}

// Both files pass the dialog's checks, so RunImport returns true and the failure comes only on
// loading. One file does not exist, the other is too short for a single sample.
TEST_F(DocumentNew, AnImportThatCannotBeReadLeavesNoDocumentAndFreesTheLock)
{
  ASSERT_TRUE(test::WriteFile(m_App.File("short.raw"), std::vector<uint8_t>(3, 0)));
  for (const char* name : {"missing.raw", "short.raw"}) {
    const size_t before = m_App.MessageBoxes().size();
    EXPECT_TRUE(RunImport([&](CImportBinaryDlg& d) {
      Type(d, CImportBinaryDlg::kFileNameId, Path(name));
      Click(d, CImportBinaryDlg::k32BitsFloatId); // three bytes hold no 4-byte sample
    })) << name;
    ASSERT_EQ(m_App.MessageBoxes().size(), before + 1) << name;
    EXPECT_EQ(m_App.MessageBoxes().back().strText, "Unable to load file") << name;
    EXPECT_TRUE(m_App.Documents().empty()) << name;
  }
  EXPECT_TRUE(m_App.Frame()->GetMdiArea()->subWindowList().empty());
  // Another thread (as the render routine would) gets the lock at once.
  bool locked = false;
  // The attempt has to come from another thread. On the thread that might still hold the lock,
  // try_lock would succeed on a recursive mutex and is undefined on a plain one.
  std::thread other([&] {
    locked = m_App.Frame()->m_csSampleData.try_lock();
    if (locked)
      m_App.Frame()->m_csSampleData.unlock();
  });
  // Joining before the check ensures that the other thread's write to locked is complete and
  // visible here.
  other.join();
  EXPECT_TRUE(locked);
}

} // namespace
