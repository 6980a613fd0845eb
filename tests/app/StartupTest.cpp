/*
 * Starts the application without documents and checks the frame it builds: menus, bars, status
 * panes, icons and which commands are enabled. Commands are run through the harness or by sending
 * the signals a user's action would cause, and the result is read from the frame's widgets.
 * Dialogs and popup menus are answered by installed functions, so nothing waits for a user. No
 * test here registers a document template, which is why New and Open count as commands without a
 * handler.
 */
#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <memory>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include "app/HelpBar.h"
#include "app/MainFrame.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "tests/app/support/AppHarness.h"

namespace {

// The titles keep their order from left to right, so the comparison also covers the order of the
// menus.
QStringList MenuTitles(CMainFrame* frame)
{
  QStringList titles;
  for (QAction* action : frame->menuBar()->actions())
    titles << action->text();
  return titles;
}

} // namespace

TEST(Startup, TheMainWindowShowsWithItsMenusBarsAndWorkspace)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "Quorvane");
  EXPECT_EQ(MenuTitles(frame), (QStringList{"File", "Edit", "View", "Process", "Effects", "Automation",
                                            "Tools", "Record", "Options", "Window", "Help"}));
  for (unsigned id : CMainFrame::kToolBarIds) {
    QToolBar* bar = frame->GetToolBar(id);
    ASSERT_NE(bar, nullptr) << id;
    EXPECT_TRUE(bar->isVisible()) << id;
    // Qt identifies toolbars by object name when it saves and restores a window's layout. The
    // names must therefore be unique and stay the same between runs; bar 128 is Bar128.
    EXPECT_EQ(bar->objectName(), QStringLiteral("Bar%1").arg(id));
  }
  ASSERT_NE(frame->GetHelpBar(), nullptr);
  EXPECT_TRUE(frame->GetHelpBar()->isVisible());
  EXPECT_EQ(frame->toolBarArea(frame->GetHelpBar()), Qt::BottomToolBarArea);
  ASSERT_NE(frame->GetStatusBar(), nullptr);
  EXPECT_TRUE(frame->GetStatusBar()->isVisible());
  EXPECT_EQ(frame->GetStatusText(), "Ready");
  EXPECT_EQ(frame->GetMdiArea()->background().color(), QColor(150, 150, 150));
}

TEST(Startup, ToolbarButtonsWithoutAHandlerAreGreyed)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // The commands the main frame handles without a document.
  const std::set<unsigned> handled = {ID_APP_ABOUT,
                                      ID_OPTIONS_EDITOR_CONFIGURATION,
                                      ID_OPTIONS_AUDIO_CONFIGURATION,
                                      ID_OPTIONS_AUDIO_OUT_ROUTING,
                                      ID_OPTIONS_MIDI_CONFIGURATION,
                                      ID_OPTIONS_LOOP,
                                      ID_AUTOMATION_REAL_TIME,
                                      ID_EDIT_PASTE_NEW_FILE,
                                      ID_EDIT_PASTE_CLIPBOARD_NEW,
                                      ID_OPTIONS_SELECTION_GRID_LINES,
                                      ID_OPTIONS_SNAP_ZERO,
                                      ID_AUTOMATION_LOCK,
                                      ID_LOOP_LOCK,
                                      ID_MARKER_LOCK,
                                      ID_TOOLS_EDIT_SINGLE_SAMPLE,
                                      ID_TOOLS_INPUT_OSCILLOSCOPE,
                                      ID_TOOLS_OUTPUT_OSCILLOSCOPE,
                                      ID_RECORD_START,
                                      ID_RECORD_MONITOR};
  for (unsigned id : CMainFrame::kToolBarIds)
    for (QAction* action : app.Frame()->GetToolBar(id)->actions()) {
      const unsigned command = CFrameWnd::CommandOf(action);
      // Separators and other actions without a command give 0 and have no handler to check.
      if (!command)
        continue;
      // The check works both ways: a button in the set must be enabled and any other must be
      // greyed. A new frame handler for a toolbar command therefore also needs an entry in the set
      // above.
      EXPECT_EQ(action->isEnabled(), handled.count(command) == 1) << "toolbar " << id << " button " << command;
    }
}

