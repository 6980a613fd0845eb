/*
 * Runs the whole application against HTTP servers on this machine and checks what an update check
 * shows, opens and stores. A test scripts the server's replies, gives the harness the URL and
 * starts the application, because Start hands the URL on. The check is then begun by the Help
 * command or by the start itself. WaitForCheck keeps events going until the result is in, after
 * which the tests read the message boxes, URLs and ini values the harness collected.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <csignal>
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
  // Both conditions matter: a box can be recorded while its thread is still ending, and an ended
  // thread can leave its result queued. Running out of time is not reported here, so the callers
  // check the number of boxes themselves.
  while ((app.MessageBoxes().size() < count || app.Frame()->GetRunningFrameThreadCount() > 0) &&
         timer.elapsed() < 10000) {
    // Calls queued to this thread run only here; sleeping alone would just use up the ten seconds.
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
  // The line end is not part of the version, so this reply equals the running 1.3.0.0.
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
  // Answers are used up from the front, one for each box: the first check gets Cancel, the second
  // OK.
  app.AnswerMessageBoxes({IDCANCEL, IDOK});
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  WaitForCheck(app, 1);
  EXPECT_TRUE(app.OpenedUrls().empty()) << "Cancel opens nothing";
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  // The harness goes on collecting, so the count covers both checks. Waiting for 1 here would be
  // met by the first box already.
  WaitForCheck(app, 2);
  ASSERT_EQ(app.MessageBoxes().size(), 2u);
  EXPECT_EQ(app.MessageBoxes()[1].strText, "News\nCurrent version : 1.3.0.0\r\nNew version : 1.4.0.0");
  EXPECT_EQ(app.MessageBoxes()[1].nFlags, MB_OKCANCEL | MB_ICONINFORMATION);
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{kWebSite});
}

TEST(UpdateCheckApp, NoServerSaysUnableToConnect)
{
  // The connection ends without a status line, which the check reports in the same way as a server
  // it cannot reach.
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
  // The blank line that ends a header never comes, so the check is still waiting when the window
  // closes.
  CHttpTestServer server({{"HTTP/1.0 200 OK\r\n", true}});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Close succeeds only if the frame is really gone, so a waiting check must not keep it alive.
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
    // This count includes threads that have ended but are not yet joined. Without the joining it
    // would be 2 and 3 in the later rounds.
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
  // With 4 stored this start is the fifth: it checks and stores 0. The file has to be there before
  // Start.
  app.WriteText("quorvane.ini", "[General]\nAuto check counter=4\n");
  ASSERT_TRUE(app.Start());
  // The same version: nothing shown; the counter starts again.
  QElapsedTimer timer;
  timer.start();
  // A silent check that finds the same version shows no box to wait for, so the arrival of its
  // request is the sign that it ran.
  while (server.Requests().empty() && timer.elapsed() < 10000)
    test::CAppHarness::ProcessEvents();
  ASSERT_EQ(server.Requests().size(), 1u);
  ASSERT_TRUE(app.Close());
  EXPECT_TRUE(app.MessageBoxes().empty());
  // A missing key becomes an empty string and so fails here too.
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("General", "Auto check counter").value_or(""), "0");

  app.WriteText("quorvane.ini", "[General]\nAuto check counter=100\n");
  app.AnswerMessageBoxes({IDCANCEL});
  ASSERT_TRUE(app.Start());
  WaitForCheck(app, 1);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  // The reply has no news after its version line, so the text begins with the bare line feed that
  // follows the news.
  EXPECT_EQ(app.MessageBoxes()[0].strText, "\nCurrent version : 1.3.0.0\r\nNew version : 1.4.0.0");
}

TEST(UpdateCheckApp, StartsBeforeTheFifthAndWithTheCheckOffDoNotCheck)
{
  // The reply offers a newer version, and the test expects that neither start asks for it.
  CHttpTestServer server({Ok("1.4.0.0\n")});
  test::CAppHarness app;
  app.SetUpdateUrl(server.Url());
  app.WriteText("quorvane.ini", "[General]\nAuto check counter=2\n");
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Close());
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("General", "Auto check counter").value_or(""), "3");
  app.WriteText("quorvane.ini", "[General]\nAuto check counter=4\n");
  // The setting stops the check but not the counting: the counter still goes from 4 to 0.
  app.WriteText("quorvane.cfg", "[General]\nAutoCheckForUpdate=0\n");
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Close());
  EXPECT_EQ(app.ReadIni("quorvane.ini").GetString("General", "Auto check counter").value_or(""), "0");
  EXPECT_TRUE(server.Requests().empty());
}

namespace {

// Python's own HTTP server on a port of its own, serving one folder;
// stopped by its pid.
class CStockServer {
public:
  // Port 0 lets the system choose a free port, which the server prints in its first line. The -u
  // switch turns off output buffering, so that line arrives at once. If the start fails, the port
  // stays 0 and the test stops on it.
  explicit CStockServer(const std::string& folder)
  {
    m_Process.setProgram("/usr/bin/python3");
    m_Process.setArguments({"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                            QString::fromStdString(folder)});
    m_Process.start();
    if (!m_Process.waitForStarted(5000))
      return;
    // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
    QElapsedTimer timer;
    timer.start();
    while (!m_Process.canReadLine() && timer.elapsed() < 10000)
      m_Process.waitForReadyRead(100);
    const QString line = QString::fromUtf8(m_Process.readLine());
    const int at = line.indexOf(" port ");
    // " port " has six characters, so at + 6 is the first digit; the text up to the next blank is
    // the number.
    if (at >= 0)
      m_nPort = line.mid(at + 6).section(' ', 0, 0).toInt();
  }
  ~CStockServer()
  {
    // Asks the server to end and waits, so that no process outlives the test and its folder.
    if (m_Process.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(m_Process.processId()), SIGTERM);
      m_Process.waitForFinished(5000);
    }
  }
  int Port() const { return m_nPort; }

private:
  QProcess m_Process;
  int m_nPort = 0;
};

} // namespace

TEST(UpdateCheckApp, AgainstPythonsHttpServer)
{
  test::TempDir site;
  ASSERT_TRUE(test::WriteFile(site.File("version.txt"), {'1', '.', '3', '.', '0', '.', '0', '\r', '\n'}));
  const std::string news = "1.4.0.0\nNews";
  ASSERT_TRUE(test::WriteFile(site.File("new.txt"), std::vector<uint8_t>(news.begin(), news.end())));
  CStockServer server(site.Path());
  ASSERT_GT(server.Port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

  test::CAppHarness app;
  app.SetUpdateUrl(base + "/version.txt");
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  WaitForCheck(app, 1);
  ASSERT_EQ(app.MessageBoxes().size(), 1u);
  EXPECT_EQ(app.MessageBoxes()[0].strText, "No new version");
  ASSERT_TRUE(app.Close());

  // Set between Close and the second Start, since it is Start that passes the URL to the check.
  app.SetUpdateUrl(base + "/new.txt");
  ASSERT_TRUE(app.Start());
  app.AnswerMessageBoxes({IDOK});
  ASSERT_TRUE(app.Trigger(ID_HELP_CHECK_UPDATE));
  // The box of the first run is still in the list, so the second run's box makes two.
  WaitForCheck(app, 2);
  ASSERT_EQ(app.MessageBoxes().size(), 2u);
  EXPECT_EQ(app.MessageBoxes()[1].strText, "News\nCurrent version : 1.3.0.0\r\nNew version : 1.4.0.0");
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{kWebSite});
}
