// The recording input on a real-time device: "quorvane_paced_in" records
// from a private JACK server. When that server dies the input must report
// the failure (state 2) within about a second instead of hanging, and
// Stop must still return. A capture device left unread overruns; the
// next read recovers it, counts it and goes on.

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/WaveIn.h"
#include "platform/PcmInput.h"
#include "tests/support/JackServer.h"

namespace {

// The client "quorvane-feed" whose two output ports the paced input
// records from; it plays a constant level.
class Feeder {
public:
  bool Start()
  {
    m_pClient = jack_client_open("quorvane-feed", JackNoStartServer, nullptr);
    if (!m_pClient) return false;
    m_pPorts[0] = jack_port_register(m_pClient, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    m_pPorts[1] = jack_port_register(m_pClient, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!m_pPorts[0] || !m_pPorts[1]) return false;
    jack_set_process_callback(m_pClient, &Feeder::Process, this);
    return jack_activate(m_pClient) == 0;
  }
  ~Feeder()
  {
    if (m_pClient) jack_client_close(m_pClient);
  }

private:
  static int Process(jack_nframes_t frames, void* arg)
  {
    auto* self = static_cast<Feeder*>(arg);
    for (jack_port_t* port : self->m_pPorts) {
      auto* out = static_cast<float*>(jack_port_get_buffer(port, frames));
      for (jack_nframes_t i = 0; i < frames; ++i) out[i] = 0.25f;
    }
    return 0;
  }
  jack_client_t* m_pClient = nullptr;
  jack_port_t* m_pPorts[2] = {nullptr, nullptr};
};

struct Counter {
  std::atomic<int> blocks{0};
  static void OnBlock(void* user, const int*) { static_cast<Counter*>(user)->blocks.fetch_add(1); }
};

TEST(WaveInJackTest, DeadServerIsReportedWithinASecond)
{
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  server.MakeDefault();
  Feeder feeder;
  ASSERT_TRUE(feeder.Start()) << "the feeder client";
  constexpr int kFrames = 1024;
  std::vector<float> buffer(kFrames * 2);
  Counter counter;
  engine::CWaveIn in;
  in.SetCallback(&Counter::OnBlock, &counter);
  in.Setup(48000, 16, buffer.data(), kFrames, 4, 2);
  ASSERT_TRUE(in.OpenName("quorvane_paced_in")) << in.GetError();
  EXPECT_EQ(in.GetSampleRate(), 48000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (counter.blocks < 5 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(counter.blocks, 5) << "the paced input delivers in real time";
  EXPECT_EQ(in.GetState(), 0);
  EXPECT_NEAR(buffer[0], 0.25f, 1.0f / 32768) << "the feeder's level arrives";

  server.Kill();
  const auto killed = std::chrono::steady_clock::now();
  while (in.GetState() == 0 && std::chrono::steady_clock::now() - killed < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  EXPECT_EQ(in.GetState(), 2);
  // One second without data, plus slack for a loaded machine: what matters
  // is that it does not hang.
  EXPECT_LE(took.count(), 3000) << "the failure shows about a second after the last data";
  const int blocks = counter.blocks;
  EXPECT_TRUE(in.Stop());
  EXPECT_EQ(in.GetState(), 1);
  EXPECT_EQ(counter.blocks, blocks) << "no block after the failure";
}

TEST(WaveInJackTest, CaptureOverrunIsRecoveredAndCounted)
{
  test::JackServer server;
  ASSERT_TRUE(server.Start());
  server.MakeDefault();
  Feeder feeder;
  ASSERT_TRUE(feeder.Start()) << "the feeder client";
  platform::CPcmCapture capture;
  std::string error;
  ASSERT_TRUE(capture.Open("quorvane_paced_in", platform::PcmCaptureFormat::S16LE, 2, 48000, 256, 2, error)) << error;
  std::vector<int16_t> block(256 * 2);
  // Nobody reads for much longer than the device's buffer lasts.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  long got = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (got < 1024 && std::chrono::steady_clock::now() < deadline) {
    const long n = capture.Read(block.data(), 256, 100);
    ASSERT_GE(n, 0) << platform::CPcmCapture::ErrorText(n);
    got += n;
  }
  EXPECT_GE(capture.GetOverrunCount(), 1);
  EXPECT_GE(got, 1024) << "reading goes on after the overrun";
  EXPECT_EQ(block[0], 8192) << "the feeder's level, 0.25";
}

} // namespace
