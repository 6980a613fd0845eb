// Play to the first non-zero sample, on a JACK dummy server of our own
// (48000 Hz, 256-frame periods): the time from Play until a JACK client
// (tests/support/JackCatcher) receives the first non-zero sample through
// ALSA's quorvane_catcher device, against aplay's time from its start to
// the same event on the same device (60 to 90 ms on the reference
// machine). Both measured on CLOCK_MONOTONIC; medians of 10 runs.
// Run with ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:build/tests/alsa-test.conf.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/BenchPlaybackDoc.h"
#include "engine/AudioOutput.h"
#include "engine/PlaybackDocument.h"
#include "engine/Transport.h"
#include "engine/TransportState.h"
#include "engine/WaveOut.h"
#include "tests/support/JackCatcher.h"
#include "tests/support/JackServer.h"
#include "wave/Wave.h"

extern char** environ;

namespace {

constexpr int kRuns = 10;

class ToneDoc : public CBenchPlaybackDoc {
public:
  ToneDoc()
  {
    m_Wave.Create(48000, 2, 16, 48000 * 10, 1);
    for (int64_t i = 0; i < m_Wave.GetSampleCount(); ++i) m_Wave.m_pSamples[i] = 0.5f;
  }
};

// Waits (at most 5 s) for the catcher; the delay in ms from start, or -1.
double WaitArrival(const test::JackCatcher& catcher, int64_t start)
{
  for (int i = 0; i < 5000 && catcher.FirstNonZeroNs() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int64_t at = catcher.FirstNonZeroNs();
  return at ? static_cast<double>(at - start) / 1e6 : -1.0;
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values.empty() ? -1.0 : values[values.size() / 2];
}

std::vector<double> OurPlayback(test::JackCatcher& catcher)
{
  std::vector<double> delays;
  CTransportState state;
  CTransport transport(state, nullptr);
  CAudioOutput output(&CTransport::RenderCallback, &transport,
                      std::make_unique<CWaveOut>(std::vector<platform::PcmDeviceName>{{"quorvane_catcher", "catcher"}}));
  transport.SetOutput(&output);
  output.SetConfig(0, 2048, 48000);
  ToneDoc doc;
  for (int run = 0; run < kRuns; ++run) {
    catcher.Arm();
    const int64_t start = test::JackCatcher::NowNs();
    if (!transport.Play(&doc)) {
      std::fprintf(stderr, "Play failed: %s\n", output.GetLastError().c_str());
      break;
    }
    delays.push_back(WaitArrival(catcher, start));
    transport.Stop();
    output.Stop();
  }
  return delays;
}

std::vector<double> Aplay(test::JackCatcher& catcher)
{
  char path[] = "/tmp/quorvane-latency-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  const std::vector<int16_t> tone(48000 * 2 * 2, 16383);
  if (write(fd, tone.data(), tone.size() * sizeof(int16_t)) < 0) std::perror("write");
  close(fd);
  std::vector<double> delays;
  for (int run = 0; run < kRuns; ++run) {
    catcher.Arm();
    std::vector<std::string> args = {"aplay", "-q", "-D", "quorvane_catcher", "-t", "raw", "-f", "S16_LE",
                                      "-r", "48000", "-c", "2", path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int64_t start = test::JackCatcher::NowNs();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "aplay", nullptr, nullptr, argv.data(), environ) != 0) break;
    delays.push_back(WaitArrival(catcher, start));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  unlink(path);
  return delays;
}

} // namespace

int main()
{
  test::JackServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "no JACK dummy server\n");
    return 1;
  }
  server.MakeDefault();
  test::JackCatcher catcher;
  if (!catcher.Open("quorvane_catcher")) {
    std::fprintf(stderr, "the catcher could not connect\n");
    return 1;
  }
  const std::vector<double> ours = OurPlayback(catcher);
  const std::vector<double> theirs = Aplay(catcher);
  std::printf("Play to first non-zero sample: median %.1f ms (%zu runs); aplay %.1f ms (%zu runs)\n", Median(ours),
              ours.size(), Median(theirs), theirs.size());
  return 0;
}
