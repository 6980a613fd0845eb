// Opening an hour of CD audio in the editor: a 44.1 kHz stereo 16-bit WAV
// file (made by sox) opened as a document through the application, until
// the first complete paint of its view, next to the WAV load alone; each
// measured in a process of its own, so that peak memory is that of the
// measured work only, the two taking turns. Then full redraws of the zoomed-out view of that file.
//
// Goals: the whole open within 1.2 x the WAV load alone; a full redraw of
// the zoomed-out view under 16 ms.
//
// bench_document_open [folder]   (default: a new folder under the temporary
// folder; it needs about 700 MB of disk and is emptied at the end)

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchApplication.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "bench/BenchProcess.h"
#include "document/ChildFrame.h"
#include "document/DocumentTemplate.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "wave/Wave.h"

namespace {

constexpr int kRuns = 5;
constexpr int kRedraws = 50;
constexpr double kOpenGoal = 1.2;
constexpr double kRedrawGoalMs = 16.0;

using bench::Clock;
using bench::PeakKilobytes;
using bench::Seconds;

// --- The measured processes ------------------------------------------------------------

int MeasureLoad(const std::string& path)
{
  CWave wave;
  const auto start = Clock::now();
  if (wave.ReadWav(path.c_str()) != 0)
    return 1;
  std::printf("%.6f %ld\n", Seconds(start), PeakKilobytes());
  return 0;
}

int MeasureOpen(const std::string& path, const std::string& folder, int argc, char** argv)
{
  CBenchApplication bench(folder, argc, argv);
  if (!bench.Started())
    return 1;
  CQuorvaneApp& app = bench.App();

  const auto start = Clock::now();
  auto* document = dynamic_cast<CQuorvaneDoc*>(app.OpenDocumentFile(path));
  if (!document)
    return 1;
  CQuorvaneView* view = document->GetFirstQuorvaneView();
  QApplication::processEvents();
  view->repaint();
  const double open = Seconds(start);
  const long peak = PeakKilobytes();

  // The peak tables alone, built again from the whole sound.
  const auto peaksStart = Clock::now();
  document->m_SampleEditor.UpdatePeakCache();
  const double peaks = Seconds(peaksStart);

  // Full redraws of the zoomed-out picture: the whole picture painted and
  // shown, as after every view change.
  CSampleEditor& editor = document->m_SampleEditor;
  std::vector<double> redraws;
  for (int i = 0; i < kRedraws; ++i) {
    const auto at = Clock::now();
    editor.m_bRedraw = 1;
    view->repaint();
    redraws.push_back(Seconds(at) * 1000.0);
  }
  std::vector<double> changes;
  for (int i = 0; i < kRedraws; ++i) {
    const auto at = Clock::now();
    editor.UpdateDisplayPeaks();
    view->repaint();
    changes.push_back(Seconds(at) * 1000.0);
  }
  std::sort(redraws.begin(), redraws.end());
  std::sort(changes.begin(), changes.end());
  const QRect client = view->GetClientRect();
  std::printf("%.6f %ld %.3f %.3f %d %d %d %.6f\n", open, peak, redraws[redraws.size() / 2],
              changes[changes.size() / 2], client.width(), client.height(), editor.m_nZoom, peaks);
  std::fflush(stdout);
  app.CloseAllDocuments();
  return 0;
}

// --- The driver ------------------------------------------------------------------------------

struct Figures {
  double dSeconds = 1e30;
  long nPeakKb = 0;
  double dRedrawMs = 0;
  double dChangeMs = 0;
  int nWidth = 0;
  int nHeight = 0;
  int nZoom = 0;
  double dPeakSeconds = 0;
};

bool RunOnce(const std::string& self, const std::vector<std::string>& args, const std::string& out,
             Figures& best)
{
  std::vector<std::string> command = {self};
  command.insert(command.end(), args.begin(), args.end());
  if (bench::Spawn(command, out, bench::ChildErrors::Hidden) != 0)
    return false;
  std::ifstream in(out);
  Figures f;
  in >> f.dSeconds >> f.nPeakKb;
  in >> f.dRedrawMs >> f.dChangeMs >> f.nWidth >> f.nHeight >> f.nZoom >> f.dPeakSeconds;
  if (f.dSeconds < best.dSeconds)
    best = f;
  return true;
}

// The load and the open run in turn, so that both meet the same machine.
bool RunBest(const std::string& self, const std::string& wav, const std::string& folder, const std::string& out,
             Figures& load, Figures& open)
{
  for (int run = 0; run < kRuns; ++run)
    if (!RunOnce(self, {"--load", wav}, out, load) || !RunOnce(self, {"--open", wav, folder}, out, open))
      return false;
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc >= 3 && std::string(argv[1]) == "--load")
    return MeasureLoad(argv[2]);
  if (argc >= 4 && std::string(argv[1]) == "--open")
    return MeasureOpen(argv[2], argv[3], 1, argv);

