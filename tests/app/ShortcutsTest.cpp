/*
 * Drives the shortcut dialog inside a running application and checks what an edit does to the
 * frame's accelerator table, the menu texts and quorvane.keys. Tests that edit keys hand
 * EditShortcuts a function that works the dialog's controls, then look at the frame, the recorded
 * message boxes and the file. Rebind picks its list row through RowOf, so the list must show the
 * commands in the order of CAccelerator::Commands(). Key presses go in as Qt key codes, while the
 * table and the file hold virtual-key numbers such as 81 for Q.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <cstring>
#include <filesystem>

#include "app/Accelerator.h"
#include "app/KeyboardShortcutsDlg.h"
#include "app/MainFrame.h"
#include "framework/KeyMap.h"
#include "res/CommandIds.h"
#include "res/Menus.h"
#include "tests/app/support/AppHarness.h"
#include "tests/app/support/TestDocument.h"

namespace {

using Dlg = CKeyboardShortcutsDlg;

// The row is the command's position in CAccelerator::Commands(), matched by its exact name. An
// unknown name gives -1, which leaves a QListWidget without a current row, so a misspelt name does
// not fail here.
int RowOf(const char* name)
{
  int row = 0;
  for (const CShortcutCommand& command : CAccelerator::Commands()) {
    if (std::string(command.pszName) == name)
      return row;
    ++row;
  }
  return -1;
}

// sendEvent delivers the press before it returns, so callers can check the result on their next
// line. Only a press is sent, no release, and the modifiers exist only inside this event.
void Type(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
}

// Selects the command, captures key, sets the modifier boxes.
void Rebind(Dlg& dialog, const char* name, int qtKey, bool control, bool shift = false, bool alt = false)
{
  // The row comes first because selecting a command loads its present key and modifiers into the
  // controls, which would overwrite anything set earlier.
  dialog.GetDlgItem<QListWidget>(Dlg::kListId)->setCurrentRow(RowOf(name));
  dialog.GetDlgItem<QPushButton>(Dlg::kCaptureId)->click();
  EXPECT_TRUE(dialog.IsCapturing());
  Type(&dialog, qtKey);
  EXPECT_FALSE(dialog.IsCapturing());
  for (auto [id, want] : {std::pair{Dlg::kControlId, control}, {Dlg::kShiftId, shift}, {Dlg::kAltId, alt}}) {
    auto* box = dialog.GetDlgItem<QCheckBox>(id);
    // A click toggles, so a box is clicked only when it differs from the wanted state. Copy starts
    // with Control set, so rebinding it to Ctrl+Q leaves that box alone.
    if (box->isChecked() != want)
      box->click();
  }
}

// The pointer leads into the frame's own table, so fetch it again after an edit instead of keeping
// it. It is null when the command has no entry; tests that dereference it directly rely on a
// command that has one.
const res::ACCEL* FirstEntry(CMainFrame* frame, unsigned command)
{
  const auto& table = frame->GetAccelerators();
  const int index = CAccelerator::FindCommand(command, table.data(), static_cast<int>(table.size()));
  return index < 0 ? nullptr : &table[static_cast<size_t>(index)];
}

QString MenuText(CMainFrame* frame, unsigned command)
{
  return frame->GetCommandAction(command)->text();
}

// The handler is installed before the command is triggered because the dialog runs inside Trigger.
// It is replaced by an empty one at the end, so a later dialog of the same test does not run the
// edit again.
void EditShortcuts(test::CAppHarness& app, std::function<void(Dlg&)> edit, bool ok = true)
{
  app.OnDialog([edit, ok](QDialog& dialog) {
    auto* keys = qobject_cast<Dlg*>(&dialog);
    // Another kind of dialog gets the result 0 and edit is not run on it.
    if (!keys)
      return 0;
    edit(*keys);
    if (ok)
      keys->ClickOk();
    else
      keys->ClickCancel();
    return keys->result();
  });
  EXPECT_TRUE(app.Trigger(ID_OPTIONS_KEYBOARD_SHORTCUTS));
  app.OnDialog({});
}

} // namespace

TEST(Shortcuts, TheDialogShowsTheFirstEntryOfEachCommand)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  EditShortcuts(
      app,
      [](Dlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Keyboard shorcuts");
        auto* list = dialog.GetDlgItem<QListWidget>(Dlg::kListId);
        EXPECT_EQ(list->count(), 49);
        EXPECT_EQ(list->currentRow(), 0);
        // This 49 is a key number, 0x31 or the digit 1, and has nothing to do with the 49 rows
        // counted above.
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(Dlg::kDecimalId)->text(), "49");
        list->setCurrentRow(RowOf("Paste from clipboard"));
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(Dlg::kCharId)->text(), "V");
        // The three fields show one number: V is 0x56, and 5 * 16 + 6 = 86.
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(Dlg::kHexId)->text(), "0x56");
        EXPECT_EQ(dialog.GetDlgItem<QLineEdit>(Dlg::kDecimalId)->text(), "86");
        EXPECT_TRUE(dialog.GetDlgItem<QCheckBox>(Dlg::kControlId)->isChecked());
        EXPECT_TRUE(dialog.GetDlgItem<QCheckBox>(Dlg::kShiftId)->isChecked());
        EXPECT_FALSE(dialog.GetDlgItem<QCheckBox>(Dlg::kAltId)->isChecked());
      },
      false);
  // The dialog was cancelled, and only an accepted edit may create the file.
  EXPECT_FALSE(std::filesystem::exists(app.File("quorvane.keys")));
}

TEST(Shortcuts, CopyOnCtrlQChangesOnlyItsFirstEntryTheMenuAndTheFile)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(MenuText(app.Frame(), ID_EDIT_COPY), "Copy\tCtrl+C");
  EditShortcuts(app, [](Dlg& dialog) { Rebind(dialog, "Copy", Qt::Key_Q, true); });
  const res::ACCEL* copy = FirstEntry(app.Frame(), ID_EDIT_COPY);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->key, 'Q');
  // Copy has two entries, Ctrl+C and Ctrl+Insert. The dialog edits the first, so the second must
  // still lead to Copy while the old Ctrl+C leads to no command, which the lookup reports as 0.
  EXPECT_EQ(FindAccelerator(app.Frame()->GetAccelerators(), res::FVIRTKEY | res::FCONTROL, res::VK_INSERT),
            ID_EDIT_COPY);
  EXPECT_EQ(FindAccelerator(app.Frame()->GetAccelerators(), res::FVIRTKEY | res::FCONTROL, 'C'), 0u);
  EXPECT_EQ(MenuText(app.Frame(), ID_EDIT_COPY), "Copy\tCtrl+Q");
  const platform::CIniDocument keys = app.ReadIni("quorvane.keys");
  // The file stores the key in decimal: Q is 0x51, or 81. A missing key becomes an empty text and
  // fails the comparison.
  EXPECT_EQ(keys.GetString("Copy", "Key").value_or(""), "81");
  EXPECT_EQ(keys.GetString("Copy", "Control").value_or(""), "1");
  EXPECT_EQ(keys.GetString("Copy", "Shift").value_or(""), "0");
  // Every command has its section.
  EXPECT_EQ(keys.Sections().size(), 49u);
}

TEST(Shortcuts, CaptureTakesKeysADialogWouldUseAndIgnoresLoneModifiers)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  std::vector<QString> captured;
  EditShortcuts(
      app,
      [&](Dlg& dialog) {
        int finished = 0;
        QObject::connect(&dialog, &QDialog::finished, [&finished] { ++finished; });
        auto* decimal = dialog.GetDlgItem<QLineEdit>(Dlg::kDecimalId);
        auto* capture = dialog.GetDlgItem<QPushButton>(Dlg::kCaptureId);
        // Qt reports Shift+Tab as Key_Backtab, a code of its own. It must be captured as 9, the
        // same number as plain Tab.
        for (auto [key, modifiers] : {std::pair{int(Qt::Key_Escape), Qt::KeyboardModifiers()},
                                      {int(Qt::Key_Return), Qt::KeyboardModifiers()},
                                      {int(Qt::Key_Tab), Qt::KeyboardModifiers()},
                                      {int(Qt::Key_Backtab), Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
          capture->click();
          Type(&dialog, Qt::Key_Shift, Qt::ShiftModifier);
          EXPECT_TRUE(dialog.IsCapturing()) << "a lone modifier is no key";
          EXPECT_FALSE(capture->isEnabled());
          // Sent to a control: the capture takes it all the same.
          Type(dialog.GetDlgItem<QListWidget>(Dlg::kListId), key, modifiers);
          EXPECT_FALSE(dialog.IsCapturing());
          EXPECT_TRUE(capture->isEnabled());
          captured.push_back(decimal->text());
        }
        // Neither Escape nor Return closed the dialog.
        EXPECT_EQ(finished, 0);
      },
      false);
  EXPECT_EQ(captured, (std::vector<QString>{"27", "13", "9", "9"}));
}

TEST(Shortcuts, ANumberThatIsNoKeyIsNotApplied)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  EditShortcuts(app, [](Dlg& dialog) {
    dialog.GetDlgItem<QListWidget>(Dlg::kListId)->setCurrentRow(RowOf("Open"));
    // 70000 is above 65535; cut to 16 bits it would turn into 4464. The dialog is closed with OK,
    // yet neither the number nor the Alt box clicked after it may reach the table.
    dialog.GetDlgItem<QLineEdit>(Dlg::kDecimalId)->setText("70000");
    dialog.GetDlgItem<QCheckBox>(Dlg::kAltId)->click();
  });
  EXPECT_EQ(FirstEntry(app.Frame(), ID_FILE_OPEN)->key, 'O');
  EXPECT_FALSE(FirstEntry(app.Frame(), ID_FILE_OPEN)->fVirt & res::FALT);
}

// Both changes belong to one OK. Copy on Ctrl+Q would be fine by itself, but the collision of
// Statistics rejects the whole edit, so Copy stays on C too.
TEST(Shortcuts, TwoCommandsOnOneKeyAreRefusedAndNothingChanges)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // Statistics on O, where the output oscilloscope is.
  EditShortcuts(app, [](Dlg& dialog) {
    Rebind(dialog, "Copy", Qt::Key_Q, true);
    Rebind(dialog, "Statistics", Qt::Key_O, false);
  });
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Double entry for shortcuts");
  EXPECT_EQ(FirstEntry(app.Frame(), ID_TOOLS_STATISTICS)->key, 'S');
  EXPECT_EQ(FirstEntry(app.Frame(), ID_EDIT_COPY)->key, 'C');
  EXPECT_FALSE(std::filesystem::exists(app.File("quorvane.keys")));
}

TEST(Shortcuts, OpenReboundToCtrlQOpensTheFileDialogAlsoAfterARestart)
{
  test::CAppHarness app;
  // The template gives Open a handler; without one the command is disabled and the key could not
  // open a dialog.
  ASSERT_TRUE(app.Start({}, test::MakeTestTemplate));
  EditShortcuts(app, [](Dlg& dialog) { Rebind(dialog, "Open", Qt::Key_Q, true); });
  ASSERT_TRUE(app.Restart({}, test::MakeTestTemplate));
  EXPECT_EQ(MenuText(app.Frame(), ID_FILE_OPEN), "Open...\tCtrl+Q");
  int fileDialogs = 0;
  app.OnDialog([&](QDialog& dialog) {
    if (qobject_cast<QFileDialog*>(&dialog))
      ++fileDialogs;
    // Rejecting ends the file dialog without a file, so the test goes on with no document open.
    dialog.reject();
    return dialog.result();
  });
  Type(app.Frame(), Qt::Key_Q, Qt::ControlModifier);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(fileDialogs, 1);
  Type(app.Frame(), Qt::Key_O, Qt::ControlModifier);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(fileDialogs, 1) << "Ctrl+O no longer opens";
}

TEST(Shortcuts, CollidingEntriesOfTheFileAreDroppedWithOneMessage)
{
  test::CAppHarness app;
  // 79 is O, which Open holds, and 78 is N, which New keeps once its own change is dropped. So New
  // and Cut fall back to N and X, while 81, the free Q, is accepted for Save. Two collisions still
  // give one message.
  app.WriteText("quorvane.keys", "[New]\nKey=79\nControl=1\n[Cut]\nKey=78\nControl=1\n[Save]\nKey=81\nControl=1\n");
  ASSERT_TRUE(app.Start());
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Double entry for shortcuts");
  EXPECT_EQ(FirstEntry(app.Frame(), ID_FILE_NEW)->key, 'N');
  EXPECT_EQ(FirstEntry(app.Frame(), ID_EDIT_CUT)->key, 'X');
  EXPECT_EQ(FirstEntry(app.Frame(), ID_FILE_SAVE)->key, 'Q');
  const auto& table = app.Frame()->GetAccelerators();
  EXPECT_FALSE(CAccelerator::HasDuplicates(table.data(), static_cast<int>(table.size())));
}

TEST(Shortcuts, AKeyFileThatCannotBeWrittenIsReportedAndTheKeysStayInMemory)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // A directory with the file's name cannot be opened for writing, whatever the user's rights. It
  // is made after Start, so only the save meets it.
  std::filesystem::create_directory(app.File("quorvane.keys"));
  EditShortcuts(app, [](Dlg& dialog) { Rebind(dialog, "Copy", Qt::Key_Q, true); });
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Unable to save file");
  EXPECT_EQ(FirstEntry(app.Frame(), ID_EDIT_COPY)->key, 'Q');
}

TEST(Shortcuts, TheDefaultTableGivesEveryMenuHintAsTheMenuResourceWritesIt)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  int checked = 0;
  for (const res::CMenuResource& menu : res::Menus())
    for (const res::CMenuItem& item : menu.items) {
      // Separators, submenu titles and entries without a tab have no hint to compare.
      if (!item.pszText || !item.nId || !std::strchr(item.pszText, '\t'))
        continue;
      EXPECT_EQ(MenuText(app.Frame(), item.nId).toStdString(), item.pszText);
      ++checked;
    }
  // Without this count the test would pass even if the loop had skipped every entry.
  EXPECT_GT(checked, 0);
}
