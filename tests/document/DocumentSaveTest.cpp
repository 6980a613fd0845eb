// Saving and exporting real documents: save, reload and compare bytes, Save
// As of a file that was not WAV, the save question on close, failed saves
// that keep everything, the overwrite questions, the selection, region,
// text, raw and MP3 exports and their dialogs.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "app/MainFrame.h"
#include "document/ChildFrame.h"
#include "document/ExportBinaryDlg.h"
#include "document/Mp3CustomPresetDlg.h"
#include "document/QuorvaneDoc.h"
#include "framework/RecentFileList.h"
#include "platform/DynamicLibrary.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/ByteFile.h"
#include "tests/wave/CodecFixtures.h"

namespace {

// Drives the save, close and export commands of a started application and judges them by the files
// on disk, the state of the document and the dialogs and messages that were recorded. A test opens
// a generated sound, queues its answers for file dialogs and message boxes, and then triggers the
// command. Answers have to be queued first, because the dialogs run inside the command and use
// them up in order. The recorded lists grow through a test, so checks look at their size or at the
// last entry.
class DocumentSave : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.StartWithDocuments()); }
  // Replacements are set through a free function and not through m_App, so they would reach the
  // next test if they were not cleared. TearDown also runs when a test stops at a failed ASSERT.
  void TearDown() override { platform::ClearLibraryReplacements(); }

  // A mono ramp of frames frames at 8000 Hz.
  CQuorvaneDoc* OpenRamp(const std::string& name, int frames = 1000)
  {
    // The values climb from -100/128 to 99/128 in steps of 1/128 and start again every 200 frames.
    // Frame 0 is -0.78125 and frame 100 is 0. They stay inside -1 to 1, so nothing clips when the
    // file is written.
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
      samples[static_cast<size_t>(i)] = static_cast<float>(i % 200 - 100) / 128.0f;
    const std::string path = m_App.File(name);
    if (!test::WriteTestWav(path, 1, 8000, samples))
      return nullptr;
    return m_App.Open(path);
  }
  // Makes half a second of a 300 Hz sine with sox and encodes it with lame, so both tools must be
  // installed. lame runs only if sox succeeded, and a failure of either gives null, which the
  // tests catch with ASSERT_TRUE.
  CQuorvaneDoc* OpenMp3(const std::string& name)
  {
    const std::string source = m_App.File(name + ".source.wav");
    if (!test::RunSox({"-n", "-r", "22050", "-c", "1", "-b", "16", source, "synth", "0.5", "sine", "300"}) ||
        test::RunTool({"lame", "--quiet", "-b", "128", "-t", source, m_App.File(name)}) != 0)
      return nullptr;
    return m_App.Open(m_App.File(name));
  }
  QString Path(const std::string& name) const { return QString::fromStdString(m_App.File(name)); }
  // Tells whether the frame really went away, not merely whether close was called. The QPointer
  // turns null when the frame is deleted, and the events are processed first so that a deletion
  // posted by the close can take effect. After true the document must not be used any more.
  bool CloseFrameOf(CQuorvaneDoc* document)
  {
    QPointer<CChildFrame> frame = test::FrameOf(document);
    frame->close();
    test::CAppHarness::ProcessEvents();
    return frame.isNull();
  }

  test::CDocumentApp m_App;
};

TEST_F(DocumentSave, SavingReloadingAndSavingAgainGivesTheSameBytes)
{
  const std::string original = m_App.File("minute.wav");
  ASSERT_TRUE(test::MakeMinuteWav(original));
  CQuorvaneDoc* document = m_App.Open(original);
  ASSERT_TRUE(document);
  // The answer for the coming Save As; without it the command would have no file to write to.
  m_App.AnswerFileDialogs({Path("saved.wav")});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_AS));
  EXPECT_TRUE(m_App.MessageBoxes().empty());
  const std::vector<uint8_t> first = test::ReadFile(m_App.File("saved.wav"));
  ASSERT_FALSE(first.empty());
  // Only the sample data is compared with the original, because a saved file also carries a chunk
  // of the program's own and need not match as a whole.
  EXPECT_EQ(test::ChunkBody(first, "data"), test::ChunkBody(test::ReadFile(original), "data"))
      << "16-bit samples survive the floats exactly";
  // Save As moves the document over to the new file: type, wave name, title and the top of the
  // recent list all have to follow.
  EXPECT_EQ(document->m_nFileType, kFileWav);
  EXPECT_STREQ(document->m_Wave.GetFileName(), m_App.File("saved.wav").c_str());
  EXPECT_EQ(document->GetTitle(), m_App.File("saved.wav"));
  EXPECT_EQ(m_App.App()->GetRecentFileList()->GetFile(0), m_App.File("saved.wav"));
  EXPECT_TRUE(document->GetStatusText().startsWith("File saved in "));

  // Reading the saved file back sends the samples through the 16-bit form once more. The last
  // check then compares whole files, so the other chunks must come out the same too.
  ASSERT_TRUE(m_App.Trigger(ID_FILE_RELOAD));
  ASSERT_EQ(document->m_Wave.GetFrameCount(), test::kMinuteFrames);
  // Set by hand because the reload changes nothing the user did; it lets the check below show that
  // saving clears the flag.
  document->SetModifiedFlag(true);
  const int dialogs = m_App.DialogCount();
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE));
  EXPECT_EQ(m_App.DialogCount(), dialogs) << "a WAV document is saved in place";
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(test::ReadFile(m_App.File("saved.wav")), first);
}

