/*
 * Checks which object gets a command when several could handle it. With a document open the order
 * is view, document, child frame, then main frame and application, and handlers add their names to
 * one shared log. The fixture opens a.txt before each test, and Run fires one command and hands
 * back the names it logged. Whole logs are compared, so a second handler running would fail a test
 * too.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QStatusBar>

#include "app/AboutDlg.h"
#include "app/MainFrame.h"
#include "framework/Document.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"
#include "tests/app/support/TestDocument.h"

namespace {

class Routing : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here keeps the test body from running, so tests can rely on an open
    // document.
    ASSERT_TRUE(m_App.Start({}, test::MakeTestTemplate));
    m_App.WriteText("a.txt", "sound");
    ASSERT_NE(m_App.App()->OpenDocumentFile(m_App.File("a.txt")), nullptr);
    test::HandledLog().clear();
  }

  std::vector<std::string> Run(unsigned id)
  {
    // The log outlives a command, so old entries must go first; the returned copy is unaffected by
    // later clearing.
    test::HandledLog().clear();
    m_App.Trigger(id);
    return test::HandledLog();
  }

  test::CAppHarness m_App;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(Routing, TheActiveViewComesFirst)
{
  EXPECT_EQ(Run(test::ID_TEST_VIEW_DOC_FRAME), Log{"view"});
}

TEST_F(Routing, TheDocumentComesBeforeItsChildFrame)
{
  EXPECT_EQ(Run(test::ID_TEST_DOC_FRAME), Log{"document"});
}

TEST_F(Routing, TheChildFrameTakesWhatTheViewAndDocumentDoNot)
{
  EXPECT_EQ(Run(test::ID_TEST_FRAME), Log{"frame"});
}

TEST_F(Routing, TheDocumentComesBeforeTheMainFrame)
{
  EXPECT_EQ(Run(ID_VIEW_STATUS_BAR), Log{"document:status bar"});
  EXPECT_TRUE(m_App.Frame()->GetStatusBar()->isVisible()) << "the main frame did not get it";
}

TEST_F(Routing, TheChildFrameComesBeforeTheApplication)
{
  EXPECT_EQ(Run(ID_APP_ABOUT), Log{"frame:about"});
  EXPECT_EQ(m_App.DialogCount(), 0);
}

TEST_F(Routing, WithoutADocumentTheMainFrameAndTheApplicationHandleThem)
{
  m_App.Trigger(ID_WINDOW_CLOSE_ALL);
  // The main frame's handler logs nothing, so the hidden status bar is the evidence that it ran.
  EXPECT_EQ(Run(ID_VIEW_STATUS_BAR), Log{});
  EXPECT_FALSE(m_App.Frame()->GetStatusBar()->isVisible());
  bool about = false;
  m_App.OnDialog([&](QDialog& dialog) {
    about = qobject_cast<CAboutDlg*>(&dialog) != nullptr;
    return 0;
  });
  EXPECT_TRUE(m_App.Trigger(ID_APP_ABOUT));
  EXPECT_TRUE(about);
  EXPECT_FALSE(m_App.IsEnabled(test::ID_TEST_FRAME));
}

TEST_F(Routing, AnUpdateHandlerThatDisablesACommandStopsItsHandler)
{
  EXPECT_FALSE(m_App.IsEnabled(test::ID_TEST_DISABLED_BY_DOC));
  // Trigger is called directly because Run drops its result.
  EXPECT_FALSE(m_App.Trigger(test::ID_TEST_DISABLED_BY_DOC));
  EXPECT_EQ(test::HandledLog(), Log{});
}

TEST_F(Routing, ACommandNobodyHandlesIsDisabled)
{
  EXPECT_FALSE(m_App.IsEnabled(test::ID_TEST_NOBODY));
  EXPECT_FALSE(m_App.Trigger(test::ID_TEST_NOBODY));
}

TEST_F(Routing, TheActiveChildFrameDecides)
{
  m_App.WriteText("b.txt", "other");
  CDocument* b = m_App.App()->OpenDocumentFile(m_App.File("b.txt"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(m_App.Frame()->GetActiveDocument(), b);
  EXPECT_EQ(m_App.Frame()->windowTitle(), "Quorvane - b.txt");
  b->SetTitle("renamed.txt");
  EXPECT_EQ(m_App.Frame()->windowTitle(), "Quorvane - renamed.txt");
  EXPECT_EQ(m_App.Frame()->MDIGetActive()->windowTitle(), "renamed.txt");
  // Two documents are open, yet a single "view" entry is expected.
  EXPECT_EQ(Run(test::ID_TEST_VIEW_DOC_FRAME), Log{"view"});
}
