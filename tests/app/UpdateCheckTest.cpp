/*
 * Tests the update check without the application's window. The first half calls the parts
 * directly: the start counter, the rules for the version line and the shown text, the reply parser
 * and the URL functions. The second half runs whole checks through CheckForUpdateText against
 * scripted servers, most of them by way of Check with short waits, and compares the result and
 * text. The last tests cover waits that must end by a limit or by a stop request.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "app/HttpReply.h"
#include "app/UpdateCheck.h"
#include "app/UrlFile.h"
#include "tests/app/HttpTestServer.h"

namespace {

using test::CHttpTestServer;
using test::CScriptedReply;

CScriptedReply Ok(const std::string& body)
{
  return {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body};
}

// The location goes in unchanged, so a case can use a bare name, a rooted path or a full URL.
CScriptedReply Redirect(const std::string& location)
{
  return {"HTTP/1.0 302 Found\r\nLocation: " + location + "\r\n\r\n"};
}

// Short waits so that the failing cases end quickly.
CUrlFile::CTimeouts Fast()
{
  CUrlFile::CTimeouts t;
  t.nConnectMs = 300;
  t.nRetryDelayMs = 10;
  // Retries come after the first attempt: three attempts with two pauses of 10 ms between them.
  t.nConnectRetries = 2;
  t.nByteMs = 300;
  t.nTotalMs = 5000;
  return t;
}

// A default stop_token can never be asked to stop, so these checks end by themselves;
// UpdateCheckStop covers the stopped ones.
CUpdateCheckResult Check(const std::string& url, CUrlFile::CTimeouts timeouts = Fast())
{
  return CheckForUpdateText(url, std::stop_token(), timeouts);
}

} // namespace

TEST(UpdateStartCounter, RunsEveryFifthStart)
{
  struct Case {
    int64_t stored;
    int store;
    bool check;
  };
  // The new count is the stored one plus one, and from 5 on it becomes 0 with a check: 3 gives 4
  // and no check, 4 and 100 give 0 and a check. Negative values go back to 0 without a check.
  // INT_MAX is the value to which an int cannot add one.
  for (const Case& c : {Case{0, 1, false}, Case{1, 2, false}, Case{3, 4, false}, Case{4, 0, true},
                        Case{100, 0, true}, Case{-5, 0, false}, Case{INT_MAX, 0, true},
                        Case{INT_MIN, 0, false}}) {
    const CStartCount count = CountStart(c.stored);
    EXPECT_EQ(count.nStore, c.store) << c.stored;
    EXPECT_EQ(count.bCheck, c.check) << c.stored;
  }
}

// A version line has 1 to 64 bytes and no control bytes, with 0x7f and the tab counted among
// those. Blanks are allowed, and dots are not required, as the 64 nines show.
TEST(UpdateVersionText, FirstLineRules)
{
  EXPECT_TRUE(IsVersionLine("1.3.0.0"));
  EXPECT_TRUE(IsVersionLine("1.3.0.0 "));
  EXPECT_TRUE(IsVersionLine(std::string(64, '9')));
  EXPECT_FALSE(IsVersionLine(std::string(65, '9')));
  EXPECT_FALSE(IsVersionLine(""));
  EXPECT_FALSE(IsVersionLine("1.4\t"));
  EXPECT_FALSE(IsVersionLine(std::string("1.4\x7f")));
}

TEST(UpdateVersionText, ShownTextIsUtf8WithoutControlBytes)
{
  // The line feed is the one control byte kept: 0x01, the carriage return and 0x7f go, and the two
  // bytes of the accented letter stay together.
  EXPECT_EQ(MakeShownText("a\x01\r\nb\x7f\xc3\xa9"), "a\nb\xc3\xa9");
  // A broken sequence, an over-long form and a C1 control are dropped.
  EXPECT_EQ(MakeShownText("x\xc3y\xc0\xafz\xc2\x85."), "xyz.");
  const std::string shown = MakeShownText(std::string(5000, 'a'));
  EXPECT_EQ(shown.size(), kMaxShownText);
  // The limit never cuts a character in two.
  const std::string wide = MakeShownText(std::string(4095, 'a') + "\xc3\xa9");
  // 4095 letters and a two-byte character make 4097 bytes. The character does not fit whole, so
  // both its bytes go and 4095 remain.
  EXPECT_EQ(wide, std::string(4095, 'a'));
}

// One reply and what the parser must make of it. The lines are those PopLine hands out after
// Finish, so an empty last line counts as well.
struct ReplyCase {
  const char* name;
  std::string bytes;
  CHttpReply::EResult result;
  std::string location;
  std::vector<std::string> lines;
};

class HttpReplyParse : public testing::TestWithParam<ReplyCase> {};

// Whole and one byte at a time give the same reply.
TEST_P(HttpReplyParse, StatusHeaderAndBodyLines)
{
  const ReplyCase& c = GetParam();
  // Feeding single bytes puts a call boundary inside each CR LF pair and each header name, so the
  // parser has to keep its state from one call to the next.
  for (bool bytewise : {false, true}) {
    CHttpReply reply;
    if (bytewise)
      for (char ch : c.bytes)
        reply.Feed(&ch, 1);
    else
      reply.Feed(c.bytes.data(), c.bytes.size());
    // Stands for the end of the connection. After it the cases expect a last line without a line
    // end, such as "News", and Failed for a header that never reached its blank line.
    reply.Finish();
    EXPECT_EQ(reply.Result(), c.result) << c.name;
    EXPECT_EQ(reply.Location(), c.location) << c.name;
    std::vector<std::string> lines;
    std::string line;
    bool last = false;
    while (reply.PopLine(line, last))
      lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

using R = CHttpReply::EResult;
// What follows the last line feed is a line even when empty, so "1\n\n" gives "1", "" and "". A
// backspace removes the character before it and does nothing at the start of a line: "\b1.x\b4"
// becomes "1.4". The Location name is matched in any case and its value trimmed. It is kept for a
// 200 as well, but only a 3xx status makes it a redirect.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpReplyParse,
    testing::Values(
        ReplyCase{"ok", "HTTP/1.0 200 OK\r\n\r\n1.4.0.0\r\nNews", R::Reply, "", {"1.4.0.0", "News"}},
        ReplyCase{"line feeds only", "HTTP/1.1 204 No\n\n1\n\n", R::Reply, "", {"1", "", ""}},
        ReplyCase{"backspace", "HTTP/1.0 200 OK\r\n\r\n\b1.x\b4\n", R::Reply, "", {"1.4", ""}},
        ReplyCase{"redirect", "HTTP/1.0 301 Moved\r\nlocation:  /v2.txt \r\n\r\n", R::Redirect, "/v2.txt", {}},
        ReplyCase{"3xx without location", "HTTP/1.0 302 Found\r\n\r\nbody", R::Failed, "", {}},
        ReplyCase{"location of a 200 is ignored", "HTTP/1.0 200 OK\r\nLocation: /x\r\n\r\nv", R::Reply, "/x",
                  {"v"}},
        ReplyCase{"404", "HTTP/1.0 404 Not Found\r\n\r\n1.4.0.0\n", R::Failed, "", {}},
        ReplyCase{"500", "HTTP/1.0 500 Oops\r\n\r\n1.4.0.0\n", R::Failed, "", {}},
        ReplyCase{"no status", "", R::Failed, "", {}},
        ReplyCase{"header cut short", "HTTP/1.0 200 OK\r\nServer: x\r\n", R::Failed, "", {}},
        ReplyCase{"not http", "SSH-2.0-x\r\n\r\n", R::Failed, "", {}},
        ReplyCase{"status not a number", "HTTP/1.0 2x0 OK\r\n\r\n", R::Failed, "", {}},
        ReplyCase{"status too long", "HTTP/1.0 2000 OK\r\n\r\n", R::Failed, "", {}}));

TEST(HttpReplyParse, StopsAt64KiB)
{
  CHttpReply reply;
  const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
  reply.Feed(head.data(), head.size());
  const std::string body(100000, 'x');
  // The limit counts header and body together. The header here has 19 bytes, so a limit of 65536
  // would keep 65517 of the 100000.
  reply.Feed(body.data(), body.size());
  EXPECT_TRUE(reply.IsFull());
  // Finish was not called: reaching the limit ends the reply by itself, and the cut line comes out
  // as the last one.
  EXPECT_TRUE(reply.IsFinished());
  std::string line;
  bool last = false;
  ASSERT_TRUE(reply.PopLine(line, last));
  EXPECT_TRUE(last);
  EXPECT_EQ(line.size(), CHttpReply::kMaxReply - head.size());
}

TEST(UrlRules, DecodeAndSplit)
{
  // %41 and %6a become "A" and "j"; %zz and the cut-off %4 are no valid codes and stay as they
  // are.
  EXPECT_EQ(DecodeUrl("a%41%6a%zz%4"), "aAj%zz%4");
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* path;
  };
  // The scheme may be missing or in capitals, the port defaults to 80 and must lie in 1 to 65535,
  // and a user name and password are dropped. A URL without a name after the host's slash is
  // refused. So are blanks and control bytes in host or path: a CR LF there would begin a new
  // header line in the request.
  for (const Case& c : {
           Case{"http://host/v.txt", true, "host", 80, "/v.txt"},
           Case{"HTTP://host:8080/a/v.txt", true, "host", 8080, "/a/v.txt"},
           Case{"host/v.txt", true, "host", 80, "/v.txt"},
           Case{"http://user:pw@host:81/v", true, "host", 81, "/v"},
           Case{"http://:pw@host/v", false, "", 0, ""},
           Case{"ftp://host/v", false, "", 0, ""},
           Case{"http://host/", false, "", 0, ""},
           Case{"http://host", false, "", 0, ""},
           Case{"http://host:0/v", false, "", 0, ""},
           Case{"http://host:65536/v", false, "", 0, ""},
           Case{"http://host:65535/v", true, "host", 65535, "/v"},
           Case{"http://host:8x/v", false, "", 0, ""},
           Case{"http:///v", false, "", 0, ""},
           Case{"http://ho st/v", false, "", 0, ""},
           Case{"http://host/v\r\nX: y", false, "", 0, ""},
           Case{"http://host/v\x7f", false, "", 0, ""},
       }) {
    const auto parts = SplitUrl(c.url);
    ASSERT_EQ(parts.has_value(), c.ok) << c.url;
    if (!parts)
      continue;
    EXPECT_EQ(parts->strHost, c.host) << c.url;
    EXPECT_EQ(parts->nPort, c.port) << c.url;
    EXPECT_EQ(parts->strPath, c.path) << c.url;
  }
}

TEST(UrlRules, RedirectTargets)
{
  // A bare name replaces the last part of the path, a leading slash the whole path, and a full URL
  // everything. A base that is no URL itself gives no target.
  EXPECT_EQ(ResolveRedirect("http://a/b/c.txt", "d.txt"), "http://a/b/d.txt");
  EXPECT_EQ(ResolveRedirect("http://a/b/c.txt", "/e/f.txt"), "http://a/e/f.txt");
  EXPECT_EQ(ResolveRedirect("http://a/b/c.txt", "http://z/y.txt"), "http://z/y.txt");
  EXPECT_EQ(ResolveRedirect("nothing", "d.txt"), std::nullopt);
}

TEST(UrlFile, SendsTheRequestLinesExactly)
{
  CHttpTestServer server({Ok("1.3.0.0\r\n")});
  const CUpdateCheckResult result = Check(server.Url());
  EXPECT_EQ(result.result, EUpdateResult::NoNewVersion);
  ASSERT_EQ(server.Requests().size(), 1u);
  // Compared byte for byte: Host and Referer carry the host without its port, and the blank after
  // "close" belongs to the request.
  EXPECT_EQ(server.Requests()[0], "GET /version.txt HTTP/1.0\r\n"
                                  "Accept: */*\r\n"
                                  "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0;)\r\n"
                                  "Host: 127.0.0.1\r\n"
                                  "Referer: 127.0.0.1\r\n"
                                  "Connection: close \r\n\r\n");
}