TEST_F(DocumentSave, EverySavedFileCarriesOneVersionChunk)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav");
  ASSERT_TRUE(document);
  // The first answer goes to Save As and the second to Save Selection. The save in between works
  // in place and must not use one up, or the selection would have no name left.
  m_App.AnswerFileDialogs({Path("a.wav"), Path("sel.wav")});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_AS));
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE)); // in place, a second time
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_SELECTION));
  for (const char* name : {"a.wav", "sel.wav"}) {
    const std::vector<uint8_t> file = test::ReadFile(m_App.File(name));
    const std::vector<std::string> ids = test::ChunkIds(file);
    // a.wav has been written twice by now, so a save that added its chunk to an existing one would
    // give 2 here.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "VANE"), 1) << name;
    // The chunk has a fixed size of 32 bytes: 7 characters of text, then 25 zero bytes.
    std::vector<uint8_t> expected(32, 0);
    std::memcpy(expected.data(), "1.3.0.0", 7);
    EXPECT_EQ(test::ChunkBody(file, "VANE"), expected) << name;
  }
}

TEST_F(DocumentSave, SavingAnMp3DocumentProposesItsNameAsWavAndThenSavesInPlace)
{
  CQuorvaneDoc* document = OpenMp3("song.mp3");
  ASSERT_TRUE(document);
  ASSERT_EQ(document->m_nFileType, kFileMp3);
  document->SetModifiedFlag(true);
  // The name is given without an extension on purpose: the default suffix has to turn out into
  // out.wav, which is looked for below.
  m_App.AnswerFileDialogs({Path("out")});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE));
  ASSERT_EQ(m_App.ProposedNames().size(), 1u);
  EXPECT_EQ(m_App.ProposedNames()[0], "song.wav") << "the name without its extension, and .wav";
  EXPECT_EQ(m_App.DefaultSuffixes()[0], "wav");
  EXPECT_TRUE(std::filesystem::exists(m_App.File("out.wav")));
  // The change of type is what lets the second save go straight to the file.
  EXPECT_EQ(document->m_nFileType, kFileWav);
  EXPECT_FALSE(document->IsModified());
  document->SetModifiedFlag(true);
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE));
  EXPECT_EQ(m_App.ProposedNames().size(), 1u) << "no second dialog";
  EXPECT_FALSE(document->IsModified());
}

TEST_F(DocumentSave, ClosingAModifiedDocumentAsksWithTheFilesName)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav");
  ASSERT_TRUE(document);
  document->SetModifiedFlag(true);
  // Cancel has to stop the close itself, so the frame and the document are both still there
  // afterwards.
  m_App.AnswerMessageBoxes({IDCANCEL});
  EXPECT_FALSE(CloseFrameOf(document));
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_App.MessageBoxes()[0].strText,
            QString::fromStdString("This file:\n" + m_App.File("ramp.wav") +
                                   "\nhas been modified, save modifications?"));
  EXPECT_EQ(m_App.MessageBoxes()[0].nFlags, MB_YESNOCANCEL | MB_ICONQUESTION);
  ASSERT_EQ(m_App.Documents().size(), 1u);

  // No: closed unsaved, the file as it was.
  const std::vector<uint8_t> before = test::ReadFile(m_App.File("ramp.wav"));
  // Changes a sample in memory, from -95/128 to 0.75, so that an unwanted save would show in the
  // bytes of the file.
  document->m_Wave.SetSample(5, 0, 0.75f);
  m_App.AnswerMessageBoxes({IDNO});
  EXPECT_TRUE(CloseFrameOf(document));
  EXPECT_TRUE(m_App.Documents().empty());
  EXPECT_EQ(test::ReadFile(m_App.File("ramp.wav")), before);
}

