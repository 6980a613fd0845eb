// The JACK driver on real JACK servers with the dummy back end: what it
// plays arrives bit for bit at a client of the tests' own, at the server's
// rate and period (also after the period changes while playing), only the
// first 16 of many ports carry sound, a missing server and a killed one
// are clear failures, and the report shows what was opened.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/AsioDriver.h"
#include "platform/JackHost.h"
#include "tests/support/JackCatcher.h"
#include "tests/support/JackServer.h"

namespace {

// Sample n of channel c: a ramp that climbs past the clip level, negated
// on odd channels, so order, channel and clipping all show.
float Signal(long long n, int c)
{
  // The added 1 keeps zero out of the ramp, so a zero in a recording means silence and not a
  // sample. Sample 0 is 0.001 and sample 1999 is 2.0; then the ramp starts over.
  const float v = static_cast<float>((n % 2000) + 1) / 1000.0f;
  return c % 2 ? -v : v;
}

// Uses the driver's own clip, so a recording can be compared with == instead of a tolerance.
// Sample 1499 is 1.5 before the clip and 0.999 after it.
float Expected(long long n, int c)
{
  float x = Signal(n, c);
  CAsioDriver::ClipSample(x);
  return x;
}

// Makes the ramp for the driver and notes what the driver asked for. The two counters are atomic
// because a test may read them while the callback still runs.
struct RampSource {
  std::vector<float> buffers[CAudioDriver::kMaxChannels];
  long long position = 0;
  std::atomic<int> largestPiece{0};
  std::atomic<int> channelsAsked{0};

  // The callback fills these buffers without checking their length, so it relies on no request
  // being larger than kMaxBlockFrames.
  RampSource()
  {
    for (auto& b : buffers)
      b.assign(CAudioDriver::kMaxBlockFrames, 0.0f);
  }