namespace {

// The title must match exactly. Without a match the result is null, and a menu bar action that has
// no menu gives null too.
QMenu* TopMenu(CMainFrame* frame, const QString& title)
{
  for (QAction* action : frame->menuBar()->actions())
    if (action->text() == title)
      return action->menu();
  return nullptr;
}

// Only direct entries are searched, not those of submenus. Callers that use the result unchecked
// rely on the command being in this menu.
QAction* MenuEntry(QMenu* menu, unsigned id)
{
  for (QAction* action : menu->actions())
    if (CFrameWnd::CommandOf(action) == id)
      return action;
  return nullptr;
}

} // namespace

// Positions are compared with each other instead of with pixel values, because button and bar
// sizes depend on the style and font in use.
TEST(Startup, TheToolbarsDockInTheirDefaultRows)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  auto y = [&](unsigned id) { return frame->GetToolBar(id)->geometry().y(); };
  auto x = [&](unsigned id) { return frame->GetToolBar(id)->geometry().x(); };
  const std::vector<unsigned> first = {128, 212, 161, 199, 193};
  const std::vector<unsigned> second = {134, 155, 153};
  for (unsigned id : first) {
    EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(id)), Qt::TopToolBarArea) << id;
    EXPECT_EQ(y(id), y(128)) << id << " is on the first row";
  }
  // Each bar is compared with the one before it, so the list order is the expected order from left
  // to right.
  for (size_t i = 1; i < first.size(); ++i)
    EXPECT_GT(x(first[i]), x(first[i - 1])) << first[i] << " right of " << first[i - 1];
  for (unsigned id : second) {
    EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(id)), Qt::TopToolBarArea) << id;
    EXPECT_EQ(y(id), y(134)) << id << " is on the second row";
  }
  // Rows are told apart by their y alone: the second must lie below the first.
  EXPECT_GT(y(134), y(128));
  EXPECT_GT(x(155), x(134));
  EXPECT_GT(x(153), x(155));
  EXPECT_EQ(frame->toolBarArea(frame->GetToolBar(148)), Qt::BottomToolBarArea);
  // The help bar shares the bottom row with bar 148 and sits to its right.
  EXPECT_EQ(frame->GetHelpBar()->geometry().y(), y(148));
  EXPECT_GT(frame->GetHelpBar()->geometry().x(), x(148));
}

TEST(Startup, TheStatusBarHasAMessagePaneAndThreeIndicators)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  QStatusBar* bar = app.Frame()->GetStatusBar();
  // findChild looks the panes up by object name, so this depends on the names given to the labels
  // and not on their texts.
  EXPECT_NE(bar->findChild<QLabel*>("CAP"), nullptr);
  EXPECT_NE(bar->findChild<QLabel*>("NUM"), nullptr);
  EXPECT_NE(bar->findChild<QLabel*>("SCRL"), nullptr);
  app.Frame()->SetStatusText("Loading 50%");
  EXPECT_EQ(app.Frame()->GetStatusText(), "Loading 50%");
}