TEST_F(DocumentSave, YesSavesAWavDocumentInPlaceBeforeItCloses)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav");
  ASSERT_TRUE(document);
  document->m_Wave.SetSample(5, 0, 0.75f);
  document->SetModifiedFlag(true);
  m_App.AnswerMessageBoxes({IDYES});
  EXPECT_TRUE(CloseFrameOf(document));
  CWave saved;
  // The document is gone once its frame has closed, so the file is read into a separate wave.
  // ReadWav gives 0 on success.
  ASSERT_EQ(saved.ReadWav(m_App.File("ramp.wav").c_str()), 0);
  // The tolerance leaves room for 16-bit rounding, where one step is about 0.00003.
  EXPECT_NEAR(saved.GetSample(5, 0), 0.75f, 1e-4);
}

TEST_F(DocumentSave, YesOnAnMp3DocumentAsksForAFileAndCancellingItKeepsTheDocument)
{
  CQuorvaneDoc* document = OpenMp3("song.mp3");
  ASSERT_TRUE(document);
  document->SetModifiedFlag(true);
  m_App.AnswerMessageBoxes({IDYES});
  // An empty name stands for a cancelled file dialog. The Yes given before it must not let the
  // close go on, since nothing was saved.
  m_App.AnswerFileDialogs({QString()});
  EXPECT_FALSE(CloseFrameOf(document));
  EXPECT_EQ(m_App.ProposedNames().size(), 1u);
  ASSERT_EQ(m_App.Documents().size(), 1u);
  EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentSave, WithoutTheReminderAModifiedDocumentClosesUnasked)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav");
  ASSERT_TRUE(document);
  document->SetModifiedFlag(true);
  // With this switch off the close skips the question although the flag is set, and the changes
  // are dropped.
  m_App.Frame()->m_bReminderOnClose = false;
  EXPECT_TRUE(CloseFrameOf(document));
  EXPECT_TRUE(m_App.MessageBoxes().empty());
}

TEST_F(DocumentSave, CloseAllDiscardsChangesWithoutAsking)
{
  CQuorvaneDoc* a = OpenRamp("a.wav");
  CQuorvaneDoc* b = OpenRamp("b.wav");
  ASSERT_TRUE(a && b);
  // Only one of the two documents is changed, so the command is seen to close both kinds.
  a->SetModifiedFlag(true);
  ASSERT_TRUE(m_App.Trigger(ID_WINDOW_CLOSE_ALL));
  EXPECT_TRUE(m_App.Documents().empty());
  EXPECT_TRUE(m_App.MessageBoxes().empty());
}

TEST_F(DocumentSave, AFailedSaveSaysSoAndKeepsTheDocumentAsItWas)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav");
  ASSERT_TRUE(document);
  document->SetModifiedFlag(true);
  // Save As into a folder that does not exist.
  m_App.AnswerFileDialogs({Path("missing/out.wav")});
  // Trigger is true although the save fails: it tells that the command ran, and the outcome shows
  // in the message and the document.
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_AS));
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to save file");
  EXPECT_TRUE(document->IsModified());
  EXPECT_STREQ(document->m_Wave.GetFileName(), m_App.File("ramp.wav").c_str());
  // After opening, the title is the bare file name, while a successful Save As puts the full path
  // there. The short title therefore shows that the failed save did not get as far as renaming the
  // document.
  EXPECT_EQ(document->GetTitle(), "ramp.wav");

  // Save in place when the file's folder went away.
  document->m_Wave.SetFileName(m_App.File("gone/ramp.wav").c_str());
  // Called directly and not through the command, so that the returned false can be checked as
  // well.
  EXPECT_FALSE(document->Save());
  EXPECT_EQ(m_App.MessageTexts().back(), "Unable to save file");
  EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentSave, AFailedSaveOverAnExistingTargetLeavesTheTarget)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav");
  ASSERT_TRUE(document);
  document->SetModifiedFlag(true);
  // The target is a folder: the new file cannot be renamed over it.
  std::filesystem::create_directory(m_App.File("taken.wav"));
  // The file inside keeps the folder from being empty, and its single byte is read again later to
  // show that the folder was not replaced or emptied.
  ASSERT_TRUE(test::WriteFile(m_App.File("taken.wav/inside"), {7}));
  document->m_Wave.SetFileName(m_App.File("taken.wav").c_str());
  EXPECT_FALSE(document->Save());
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to save file");
  EXPECT_EQ(test::ReadFile(m_App.File("taken.wav/inside")), std::vector<uint8_t>{7});
  EXPECT_TRUE(document->IsModified());
  // Nothing of the attempt is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(m_App.Folder()))
    EXPECT_EQ(entry.path().filename().string().find("taken.wav."), std::string::npos) << entry.path();
}