// The script holds one reply for each request, in order, so a redirect case needs an entry for
// every step. The text stays empty unless a new version is found.
struct CheckCase {
  const char* name;
  std::vector<CScriptedReply> script;
  EUpdateResult result;
  std::string text;
};

class UpdateCheckAgainstServer : public testing::TestWithParam<CheckCase> {};

TEST_P(UpdateCheckAgainstServer, ResultAndText)
{
  const CheckCase& c = GetParam();
  CHttpTestServer server(c.script);
  // The folder in the path gives redirects to a bare name something to be resolved against.
  const CUpdateCheckResult result = Check(server.Url("/dir/version.txt"));
  EXPECT_EQ(result.result, c.result) << c.name;
  EXPECT_EQ(result.strText, c.text) << c.name;
}

const std::string kNews = "Current version : 1.3.0.0\r\nNew version : 1.4.0.0";

INSTANTIATE_TEST_SUITE_P(
    Servers, UpdateCheckAgainstServer,
    testing::Values(
        CheckCase{"same version", {Ok("1.3.0.0\r\n")}, EUpdateResult::NoNewVersion, ""},
        CheckCase{"same version without line end", {Ok("1.3.0.0")}, EUpdateResult::NoNewVersion, ""},
        CheckCase{"trailing blank is new", {Ok("1.3.0.0 \n")}, EUpdateResult::NewVersion,
                  "\nCurrent version : 1.3.0.0\r\nNew version : 1.3.0.0 "},
        CheckCase{"news", {Ok("1.4.0.0\nNews")}, EUpdateResult::NewVersion, "News\n" + kNews},
        CheckCase{"news with line ends", {Ok("1.4.0.0\r\nA\r\nB\r\n")}, EUpdateResult::NewVersion, "A\nB\n\n" + kNews},
        CheckCase{"control bytes dropped", {Ok("1.4.0.0\nA\x01\x1b[2J\n")}, EUpdateResult::NewVersion,
                  "A[2J\n\n" + kNews},
        CheckCase{"empty first line", {Ok("\n1.4.0.0\n")}, EUpdateResult::NoConnection, ""},
        CheckCase{"first line too long", {Ok(std::string(65, '1') + "\n")}, EUpdateResult::NoConnection, ""},
        CheckCase{"control byte in the first line", {Ok("1.4\x07\n")}, EUpdateResult::NoConnection, ""},
        CheckCase{"404", {{"HTTP/1.0 404 Not Found\r\n\r\n1.4.0.0\n"}}, EUpdateResult::NoConnection, ""},
        CheckCase{"500 body is no version", {{"HTTP/1.0 500 Error\r\n\r\n1.4.0.0\n"}}, EUpdateResult::NoConnection,
                  ""},
        CheckCase{"closed at once", {{"", false, false, true}}, EUpdateResult::NoConnection, ""},
        CheckCase{"bare name redirect", {Redirect("other.txt"), Ok("1.4.0.0\n")}, EUpdateResult::NewVersion,
                  "\n" + kNews},
        CheckCase{"three redirects followed",
                  {Redirect("a.txt"), Redirect("/b/c.txt"), Redirect("d.txt"), Ok("1.3.0.0\n")},
                  EUpdateResult::NoNewVersion, ""},
        CheckCase{"four redirects fail",
                  {Redirect("a.txt"), Redirect("b.txt"), Redirect("c.txt"), Redirect("d.txt"), Ok("1.3.0.0\n")},
                  EUpdateResult::NoConnection, ""},
        CheckCase{"redirect to another scheme", {Redirect("ftp://127.0.0.1/v.txt")}, EUpdateResult::NoConnection,
                  ""}));

