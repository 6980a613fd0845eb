// Options, shortcuts, skins and the update check. Prints:
// - a writing toggle's save of quorvane.cfg, and the shortcuts' OK storing
//   quorvane.keys, against one load and save of the same file (goal: at
//   most 2 x), and whether the bytes equal those of a key-by-key write;
// - a workspace redraw with eight tiled windows over a skin's picture
//   against the plain colour (goal: at most 1.2 x);
// - the worst gap of a 1 ms UI timer while an update check waits on a
//   silent server, against idle (goal: within 2 ms), and how long a stop
//   takes to end that check (goal: under 150 ms).

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/Accelerator.h"
#include "app/MDIClientWnd.h"
#include "app/UpdateCheck.h"
#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "res/Accelerators.h"
#include "state/MainFrameState.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(const std::function<void()>& run, int repeats)
{
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string Read(const std::string& path)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  if (!f)
    return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, n);
  std::fclose(f);
  return text;
}

void Verdict(const char* what, double ms, double reference, double factor)
{
  std::printf("%-52s %8.3f ms  (reference %7.3f ms, goal <= %.1f x: %s)\n", what, ms, reference, factor,
              ms <= factor * reference ? "met" : "MISSED");
}

void SettingsAndKeys(const std::string& folder)
{
  // quorvane.cfg: the settings of a used program, written once so that
  // every key exists.
  CMainFrameState state;
  const std::string cfg = folder + "/quorvane.cfg";
  state.WriteSettingsFile(cfg);
  const double one = MedianMs(
      [&] {
        platform::CIniDocument document;
        document.Load(cfg);
        document.Save(cfg);
      },
      50);
  const double write = MedianMs([&] { state.WriteSettingsFile(cfg); }, 50);
  Verdict("writing toggle: save quorvane.cfg", write, one, 2.0);

  // The same keys written one by one into a new file give the same bytes.
  const std::string single = folder + "/single.cfg";
  std::filesystem::remove(single);
  platform::CIniDocument document;
  document.Load(cfg);
  for (const std::string& section : document.Sections())
    for (const auto& [key, value] : document.Keys(section))
      platform::WritePrivateProfileString(section, key, value, single);
  std::printf("%-52s %s\n", "  same bytes as key by key", Read(cfg) == Read(single) ? "yes" : "NO");

  const auto defaults = res::MainFrameAccelerators();
  const std::vector<res::ACCEL> table(defaults.begin(), defaults.end());
  const std::string keys = folder + "/quorvane.keys";
  CAccelerator::StoreKeyFile(keys, table);
  const double keysOne = MedianMs(
      [&] {
        platform::CIniDocument d;
        d.Load(keys);
        d.Save(keys);
      },
      50);
  const double store = MedianMs([&] { CAccelerator::StoreKeyFile(keys, table); }, 50);
  Verdict("shortcuts' OK: store quorvane.keys", store, keysOne, 2.0);
}

void SkinSwitch()
{
  QMdiArea area;
  area.resize(1280, 900);
  for (int i = 0; i < 8; ++i) {
    auto* child = area.addSubWindow(new QWidget);
    child->resize(300, 200);
    child->show();
  }
  area.tileSubWindows();
  area.show();
  QApplication::processEvents();
  CMDIClientWnd client;
  client.SubclassWindow(&area);
  QImage picture(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      picture.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
  const std::string bmp = std::filesystem::temp_directory_path().string() + "/quorvane-bench.bmp";
  picture.save(QString::fromStdString(bmp), "BMP");
  auto redraw = [&] { (void)area.grab(); };
  client.ClearBackground();
  const double plain = MedianMs(redraw, 30);
  client.SetBackgroundBitmap(bmp);
  const double tiled = MedianMs(redraw, 30);
  std::filesystem::remove(bmp);
  Verdict("workspace redraw, 8 tiled windows over a picture", tiled, plain, 1.2);
}

// A listener that accepts and never answers.
struct CSilentServer {
  int listener = -1;
  int port = 0;
  std::vector<int> clients;
  std::jthread thread;
  CSilentServer()
  {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 4);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~CSilentServer()
  {
    for (int c : clients)
      ::close(c);
    ::close(listener);
  }
};

double WorstTimerGap(int ms)
{
  double worst = 0;
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    worst = std::max(worst, (now - last) / 1e6);
    last = now;
  });
  timer.start();
  while (clock.elapsed() < ms)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  return worst;
}

void UpdateCheck()
{
  const double idle = WorstTimerGap(1000);
  CSilentServer server;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/version.txt";
  std::stop_source stop;
  std::jthread check([&] { CheckForUpdateText(url, stop.get_token()); });
  const double busy = WorstTimerGap(1000);
  std::printf("%-52s %8.3f ms  (idle %7.3f ms, goal within 2 ms: %s)\n", "1 ms UI timer's worst gap during a check",
              busy, idle, busy <= idle + 2.0 ? "met" : "MISSED");
  const auto asked = Clock::now();
  stop.request_stop();
  check.join();
  const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
  std::printf("%-52s %8.3f ms  (goal < 150 ms: %s)\n", "stop during a check on a silent server", stopMs,
              stopMs < 150 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  char pattern[] = "/tmp/quorvane-bench-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (!folder)
    return 1;
  SettingsAndKeys(folder);
  SkinSwitch();
  UpdateCheck();
  std::filesystem::remove_all(folder);
  return 0;
}