TEST_F(DocumentSave, SaveAsOverAnExistingFileAsksFirst)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav");
  ASSERT_TRUE(document);
  // Three bytes that are no sound file, so the smallest write to the target would be noticed.
  ASSERT_TRUE(test::WriteFile(m_App.File("other.wav"), {1, 2, 3}));
  m_App.AnswerFileDialogs({Path("other.wav")});
  m_App.AnswerMessageBoxes({IDNO});
  // A No to the question makes SaveAs return false, as a failed save does, and the document keeps
  // its old file name.
  EXPECT_FALSE(document->SaveAs());
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_EQ(m_App.MessageBoxes()[0].strText,
            Path("other.wav") + QStringLiteral(" already exists.\nDo you want to replace it?"));
  EXPECT_EQ(test::ReadFile(m_App.File("other.wav")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_STREQ(document->m_Wave.GetFileName(), m_App.File("ramp.wav").c_str());
}

TEST_F(DocumentSave, SaveSelectionWritesTheRangeAndAsksBeforeOverwriting)
{
  CQuorvaneDoc* document = OpenRamp("take.wav");
  ASSERT_TRUE(document);
  // The selection is stored backwards, with its start behind its stop. The export has to put the
  // ends in order itself.
  document->m_SampleEditor.m_nSelStart = 300;
  document->m_SampleEditor.m_nSelStop = 100;
  m_App.AnswerFileDialogs({Path("part.wav")});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_SELECTION));
  EXPECT_EQ(m_App.ProposedNames().back(), "take_sel.wav");
  CWave part;
  ASSERT_EQ(part.ReadWav(m_App.File("part.wav").c_str()), 0);
  // Both ends belong to the selection: 300 - 100 + 1 = 201 frames.
  ASSERT_EQ(part.GetFrameCount(), 201);
  EXPECT_NEAR(part.GetSample(0, 0), document->m_Wave.GetSample(100, 0), 1e-6);
  // Writing a part is an export: the document keeps its own name and is not marked as changed.
  EXPECT_FALSE(document->IsModified());
  EXPECT_STREQ(document->m_Wave.GetFileName(), m_App.File("take.wav").c_str());

  const std::vector<uint8_t> before = test::ReadFile(m_App.File("part.wav"));
  // The selection now covers 0 to 100, which is 101 frames, so overwriting in spite of the No
  // would change the file.
  document->m_SampleEditor.m_nSelStart = 0;
  m_App.AnswerFileDialogs({Path("part.wav")});
  m_App.AnswerMessageBoxes({IDNO});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_SELECTION));
  EXPECT_TRUE(m_App.MessageTexts().back().contains("already exists"));
  EXPECT_EQ(test::ReadFile(m_App.File("part.wav")), before);

  // A name without an extension gets "_sel" at its end.
  document->m_Wave.SetFileName(m_App.File("noext").c_str());
  // The dialog is cancelled because only the proposed name matters here.
  m_App.AnswerFileDialogs({QString()});
  ASSERT_TRUE(m_App.Trigger(ID_FILE_SAVE_SELECTION));
  EXPECT_EQ(m_App.ProposedNames().back(), "noext_sel.wav");
}

// Needs no running application, as RegionBase is static and works on the text alone. Only the last
// extension goes, so take.x.wav keeps its .x, and a dot in a folder name such as a.d is left alone
// when the file has no extension.
TEST(DocumentRegions, TheBaseIsCutOnlyInTheFileName)
{
  EXPECT_EQ(CQuorvaneDoc::RegionBase("/a/take.wav"), "/a/take");
  EXPECT_EQ(CQuorvaneDoc::RegionBase("/a.d/take.x.wav"), "/a.d/take.x");
  EXPECT_EQ(CQuorvaneDoc::RegionBase("/a.d/take"), "/a.d/take");
  EXPECT_EQ(CQuorvaneDoc::RegionBase("take"), "take");
}

