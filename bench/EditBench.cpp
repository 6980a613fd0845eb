// Range edits on an hour of stereo audio of 16-bit origin in the editor:
// Cut 20:00-30:00, Paste at 40:00, Undo twice, through the document's own
// commands in the running application; then the bare sample work of the
// Cut (CWave::Delete). Next to them, in a process of their own, the
// anchors: memmove of the bytes each step moves and write(2) of each
// record's bytes into the undo folder. Peak memory is that of the edit
// process.
//
// Goals: sample work at most 1.5 x its memmove; record writes at most
// 1.2 x the plain write; the whole Cut at most 2 x its anchors' sum; peak
// memory at most sound + clipboard + 2 x its CF_WAVE image + 64 MB.
//
// bench_edit [folder]   (default: a new folder under the temporary folder;
// the undo records need about 450 MB of disk; emptied at the end)

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchApplication.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "bench/BenchProcess.h"
#include "document/DocumentTemplate.h"
#include "document/QuorvaneDoc.h"
#include "platform/ProgramFolder.h"
#include "wave/Wave.h"

namespace {

using bench::Clock;
using bench::PeakKilobytes;
using bench::Seconds;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int64_t kMinute = 60LL * kRate;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kFrameBytes = kChannels * sizeof(float);

// --- The edits, in the application --------------------------------------------------------

int MeasureEdits(const std::string& folder, int argc, char** argv)
{
  CBenchApplication bench(folder, argc, argv);
  if (!bench.Started())
    return 1;
  CQuorvaneApp& app = bench.App();
  CQuorvaneDoc* d = app.NewDocument(kRate, kChannels, 16, static_cast<int>(kHour), 1);
  if (!d)
    return 1;
  // A signal in every sample, so that no page of the sound stays shared.
  CWave& w = d->m_Wave;
  for (int64_t i = 0; i < w.GetSampleCount(); ++i)
    w.m_pSamples[i] = static_cast<float>(static_cast<int16_t>(i * 7919)) / 32768.0f;
  d->m_SampleEditor.UpdatePeakCache();
  d->m_SampleEditor.UpdateDisplayPeaks();
  QApplication::processEvents();
  CSampleEditor& e = d->m_SampleEditor;
  app.GetMainFrame()->m_Skin.m_bPasteReplace = 0;

  e.m_nSelStart = static_cast<int>(20 * kMinute);
  e.m_nSelStop = static_cast<int>(30 * kMinute - 1);
  auto at = Clock::now();
  d->OnEditCut();
  const double cut = Seconds(at);
  if (w.GetFrameCount() != 50 * kMinute)
    return 1;

  e.m_nSelStart = e.m_nSelStop = static_cast<int>(40 * kMinute);
  e.SetCursorPosition(40 * kMinute);
  at = Clock::now();
  d->OnEditPaste();
  const double paste = Seconds(at);
  if (w.GetFrameCount() != kHour)
    return 1;

  at = Clock::now();
  d->OnEditUndo();
  const double undoPaste = Seconds(at);
  at = Clock::now();
  d->OnEditUndo();
  const double undoCut = Seconds(at);
  if (w.GetFrameCount() != kHour)
    return 1;
  const long peak = PeakKilobytes();

  // The Cut's record alone.
  e.m_nSelStart = static_cast<int>(20 * kMinute);
  e.m_nSelStop = static_cast<int>(30 * kMinute - 1);
  at = Clock::now();
  if (!d->m_UndoManager.PushUndo(CUndoManager::kCutRange))
    return 1;
  const double record = Seconds(at);
  d->m_UndoManager.RemoveLast();

  // The Cut's other parts alone: the sample clipboard's copy, the system
  // clipboard's image (built and handed over) and the peak rebuild.
  at = Clock::now();
  w.CopyRange(app.GetMainFrame()->m_pClipboardWave.get(), e.m_nSelStart, e.m_nSelStop);
  const double copyRange = Seconds(at);
  at = Clock::now();
  w.CopyToClipboard(e.m_nSelStart, e.m_nSelStop + 1);
  const double image = Seconds(at);
  double build = 0;
  {
    std::vector<uint8_t> bytes;
    at = Clock::now();
    w.BuildWaveImage(e.m_nSelStart, e.m_nSelStop + 1, bytes);
    build = Seconds(at);
  }
  at = Clock::now();
  e.UpdatePeakCache();
  const double peaks = Seconds(at);

  // The sample work of the Cut alone.
  at = Clock::now();
  w.Delete(static_cast<int>(20 * kMinute), static_cast<int>(30 * kMinute - 1));
  const double deleteOnly = Seconds(at);

  std::printf("%.6f %.6f %.6f %.6f %.6f %ld %.6f %.6f %.6f %.6f %.6f\n", cut, paste, undoPaste, undoCut,
              deleteOnly, peak, record, copyRange, image, peaks, build);
  std::fflush(stdout);
  d->SetModifiedFlag(false);
  app.CloseAllDocuments();
  return 0;
}

// --- The anchors ----------------------------------------------------------------------------

double TimeMemmove(std::vector<char>& block, int64_t to, int64_t from, int64_t bytes)
{
  const auto at = Clock::now();
  std::memmove(block.data() + to, block.data() + from, static_cast<size_t>(bytes));
  return Seconds(at);
}

double TimeWrite(const std::string& path, const char* data, int64_t bytes)
{
  const auto at = Clock::now();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0)
    return -1;
  int64_t done = 0;
  while (done < bytes) {
    const ssize_t n = write(fd, data + done, static_cast<size_t>(std::min<int64_t>(bytes - done, 1 << 30)));
    if (n <= 0)
      break;
    done += n;
  }
  close(fd);
  const double seconds = Seconds(at);
  unlink(path.c_str());
  return done == bytes ? seconds : -1;
}

