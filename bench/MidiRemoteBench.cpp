// MIDI remote control latency over JACK: the time from a test client's
// sendMessage of a Control Change until (a) RtMidi delivers it to an
// RtMidiIn callback of its own, and (b) our path has run it on the UI
// thread: CMidiIn's ring, our MIDI thread, the controller table and a
// queued call to a QObject of the main thread (as the main frame posts its
// commands). Medians of 200 messages each (goal: (b) within 1 ms of (a)).
// Needs a JACK server (JACK_DEFAULT_SERVER, or one is started here).

#include <RtMidi.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/MidiCommands.h"
#include "platform/MidiIn.h"
#include "tests/support/JackServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMessages = 200;

std::atomic<int64_t> g_nArrived{0};

int64_t Now()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void OnDirect(double, std::vector<unsigned char>*, void*)
{
  g_nArrived = Now();
}

struct UiPath {
  QObject* target;
  engine::CMidiCommandMap map;
  static void OnMidi(void* context, uint8_t* status, uint8_t* data1, uint8_t* data2, uint32_t*)
  {
    auto* self = static_cast<UiPath*>(context);
    std::array<engine::MidiDispatch, engine::kMidiCommandCount> out{};
    const size_t n = self->map.Map(*status, *data1, *data2, out);
    for (size_t i = 0; i < n; ++i)
      QMetaObject::invokeMethod(
          self->target, [] { g_nArrived = Now(); }, Qt::QueuedConnection);
  }
};

int FindSource(const std::string& name)
{
  const auto names = platform::ListMidiInputs();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name)
      return static_cast<int>(i);
  return -1;
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? -1.0 : v[v.size() / 2];
}

// Sends kMessages Control Changes (controller 40), each after the last
// arrived; wait runs while waiting (the UI loop for the UI path).
template <typename Wait> std::vector<double> Measure(RtMidiOut& out, Wait wait)
{
  std::vector<double> ms;
  for (int i = 0; i < kMessages + 20; ++i) {
    g_nArrived = 0;
    std::vector<unsigned char> message = {0xB0, 40, static_cast<unsigned char>(i % 128)};
    const int64_t sent = Now();
    out.sendMessage(&message);
    const int64_t limit = sent + 1'000'000'000;
    while (g_nArrived.load() == 0 && Now() < limit)
      wait();
    // The first messages also wait for JACK to connect the ports.
    if (g_nArrived.load() != 0 && i >= 20)
      ms.push_back(static_cast<double>(g_nArrived.load() - sent) / 1e6);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ms;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  test::JackServer own;
  if (!test::UseSharedJackServer()) {
    if (!own.Start()) {
      std::fprintf(stderr, "no JACK server\n");
      return 1;
    }
    own.MakeDefault();
  }
  RtMidiOut out(RtMidi::UNIX_JACK, "quorvane-bench");
  out.openVirtualPort("ctl");
  int source = -1;
  for (int i = 0; i < 100 && source < 0; ++i) {
    source = FindSource("quorvane-bench:ctl");
    if (source < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (source < 0) {
    std::fprintf(stderr, "the bench's port is not listed\n");
    return 1;
  }

  std::vector<double> direct;
  {
    RtMidiIn in(RtMidi::UNIX_JACK, "quorvane-bench-direct");
    unsigned port = in.getPortCount();
    for (unsigned p = 0; p < in.getPortCount(); ++p)
      if (in.getPortName(p) == "quorvane-bench:ctl")
        port = p;
    in.setCallback(&OnDirect, nullptr);
    in.openPort(port);
    direct = Measure(out, [] { std::this_thread::sleep_for(std::chrono::microseconds(20)); });
  }

  std::vector<double> ui;
  {
    QObject target;
    UiPath path{&target, {}};
    platform::CMidiIn in;
    if (in.Open(source)) {
      std::fprintf(stderr, "opening the source failed\n");
      return 1;
    }
    in.SetCallback(&UiPath::OnMidi, &path);
    in.Start();
    ui = Measure(out, [] {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    });
    in.Close();
  }
  const double a = Median(direct);
  const double b = Median(ui);
  std::printf(
      "MIDI CC over JACK, median of %zu / %zu: RtMidi callback %.3f ms, handler on the UI thread %.3f ms "
      "(%+.3f ms; goal +1 ms)\n",
      direct.size(), ui.size(), a, b, b - a);
  return 0;
}