TEST_F(DocumentSave, RegionsAreExportedBesideTheChosenNameAfterAsking)
{
  CQuorvaneDoc* document = OpenRamp("take.wav");
  ASSERT_TRUE(document);
  // Two markers split the 1000 frames into three regions, which gives the files M000 to M002.
  document->m_Wave.m_Markers.Add(100, nullptr);
  document->m_Wave.m_Markers.Add(300, nullptr);
  std::filesystem::create_directory(m_App.File("out.d"));
  m_App.AnswerFileDialogs({Path("out.d/regions")});
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_REGIONS));
  EXPECT_TRUE(m_App.MessageBoxes().empty());
  for (const char* name : {"out.d/regions_M000.wav", "out.d/regions_M001.wav", "out.d/regions_M002.wav"})
    EXPECT_TRUE(std::filesystem::exists(m_App.File(name))) << name;
  EXPECT_FALSE(std::filesystem::exists(m_App.File("out_M000.wav"))) << "the folder's '.' is no extension";
  CWave middle;
  ASSERT_EQ(middle.ReadWav(m_App.File("out.d/regions_M001.wav").c_str()), 0);
  // The middle region includes the frames of both its markers: 300 - 100 + 1 = 201.
  EXPECT_EQ(middle.GetFrameCount(), 201);

  // Files of an earlier export are replaced only after the question.
  std::filesystem::remove(m_App.File("out.d/regions_M000.wav"));
  // This time the name ends in .wav; the extension is cut off, so the export aims at the same
  // three files as before.
  m_App.AnswerFileDialogs({Path("out.d/regions.wav")});
  m_App.AnswerMessageBoxes({IDNO});
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_REGIONS));
  ASSERT_EQ(m_App.MessageBoxes().size(), 1u);
  EXPECT_TRUE(m_App.MessageTexts()[0].contains("regions_M001.wav"));
  // M000 was deleted above and comes first in the export. That it is still missing shows that all
  // targets are checked before the first one is written, so a No leaves no half-finished set.
  EXPECT_FALSE(std::filesystem::exists(m_App.File("out.d/regions_M000.wav")));
}

TEST_F(DocumentSave, TheTextExportWritesAFrameALineAndAsksBeforeOverwriting)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav", 3);
  ASSERT_TRUE(document);
  m_App.AnswerFileDialogs({Path("ramp.txt")});
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_TEXT));
  EXPECT_EQ(m_App.DefaultSuffixes().back(), "txt");
  EXPECT_EQ(m_App.ProposedNames().back(), "") << "no name is proposed";
  // Each sample is followed by a tab, the last one in a line too, and then a line feed. Frame 0 is
  // -100/128 and gives "-0.781250", a tab and the line end.
  std::string expected;
  for (int f = 0; f < 3; ++f)
    expected += platform::FormatC("%f\t\n", document->m_Wave.GetSample(f, 0));
  EXPECT_EQ(m_App.ReadText("ramp.txt"), expected);
  m_App.AnswerFileDialogs({Path("ramp.txt")});
  m_App.AnswerMessageBoxes({IDNO});
  // Makes the sound differ from the file, so that a second export after the No could not go
  // unnoticed.
  document->m_Wave.SetSample(0, 0, 0.0f);
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_TEXT));
  EXPECT_TRUE(m_App.MessageTexts().back().contains("already exists"));
  EXPECT_EQ(m_App.ReadText("ramp.txt"), expected);
}

