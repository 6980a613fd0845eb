/*
 * Closes the application in different ways and checks what it stores, what the next start reads
 * back, and that frame threads end first. A test starts a CAppHarness, changes the frame or plants
 * files, then calls Close or Restart and looks at the files, the message boxes or the new frame.
 * The harness keeps its files across a restart, which is how placement, bars and settings pass
 * from one run to the next. A restart builds a new frame, so app.Frame() has to be asked again
 * afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/MainFrame.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"
#include "tests/app/support/TestDocument.h"

namespace {

// The names stay in the order Keys() gives them, so the tests also check the order in which the
// keys were written.
std::vector<std::string> KeyNames(const platform::CIniDocument& ini, const char* section)
{
  std::vector<std::string> names;
  for (const auto& [key, value] : ini.Keys(section))
    names.push_back(key);
  return names;
}

// A missing key reads as -999, which fails the comparison with a plain value. Text that is not a
// number makes std::stoi throw, which also fails the test.
int IniInt(const platform::CIniDocument& ini, const char* section, const char* key)
{
  return std::stoi(ini.GetString(section, key).value_or("-999"));
}

bool Exists(const std::string& path)
{
  return std::filesystem::exists(path);
}

} // namespace

TEST(Shutdown, AFreshStartWritesTheSettingsFileKeyByKey)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Close());
  const auto golden = test::ReadFile(std::string(QUORVANE_SOURCE_DIR) + "/tests/state/golden/quorvane.cfg");
  // An unreadable or empty reference file must stop the test here, or an equally empty settings
  // file would compare as equal.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(app.ReadText("quorvane.cfg"), std::string(golden.begin(), golden.end()));
}

TEST(Shutdown, AFreshStartWritesTheProfileKeyByKey)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // Taken before Close, because the frame does not outlive it.
  const QRect normal = app.Frame()->normalGeometry();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(app.Close());
  const platform::CIniDocument ini = app.ReadIni("quorvane.ini");
  // The update check's start counter comes first, from the main frame's
  // construction.
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"General", "Start", "QuorvaneState", "Last Opened"}));
  EXPECT_EQ(IniInt(ini, "General", "Auto check counter"), 1);
  EXPECT_EQ(KeyNames(ini, "Start"),
            (std::vector<std::string>{"Maximized", "Status", "Top", "Left", "Bottom", "Right"}));
  EXPECT_EQ(IniInt(ini, "Start", "Maximized"), 0);
  EXPECT_EQ(IniInt(ini, "Start", "Status"), 1);
  EXPECT_EQ(IniInt(ini, "Start", "Left"), normal.x() - work.x());
  EXPECT_EQ(IniInt(ini, "Start", "Top"), normal.y() - work.y());
  // Positions are stored relative to the available screen area. Right is left plus width, one more
  // than QRect::right() gives: a window at x 40 that is 600 wide, with the area starting at 0,
  // stores 640, not 639.
  EXPECT_EQ(IniInt(ini, "Start", "Right"), normal.x() + normal.width() - work.x());
  EXPECT_EQ(IniInt(ini, "Start", "Bottom"), normal.y() + normal.height() - work.y());
  EXPECT_EQ(KeyNames(ini, "QuorvaneState"), (std::vector<std::string>{"Layout"}));
  EXPECT_EQ(KeyNames(ini, "Last Opened"), (std::vector<std::string>{"Ok", "Number"}));
  EXPECT_EQ(IniInt(ini, "Last Opened", "Ok"), 1);
  EXPECT_EQ(IniInt(ini, "Last Opened", "Number"), 0);
}

TEST(Shutdown, TheWindowComesBackWhereItWas)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.Frame()->setGeometry(40, 50, 600, 400);
  // The new geometry has to be processed before the restart, since the close stores what the
  // window has by then.
  test::CAppHarness::ProcessEvents();
  ASSERT_TRUE(app.Restart());
  EXPECT_EQ(app.Frame()->geometry(), QRect(40, 50, 600, 400));
  EXPECT_FALSE(app.Frame()->isMaximized());
}

TEST(Shutdown, AMaximizedWindowStartsMaximizedAndAMinimizedCloseKeepsThePreviousPlacement)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // The normal size is set before maximizing, so the window has a known rectangle to go back to.
  app.Frame()->setGeometry(40, 50, 600, 400);
  app.Frame()->showMaximized();
  test::CAppHarness::ProcessEvents();
  ASSERT_TRUE(app.Restart());
  EXPECT_TRUE(app.Frame()->isMaximized());
  EXPECT_EQ(IniInt(app.ReadIni("quorvane.ini"), "Start", "Status"), 3);
  // This is the value written by the first close. The minimized close below must leave it as it
  // is.
  const std::string before = app.ReadIni("quorvane.ini").GetString("Start", "Right").value_or("");
  app.Frame()->showMinimized();
  test::CAppHarness::ProcessEvents();
  ASSERT_TRUE(app.Close());
  const platform::CIniDocument ini = app.ReadIni("quorvane.ini");
  EXPECT_EQ(IniInt(ini, "Start", "Status"), 3) << "a minimized close writes no placement";
  EXPECT_EQ(ini.GetString("Start", "Right").value_or(""), before);
}

struct SavedStartCase {
  const char* keys;
  bool expectSaved; // the saved rectangle is used
  // Both are compared only when expectSaved is true; the other cases just carry zeros.
  int x, y;         // -1: pulled in to leave the minimum window size on screen
};

class ShutdownSavedStart : public testing::TestWithParam<SavedStartCase> {};

TEST_P(ShutdownSavedStart, ASavedPlacementThatWouldHideTheWindowIsNotUsed)
{
  test::CAppHarness app;
  app.WriteText("quorvane.ini", std::string("[Start]\n") + GetParam().keys);
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_FALSE(frame->isMinimized());
  // Every case must end with a visible window that touches the screen. The exact position is
  // checked only where the saved one counts.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(screen.intersects(frame->geometry())) << "the window is on the screen";
  if (GetParam().expectSaved) {
    // A negative expectation means the far edge less the minimum size. On a screen 1920 wide with
    // a minimum width of, say, 300, the left edge would be at 1620.
    const int x =
        GetParam().x >= 0 ? GetParam().x : screen.x() + screen.width() - CMainFrame::kMinWindowWidth;
    const int y =
        GetParam().y >= 0 ? GetParam().y : screen.y() + screen.height() - CMainFrame::kMinWindowHeight;
    EXPECT_EQ(frame->geometry().topLeft(), QPoint(x, y));
  }
}

// The first three cases share a rectangle of 400 by 300 and show that Status 0, 1 and 2 all use
// it. The next three are refused: a left edge at -500, a missing Right, and a Bottom of 10 above a
// Top of 310. The last lies far outside the screen but is well formed, so it is moved in instead
// of refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShutdownSavedStart,
    testing::Values(SavedStartCase{"Status=1\nTop=10\nLeft=20\nBottom=310\nRight=420\n", true, 20, 10},
                    SavedStartCase{"Status=0\nTop=10\nLeft=20\nBottom=310\nRight=420\n", true, 20, 10},
                    SavedStartCase{"Status=2\nTop=10\nLeft=20\nBottom=310\nRight=420\n", true, 20, 10},
                    SavedStartCase{"Status=1\nTop=10\nLeft=-500\nBottom=310\nRight=420\n", false, 0, 0},
                    SavedStartCase{"Status=1\nTop=10\nLeft=20\nBottom=310\n", false, 0, 0},
                    SavedStartCase{"Status=1\nTop=310\nLeft=20\nBottom=10\nRight=420\n", false, 0, 0},
                    SavedStartCase{"Status=1\nTop=9000\nLeft=9000\nBottom=9300\nRight=9400\n", true, -1,
                                   -1}));

TEST(Shutdown, ABarHiddenAtExitIsHiddenAtTheNextStart)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Trigger(ID_VIEW_MARKER_TOOLBAR));
  ASSERT_TRUE(app.Restart());
  // 161 is the bar this command toggles. Bar 128 below was not touched and shows that hiding one
  // bar does not hide the others.
  EXPECT_FALSE(app.Frame()->GetToolBar(161)->isVisible());
  EXPECT_EQ(app.CheckState(ID_VIEW_MARKER_TOOLBAR), 0);
  EXPECT_TRUE(app.Frame()->GetToolBar(128)->isVisible());
  // Without the saved layout the bars come back as they dock by default.
  ASSERT_TRUE(app.Close());
  platform::CIniDocument ini = app.ReadIni("quorvane.ini");
  // The section is removed between Close and Start: a close writes the layout again, and a start
  // has already read it.
  ini.DeleteSection("QuorvaneState");
  ASSERT_TRUE(ini.Save(app.File("quorvane.ini")));
  ASSERT_TRUE(app.Start());
  EXPECT_TRUE(app.Frame()->GetToolBar(161)->isVisible());
}

TEST(Shutdown, ADamagedBarLayoutLeavesTheDefaultLayout)
{
  test::CAppHarness app;
  // The value is not a layout that a close has stored. Restoring it must fail without hiding a
  // bar, so the bars appear as on a fresh start.
  app.WriteText("quorvane.ini", "[QuorvaneState]\nLayout=bm90IGEgbGF5b3V0\n");
  ASSERT_TRUE(app.Start());
  for (unsigned id : CMainFrame::kToolBarIds)
    EXPECT_TRUE(app.Frame()->GetToolBar(id)->isVisible()) << id;
}

TEST(Shutdown, TheRecordingQuestionCanKeepTheProgramOpen)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.Frame()->m_bRecording = true;
  // The answer is queued before Close, because the question is asked and answered while Close
  // runs.
  app.AnswerMessageBoxes({IDNO});
  EXPECT_FALSE(app.Close());
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Recording: do you want to quit?");
  // The mask strips the icon and default-button bits, leaving the set of buttons to compare.
  EXPECT_EQ(app.MessageBoxes()[0].nFlags & MB_TYPEMASK, MB_YESNO);
  // The file itself may exist already, since the start counter is written when the frame is built.
  // Only a stored Status would show that the placement was saved too early.
  EXPECT_FALSE(Exists(app.File("quorvane.ini")) && app.ReadIni("quorvane.ini").GetString("Start", "Status"))
      << "nothing is stored before the answer";
  app.AnswerMessageBoxes({IDYES});
  EXPECT_TRUE(app.Close());
}

TEST(Shutdown, ASaveQuestionAnsweredCancelKeepsTheProgramOpen)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start({}, test::MakeTestTemplate));
  app.WriteText("a.txt", "sound");
  ASSERT_NE(app.App()->OpenDocumentFile(app.File("a.txt")), nullptr);
  // The modified flag is what makes the close ask about saving.
  app.App()->GetDocuments().front()->SetModifiedFlag();
  app.AnswerMessageBoxes({IDCANCEL});
  EXPECT_FALSE(app.Close());
  EXPECT_EQ(app.App()->GetDocuments().size(), 1u);
  // Cancelling does not take back what was stored: the one open document is already counted in the
  // file although the program stays open.
  EXPECT_EQ(IniInt(app.ReadIni("quorvane.ini"), "Last Opened", "Number"), 1)
      << "the document list was stored before the question";
  app.AnswerMessageBoxes({IDNO});
  EXPECT_TRUE(app.Close());
  // A count of zero shows that the accepted close destroyed the document as well.
  EXPECT_EQ(test::CTestDocument::LiveCount(), 0);
}

TEST(Shutdown, TheExitSweepTakesOnlyThisProgramsOwnTemporaryFiles)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const std::string own = platform::ProgramFilePrefix();
  const std::string ownUndo = app.File(own + "0804A2B0_001.tmp");
  const std::string ownRecording = app.File(own + "20240101120000.rec");
  // The ending matches an own undo file and only the prefix differs, so a sweep that looked at the
  // extension alone would delete this one too.
  const std::string otherUndo = app.File("~quorvane_1_0804A2B0_001.tmp");
  const std::string unrelated = app.File("notes.tmp");
  for (const std::string& path : {ownUndo, ownRecording, otherUndo, unrelated})
    test::WriteFile(path, {1});
  ASSERT_TRUE(app.Close());
  EXPECT_FALSE(Exists(ownUndo));
  EXPECT_FALSE(Exists(ownRecording));
  EXPECT_TRUE(Exists(otherUndo)) << "another running instance's file";
  EXPECT_TRUE(Exists(unrelated));
}

TEST(Shutdown, RecordingFilesStayWhenTheSettingsKeepThem)
{
  test::CAppHarness app;
  // Written before Start, because the settings are read then. The option covers recordings only,
  // so the undo file with the same prefix must still go.
  app.WriteText("quorvane.cfg", "[General]\nKeep recording files (.rec)=1\n");
  ASSERT_TRUE(app.Start());
  const std::string recording = app.File(platform::ProgramFilePrefix() + "20240101120000.rec");
  const std::string undo = app.File(platform::ProgramFilePrefix() + "0804A2B0_001.tmp");
  test::WriteFile(recording, {1});
  test::WriteFile(undo, {1});
  ASSERT_TRUE(app.Close());
  EXPECT_TRUE(Exists(recording));
  EXPECT_FALSE(Exists(undo));
}

TEST(Shutdown, FrameThreadsEndBeforeTheFrameIsDestroyed)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  std::atomic<bool> idleEnded{false};
  std::atomic<bool> workerEnded{false};
  std::atomic<int> seenMruCount{0};
  // An idle thread keeping the frame's handshake.
  frame->m_nIdleThreadState = 1;
  // This thread ignores its stop token and watches the state instead: 1 means running, 2 asks it
  // to end, and it answers with 0. The frame must set 2 during the close, or the loop would never
  // finish.
  frame->StartFrameThread([frame, &idleEnded](std::stop_token) {
    while (frame->m_nIdleThreadState.load() != 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    idleEnded = true;
    frame->m_nIdleThreadState = 0;
  });
  // A worker that uses the frame until it is asked to stop.
  frame->StartFrameThread([frame, &workerEnded, &seenMruCount](std::stop_token stop) {
    while (!stop.stop_requested())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The pause keeps the thread busy after the stop request. A frame that did not wait for it
    // would be gone when m_nMRUCount is read on the next line.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    seenMruCount = frame->m_nMRUCount;
    workerEnded = true;
  });
  ASSERT_TRUE(app.Close());
  // Both threads write to locals of this test by reference, so they must have ended by the time
  // Close returns.
  EXPECT_TRUE(idleEnded);
  EXPECT_TRUE(workerEnded);
  EXPECT_EQ(seenMruCount, 4);
}

TEST(Shutdown, TheSettingsOfTheLastRunAreReadAtTheNextStart)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.Frame()->m_nChildTimeFormat = 1;
  app.Frame()->m_szSamplePathOpen = "/music/";
  ASSERT_TRUE(app.Restart());
  EXPECT_EQ(app.Frame()->m_nChildTimeFormat, 1);
  EXPECT_EQ(app.Frame()->m_szSamplePathOpen, "/music/");
}

TEST(Shutdown, TheMessageLoopEndsWhenTheMainWindowCloses)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  QPointer<CMainFrame> frame = app.Frame();
  // The timer fires only once exec() is running, so the exit command arrives inside the message
  // loop. With the frame as its context, the call is dropped if the frame has gone.
  QTimer::singleShot(0, frame, [frame] { frame->ExecuteCommand(ID_APP_EXIT); });
  QTimer::singleShot(5000, [] { QCoreApplication::exit(1); }); // a guard, never reached
  // 0 shows that closing the window ended the loop; the guard would have made it 1.
  EXPECT_EQ(QApplication::exec(), 0);
  test::CAppHarness::ProcessEvents();
  EXPECT_TRUE(frame.isNull());
  EXPECT_TRUE(Exists(app.File("quorvane.cfg")));
  EXPECT_TRUE(app.ReadIni("quorvane.ini").GetString("Start", "Status").has_value());
}

TEST(Shutdown, AThreadAskingForAMessageBoxWhileTheFrameWaitsDoesNotHangIt)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  std::atomic<int> answer{0};
  app.Frame()->StartFrameThread([&answer](std::stop_token stop) {
    while (!stop.stop_requested())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // By now the UI thread is waiting for this thread to end. A box that needed the UI thread
    // would leave each waiting for the other, so the call has to return by itself.
    answer = AfxMessageBox("Checking for update: unable to connect to server", MB_OK | MB_ICONEXCLAMATION);
  });
  ASSERT_TRUE(app.Close());
  // IDCANCEL comes back although the box offers only OK, which tells this result apart from a real
  // answer.
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_TRUE(app.MessageBoxes().empty()) << "nobody was shown a box during shut-down";
}

TEST(Shutdown, AMessageBoxAlreadyWaitingForTheUiThreadIsAnsweredToo)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  std::atomic<bool> asking{false};
  std::atomic<int> answer{0};
  app.Frame()->StartFrameThread([&](std::stop_token) {
    asking = true;
    answer = AfxMessageBox("A new version is out", MB_OKCANCEL | MB_ICONINFORMATION);
  });
  // The flag is set just before the call, so seeing it does not yet mean that the request is
  // queued; the short sleep after the loop allows for that.
  while (!asking)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the call is queued for the UI thread
  // The frame goes before the UI thread looks at its queue again.
  delete app.Frame();
  // The answer is read straight after the delete, with no event processing between, so destroying
  // the frame must both answer the waiting box and wait for the thread.
  EXPECT_EQ(answer, IDCANCEL);
  // Close has to succeed even though the frame is already gone.
  ASSERT_TRUE(app.Close());
  EXPECT_TRUE(app.MessageBoxes().empty());
}