int MeasureAnchors(const std::string& folder)
{
  std::vector<char> block(static_cast<size_t>(kHour * kFrameBytes), 1);
  const int64_t tenMinutes = 10 * kMinute * kFrameBytes;
  // Cut: the 30 minutes after the range move down by 10 minutes.
  const double cutMove =
      TimeMemmove(block, 20 * kMinute * kFrameBytes, 30 * kMinute * kFrameBytes, 30 * kMinute * kFrameBytes);
  // Paste at 40:00 of the 50 minutes left: 10 minutes move up.
  const double pasteMove =
      TimeMemmove(block, 50 * kMinute * kFrameBytes, 40 * kMinute * kFrameBytes, tenMinutes);
  // The undo of the paste moves them back, the undo of the cut moves 30 up.
  const double undoPasteMove =
      TimeMemmove(block, 40 * kMinute * kFrameBytes, 50 * kMinute * kFrameBytes, tenMinutes);
  const double undoCutMove =
      TimeMemmove(block, 30 * kMinute * kFrameBytes, 20 * kMinute * kFrameBytes, 30 * kMinute * kFrameBytes);
  // The Cut's record: the ten minutes of floats.
  const double write = TimeWrite(folder + "/anchor.tmp", block.data(), tenMinutes);
  // The copy into the clipboard and the image: one pass over the range each.
  std::vector<char> copy(static_cast<size_t>(tenMinutes));
  auto at = Clock::now();
  std::memcpy(copy.data(), block.data() + 20 * kMinute * kFrameBytes, copy.size());
  const double copyOnce = Seconds(at);
  std::printf("%.6f %.6f %.6f %.6f %.6f %.6f\n", cutMove, pasteMove, undoPasteMove, undoCutMove, write,
              copyOnce);
  std::fflush(stdout);
  return write < 0 ? 1 : 0;
}

