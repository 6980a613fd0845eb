/*
 * Drives the options commands of the running application: editor configuration, toggles, skins and
 * the colour dialog. A test starts the harness, installs a handler with OnDialog, then triggers a
 * command; the handler runs while the modal dialog is open, works its controls and returns its
 * result. The handler must therefore be in place before the trigger, and where one dialog opens
 * another the same handler answers both. Results are checked in the frame's memory, in the
 * settings files and in the recorded message boxes, and in several tests again after a restart.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <filesystem>
#include <unistd.h>

#include "app/ColorConfigurationDlg.h"
#include "app/EditorConfigurationDlg.h"
#include "app/MainFrame.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"
#include "vst/VstHost.h"

namespace {

using Dlg = CEditorConfigurationDlg;

// Runs the editor configuration with edits typed into its number fields,
// then OK (and Cancel when OK refused). Returns the boxes OK raised.
struct CEditorRun {
  std::vector<std::pair<unsigned, QString>> edits;
  // Set when no message box appeared, not from the dialog's result: it is false too when OK took
  // the values but the file could not be saved.
  bool accepted = false;
  std::vector<std::string> messages;
};

// Types the edits, runs the optional extra step, presses OK and collects the boxes raised
// meanwhile. The extra step comes after the edits and before OK, so it can still change what OK
// sees.
CEditorRun RunEditor(test::CAppHarness& app, std::vector<std::pair<unsigned, QString>> edits,
                     std::function<void(Dlg&)> also = {})
{
  CEditorRun run;
  run.edits = std::move(edits);
  // The harness keeps boxes from earlier steps; counting from here leaves them out of the result.
  const size_t before = app.MessageBoxes().size();
  app.OnDialog([&](QDialog& dialog) {
    auto* editor = qobject_cast<Dlg*>(&dialog);
    if (!editor)
      return 0;
    for (const auto& [id, text] : run.edits)
      editor->GetDlgItem<QLineEdit>(id)->setText(text);
    if (also)
      also(*editor);
    // A refused OK leaves the dialog open, so Cancel has to end it or the modal call would not
    // return.
    editor->ClickOk();
    if (editor->result() != IDOK)
      editor->ClickCancel();
    return editor->result();
  });
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
  EXPECT_TRUE(app.Trigger(ID_OPTIONS_EDITOR_CONFIGURATION));
  for (size_t i = before; i < app.MessageBoxes().size(); ++i)
    run.messages.push_back(app.MessageBoxes()[i].strText.toStdString());
  // The handler refers to locals of this function, so it must be removed before they go out of
  // scope.
  app.OnDialog({});
  run.accepted = run.messages.empty();
  return run;
}

// A skin file with colour 0 = background and, when picture is not null,
// a BMP block holding it as Qt writes BMP files.
std::vector<uint8_t> SkinBytes(COLORREF background, const QImage* picture)
{
  // Lets the real writer produce the file and reads it back, so the header and colour table are
  // not duplicated here.
  CSkinSettings skin;
  skin.SetColor(0, background);
  test::TempDir dir;
  EXPECT_TRUE(skin.WriteSkin(dir.File("s.skin")));
  std::vector<uint8_t> bytes = test::ReadFile(dir.File("s.skin"));
  if (picture) {
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture->save(&buffer, "BMP"));
    test::Bytes block;
    // The block is a four-character id, a 32-bit size and then the data; the size counts the
    // picture alone, without these eight bytes.
    block.Id("BMP ").U32(static_cast<uint32_t>(bmp.size()));
    bytes.insert(bytes.end(), block.Data().begin(), block.Data().end());
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
  }
  return bytes;
}

// Pixel (0, 0) is blue and (1, 0) is red, which exposes swapped colour channels; 8 by 6 exposes
// swapped width and height.
QImage Checker()
{
  QImage image(8, 6, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixelColor(x, y, (x + y) % 2 ? QColor(255, 0, 0) : QColor(0, 0, 255));
  return image;
}

// Answers the next file dialog with path.
void ChooseFile(test::CAppHarness& app, const std::string& path)
{
  // The path is captured by value because the handler runs after this function has returned. It
  // stays installed until another one replaces it.
  app.OnDialog([path](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    if (!files)
      return 0;
    files->selectFile(QString::fromStdString(path));
    // QFileDialog declares accept() protected. Called through QDialog it is accessible, and being
    // virtual it still runs the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
    return files->result();
  });
}

std::string CfgValue(test::CAppHarness& app, const char* key)
{
  return app.ReadIni("quorvane.cfg").GetString("General", key).value_or("<none>");
}

} // namespace

// --- Editor configuration ------------------------------------------------------

TEST(EditorConfiguration, OkTakesTheValuesBackWritesThemAndTheySurviveARestart)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // 1000, 2000 and 499.99 are the largest values tried that must pass; the refusal table below has
  // 1001, 2001 and 500 for the same fields.
  const CEditorRun run = RunEditor(app, {{Dlg::kForwardRewindId, "7"}, {Dlg::kGridLineId, "1000"},
                                         {Dlg::kOutOfWaveId, "2000"}, {Dlg::kVstTempoId, "499.99"}},
                                   [](Dlg& dialog) {
                                     // click() flips a box instead of setting it, so the
                                     // expectations below rely on the check states of a fresh
                                     // start.
                                     dialog.GetDlgItem<QCheckBox>(1009)->click(); // maximized
                                     dialog.GetDlgItem<QCheckBox>(1016)->click(); // paste replace off
                                     dialog.GetDlgItem<QCheckBox>(1018)->click(); // no auto check
                                   });
  ASSERT_TRUE(run.accepted);
  CMainFrame* frame = app.Frame();
  EXPECT_EQ(frame->m_nForwardRewindSpeed, 7);
  EXPECT_EQ(frame->m_Skin.m_nSelectionGridLineNumber, 1000);
  EXPECT_EQ(frame->m_Skin.m_nOutOfWaveSpeed, 2000);
  EXPECT_FLOAT_EQ(frame->m_fVstBpm, 499.99f);
  ASSERT_NE(frame->m_pVstHost, nullptr);
  // The tolerance allows for a tempo held as float, which cannot represent 499.99 exactly.
  EXPECT_NEAR(frame->m_pVstHost->GetTempo(), 499.99, 1e-3);  // plug-ins see the new tempo at once
  EXPECT_EQ(frame->m_Skin.m_bPasteReplace, 0);
  EXPECT_FALSE(frame->m_bAutoCheckForUpdate);
  EXPECT_EQ(CfgValue(app, "ForwardRewindSpeed"), "7");
  EXPECT_EQ(CfgValue(app, "PasteReplace"), "0");
  // The maximized flag lives in quorvane.ini under "Start", apart from the other options, which
  // are in quorvane.cfg.
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("Start", "Maximized").value_or(""), "1");

  ASSERT_TRUE(app.Restart());
  // Fetched again so that the checks below look at the window of the new run.
  frame = app.Frame();
  EXPECT_EQ(frame->m_nForwardRewindSpeed, 7);
  EXPECT_EQ(frame->m_Skin.m_nSelectionGridLineNumber, 1000);
  EXPECT_EQ(frame->m_Skin.m_nOutOfWaveSpeed, 2000);
  EXPECT_EQ(frame->m_Skin.m_bPasteReplace, 0);
  EXPECT_FALSE(frame->m_bAutoCheckForUpdate);
  // The dialog shows what was kept.
  app.OnDialog([](QDialog& dialog) {
    auto* editor = qobject_cast<Dlg*>(&dialog);
    EXPECT_EQ(editor->GetDlgItem<QLineEdit>(Dlg::kForwardRewindId)->text(), "7");
    // The tempo must come back as typed, without the stray digits of its float value.
    EXPECT_EQ(editor->GetDlgItem<QLineEdit>(Dlg::kVstTempoId)->text(), "499.99");
    EXPECT_TRUE(editor->GetDlgItem<QCheckBox>(1009)->isChecked());
    EXPECT_FALSE(editor->GetDlgItem<QCheckBox>(1016)->isChecked());
    editor->ClickCancel();
    return editor->result();
  });
  app.Trigger(ID_OPTIONS_EDITOR_CONFIGURATION);
}

struct BadValueCase {
  unsigned id;
  const char* text;
  // The complete text of the one box expected; a second box would fail the test as well.
  const char* message;
};

class EditorConfigurationRefuses : public testing::TestWithParam<BadValueCase> {};

TEST_P(EditorConfigurationRefuses, ABadNumberKeepsTheDialogOpenAndChangesNothing)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // Comparing the whole file catches a write of any key, not just of the field under test.
  const std::string before = app.ReadText("quorvane.cfg");
  const CEditorRun run = RunEditor(app, {{GetParam().id, GetParam().text}});
  ASSERT_EQ(run.messages, std::vector<std::string>{GetParam().message});
  // 4 is the startup value of both settings.
  EXPECT_EQ(app.Frame()->m_nForwardRewindSpeed, 4);
  EXPECT_EQ(app.Frame()->m_Skin.m_nSelectionGridLineNumber, 4);
  EXPECT_EQ(app.ReadText("quorvane.cfg"), before);
}

// The rows cover both ends of the ranges: 0 fails for speed, grid and tempo, and text that is no
// number gets the same message as a number out of range. The tempo limit is itself refused, since
// 500 fails while 499.99 passes above.
INSTANTIATE_TEST_SUITE_P(
    Values, EditorConfigurationRefuses,
    testing::Values(BadValueCase{Dlg::kForwardRewindId, "0", "Value error"},
                    BadValueCase{Dlg::kForwardRewindId, "abc", "Value error"},
                    BadValueCase{Dlg::kForwardRewindId, "100", "Value error"},
                    BadValueCase{Dlg::kGridLineId, "1001", "Grid line number value error"},
                    BadValueCase{Dlg::kGridLineId, "0", "Grid line number value error"},
                    BadValueCase{Dlg::kOutOfWaveId, "2001", "Out of screen speed value error"},
                    BadValueCase{Dlg::kVstTempoId, "500", "VST host tempo error"},
                    BadValueCase{Dlg::kVstTempoId, "0", "VST host tempo error"}));

TEST(EditorConfiguration, PathEditsAreReadOnlyAndOnlyTheBrowseButtonsChangeThem)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const std::string chosen = app.Folder();
  app.OnDialog([&](QDialog& dialog) {
    // Clicking the browse button below opens a folder dialog from inside this handler, which is
    // then entered again for it. The folder case must be tested first, as the editor code would
    // find a null pointer.
    if (auto* folders = qobject_cast<QFileDialog*>(&dialog)) {
      EXPECT_EQ(folders->windowTitle(), "Choose your directory :");
      EXPECT_EQ(folders->fileMode(), QFileDialog::Directory);
      folders->setDirectory(QString::fromStdString(chosen));
      folders->selectFile(QString::fromStdString(chosen));
      static_cast<QDialog*>(folders)->accept();
      return folders->result();
    }
    auto* editor = qobject_cast<Dlg*>(&dialog);
    for (unsigned id : {Dlg::kVstPathId, Dlg::kSorPathId, Dlg::kSoundPathId, Dlg::kSkinPathId})
      EXPECT_TRUE(editor->GetDlgItem<QLineEdit>(id)->isReadOnly()) << id;
    // Read-only stops the user's typing but not setText, so the field really shows "/typed" when
    // OK is pressed. The frame must still keep its old path, which shows that OK does not take
    // this field's text.
    editor->GetDlgItem<QLineEdit>(Dlg::kVstPathId)->setText("/typed");
    editor->GetDlgItem<QPushButton>(Dlg::kSoundBrowseId)->click();
    EXPECT_EQ(editor->GetDlgItem<QLineEdit>(Dlg::kSoundPathId)->text().toStdString(), chosen);
    editor->ClickOk();
    return editor->result();
  });
  ASSERT_TRUE(app.Trigger(ID_OPTIONS_EDITOR_CONFIGURATION));
  EXPECT_EQ(app.Frame()->m_szVstPathOpen, "c:\\");
  EXPECT_EQ(app.Frame()->m_szSamplePathOpen, chosen);
}

TEST(EditorConfiguration, ResetGivesTheDialogsOwnDefaultsAndCancelKeepsEverything)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // Set directly in memory to a value that differs from the reset value 20, so that showing,
  // resetting and cancelling can be told apart.
  app.Frame()->m_Skin.m_nOutOfWaveSpeed = 77;
  app.OnDialog([](QDialog& dialog) {
    auto* editor = qobject_cast<Dlg*>(&dialog);
    EXPECT_EQ(editor->GetDlgItem<QLineEdit>(Dlg::kOutOfWaveId)->text(), "77");
    editor->GetDlgItem<QPushButton>(Dlg::kResetId)->click();
    EXPECT_EQ(editor->GetDlgItem<QLineEdit>(Dlg::kOutOfWaveId)->text(), "20");
    EXPECT_FALSE(editor->GetDlgItem<QCheckBox>(1015)->isChecked());
    editor->ClickCancel();
    return editor->result();
  });
  ASSERT_TRUE(app.Trigger(ID_OPTIONS_EDITOR_CONFIGURATION));
  EXPECT_EQ(app.Frame()->m_Skin.m_nOutOfWaveSpeed, 77);
}

TEST(EditorConfiguration, ASettingsFileThatCannotBeWrittenIsReportedAndMemoryKeepsTheValues)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // A directory under the file's name makes the write fail whatever the user's permissions. The
  // file has to go first, since the directory cannot be created over it.
  std::filesystem::remove(app.File("quorvane.cfg"));
  std::filesystem::create_directory(app.File("quorvane.cfg"));
  const CEditorRun run = RunEditor(app, {{Dlg::kForwardRewindId, "9"}});
  EXPECT_EQ(run.messages, std::vector<std::string>{"Unable to save file"});
  EXPECT_EQ(app.Frame()->m_nForwardRewindSpeed, 9);
  std::filesystem::remove(app.File("quorvane.cfg"));
}

// --- Options that change memory only -------------------------------------------

TEST(OptionToggles, LoopAndRealTimeAutomationAreCheckedAndNotWritten)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const std::string before = app.ReadText("quorvane.cfg");
  // Loop starts off and real-time automation on, so the two commands test switching in both
  // directions.
  EXPECT_EQ(app.CheckState(ID_OPTIONS_LOOP), 0);
  EXPECT_EQ(app.CheckState(ID_AUTOMATION_REAL_TIME), 1);
  ASSERT_TRUE(app.Trigger(ID_OPTIONS_LOOP));
  ASSERT_TRUE(app.Trigger(ID_AUTOMATION_REAL_TIME));
  EXPECT_EQ(app.CheckState(ID_OPTIONS_LOOP), 1);
  EXPECT_EQ(app.CheckState(ID_AUTOMATION_REAL_TIME), 0);
  EXPECT_TRUE(app.Frame()->m_bLoop);
  EXPECT_EQ(app.ReadText("quorvane.cfg"), before);
  // The next write takes them along.
  ASSERT_TRUE(app.Close());
  EXPECT_EQ(CfgValue(app, "Loop"), "1");
  EXPECT_EQ(CfgValue(app, "PlayVolumeAutomation"), "0");
}

// --- Skins ------------------------------------------------------------------------

TEST(Skins, LoadSkinTakesItsColoursAndTilesItsPictureThenResetGivesGrey)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const QImage picture = Checker();
  // The colour differs from the default grey, so the check below cannot pass without the file
  // being read.
  ASSERT_TRUE(test::WriteFile(app.File("tiles.skin"), SkinBytes(0x00123456, &picture)));
  ChooseFile(app, app.File("tiles.skin"));
  ASSERT_TRUE(app.Trigger(ID_SKIN_LOAD));
  CMainFrame* frame = app.Frame();
  EXPECT_TRUE(app.MessageBoxes().empty());
  EXPECT_EQ(frame->m_Skin.GetColor(0), 0x00123456u);
  EXPECT_EQ(frame->m_szSkinFileName, app.File("tiles.skin"));
  EXPECT_EQ(CfgValue(app, "SkinFileName"), app.File("tiles.skin"));
  const QBrush brush = frame->GetMdiArea()->background();
  ASSERT_EQ(brush.style(), Qt::TexturePattern);
  EXPECT_EQ(brush.textureImage().size(), picture.size());
  // Red at (1, 0) matches Checker; blue here would mean exchanged red and blue channels.
  EXPECT_EQ(brush.textureImage().pixelColor(1, 0), QColor(255, 0, 0));
  // The picture must not be left behind as a separate file beside the settings.
  EXPECT_FALSE(std::filesystem::exists(app.File("quorvane.bmp")));

  ASSERT_TRUE(app.Trigger(ID_SKIN_RESET));
  EXPECT_EQ(frame->m_Skin.GetColor(0), CSkinSettings::Rgb(200, 200, 200));
  // This name stands for having no skin file; a start with it opens nothing, as tested further
  // down.
  EXPECT_EQ(frame->m_szSkinFileName, "c:\\");
  EXPECT_EQ(frame->GetMdiArea()->background().style(), Qt::SolidPattern);
  EXPECT_EQ(frame->GetMdiArea()->background().color(), QColor(150, 150, 150));
  // Reset does not write the settings.
  EXPECT_EQ(CfgValue(app, "SkinFileName"), app.File("tiles.skin"));
}

TEST(Skins, TheSkinOfTheSettingsIsReadAtStartWithItsPicture)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const QImage picture = Checker();
  ASSERT_TRUE(test::WriteFile(app.File("start.skin"), SkinBytes(0x00010203, &picture)));
  // Only the name in memory changes, so the restart has to save it and read it back before the
  // skin can load.
  app.Frame()->m_szSkinFileName = app.File("start.skin");
  ASSERT_TRUE(app.Restart());
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(0), 0x00010203u);
  EXPECT_EQ(app.Frame()->GetMdiArea()->background().style(), Qt::TexturePattern);
}

TEST(Skins, WithTheDefaultNameNoFileIsOpened)
{
  // A skin file literally named like the default, in the current folder.
  test::TempDir cwd;
  // The default name has no leading slash, so on Linux it is a plain relative file name and the
  // current folder decides whether it exists.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(cwd.Path());
  ASSERT_TRUE(test::WriteFile(cwd.File("c:\\"), SkinBytes(0x00ABCDEF, nullptr)));
  test::CAppHarness app;
  const bool started = app.Start();
  // Restored before the ASSERT, because a failed one returns at once and would leave the whole
  // process in a temporary folder about to be deleted.
  std::filesystem::current_path(old);
  ASSERT_TRUE(started);
  EXPECT_EQ(app.Frame()->m_szSkinFileName, "c:\\");
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(0), CSkinSettings::Rgb(200, 200, 200));
}

struct BadSkinCase {
  const char* name;
  std::vector<uint8_t> bytes;
};

class SkinsRefuse : public testing::TestWithParam<BadSkinCase> {};

TEST_P(SkinsRefuse, AFileThatIsNoSkinChangesNothing)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const QImage picture = Checker();
  // A good skin with a picture is loaded first, so "changes nothing" is checked against a state
  // that differs from the defaults.
  ASSERT_TRUE(test::WriteFile(app.File("good.skin"), SkinBytes(0x00445566, &picture)));
  ChooseFile(app, app.File("good.skin"));
  ASSERT_TRUE(app.Trigger(ID_SKIN_LOAD));
  ASSERT_TRUE(test::WriteFile(app.File("bad.skin"), GetParam().bytes));
  ChooseFile(app, app.File("bad.skin"));
  ASSERT_TRUE(app.Trigger(ID_SKIN_LOAD));
  // Counts the boxes of both loads, so it also shows that the good skin raised none.
  ASSERT_EQ(app.MessageBoxes().size(), 1u) << GetParam().name;
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Unable to load file");
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(0), 0x00445566u);
  EXPECT_EQ(app.Frame()->m_szSkinFileName, app.File("good.skin"));
  EXPECT_EQ(CfgValue(app, "SkinFileName"), app.File("good.skin"));
  EXPECT_EQ(app.Frame()->GetMdiArea()->background().style(), Qt::TexturePattern);
}

// 320 bytes is the length of a skin file without a picture, so the first case can be refused only
// for its content; the empty file covers a missing header.
INSTANTIATE_TEST_SUITE_P(Files, SkinsRefuse,
                         testing::Values(BadSkinCase{"wrong header", std::vector<uint8_t>(320, 'x')},
                                         BadSkinCase{"empty", {}}));

TEST(Skins, ASkinPictureThatIsNoBmpLeavesThePlainWorkspace)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // QImage can recognise PNG data by itself, so a plain background below requires that the block
  // is accepted as BMP only. The colours are still taken, as they come before the block.
  ASSERT_TRUE(Checker().save(&buffer, "PNG"));
  std::vector<uint8_t> bytes = SkinBytes(0x00010101, nullptr);
  test::Bytes block;
  block.Id("BMP ").U32(static_cast<uint32_t>(png.size()));
  bytes.insert(bytes.end(), block.Data().begin(), block.Data().end());
  bytes.insert(bytes.end(), png.begin(), png.end());
  ASSERT_TRUE(test::WriteFile(app.File("png.skin"), bytes));
  ChooseFile(app, app.File("png.skin"));
  ASSERT_TRUE(app.Trigger(ID_SKIN_LOAD));
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(0), 0x00010101u);
  EXPECT_EQ(app.Frame()->GetMdiArea()->background().style(), Qt::SolidPattern);
}

// --- Colour dialog --------------------------------------------------------------

TEST(ColorConfiguration, ShowsTheValuesAndOnlyApplyChangesTheFrame)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  std::vector<QString> values;
  app.OnDialog([&](QDialog& dialog) {
    // The Select button opens the colour dialog while this handler is still running, so it is
    // entered a second time and has to tell the two apart.
    if (auto* colors = qobject_cast<QColorDialog*>(&dialog)) {
      colors->setCurrentColor(QColor(1, 2, 3));
      static_cast<QDialog*>(colors)->accept();
      return colors->result();
    }
    auto* config = qobject_cast<CColorConfigurationDlg*>(&dialog);
    auto* list = config->GetDlgItem<QListWidget>(CColorConfigurationDlg::kListId);
    auto* value = config->GetDlgItem<QLineEdit>(CColorConfigurationDlg::kValueId);
    EXPECT_EQ(list->count(), 68);
    EXPECT_EQ(list->item(67)->text(), "VolumeAutomation15");
    list->setCurrentRow(CSkinSettings::kSelectionActive);
    values.push_back(value->text());
    list->setCurrentRow(CSkinSettings::kPlaybar);
    values.push_back(value->text());
    config->GetDlgItem<QPushButton>(CColorConfigurationDlg::kSelectId)->click();
    values.push_back(value->text());
    // Checked while the dialog is still open: the picked colour is in its working copy and must
    // not have reached the frame.
    EXPECT_EQ(app.Frame()->m_Skin.GetColor(CSkinSettings::kPlaybar), CSkinSettings::Rgb(0, 0, 200));
    config->ClickCancel();
    return config->result();
  });
  ASSERT_TRUE(app.Trigger(ID_SKIN_EDITOR_COLORS));
  // The text is hexadecimal in the order red, green, blue: Rgb(0, 0, 200) shows as 0000C8, since
  // 200 is C8.
  EXPECT_EQ(values, (std::vector<QString>{"0A0A0A", "0000C8", "010203"}));
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(CSkinSettings::kPlaybar), CSkinSettings::Rgb(0, 0, 200));

  // Select again, then Apply.
  app.OnDialog([&](QDialog& dialog) {
    if (auto* colors = qobject_cast<QColorDialog*>(&dialog)) {
      colors->setCurrentColor(QColor(1, 2, 3));
      static_cast<QDialog*>(colors)->accept();
      return colors->result();
    }
    auto* config = qobject_cast<CColorConfigurationDlg*>(&dialog);
    // Select works on the current row, so the row must be chosen before the click.
    config->GetDlgItem<QListWidget>(CColorConfigurationDlg::kListId)->setCurrentRow(CSkinSettings::kPlaybar);
    config->GetDlgItem<QPushButton>(CColorConfigurationDlg::kSelectId)->click();
    config->GetDlgItem<QPushButton>(CColorConfigurationDlg::kApplyId)->click();
    config->ClickOk();
    return config->result();
  });
  ASSERT_TRUE(app.Trigger(ID_SKIN_EDITOR_COLORS));
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(CSkinSettings::kPlaybar), CSkinSettings::Rgb(1, 2, 3));
  const std::string skin = app.File("quorvane.skin");
  // Apply saves the colours to quorvane.skin and makes that the current skin, which is how they
  // survive the restart.
  EXPECT_EQ(app.Frame()->m_szSkinFileName, skin);
  EXPECT_EQ(CfgValue(app, "SkinFileName"), skin);
  const std::vector<uint8_t> bytes = test::ReadFile(skin);
  ASSERT_EQ(bytes.size(), 320u);
  // Colours start at byte 40 and take four bytes each, red first, so this byte is the 1 of Rgb(1,
  // 2, 3). The 68 listed colours end at 40 + 4 * 68 = 312, inside the 320 bytes.
  EXPECT_EQ(bytes[40 + 4 * CSkinSettings::kPlaybar], 1);
  // The applied colours come back after a restart.
  ASSERT_TRUE(app.Restart());
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(CSkinSettings::kPlaybar), CSkinSettings::Rgb(1, 2, 3));
}

TEST(ColorConfiguration, SaveAsSkinWritesTheWorkingColoursAndReportsAFailure)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // The handler holds this by reference, so changing it later sends the second run to another path
  // without a new handler.
  std::string target = app.File("mine.skin");
  app.OnDialog([&](QDialog& dialog) {
    if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
      EXPECT_EQ(files->defaultSuffix(), "skin");
      EXPECT_EQ(files->nameFilters().value(0), "Quorvane Skin Files (*.skin)");
      files->selectFile(QString::fromStdString(target));
      static_cast<QDialog*>(files)->accept();
      return files->result();
    }
    auto* config = qobject_cast<CColorConfigurationDlg*>(&dialog);
    // Changes the dialog's working copy directly. Saving must use that copy, while the Cancel
    // afterwards must leave the frame grey.
    config->m_Skin.SetColor(0, 0x00090807);
    config->GetDlgItem<QPushButton>(CColorConfigurationDlg::kSaveAsId)->click();
    config->ClickCancel();
    return config->result();
  });
  ASSERT_TRUE(app.Trigger(ID_SKIN_EDITOR_COLORS));
  CSkinSettings read;
  ASSERT_TRUE(read.ReadSkin(target));
  EXPECT_EQ(read.GetColor(0), 0x00090807u);
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(0), CSkinSettings::Rgb(200, 200, 200));
  EXPECT_TRUE(app.MessageBoxes().empty());

  // The folder "missing" does not exist, so the file cannot be created there.
  target = app.File("missing/folder.skin");
  ASSERT_TRUE(app.Trigger(ID_SKIN_EDITOR_COLORS));
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Unable to save file");
}

TEST(ColorConfiguration, ApplyThatCannotWriteTheSkinSaysSoAndKeepsTheSkinFileName)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // A directory in the place of the skin file makes the write fail.
  std::filesystem::create_directory(app.File("quorvane.skin"));
  app.OnDialog([](QDialog& dialog) {
    auto* config = qobject_cast<CColorConfigurationDlg*>(&dialog);
    config->m_Skin.SetColor(0, 0x00030201);
    config->GetDlgItem<QPushButton>(CColorConfigurationDlg::kApplyId)->click();
    config->ClickOk();
    return config->result();
  });
  ASSERT_TRUE(app.Trigger(ID_SKIN_EDITOR_COLORS));
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Unable to save file");
  // The name must not move to a file that was never written, or the next start would look for it.
  EXPECT_EQ(app.Frame()->m_szSkinFileName, "c:\\");
  // The colours are applied all the same; only the file is missing.
  EXPECT_EQ(app.Frame()->m_Skin.GetColor(0), 0x00030201u);
}