  static bool Callback(void* user, float** out, int* frames, int* channels)
  {
    auto* self = static_cast<RampSource*>(user);
    // Keeps the maximum over all calls, while channelsAsked holds just the latest request.
    if (*frames > self->largestPiece)
      self->largestPiece = *frames;
    self->channelsAsked = *channels;
    for (int c = 0; c < *channels; ++c) {
      for (int i = 0; i < *frames; ++i)
        self->buffers[c][i] = Signal(self->position + i, c);
      // Hands the driver a pointer into the source's own buffers, so the source must outlive the
      // playing.
      out[c] = self->buffers[c].data();
    }
    // Moves on only after the channel loop, so all channels of one piece cover the same samples
    // and the next piece continues where this one ends.
    self->position += *frames;
    return true;
  }
};

// Polls every 10 ms. The limit counts the sleeps and not the time the condition itself takes. The
// condition is asked once more at the end, so it must stay true once it has become true.
template <typename Condition> bool WaitFor(Condition condition, int limitMs = 10000)
{
  for (int waited = 0; waited < limitMs && !condition(); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return condition();
}

// Reads the ramp's phase from an unclipped sample of channel c.
long long PhaseOf(float x)
{
  // The inverse of Signal for one period of the ramp: 0.25 gives 250 - 1 = 249. Rounding absorbs
  // the float error of the division, and the absolute value makes odd channels read the same.
  return std::lround(std::fabs(x) * 1000.0f) - 1;
}

struct RampCheck {
  long long samples = 0; // recorded samples equal to the ramp
  int gaps = 0;          // places where whole periods went missing
};

// Checks channel c of the recording, from its first unclipped sample on,
// against the ramp sample for sample (its phase read from that sample).
// A loaded machine can make the server skip a cycle (an xrun, which every
// client is told of): where the phase jumps the check starts again and
// counts a gap, which the caller holds against the xruns counted.
RampCheck CheckRamp(const std::vector<float>& recorded, int c)
{
  RampCheck check;
  size_t i = 0;
  while (i < recorded.size()) {
    // Zeros are silence, and a clipped sample stands for any of the 1002 ramp positions from 998
    // to 1999, so neither can tell the phase.
    while (i < recorded.size() && (recorded[i] == 0.0f || std::fabs(recorded[i]) >= 0.999f))
      ++i;
    if (i == recorded.size())
      break;
    const long long phase = PhaseOf(recorded[i]);
    long long n = 0;
    // Runs on through the clipped stretch too, since Expected clips as well. From phase 249 the
    // samples must be 0.250, 0.251 and so on up to 0.999, stay there, then restart at 0.001.
    for (; i < recorded.size() && recorded[i] == Expected(phase + n, c); ++i, ++n) {
    }
    check.samples += n;
    // Stopping before the end means a mismatch, hence a gap; reaching the end of the recording is
    // not one.
    if (i < recorded.size())
      ++check.gaps;
  }
  return check;
}

// A file that can't be opened reads as an empty string, so the comparison with the expected report
// fails and prints both.
std::string ReadAll(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AsioDriverJackTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test goes on without its server.
  void SetUp() override { ASSERT_TRUE(test::UseSharedJackServer()) << "no JACK server"; }

  std::vector<std::string> DefaultServer() const { return {platform::DefaultJackServerName()}; }
};

TEST_F(AsioDriverJackTest, PlaysTheRenderedFloatsBitForBitAtTheServersRate)
{
  test::JackCatcher catcher;
  ASSERT_TRUE(catcher.Open("quorvane_catcher_exact"));
  CAsioDriver driver(DefaultServer());
  RampSource source;
  driver.SetCallback(&RampSource::Callback, &source);
  // Asks for a rate and a buffer size that differ from the server's, to show that the server's
  // 48000 and 256 win while playing.
  driver.Setup(44100, 2048, 4, 10, 0, 16);
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  EXPECT_TRUE(driver.IsRunning());
  EXPECT_EQ(driver.GetRunningRate(), 48000);
  EXPECT_EQ(driver.GetBufferSize(), 256);
  EXPECT_EQ(driver.GetSampleRate(), 44100) << "the configured rate stays the user's";
  EXPECT_EQ(driver.GetInfo().outputBuffers, 2);
  ASSERT_TRUE(catcher.Connect("Quorvane:out_1", 0));
  ASSERT_TRUE(catcher.Connect("Quorvane:out_2", 1));
  // One second at the server's rate.
  catcher.Record(48000);
  ASSERT_TRUE(WaitFor([&] { return catcher.RecordedFrames() == 48000; }));
  const int xruns = driver.GetXrunCount();
  driver.Stop();
  EXPECT_FALSE(driver.IsRunning());
  EXPECT_EQ(driver.GetRunningRate(), 0);
  for (int c = 0; c < 2; ++c) {
    const RampCheck check = CheckRamp(catcher.Recorded(c), c);
    // The margin of 8000 leaves room for silence at the start, for the clipped samples skipped
    // before a phase can be read, and for what a gap costs.
    EXPECT_GT(check.samples, 40000) << "channel " << c;
    EXPECT_LE(check.gaps, xruns) << "channel " << c;
  }
  EXPECT_EQ(source.largestPiece.load(), 256);
  EXPECT_EQ(source.channelsAsked.load(), 2);
  // A second Start after Stop plays again.
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  driver.Stop();
}

TEST_F(AsioDriverJackTest, ReportsTheDummyServer)
{
  CAsioDriver driver(DefaultServer());
  RampSource source;
  driver.SetCallback(&RampSource::Callback, &source);
  driver.Setup(44100, 0, 0, 0, 0, 16);
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  EXPECT_EQ(driver.GetChannelCount(), 2);
  char name[CAudioDriver::kNameLength];
  // Channel indices count from 0 and port names from 1, so index 1 is out_2.
  ASSERT_TRUE(driver.GetChannelName(1, name));
  EXPECT_STREQ(name, "out_2");
  EXPECT_FALSE(driver.GetChannelName(5, name));
  EXPECT_FALSE(driver.GetChannelName(-1, name));
  // The process number in the name keeps test runs at the same time from writing to one file.
  const std::string path = ::testing::TempDir() + "asio-report-" + std::to_string(getpid()) + ".txt";
  ASSERT_TRUE(driver.WriteTestFile(path.c_str()));
  driver.Stop();
  char version[16];
  std::snprintf(version, sizeof version, "%4.4X", static_cast<unsigned>(platform::CJackClient::GetVersion()));
  // The report carries at most 31 characters of the server's name.
  const std::string server = platform::DefaultJackServerName().substr(0, 31);
  // The whole text is compared, so the order of the lines and their format count as well. The
  // output latency of 512 is two periods of 256 frames.
  EXPECT_EQ(ReadAll(path),
            "Quorvane ASIO test file:\n" + server + "\nVersion:" + version +
                "\nError: \nBuffer min size: 256\nBuffer max size: 256\nBuffer pref size: 256\n"
                "Buffer granular: 0\nSample rate: 48000.000000\nInput channel: 0\nOutput channel: 2\n"
                "Input latency: 0\nOutput latency: 512\n*************************************\n"
                "output 00 out_1 Sample type: ASIOSTFloat32LSB Group: 0\n"
                "output 01 out_2 Sample type: ASIOSTFloat32LSB Group: 0\n"
                "*************************************\n");
  std::remove(path.c_str());
}

TEST_F(AsioDriverJackTest, ListsTheDefaultServerFirst)
{
  const std::vector<std::string> servers = platform::ListJackServers();
  ASSERT_FALSE(servers.empty());
  EXPECT_EQ(servers[0], platform::DefaultJackServerName());
}

// Tests on servers of their own (killed or reconfigured).
class AsioDriverPrivateServerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Copied into a string because the pointer from getenv may not survive a later change of the
    // environment. An unset variable is kept as an empty string.
    m_strSaved = std::getenv("JACK_DEFAULT_SERVER") ? std::getenv("JACK_DEFAULT_SERVER") : "";
  }
  // Runs after a failed assertion too, so a test that changed the default server doesn't redirect
  // the tests after it.
  void TearDown() override
  {
    if (m_strSaved.empty())
      unsetenv("JACK_DEFAULT_SERVER");
    else
      setenv("JACK_DEFAULT_SERVER", m_strSaved.c_str(), 1);
  }
  std::string m_strSaved;
};

