/*
 * Follows a key press from the Qt event to the command it runs. KeyEventToAccel turns an event
 * into a virtual key and flags, FindAccelerator looks these up in a table, and the frame runs the
 * command found. The mapping tests call these functions directly; the later ones start the
 * application and press keys on its widgets. There the harness's dialog count tells whether a
 * command ran.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "framework/KeyMap.h"
#include "res/Accelerators.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"

namespace {

// Sends the press straight to the target, whatever has the focus, then handles pending events so
// that queued work is done before the caller checks. No release is sent.
bool Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  test::CAppHarness::ProcessEvents();
  return press.isAccepted();
}

} // namespace

// A Qt key with its modifiers, and the virtual key and flags it must become.
struct KeyCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  uint16_t virtualKey;
  uint8_t flags;
};

class KeyMapping : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, KeysBecomeTheirVirtualKeyAndFlags)
{
  const KeyCase& c = GetParam();
  QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
  uint8_t flags = 0;
  uint16_t key = 0;
  ASSERT_TRUE(KeyEventToAccel(event, flags, key));
  EXPECT_EQ(key, c.virtualKey);
  EXPECT_EQ(flags, c.flags);
}

// Qt and the table name some keys differently. Shift+Tab arrives as Backtab and Shift+1 as the
// exclamation mark, and both go back to the unshifted key plus FSHIFT. The keypad modifier turns 1
// into the numpad key, yet leaves Down as VK_DOWN, because Qt may set that modifier on arrow keys
// too.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapping,
    testing::Values(KeyCase{Qt::Key_O, Qt::ControlModifier, 'O', res::FVIRTKEY | res::FCONTROL},
                    KeyCase{Qt::Key_1, Qt::NoModifier, '1', res::FVIRTKEY},
                    KeyCase{Qt::Key_1, Qt::KeypadModifier, res::VK_NUMPAD0 + 1, res::FVIRTKEY},
                    KeyCase{Qt::Key_Backtab, Qt::ShiftModifier, res::VK_TAB, res::FVIRTKEY | res::FSHIFT},
                    KeyCase{Qt::Key_Tab, Qt::NoModifier, res::VK_TAB, res::FVIRTKEY},
                    KeyCase{Qt::Key_F5, Qt::NoModifier, res::VK_F1 + 4, res::FVIRTKEY},
                    KeyCase{Qt::Key_H, Qt::AltModifier, 'H', res::FVIRTKEY | res::FALT},
                    KeyCase{Qt::Key_Down, Qt::ControlModifier | Qt::KeypadModifier, res::VK_DOWN,
                            res::FVIRTKEY | res::FCONTROL},
                    KeyCase{Qt::Key_Exclam, Qt::ShiftModifier, '1', res::FVIRTKEY | res::FSHIFT},
                    KeyCase{Qt::Key_PageDown, Qt::NoModifier, res::VK_NEXT, res::FVIRTKEY},
                    KeyCase{Qt::Key_MediaTogglePlayPause, Qt::NoModifier, res::VK_MEDIA_PLAY_PAUSE,
                            res::FVIRTKEY},
                    KeyCase{Qt::Key_Space, Qt::NoModifier, res::VK_SPACE, res::FVIRTKEY}));

TEST(KeyMapping, AModifierAloneIsNoKey)
{
  // Pressing Shift by itself arrives as a key event of its own. It must be refused, or it would be
  // looked up before the real key follows.
  QKeyEvent event(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  uint8_t flags = 0;
  uint16_t key = 0;
  EXPECT_FALSE(KeyEventToAccel(event, flags, key));
}

TEST(KeyMapping, EveryKeyOfTheMainTableCanBeTyped)
{
  const auto table = res::MainFrameAccelerators();
  for (const res::ACCEL& entry : table) {
    // Goes the way back: the entry's virtual key becomes a Qt key, an event is built from it, and
    // the lookup must lead to the entry's command again.
    const int qtKey = VirtualKeyToQtKey(entry.key);
    ASSERT_NE(qtKey, Qt::Key_unknown) << "virtual key " << entry.key;
    Qt::KeyboardModifiers modifiers;
    if (entry.fVirt & res::FSHIFT)
      modifiers |= Qt::ShiftModifier;
    if (entry.fVirt & res::FCONTROL)
      modifiers |= Qt::ControlModifier;
    if (entry.fVirt & res::FALT)
      modifiers |= Qt::AltModifier;
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
    uint8_t flags = 0;
    uint16_t key = 0;
    ASSERT_TRUE(KeyEventToAccel(event, flags, key));
    // A new entry that repeats another command's key and modifiers fails here, since the lookup
    // returns the earlier command.
    const unsigned found = FindAccelerator(table, flags, key);
    // The first entry of a key wins; Copy and Paste have two keys each.
    EXPECT_EQ(found, entry.cmd) << "key " << entry.key << " flags " << int(entry.fVirt);
  }
}

TEST(KeyMapping, TheFirstMatchingEntryWinsAndModifiersMustMatchExactly)
{
  // Three entries on F9, which is VK_F1 + 8. The first carries FNOINVERT and is still found
  // without it, so that flag plays no part in the match.
  const std::vector<res::ACCEL> table = {{res::FVIRTKEY | res::FNOINVERT, res::VK_F1 + 8, 100},
                                         {res::FVIRTKEY, res::VK_F1 + 8, 200},
                                         {res::FVIRTKEY | res::FSHIFT, res::VK_F1 + 8, 300}};
  EXPECT_EQ(FindAccelerator(table, res::FVIRTKEY, res::VK_F1 + 8), 100u);
  EXPECT_EQ(FindAccelerator(table, res::FVIRTKEY | res::FSHIFT, res::VK_F1 + 8), 300u);
  // 0 stands for no match, so it cannot serve as a command number in a table.
  EXPECT_EQ(FindAccelerator(table, res::FVIRTKEY | res::FCONTROL, res::VK_F1 + 8), 0u);
}

TEST(Accelerators, AKeyRunsItsCommandThroughTheRoute)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // A table of one entry keeps the test independent of the default keys.
  app.Frame()->SetAccelerators({{res::FVIRTKEY | res::FNOINVERT, res::VK_F1 + 8, ID_APP_ABOUT}});
  bool about = false;
  app.OnDialog([&](QDialog& dialog) {
    about = qobject_cast<CAboutDlg*>(&dialog) != nullptr;
    return 0;
  });
  // The press goes to the MDI area and not to the frame, so the frame has to catch keys sent to
  // its children.
  EXPECT_TRUE(Press(app.Frame()->GetMdiArea(), Qt::Key_F9));
  EXPECT_TRUE(about);
  EXPECT_EQ(app.DialogCount(), 1);
  Press(app.Frame()->GetMdiArea(), Qt::Key_F9, Qt::ShiftModifier);
  EXPECT_EQ(app.DialogCount(), 1) << "Shift+F9 is another key";
}

TEST(Accelerators, ADisabledCommandsKeyDoesNothing)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // The test means something only while Open is disabled; were it enabled, Ctrl+O could rightly
  // open a dialog.
  ASSERT_FALSE(app.IsEnabled(ID_FILE_OPEN));
  Press(app.Frame(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(app.DialogCount(), 0);
}

TEST(Accelerators, KeysInADialogAreTheDialogs)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.Frame()->SetAccelerators({{res::FVIRTKEY, res::VK_F1 + 8, ID_APP_ABOUT}});
  // The dialog is a child of the frame, so being below the frame in the parent chain must not be
  // enough for its table to apply.
  QDialog dialog(app.Frame());
  auto* edit = new QLineEdit(&dialog);
  dialog.show();
  Press(edit, Qt::Key_F9);
  EXPECT_EQ(app.DialogCount(), 0);
}

TEST(Accelerators, TheDefaultTableIsLoaded)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const auto table = res::MainFrameAccelerators();
  const auto& loaded = app.Frame()->GetAccelerators();
  // Sizes are compared first because the loop indexes both tables with the same i.
  ASSERT_EQ(loaded.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(loaded[i].key, table[i].key);
    EXPECT_EQ(loaded[i].cmd, table[i].cmd);
    EXPECT_EQ(loaded[i].fVirt, table[i].fVirt);
  }
}