TEST(Startup, CommandsWithoutAHandlerAreDisabledAndDoNotRun)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  for (unsigned id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_COPY, ID_PROCESS_FADE_IN,
                      ID_TRANSPORT_PLAY, ID_FILE_MRU_FILE1}) {
    EXPECT_FALSE(app.IsEnabled(id)) << id;
    // Trigger must refuse the command and return false, so being disabled is more than a matter of
    // looks.
    EXPECT_FALSE(app.Trigger(id)) << id;
  }
  // These are only asked for their state and not run. Running ID_APP_EXIT, for one, would destroy
  // the frame in the middle of the test.
  for (unsigned id : {ID_APP_ABOUT, ID_APP_EXIT, ID_WINDOW_CLOSE_ALL, ID_FILE_PRINT_SETUP, ID_VIEW_TOOLBAR,
                      ID_VIEW_STATUS_BAR, ID_VIEW_ZOOM_TOOLBAR, ID_HELP_CHECK_UPDATE, ID_HELP_WEBSITE,
                      ID_OPTIONS_KEYBOARD_SHORTCUTS, ID_SKIN_LOAD, ID_SKIN_RESET, ID_SKIN_EDITOR_COLORS,
                      ID_VST_RACK, ID_VST_PROCESSING, ID_VST_APPLY, ID_VIEW_VST_TOOLBAR, ID_VIEW_VU_METER,
                      ID_VIEW_OUTPUT_VOLUME, ID_OPTIONS_MIDI_CONFIGURATION,
                      ID_OPTIONS_AUDIO_CONFIGURATION, ID_OPTIONS_AUDIO_OUT_ROUTING})
    EXPECT_TRUE(app.IsEnabled(id)) << id;
}

TEST(Startup, MenuEntriesAreUpdatedWhenTheMenuOpens)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  QMenu* file = TopMenu(app.Frame(), "File");
  ASSERT_NE(file, nullptr);
  // Emitting the signal does what opening the menu would do, without showing it. The entries get
  // their state at this moment, so they have to be read after it.
  emit file->aboutToShow();
  EXPECT_FALSE(MenuEntry(file, ID_FILE_OPEN)->isEnabled());
  EXPECT_TRUE(MenuEntry(file, ID_APP_EXIT)->isEnabled());
  QAction* recent = MenuEntry(file, ID_FILE_MRU_FILE1);
  ASSERT_NE(recent, nullptr);
  // With no recent files the entry stays in the menu as a greyed placeholder with its own text.
  EXPECT_TRUE(recent->isVisible());
  EXPECT_FALSE(recent->isEnabled());
  EXPECT_EQ(recent->text(), "Recent File");
  QMenu* view = TopMenu(app.Frame(), "View");
  emit view->aboutToShow();
  QAction* status = MenuEntry(view, ID_VIEW_STATUS_BAR);
  // Checkable and checked are tested separately, since an action that is not checkable never shows
  // a mark.
  EXPECT_TRUE(status->isCheckable());
  EXPECT_TRUE(status->isChecked());
  EXPECT_EQ(MenuEntry(view, ID_VIEW_TOOLBAR)->text(), "Default Toolbar");
}

TEST(Startup, ViewTogglesHideAndShowTheirBars)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  // Each pair holds a view command and the id of the toolbar it shows or hides.
  const std::vector<std::pair<unsigned, unsigned>> toggles = {
      {ID_VIEW_TOOLBAR, 128},        {ID_VIEW_OPTION_TOOLBAR, 212},  {ID_VIEW_PLAYER_TOOLBAR, 134},
      {ID_VIEW_ZOOM_TOOLBAR, 148},   {ID_VIEW_PROCESS_TOOLBAR, 153}, {ID_VIEW_TOOLS_TOOLBAR, 155},
      {ID_VIEW_MARKER_TOOLBAR, 161}, {ID_VIEW_LOOP_TOOLBAR, 199},    {ID_VIEW_AUTOMATION_TOOLBAR, 193}};
  for (const auto& [command, bar] : toggles) {
    EXPECT_EQ(app.CheckState(command), 1) << command;
    // Each command runs twice, so the bar ends up as it began and the check mark is seen to follow
    // it both ways.
    ASSERT_TRUE(app.Trigger(command));
    EXPECT_FALSE(frame->GetToolBar(bar)->isVisible()) << bar;
    EXPECT_EQ(app.CheckState(command), 0) << command;
    ASSERT_TRUE(app.Trigger(command));
    EXPECT_TRUE(frame->GetToolBar(bar)->isVisible()) << bar;
    EXPECT_EQ(app.CheckState(command), 1) << command;
  }
  ASSERT_TRUE(app.Trigger(ID_VIEW_STATUS_BAR));
  EXPECT_FALSE(frame->GetStatusBar()->isVisible());
  EXPECT_EQ(app.CheckState(ID_VIEW_STATUS_BAR), 0);
}