TEST_F(AsioDriverPrivateServerTest, AbsentServerIsUnableToInitThenPlaysOnceItRuns)
{
  test::JackServer server;
  CAsioDriver driver(std::vector<std::string>{server.Name()});
  RampSource source;
  driver.SetCallback(&RampSource::Callback, &source);
  driver.Setup(48000, 0, 0, 0, 0, 16);
  EXPECT_EQ(driver.GetChannelCount(), 0);
  EXPECT_FALSE(driver.Start());
  EXPECT_FALSE(driver.IsRunning());
  EXPECT_EQ(driver.GetRunningRate(), 0);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // these words.
  EXPECT_EQ(driver.GetLastError().rfind("Unable to init", 0), 0u) << driver.GetLastError();
  EXPECT_NE(driver.GetLastError().find(server.Name()), std::string::npos) << driver.GetLastError();
  EXPECT_NE(driver.GetLastError().find("status 0x"), std::string::npos) << driver.GetLastError();
  ASSERT_TRUE(server.Start());
  // The same driver object is started again without a new Setup, so a failed Start must keep the
  // callback and the configuration.
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  EXPECT_TRUE(driver.IsRunning());
  EXPECT_EQ(driver.GetRunningRate(), 48000);
  driver.Stop();
}

TEST_F(AsioDriverPrivateServerTest, KilledServerIsLostWithoutAHang)
{
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  CAsioDriver driver(std::vector<std::string>{server.Name()});
  RampSource source;
  driver.SetCallback(&RampSource::Callback, &source);
  driver.Setup(48000, 0, 0, 0, 0, 16);
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  // Waits for the first callback, so that the server dies while the driver is playing.
  ASSERT_TRUE(WaitFor([&] { return source.position > 0; }));
  EXPECT_FALSE(driver.IsDeviceLost());
  server.Terminate();
  ASSERT_TRUE(WaitFor([&] { return driver.IsDeviceLost(); }));
  const auto before = std::chrono::steady_clock::now();
  // A lost device still has to be stopped by the caller, and Stop must return in bounded time
  // although the server no longer answers.
  EXPECT_TRUE(driver.Stop());
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_NE(driver.GetLastError().find("JACK server"), std::string::npos) << driver.GetLastError();
  EXPECT_FALSE(driver.IsRunning());
  // The dead server is no longer listed.
  for (const std::string& name : platform::ListJackServers())
    EXPECT_NE(name, server.Name());
}

