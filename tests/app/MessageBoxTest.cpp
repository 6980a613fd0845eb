/*
 * Checks that AfxMessageBox, run under the app harness, returns scripted answers and that the
 * harness records each box's text, caption and flags. The harness must be started and given its
 * answers before a box opens; the records are read afterwards, in the order the boxes were shown.
 */
#include "framework/MessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/app/support/AppHarness.h"

TEST(MessageBox, TheHookSeesTheTextCaptionAndFlagsAndAnswers)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.AnswerMessageBoxes({IDNO, IDCANCEL});
  EXPECT_EQ(AfxMessageBox("Do you want to delete all the volume envelope?", MB_YESNOCANCEL | MB_ICONQUESTION),
            IDNO);
  // IDCANCEL is no button of an MB_OK box, so getting it back proves that the answer came from the
  // queue.
  EXPECT_EQ(AfxMessageBox("Unable to load file", MB_OK, "Custom"), IDCANCEL);
  EXPECT_EQ(AfxMessageBox("Third"), IDOK) << "once the answers run out, the first button";
  ASSERT_EQ(app.MessageBoxes().size(), 3u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Do you want to delete all the volume envelope?");
  // The first call passed no caption, so this is the default one.
  EXPECT_EQ(app.MessageBoxes()[0].strCaption, "Quorvane");
  // nFlags combines button set and icon, so each is masked out before comparing.
  EXPECT_EQ(app.MessageBoxes()[0].nFlags & MB_TYPEMASK, MB_YESNOCANCEL);
  EXPECT_EQ(app.MessageBoxes()[0].nFlags & MB_ICONMASK, MB_ICONQUESTION);
  EXPECT_EQ(app.MessageBoxes()[1].strCaption, "Custom");
}

TEST(MessageBox, ABoxFromAWorkerThreadIsShownOnTheUiThread)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.AnswerMessageBoxes({IDYES});
  std::atomic<int> result{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The result is stored before done is set, so once the loop sees done, result is final.
    result = AfxMessageBox("Checking for update: unable to connect to server", MB_OK | MB_ICONEXCLAMATION);
    done = true;
  });
  // Serve the UI thread until the worker's box was answered; the worker may
  // start late on a busy machine, so wait by time, not by loop count.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(done) << "the worker's message box was never shown on the UI thread";
  worker.join();
  EXPECT_EQ(result, IDYES);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Checking for update: unable to connect to server");
}
