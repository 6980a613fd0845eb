#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "app/HelpBar.h"
#include "app/MainFrame.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "tests/app/support/AppHarness.h"

namespace {

QStringList MenuTitles(CMainFrame* frame)
{
  QStringList titles;
  for (QAction* action : frame->menuBar()->actions())
    titles << action->text();
  return titles;
}

}  // namespace

TEST(Startup, TheMainWindowShowsWithItsMenusBarsAndWorkspace)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), "Quorvane");
  EXPECT_EQ(MenuTitles(frame), (QStringList{"File", "Edit", "View", "Process", "Effects", "Automation", "Tools",
                                            "Record", "Options", "Window", "Help"}));
  for (unsigned id : CMainFrame::kToolBarIds) {
    QToolBar* bar = frame->GetToolBar(id);
    ASSERT_NE(bar, nullptr) << id;
    EXPECT_TRUE(bar->isVisible()) << id;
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