TEST(UpdateCheckAgainstServer, RedirectsReachTheRightPaths)
{
  CHttpTestServer server({Redirect("a.txt"), Redirect("/b/c.txt"), Ok("1.3.0.0\n")});
  ASSERT_EQ(Check(server.Url("/dir/version.txt")).result, EUpdateResult::NoNewVersion);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The lengths cut each request just behind its first line, so the rest of the header does not
  // matter here.
  EXPECT_EQ(requests[0].substr(0, 30), "GET /dir/version.txt HTTP/1.0\r");
  EXPECT_EQ(requests[1].substr(0, 24), "GET /dir/a.txt HTTP/1.0\r");
  EXPECT_EQ(requests[2].substr(0, 23), "GET /b/c.txt HTTP/1.0\r\n");
}

TEST(UpdateCheckAgainstServer, EndlessBodyStopsAtTheReplyLimit)
{
  CHttpTestServer server({{"HTTP/1.0 200 OK\r\n\r\n1.4.0.0\n", false, true}});
  const CUpdateCheckResult result = Check(server.Url());
  EXPECT_EQ(result.result, EUpdateResult::NewVersion);
  EXPECT_LE(result.strText.size(), kMaxShownText + kNews.size());
  // Only the news is cut to the limit; the two version lines must still stand whole at the end.
  EXPECT_EQ(result.strText.substr(result.strText.size() - kNews.size()), kNews);
}