TEST_F(DocumentSave, TheRawExportUsesTheTypedNameAndTheChosenFormat)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav", 4);
  ASSERT_TRUE(document);
  std::vector<bool> signEnabled;
  // No file names are queued, as the name is typed into the raw dialog itself. The function
  // handles that dialog and rejects a different one.
  m_App.AnswerFileDialogs({}, [&](QDialog& dialog) {
    auto* binary = qobject_cast<CExportBinaryDlg*>(&dialog);
    if (!binary) {
      dialog.reject();
      return dialog.result();
    }
    EXPECT_TRUE(binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::k16BitsId)->isChecked()) << "the defaults";
    EXPECT_TRUE(binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::kSignedId)->isChecked());
    EXPECT_TRUE(binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::kLittleEndianId)->isChecked());
    // No name yet: OK is refused.
    binary->ClickOk();
    // The refused OK leaves the dialog open, so the same dialog can be filled in and accepted
    // further down. Its message is checked once the command has returned.
    EXPECT_FALSE(binary->result() == IDOK);
    binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::k8BitsId)->click();
    binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::kUnsignedId)->click();
    // With 8 bits the sign still matters but a single byte has no byte order, so the first group
    // stays on and the second goes off. The states are kept for a check after the dialog has
    // closed.
    signEnabled.push_back(binary->GetDlgItem(CExportBinaryDlg::kSignedId)->isEnabled());
    signEnabled.push_back(binary->GetDlgItem(CExportBinaryDlg::kLittleEndianId)->isEnabled());
    binary->GetDlgItem<QLineEdit>(CExportBinaryDlg::kFileNameId)->setText(Path("ramp.raw"));
    binary->ClickOk();
    return binary->result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_RAW));
  ASSERT_FALSE(m_App.MessageTexts().empty());
  EXPECT_EQ(m_App.MessageTexts()[0], "Bad file name");
  EXPECT_EQ(signEnabled, (std::vector<bool>{true, false}));
  // One unsigned byte per sample, as the 8-bit codec writes them.
  test::TempStream expected;
  // The expected bytes come from the wave's own 8-bit writer, so this checks that the dialog's
  // choices reach the writer, not the conversion itself.
  ASSERT_TRUE(document->m_Wave.WritePcm8(expected.Get(), document->m_Wave.m_pSamples, 4, CWave::kUnsigned));
  EXPECT_EQ(test::ReadFile(m_App.File("ramp.raw")), expected.Contents());
  const platform::CIniDocument ini = m_App.ReadIni("quorvane.ini");
  EXPECT_EQ(ini.GetString("Export Binary", "File name").value_or(""), m_App.File("ramp.raw"));
  // All choices are stored when the export is accepted, the byte order too, although 8 bits had
  // turned its group off.
  EXPECT_EQ(ini.GetString("Export Binary", "Sign type").value_or(""), "1");
  EXPECT_EQ(ini.GetString("Export Binary", "Bits per sample").value_or(""), "8");
  EXPECT_EQ(ini.GetString("Export Binary", "Byte order").value_or(""), "2");
  EXPECT_EQ(ini.GetString("Export Binary", "Format").value_or(""), "1");

  // The next time the dialog opens with those values; 32-bit float turns
  // both groups off and writes little-endian floats. The file exists: the
  // question comes first.
  m_App.AnswerFileDialogs({}, [&](QDialog& dialog) {
    auto* binary = qobject_cast<CExportBinaryDlg*>(&dialog);
    EXPECT_TRUE(binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::k8BitsId)->isChecked());
    EXPECT_TRUE(binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::kUnsignedId)->isChecked());
    // The byte order must be off as soon as the dialog opens with 8 bits restored, without a click
    // on the button.
    EXPECT_FALSE(binary->GetDlgItem(CExportBinaryDlg::kBigEndianId)->isEnabled());
    EXPECT_EQ(binary->GetDlgItem<QLineEdit>(CExportBinaryDlg::kFileNameId)->text(), Path("ramp.raw"));
    binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::k32BitsFloatId)->click();
    EXPECT_FALSE(binary->GetDlgItem(CExportBinaryDlg::kSignedId)->isEnabled());
    EXPECT_FALSE(binary->GetDlgItem(CExportBinaryDlg::kLittleEndianId)->isEnabled());
    EXPECT_FALSE(binary->GetDlgItem(CExportBinaryDlg::k64BitsPcmId)->isEnabled()) << "no encoder";
    // A click on a disabled button does nothing in Qt, so the 32-bit float choice must still
    // stand.
    binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::k64BitsPcmId)->click();
    EXPECT_TRUE(binary->GetDlgItem<QRadioButton>(CExportBinaryDlg::k32BitsFloatId)->isChecked());
    binary->ClickOk();
    return binary->result();
  });
  m_App.AnswerMessageBoxes({IDYES});
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_RAW));
  EXPECT_TRUE(m_App.MessageTexts().back().contains("already exists"));
  const std::vector<uint8_t> floats = test::ReadFile(m_App.File("ramp.raw"));
  // Four mono frames of 4 bytes make 16. The earlier 8-bit file had only 4 bytes, so the size also
  // proves that the Yes replaced it.
  ASSERT_EQ(floats.size(), 16u);
  EXPECT_EQ(platform::LoadLE<float>(floats.data()), document->m_Wave.GetSample(0, 0));
}

