#include "app/framework/MessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "tests/app/support/AppHarness.h"

TEST(MessageBox, TheHookSeesTheTextCaptionAndFlagsAndAnswers)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.AnswerMessageBoxes({IDNO, IDCANCEL});
  EXPECT_EQ(AfxMessageBox("Do you want to delete all the volume envelope?", MB_YESNOCANCEL | MB_ICONQUESTION),
            IDNO);
  EXPECT_EQ(AfxMessageBox("Unable to load file", MB_OK, "Custom"), IDCANCEL);
  EXPECT_EQ(AfxMessageBox("Third"), IDOK) << "once the answers run out, the first button";
  ASSERT_EQ(app.MessageBoxes().size(), 3u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Do you want to delete all the volume envelope?");
  EXPECT_EQ(app.MessageBoxes()[0].strCaption, "Quorvane");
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
    result = AfxMessageBox("Checking for update: unable to connect to server", MB_OK | MB_ICONEXCLAMATION);
    done = true;
  });
  for (int i = 0; i < 2000 && !done; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  worker.join();
  EXPECT_EQ(result, IDYES);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Checking for update: unable to connect to server");
}