TEST(UpdateCheckAgainstServer, SilentServerUsesTheTextReadSoFar)
{
  // The server sends this much and then keeps silent with the connection open. The header and the
  // version line are complete, so the check can use what it has once the wait runs out.
  CHttpTestServer server({{"HTTP/1.0 200 OK\r\n\r\n1.4.0.0\nPart", true}});
  const CUpdateCheckResult result = Check(server.Url());
  EXPECT_EQ(result.result, EUpdateResult::NewVersion);
  EXPECT_EQ(result.strText, "Part\n" + kNews);
}

TEST(UpdateCheckAgainstServer, SilentServerInTheHeaderFails)
{
  // Without the blank line no body has begun, so there is no version to fall back on.
  CHttpTestServer server({{"HTTP/1.0 200 OK\r\n", true}});
  EXPECT_EQ(Check(server.Url()).result, EUpdateResult::NoConnection);
}

TEST(UpdateCheckAgainstServer, ClosedPortFailsAfterItsRetries)
{
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Check("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/version.txt").result,
            EUpdateResult::NoConnection);
  // Two retries of 10 ms each at least.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(UpdateCheckAgainstServer, UnknownHostFails)
{
  // The name ending .invalid is reserved and never resolves, so this fails before any connect.
  EXPECT_EQ(Check("http://no-such-host.invalid/version.txt").result, EUpdateResult::NoConnection);
}