const char* Verdict(bool ok)
{
  return ok ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
  if (argc >= 3 && std::string(argv[1]) == "--edits")
    return MeasureEdits(argv[2], 1, argv);
  if (argc >= 3 && std::string(argv[1]) == "--anchors")
    return MeasureAnchors(argv[2]);
  namespace fs = std::filesystem;
  const bool ownFolder = argc < 2;
  const fs::path folder =
      ownFolder ? fs::temp_directory_path() / ("quorvane-bench-edit-" + std::to_string(getpid()))
                : fs::path(argv[1]);
  fs::create_directories(folder);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string out = (folder / "figures.txt").string();

  double cut = 0, paste = 0, undoPaste = 0, undoCut = 0, deleteOnly = 0, record = 0, copyRange = 0, image = 0,
         peaks = 0, build = 0;
  long peakKb = 0;
  double cutMove = 0, pasteMove = 0, undoPasteMove = 0, undoCutMove = 0, write = 0, copyOnce = 0;
  bool ok = bench::Spawn({self, "--edits", folder.string()}, out, bench::ChildErrors::Shown) == 0;
  if (ok) {
    std::ifstream in(out);
    in >> cut >> paste >> undoPaste >> undoCut >> deleteOnly >> peakKb >> record >> copyRange >> image >>
        peaks >> build;
    ok = static_cast<bool>(in);
  }
  if (ok && bench::Spawn({self, "--anchors", folder.string()}, out, bench::ChildErrors::Shown) == 0) {
    std::ifstream in(out);
    in >> cutMove >> pasteMove >> undoPasteMove >> undoCutMove >> write >> copyOnce;
    ok = static_cast<bool>(in);
  } else {
    ok = false;
  }
  fs::remove(out);
  if (ownFolder)
    fs::remove_all(folder);
  if (!ok) {
    std::fprintf(stderr, "bench_edit: a measured run failed\n");
    return 1;
  }

  const double mb = 1024.0 * 1024.0;
  const double soundMb = kHour * kFrameBytes / mb;
  const double clipboardMb = 10 * kMinute * kFrameBytes / mb;
  const double imageMb = 10 * kMinute * kChannels * 2 / mb;
  const double memoryGoalMb = soundMb + clipboardMb + 2 * imageMb + 64;
  // The Cut's anchors: the move, the record's write, the copy and the image.
  const double cutAnchors = cutMove + write + 2 * copyOnce;
  std::printf("Range edits on an hour of 44.1 kHz stereo audio of 16-bit origin\n");
  std::printf("  Cut 20:00-30:00              %8.3f s   anchors %8.3f s   (%.2f x, goal 2.0: %s)\n", cut,
              cutAnchors, cut / cutAnchors, Verdict(cut <= 2 * cutAnchors));
  std::printf("  Paste at 40:00               %8.3f s   memmove %8.3f s\n", paste, pasteMove);
  std::printf("  Undo of the paste            %8.3f s   memmove %8.3f s\n", undoPaste, undoPasteMove);
  std::printf("  Undo of the cut              %8.3f s   memmove %8.3f s\n", undoCut, undoCutMove);
  std::printf("  sample work of the Cut       %8.3f s   memmove %8.3f s   (%.2f x, goal 1.5: %s)\n",
              deleteOnly, cutMove, deleteOnly / cutMove, Verdict(deleteOnly <= 1.5 * cutMove));
  std::printf("  the Cut's record             %8.3f s   write(2) %7.3f s   (%.2f x, goal 1.2: %s)\n", record,
              write, record / write, Verdict(record <= 1.2 * write));
  std::printf("  parts of the Cut: copy %.3f s, image %.3f s (built %.3f s), record %.3f s, delete %.3f s, "
              "peaks %.3f s\n",
              copyRange, image, build, record, deleteOnly, peaks);
  std::printf("  peak memory                  %8.1f MB   goal %.1f MB: %s\n", peakKb / 1024.0, memoryGoalMb,
              Verdict(peakKb / 1024.0 <= memoryGoalMb));
  return 0;
}