  namespace fs = std::filesystem;
  const bool ownFolder = argc < 2;
  const fs::path folder =
      ownFolder ? fs::temp_directory_path() / ("quorvane-bench-open-" + std::to_string(getpid()))
                : fs::path(argv[1]);
  fs::create_directories(folder);
  const std::string wav = (folder / "hour.wav").string();
  const std::string out = (folder / "figures.txt").string();
  const std::string self = fs::read_symlink("/proc/self/exe").string();

  std::printf("Making an hour of 44.1 kHz stereo 16-bit audio with sox...\n");
  std::fflush(stdout);
  if (bench::Spawn({"sox", "-D", "-n", "-r", "44100", "-b", "16", "-c", "2", wav, "synth", "3600", "sine",
                    "100-2000", "sine", "440", "vol", "0.6"},
                   "", bench::ChildErrors::Hidden) != 0) {
    std::fprintf(stderr, "bench_document_open: sox could not make %s\n", wav.c_str());
    return 1;
  }
  const double floatsMb = 3600.0 * 44100 * 2 * 4 / 1e6;

  Figures load;
  Figures open;
  const bool ok = RunBest(self, wav, folder.string(), out, load, open);
  if (ownFolder)
    fs::remove_all(folder);
  else
    fs::remove(wav), fs::remove(out);
  if (!ok) {
    std::fprintf(stderr, "bench_document_open: a measured run failed\n");
    return 1;
  }
  const double ratio = open.dSeconds / load.dSeconds;
  std::printf("\nOpening an hour of stereo 16-bit WAV (best of %d runs, each in its own process)\n", kRuns);
  std::printf("  samples as floats            %8.1f MB\n", floatsMb);
  std::printf("  WAV load alone               %8.3f s   peak memory %8.1f MB\n", load.dSeconds,
              load.nPeakKb / 1024.0);
  std::printf("  open and first paint         %8.3f s   peak memory %8.1f MB\n", open.dSeconds,
              open.nPeakKb / 1024.0);
  std::printf("  of which the peak tables    %8.3f s   (%.1f GB/s over the floats)\n", open.dPeakSeconds,
              floatsMb / 1000.0 / open.dPeakSeconds);
  std::printf("  open / load                  %8.2f     goal <= %.1f: %s\n", ratio, kOpenGoal,
              ratio <= kOpenGoal ? "met" : "MISSED");
  std::printf("  full redraw, zoom 1:%d, %dx%d view   median %6.2f ms   goal < %.0f ms: %s\n", open.nZoom,
              open.nWidth, open.nHeight, open.dRedrawMs, kRedrawGoalMs,
              open.dRedrawMs < kRedrawGoalMs ? "met" : "MISSED");
  std::printf("  display peaks rebuilt and redrawn          median %6.2f ms\n", open.dChangeMs);
  return 0;
}
