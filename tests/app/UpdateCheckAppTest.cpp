#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "app/MainFrame.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "tests/app/HttpTestServer.h"
#include "tests/app/support/AppHarness.h"

namespace {

using test::CHttpTestServer;
using test::CScriptedReply;

CScriptedReply Ok(const std::string& body)
{
  return {"HTTP/1.0 200 OK\r\n\r\n" + body};
}

// Processes events until count message boxes were asked for and the
// frame's threads have ended (at most 10 s).
void WaitForCheck(test::CAppHarness& app, size_t count)
{
  QElapsedTimer timer;
  timer.start();
  while ((app.MessageBoxes().size() < count || app.Frame()->GetRunningFrameThreadCount() > 0) &&
         timer.elapsed() < 10000) {
    test::CAppHarness::ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The page is opened by a queued call the check made before it ended.
  test::CAppHarness::ProcessEvents();
}

const std::string kWebSite = res::LoadString(res::IDS_WEBSITE_URL);

} // namespace

TEST(UpdateCheckApp, SameVersionSaysNoNewVersion)
{
  CHttpTestServer server({Ok("1.3.0.0\r\n")});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  WaitForCheck(app, 1);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "No new version");
  EXPECT_EQ(app.MessageBoxes()[0].strCaption, "Quorvane");
  EXPECT_EQ(app.MessageBoxes()[0].nFlags, MB_OK | MB_ICONINFORMATION);
  EXPECT_TRUE(app.OpenedUrls().empty());
}

TEST(UpdateCheckApp, ANewVersionShowsTheNewsAndOkOpensTheWebSite)
{
  CHttpTestServer server({Ok("1.4.0.0\nNews"), Ok("1.4.0.0\nNews")});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  ASSERT_TRUE(app.Start());
  app.AnswerMessageBoxes({IDCANCEL, IDOK});
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  WaitForCheck(app, 1);
  EXPECT_TRUE(app.OpenedUrls().empty()) << "Cancel opens nothing";
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  WaitForCheck(app, 2);
  ASSERT_EQ(app.MessageBoxes().size(), 2u);
  EXPECT_EQ(app.MessageBoxes()[1].strText, "News\nCurrent version : 1.3.0.0\r\nNew version : 1.4.0.0");
  EXPECT_EQ(app.MessageBoxes()[1].nFlags, MB_OKCANCEL | MB_ICONINFORMATION);
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{kWebSite});
}

TEST(UpdateCheckApp, NoServerSaysUnableToConnect)
{
  CHttpTestServer server({{"", false, false, true}});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  WaitForCheck(app, 1);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "Checking for update: unable to connect to server");
  EXPECT_EQ(app.MessageBoxes()[0].nFlags, MB_OK | MB_ICONEXCLAMATION);
}

TEST(UpdateCheckApp, ClosingDuringACheckEndsItShowingNothing)
{
  CHttpTestServer server({{"HTTP/1.0 200 OK\r\n", true}});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(app.Close());
  EXPECT_TRUE(app.MessageBoxes().empty());
}

TEST(UpdateCheckApp, FinishedChecksAreJoinedWhenTheNextStarts)
{
  CHttpTestServer server({Ok("1.3.0.0\n"), Ok("1.3.0.0\n"), Ok("1.3.0.0\n")});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  ASSERT_TRUE(app.Start());
  for (size_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
    // The one just started; those before it were joined.
    EXPECT_EQ(app.Frame()->GetFrameThreadCount(), 1u);
    WaitForCheck(app, i);
  }
  EXPECT_EQ(app.MessageBoxes().size(), 3u);
}

TEST(UpdateCheckApp, TheFifthStartChecksSilentlyAndShowsOnlyANewVersion)
{
  CHttpTestServer server({Ok("1.3.0.0\n"), Ok("1.4.0.0\n")});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  app.WriteText("quorvane.ini", "[General]\nAuto check counter=4\n");
  ASSERT_TRUE(app.Start());
  // The same version: nothing shown; the counter starts again.
  QElapsedTimer timer;
  timer.start();
  while (server.Requests().empty() && timer.elapsed() < 10000)
    test::CAppHarness::ProcessEvents();
  ASSERT_EQ(server.Requests().size(), 1u);
  ASSERT_TRUE(app.Close());
  EXPECT_TRUE(app.MessageBoxes().empty());
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("General", "Auto check counter").value_or(""), "0");

  app.WriteText("quorvane.ini", "[General]\nAuto check counter=100\n");
  app.AnswerMessageBoxes({IDCANCEL});
  ASSERT_TRUE(app.Start());
  WaitForCheck(app, 1);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "\nCurrent version : 1.3.0.0\r\nNew version : 1.4.0.0");
}

TEST(UpdateCheckApp, StartsBeforeTheFifthAndWithTheCheckOffDoNotCheck)
{
  CHttpTestServer server({Ok("1.4.0.0\n")});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  app.WriteText("quorvane.ini", "[General]\nAuto check counter=2\n");
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Close());
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("General", "Auto check counter").value_or(""), "3");
  app.WriteText("quorvane.ini", "[General]\nAuto check counter=4\n");
  app.WriteText("quorvane.cfg", "[General]\nAutoCheckForUpdate=0\n");
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Close());
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("General", "Auto check counter").value_or(""), "0");
  EXPECT_TRUE(server.Requests().empty());
}