TEST(Startup, PrintSetupRunsThePageSetupDialog)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  QString seen;
  // The handler notes the class of the dialog and returns 0 as its result, so no page setup has to
  // be filled in.
  app.OnDialog([&](QDialog& dialog) {
    seen = QString::fromLatin1(dialog.metaObject()->className());
    return 0;
  });
  ASSERT_TRUE(app.Trigger(ID_FILE_PRINT_SETUP));
  EXPECT_EQ(seen, "QPageSetupDialog");
}

TEST(Startup, ExitClosesTheMainWindow)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // A QPointer turns null when its object is destroyed. The check below thus proves that the frame
  // is gone when Trigger returns, not merely hidden.
  QPointer<CMainFrame> frame = app.Frame();
  ASSERT_TRUE(app.Trigger(ID_APP_EXIT));
  EXPECT_TRUE(frame.isNull());
}

TEST(Startup, EveryToolbarButtonHasADrawnIcon)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  for (unsigned id : CMainFrame::kToolBarIds)
    for (QAction* action : app.Frame()->GetToolBar(id)->actions()) {
      if (!CFrameWnd::CommandOf(action))
        continue;
      const QImage image = action->icon().pixmap(16, 16).toImage();
      ASSERT_FALSE(image.isNull()) << CFrameWnd::CommandOf(action);
      int opaque = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
      EXPECT_GT(opaque, 8) << "icon of command " << CFrameWnd::CommandOf(action);
      EXPECT_FALSE(action->toolTip().isEmpty());
    }
  EXPECT_FALSE(app.Frame()->windowIcon().isNull());
}

TEST(Startup, PopupMenusAreBuiltFromTheirResourceAndRouteThroughTheFrame)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // The caller owns the menu. It is declared after app and so is deleted first, while the frame
  // still exists.
  std::unique_ptr<QMenu> menu(app.Frame()->CreatePopupMenu(IDR_POPUP_DEFAULT, app.Frame()));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Popup Default");
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator())
      texts << action->text();
  EXPECT_EQ(texts, (QStringList{"Cut", "Copy", "Paste", "Paste and mix", "Paste in new file", "Trim crop",
                                "Create marker", "Mark selection", "Mute", "Volume", "Properties"}));
  // An id without a menu resource gives null, not an empty menu.
  EXPECT_EQ(app.Frame()->CreatePopupMenu(12345, app.Frame()), nullptr);

  QStringList shown;
  // Starts as true so that the last check fails if the hook never runs or the entry was not
  // updated.
  bool cutEnabled = true;
  // The hook takes the user's place: it receives the finished menu and returns the chosen command,
  // which TrackPopupMenu hands back to its caller.
  SetPopupMenuHook([&](QMenu& popup) {
    for (QAction* action : popup.actions()) {
      shown << action->text();
      if (CFrameWnd::CommandOf(action) == ID_EDIT_CUT)
        cutEnabled = action->isEnabled();
    }
    return ID_EDIT_CUT;
  });
  EXPECT_EQ(app.Frame()->TrackPopupMenu(IDR_POPUP_DEFAULT, QPoint(10, 10)), ID_EDIT_CUT);
  // The hook refers to locals of this test, so it is removed before they go out of scope.
  SetPopupMenuHook({});
  EXPECT_TRUE(shown.contains("Cut"));
  EXPECT_FALSE(cutEnabled) << "the entries were updated before the menu showed";
}