TEST(UpdateCheckAgainstServer, ConnectThatNeverCompletesTimesOut)
{
  CHttpTestServer server({}, true);
  // With the queue of waiting connections full, a further connect is neither accepted nor refused,
  // and only the connect timeout of 300 ms ends it.
  server.FillQueue();
  CUrlFile::CTimeouts timeouts = Fast();
  // With the two retries of Fast the same timeout would be waited for three times.
  timeouts.nConnectRetries = 0;
  EXPECT_EQ(Check(server.Url(), timeouts).result, EUpdateResult::NoConnection);
}

// A stop ends the check within a slice or two, whatever it waits for.
class UpdateCheckStop : public testing::TestWithParam<int> {};

TEST_P(UpdateCheckStop, StopEndsTheCheckQuicklyShowingNothing)
{
  CHttpTestServer silent({{"HTTP/1.0 200 OK\r\n", true}});
  CHttpTestServer queue({}, true);
  queue.FillQueue();
  std::string url;
  switch (GetParam()) {
  case 0: // waiting for the header
    url = silent.Url();
    break;
  case 1: // waiting for a connect
    url = queue.Url();
    break;
  default: // pausing between connect attempts
    url = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/version.txt";
    break;
  }
  CUrlFile::CTimeouts slow;
  // A pause of 20 s cannot end by itself within the 500 ms allowed below, so in the third case
  // only the stop can have ended it.
  slow.nRetryDelayMs = 20000;
  std::stop_source stop;
  CUpdateCheckResult result;
  // The thread writes result through a reference, so result may be read only after the join.
  std::thread check([&] { result = CheckForUpdateText(url, stop.get_token(), slow); });
  // Gives the check time to reach the wait this case is about before the stop is asked for.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto asked = std::chrono::steady_clock::now();
  stop.request_stop();
  check.join();
  // Within a few slices; the benchmark measures the real figure.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500));
  // Stopped is a result of its own, so that a caller can tell it from a failed connection and show
  // no message.
  EXPECT_EQ(result.result, EUpdateResult::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Waits, UpdateCheckStop, testing::Values(0, 1, 2));

TEST(UpdateCheckAgainstServer, DeadlineEndsAHungCheck)
{
  CHttpTestServer server({{"HTTP/1.0 200 OK\r\n", true}});
  CUrlFile::CTimeouts timeouts;
  // The other waits keep their defaults; the total of 200 ms is the limit set for a server that
  // never finishes its header.
  timeouts.nTotalMs = 200;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Check(server.Url(), timeouts).result, EUpdateResult::NoConnection);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}
