// The wave-out driver on devices that play in real time through a JACK
// dummy server: what the device really opened, refused formats, underrun
// recovery, and a server that dies while playing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioOutput.h"
#include "engine/Transport.h"
#include "engine/TransportState.h"
#include "engine/WaveOut.h"
#include "tests/engine/PlaybackFixtures.h"
#include "tests/support/JackServer.h"

namespace {

std::vector<platform::PcmDeviceName> Devices(const char* name, const char* shown)
{
  return {{name, shown}};
}

// A quiet tone source; optionally sleeps once, in block stallAt, for
// stallMs (a render that misses its deadline).
struct Source {
  std::vector<float> buffer = std::vector<float>(CAudioDriver::kMaxBlockFrames, 0.01f);
  std::atomic<int> blocks{0};
  int stallAt = -1;
  int stallMs = 0;

  static bool Callback(void* user, float** buffers, int*, int* channels)
  {
    auto* self = static_cast<Source*>(user);
    if (self->blocks++ == self->stallAt) std::this_thread::sleep_for(std::chrono::milliseconds(self->stallMs));
    for (int c = 0; c < *channels; ++c) buffers[c] = self->buffer.data();
    return true;
  }
};

template <typename Condition>
bool WaitFor(Condition condition, int limitMs = 5000)
{
  for (int waited = 0; waited < limitMs && !condition(); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return condition();
}

class PacedDeviceTest : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override { ASSERT_TRUE(test::UseSharedJackServer()) << "no JACK server"; }
};

// 44100 Hz and 100-frame periods are asked; the server runs 48000 Hz with
// 256-frame periods, and the driver reports that.
TEST_P(PacedDeviceTest, ReportsTheRateAndPeriodItReallyRuns)
{
  Source source;
  CWaveOut driver(Devices("quorvane_paced", "Paced test output"));
  driver.SetCallback(&Source::Callback, &source);
  driver.Setup(44100, 100, 4, 10, 0, GetParam());
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  EXPECT_EQ(driver.GetRunningRate(), 48000);
  EXPECT_EQ(driver.GetRunningBlockFrames(), 256);
  EXPECT_EQ(driver.GetRunningBits(), GetParam());
  EXPECT_EQ(driver.GetSampleRate(), 44100); // the choice stays
  EXPECT_TRUE(WaitFor([&] { return driver.GetFramesWritten() >= 4800; }));
  EXPECT_FALSE(driver.IsDeviceLost());
  EXPECT_TRUE(driver.Stop());
  EXPECT_EQ(driver.GetRunningRate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bits, PacedDeviceTest, ::testing::Values(16, 8));

class FloatDeviceTest : public PacedDeviceTest {};

TEST_P(FloatDeviceTest, DeviceRefusingBothFormatsDoesNotStart)
{
  Source source;
  CWaveOut driver(Devices("quorvane_float", "Float test output"));
  driver.SetCallback(&Source::Callback, &source);
  driver.Setup(48000, 256, 4, 10, 0, GetParam());
  EXPECT_FALSE(driver.Start());
  EXPECT_FALSE(driver.IsRunning());
  // Refused for its format, not for want of a server: the paced device of
  // the same server opens.
  EXPECT_EQ(driver.GetLastError(), "Invalid argument");
  EXPECT_EQ(source.blocks.load(), 0);
  CWaveOut paced(Devices("quorvane_paced", "Paced test output"));
  paced.SetCallback(&Source::Callback, &source);
  paced.Setup(48000, 256, 4, 10, 0, GetParam());
  EXPECT_TRUE(paced.Start()) << paced.GetLastError();
  paced.Stop();
  EXPECT_TRUE(driver.Stop());
}

INSTANTIATE_TEST_SUITE_P(Bits, FloatDeviceTest, ::testing::Values(16, 8));

TEST_F(PacedDeviceTest, UnderrunIsRecoveredCountedAndPlayingGoesOn)
{
  Source source;
  source.stallAt = 20;
  source.stallMs = 300;
  CWaveOut driver(Devices("quorvane_paced", "Paced test output"));
  driver.SetCallback(&Source::Callback, &source);
  driver.Setup(48000, 256, 4, 10, 0, 16);
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  ASSERT_TRUE(WaitFor([&] { return driver.GetUnderrunCount() >= 1; }));
  const long long after = driver.GetFramesWritten();
  EXPECT_TRUE(WaitFor([&] { return driver.GetFramesWritten() >= after + 9600; }));
  EXPECT_FALSE(driver.IsDeviceLost());
  driver.Stop();
}

// The server dies while a document plays: the transport learns it once,
// stops as Stop does and names the device; after a new server, Play works.
TEST(LostServerTest, TransportStopsOnceAndPlaysAgainOnANewServer)
{
  const char* shared = std::getenv("JACK_DEFAULT_SERVER");
  const std::string sharedName = shared ? shared : "";
  struct Restore {
    std::string name;
    ~Restore()
    {
      if (name.empty())
        unsetenv("JACK_DEFAULT_SERVER");
      else
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    }
  } restore{sharedName};
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  server.MakeDefault();

  CTransportState state;
  CTransport transport(state, nullptr);
  auto driver = std::make_unique<CWaveOut>(Devices("quorvane_paced", "Paced test output"));
  CWaveOut* waveOut = driver.get();
  CAudioOutput output(&CTransport::RenderCallback, &transport, std::move(driver));
  transport.SetOutput(&output);
  output.SetConfig(0, 512, 48000);

  test::PlaybackDoc doc(48000 * 20, 2, 48000);
  ASSERT_TRUE(transport.Play(&doc)) << output.GetLastError();
  ASSERT_TRUE(WaitFor([&] { return waveOut->GetFramesWritten() >= 4800; }));
  server.Kill();
  ASSERT_TRUE(WaitFor([&] { return output.IsDeviceLost(); }));
  EXPECT_TRUE(transport.HandleDeviceLost());
  EXPECT_FALSE(transport.HandleDeviceLost());
  EXPECT_FALSE(state.m_bPlaying);
  EXPECT_FALSE(output.IsRunning());
  EXPECT_EQ(doc.m_nStoppedCalls, 1);
  const std::string error = output.GetLastError();
  EXPECT_EQ(error.rfind("Paced test output: ", 0), 0u) << error;
  EXPECT_EQ(doc.m_Wave.GetFrameCount(), 48000 * 20);

  test::JackServer next;
  ASSERT_TRUE(next.Start());
  next.MakeDefault();
  ASSERT_TRUE(transport.Play(&doc)) << output.GetLastError();
  EXPECT_TRUE(state.m_bPlaying);
  EXPECT_TRUE(WaitFor([&] { return waveOut->GetFramesWritten() >= 4800; }));
  EXPECT_FALSE(output.IsDeviceLost());
  output.Stop();
}

} // namespace