TEST_F(AsioDriverPrivateServerTest, ManyPortsGetThirtyTwoAndOnlySixteenSound)
{
  test::JackServer server;
  // Gives the dummy back end 40 playback ports, more than the 32 the driver takes.
  server.SetBackEndArguments({"-P", "40"});
  ASSERT_TRUE(server.Start());
  bool listed = false;
  for (const std::string& name : platform::ListJackServers())
    listed = listed || name == server.Name();
  EXPECT_TRUE(listed);
  // The catcher is opened without a server name, so this server has to be the default before that.
  server.MakeDefault();
  CAsioDriver driver(std::vector<std::string>{server.Name()});
  EXPECT_EQ(driver.GetChannelCount(), 32);
  RampSource source;
  driver.SetCallback(&RampSource::Callback, &source);
  driver.Setup(48000, 0, 0, 0, 0, 16);
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  EXPECT_EQ(driver.GetInfo().outputBuffers, 32);
  test::JackCatcher catcher;
  ASSERT_TRUE(catcher.Open("quorvane_catcher_ports"));
  // These two ports lie on either side of the limit: out_16 is the last that sounds and out_17 the
  // first that stays silent.
  ASSERT_TRUE(catcher.Connect("Quorvane:out_16", 0));
  ASSERT_TRUE(catcher.Connect("Quorvane:out_17", 1));
  catcher.Record(24000);
  ASSERT_TRUE(WaitFor([&] { return catcher.RecordedFrames() == 24000; }));
  EXPECT_EQ(source.channelsAsked.load(), 16);
  // The catcher's first input hears out_16, which is channel 15 counted from 0. That channel is
  // odd, so its ramp is negated.
  const RampCheck check = CheckRamp(catcher.Recorded(0), 15);
  EXPECT_GT(check.samples, 20000);
  EXPECT_LE(check.gaps, driver.GetXrunCount());
  for (float x : catcher.Recorded(1))
    ASSERT_EQ(x, 0.0f);
  catcher.Close();
  driver.Stop();
}

TEST_F(AsioDriverPrivateServerTest, PeriodChangeWhilePlayingKeepsTheOutputExact)
{
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  server.MakeDefault();
  CAsioDriver driver(std::vector<std::string>{server.Name()});
  RampSource source;
  driver.SetCallback(&RampSource::Callback, &source);
  driver.Setup(48000, 0, 0, 0, 0, 16);
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  test::JackCatcher catcher;
  ASSERT_TRUE(catcher.Open("quorvane_catcher_period"));
  ASSERT_TRUE(catcher.Connect("Quorvane:out_1", 0));
  ASSERT_TRUE(catcher.Connect("Quorvane:out_2", 1));
  catcher.Record(96000);
  // Lets a tenth of a second pass first, so the recording holds sound from before the change as
  // well as after it.
  ASSERT_TRUE(WaitFor([&] { return catcher.RecordedFrames() > 4800; }));
  // The command line tool finds the server through the default name, which is why MakeDefault
  // comes earlier. Any exit code but 0 ends the test.
  ASSERT_EQ(std::system("jack_bufsize 8192 >/dev/null 2>&1"), 0);
  ASSERT_TRUE(WaitFor([&] { return driver.GetBufferSize() == 8192; }));
  ASSERT_TRUE(WaitFor([&] { return catcher.RecordedFrames() == 96000; }, 20000));
  // Two pieces for 8192 frames make 4096 each, the most one callback is asked for.
  EXPECT_EQ(source.largestPiece.load(), CAudioDriver::kMaxBlockFrames) << "an 8192 period goes as two pieces";
  for (int c = 0; c < 2; ++c) {
    const RampCheck check = CheckRamp(catcher.Recorded(c), c);
    // Of two seconds, 96000 frames, up to 16000 may be lost to the start and the switch of the
    // period.
    EXPECT_GT(check.samples, 80000) << "channel " << c;
    EXPECT_LE(check.gaps, driver.GetXrunCount()) << "channel " << c;
  }
  catcher.Close();
  driver.Stop();
}

} // namespace