TEST_F(DocumentSave, BrowsePutsTheChosenFileInTheRawDialog)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav", 4);
  ASSERT_TRUE(document);
  // Two dialogs are involved: the function works the raw dialog, and the queued name answers the
  // file dialog that Browse opens on top of it.
  m_App.AnswerFileDialogs({Path("browsed.raw")}, [&](QDialog& dialog) {
    auto* binary = qobject_cast<CExportBinaryDlg*>(&dialog);
    // The click returns only after the file dialog has been answered, so the name can be checked
    // on the next line.
    binary->GetDlgItem<QPushButton>(CExportBinaryDlg::kBrowseId)->click();
    EXPECT_EQ(binary->GetDlgItem<QLineEdit>(CExportBinaryDlg::kFileNameId)->text(), Path("browsed.raw"));
    binary->ClickOk();
    return binary->result();
  });
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_RAW));
  EXPECT_EQ(test::ReadFile(m_App.File("browsed.raw")).size(), 8u) << "four 16-bit samples";
}

TEST_F(DocumentSave, TheMp3ExportAsksTheRateFirstAndRemembersIt)
{
  CQuorvaneDoc* document = OpenRamp("ramp.wav", 8000);
  ASSERT_TRUE(document);
  std::vector<int> shown;
  // Builds the handler for the rate dialog, which first notes the rate on show and then picks
  // another. rate is captured by copy because it is a parameter that is gone when the handler
  // runs; shown is captured by reference and collects over both exports.
  auto choose = [&](int rate) {
    return [&, rate](QDialog& dialog) {
      auto* preset = qobject_cast<CMp3CustomPresetDlg*>(&dialog);
      auto* combo = preset->GetDlgItem<QComboBox>(CMp3CustomPresetDlg::kBitrateId);
      shown.push_back(combo->currentText().toInt());
      // A rate that is not in the list would give index -1 and leave nothing selected.
      combo->setCurrentIndex(combo->findText(QString::number(rate)));
      preset->ClickOk();
      return preset->result();
    };
  };
  m_App.AnswerFileDialogs({Path("ramp.mp3")}, choose(192));
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_MP3));
  EXPECT_EQ(shown, std::vector<int>{128});
  EXPECT_EQ(m_App.ProposedNames().back(), "ramp.mp3");
  EXPECT_EQ(m_App.DefaultSuffixes().back(), "mp3");
  EXPECT_TRUE(m_App.MessageBoxes().empty());
  const std::vector<uint8_t> mp3 = test::ReadFile(m_App.File("ramp.mp3"));
  ASSERT_GT(mp3.size(), 100u);
  EXPECT_EQ(m_App.ReadIni("quorvane.ini").GetString("Export MP3 Custom", "Bit rate").value_or(""), "192");

  // Without the encoder library: the program's message; the rate shown is
  // the one chosen last.
  platform::SetLibraryReplacement("libmp3lame.so.0", m_App.File("no-such-library.so"));
  // The library now points to a file that does not exist. The rate and the file name are still
  // asked for, and only then does the export fail.
  m_App.AnswerFileDialogs({Path("again.mp3")}, choose(64));
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_MP3));
  // The second dialog opens with 192, the rate picked in the first export and stored in the ini
  // file.
  EXPECT_EQ(shown, (std::vector<int>{128, 192}));
  ASSERT_EQ(m_App.MessageTexts().size(), 1u);
  EXPECT_EQ(m_App.MessageTexts()[0], "Unable to export mp3 file. Make sure lame encoder is installed");
  // The failed export must not leave an empty or partial file under the chosen name.
  EXPECT_FALSE(std::filesystem::exists(m_App.File("again.mp3")));
}

TEST_F(DocumentSave, CancellingTheMp3RateEndsTheExport)
{
  ASSERT_TRUE(OpenRamp("ramp.wav"));
  ASSERT_TRUE(m_App.Trigger(ID_EXPORT_MP3));
  // No answers are queued in this test. The one dialog counted is the rate dialog; a file dialog
  // after it would make the count 2.
  EXPECT_EQ(m_App.DialogCount(), 1) << "no file dialog after Cancel";
}

} // namespace
