// Real time under load, in the whole running application: while the UI
// thread edits an hour of stereo audio in one document (Cut 10 s and Undo,
// Paste 10 s and Undo, Normalize -1 dB of a 10 s selection and Undo, over
// and over), does what runs in real time keep up?
//
//  1. Playback: a JACK dummy server of this bench's own, the JACK driver
//     (ASIODriver=1), a second document of a minute playing looped. A JACK
//     client of ours records the program's output ports; the document's
//     samples are never zero, so every zero frame after the first sound is
//     a block the render routine gave silent (the sample lock busy, or a
//     missed cycle). Printed: the xruns the driver counted, the silent
//     blocks and the longest silence.
//  2. Recording: Record > Start from a paced capture device that records in
//     real time from a JACK feeder of ours, on a server of its own. Printed:
//     the capture overruns, the recorder's dropped blocks, and the frames
//     recorded against the frames the feeder played.
//
// Each part runs in a process of its own. Goal for both: nothing lost
// (no xrun, no silent block, no overrun, no drop, every frame recorded).
//
// bench_realtime_load [seconds]   (default 60: each part edits that long;
// needs about 1.5 GB of memory per part and a few MB of disk)

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "bench/BenchProcess.h"
#include "document/DocumentTemplate.h"
#include "document/QuorvaneDoc.h"
#include "engine/AsioDriver.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "platform/PcmInput.h"
#include "platform/ProgramFolder.h"
#include "res/CommandIds.h"
#include "tests/support/JackCatcher.h"
#include "tests/support/JackFeeder.h"
#include "tests/support/JackServer.h"
#include "wave/Wave.h"

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int kEditRate = 44100;
constexpr int kJackRate = 48000;
constexpr int kJackPeriod = 256;
constexpr int64_t kHour = 3600LL * kEditRate;
constexpr int kTenSeconds = 10 * kEditRate;
constexpr const char* kPacedInput = "quorvane_bench_paced";

// --- The application -------------------------------------------------------------------------

// The program against folder, with message boxes and dialogs answered
// (and counted) so that nothing waits for a user.
class CBenchApp {
public:
  CBenchApp(const std::string& folder, const std::string& cfg, int argc, char** argv)
  {
    if (!std::getenv("QT_QPA_PLATFORM"))
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    m_pQt = std::make_unique<QApplication>(argc, argv);
    SetMessageBoxHook([this](const CMessageBoxRequest& request) {
      ++m_nMessages;
      std::fprintf(stderr, "message box: %s\n", request.strText.toStdString().c_str());
      // "Save changes?" at the end gets No; everything else its OK.
      const unsigned type = request.nFlags & MB_TYPEMASK;
      return type == MB_YESNO || type == MB_YESNOCANCEL ? IDNO : IDOK;
    });
    SetDialogHook([](QDialog& dialog) {
      dialog.reject();
      return dialog.result();
    });
    if (!cfg.empty())
      std::ofstream(folder + "/quorvane.cfg") << cfg;
    platform::SetProgramFolders(platform::CProgramFolders{folder, folder});
    m_pApp = std::make_unique<CQuorvaneApp>(platform::CProgramFolders{folder, folder},
                                            std::vector<std::string>{}, MakeDocumentTemplate);
    m_bStarted = m_pApp->InitInstance();
    if (m_bStarted) {
      Frame()->resize(1600, 900);
      Pump();
    }
  }
  ~CBenchApp()
  {
    if (m_bStarted) {
      for (CQuorvaneDoc* d : m_Documents)
        d->SetModifiedFlag(false);
      m_pApp->CloseAllDocuments();
      m_pApp->ExitInstance();
    }
    m_pApp.reset();
    SetMessageBoxHook({});
    SetDialogHook({});
  }
  bool Started() const { return m_bStarted; }
  CMainFrame* Frame() const { return m_pApp->GetMainFrame(); }
  int Messages() const { return m_nMessages; }

  // A new document of frames whose every sample is fill(frame, channel).
  template <typename Fill>
  CQuorvaneDoc* NewDocument(int rate, int frames, Fill fill)
  {
    CQuorvaneDoc* d = m_pApp->NewDocument(rate, 2, 16, frames, 1);
    if (!d)
      return nullptr;
    CWave& w = d->m_Wave;
    for (int64_t f = 0; f < w.GetFrameCount(); ++f)
      for (int c = 0; c < 2; ++c)
        w.m_pSamples[f * 2 + c] = fill(f, c);
    d->m_SampleEditor.UpdatePeakCache();
    d->m_SampleEditor.UpdateDisplayPeaks();
    m_Documents.push_back(d);
    Pump();
    return d;
  }
  bool Trigger(unsigned id)
  {
    const bool ran = Frame()->ExecuteCommand(id);
    Pump();
    return ran;
  }
  static void Pump()
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Runs events for ms milliseconds.
  static void PumpFor(int ms)
  {
    const auto start = Clock::now();
    while (Seconds(start) * 1000 < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

private:
  std::unique_ptr<QApplication> m_pQt;
  std::unique_ptr<CQuorvaneApp> m_pApp;
  std::vector<CQuorvaneDoc*> m_Documents;
  bool m_bStarted = false;
  int m_nMessages = 0;
};

// A signal in every sample of the hour, so that no page stays shared and
// Normalize has a peak to find.
float HourSample(int64_t frame, int channel)
{
  return static_cast<float>(static_cast<int16_t>(frame * 7919 + channel * 104729)) / 65536.0f;
}

struct EditFigures {
  int nCycles = 0;
  int nFailed = 0;
  double dLongestMs = 0; // the longest single command
};

// The edit loop on the active document d for seconds: each cycle cuts
// 10 s and undoes it, pastes the 10 s and undoes it, normalizes a 10 s
// selection and undoes it, at places that move through the hour.
EditFigures EditFor(CBenchApp& app, CQuorvaneDoc* d, double seconds)
{
  EditFigures figures;
  CSampleEditor& e = d->m_SampleEditor;
  const int64_t frames = d->m_Wave.GetFrameCount();
  auto run = [&](unsigned id, int64_t expectedFrames) {
    const auto at = Clock::now();
    const bool ran = app.Frame()->ExecuteCommand(id);
    figures.dLongestMs = std::max(figures.dLongestMs, Seconds(at) * 1000);
    CBenchApp::Pump();
    if (!ran || d->m_Wave.GetFrameCount() != expectedFrames)
      ++figures.nFailed;
  };
  auto select = [&](int64_t start, int64_t length) {
    e.m_nSelStart = static_cast<int>(start);
    e.m_nSelStop = static_cast<int>(start + length - 1);
  };
  const auto start = Clock::now();
  for (int cycle = 0; Seconds(start) < seconds; ++cycle) {
    const int64_t span = frames - 2 * kTenSeconds;
    const int64_t a = (static_cast<int64_t>(cycle) * 7919 * kEditRate) % span;
    const int64_t b = (a + 1800LL * kEditRate) % span;
    select(a, kTenSeconds);
    run(ID_EDIT_CUT, frames - kTenSeconds);
    run(ID_EDIT_UNDO, frames);
    e.m_nSelStart = e.m_nSelStop = static_cast<int>(b);
    e.SetCursorPosition(b);
    run(ID_EDIT_PASTE, frames + kTenSeconds);
    run(ID_EDIT_UNDO, frames);
    select(b, kTenSeconds);
    run(ID_PROCESS_NORMALIZE_1, frames);
    run(ID_EDIT_UNDO, frames);
    ++figures.nCycles;
  }
  return figures;
}

// --- 1. Playback -------------------------------------------------------------------------------

int MeasurePlayback(const std::string& folder, double seconds, int argc, char** argv)
{
  test::JackServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "no JACK server\n");
    return 1;
  }
  server.MakeDefault();
  CBenchApp app(folder, "[General]\nASIODriver=1\n", argc, argv);
  if (!app.Started())
    return 1;
  CMainFrame* frame = app.Frame();
  // A minute at the server's rate, between 0.1 and 0.5: never zero.
  CQuorvaneDoc* played = app.NewDocument(kJackRate, 60 * kJackRate, [](int64_t f, int c) {
    return 0.3f + 0.2f * static_cast<float>(std::sin(2 * M_PI * (440 + 220 * c) * f / kJackRate));
  });
  if (!played)
    return 1;
  test::JackCatcher catcher;
  if (!catcher.Open("quorvane_bench_catcher"))
    return 1;
  frame->m_bLoop = true;
  if (!app.Trigger(ID_TRANSPORT_PLAY) || !frame->IsPlaying()) {
    std::fprintf(stderr, "playback did not start\n");
    return 1;
  }
  if (!catcher.Connect("Quorvane:out_1", 0) || !catcher.Connect("Quorvane:out_2", 1))
    return 1;
  CQuorvaneDoc* edited = app.NewDocument(kEditRate, static_cast<int>(kHour), HourSample);
  if (!edited || frame->m_pActiveDoc != edited) {
    std::fprintf(stderr, "the hour is not the active document\n");
    return 1;
  }
  app.Frame()->m_Skin.m_bPasteReplace = 0;
  auto* driver = dynamic_cast<CAsioDriver*>(frame->m_pAudioOutput->GetAsioDriver());
  if (!driver)
    return 1;
  CBenchApp::PumpFor(500);
  const int xrunsBefore = driver->GetXrunCount();
  const int capacity = static_cast<int>((seconds + 30) * kJackRate);
  catcher.Record(capacity);

  const EditFigures edits = EditFor(app, edited, seconds);

  const int recorded = catcher.RecordedFrames();
  const int xruns = driver->GetXrunCount() - xrunsBefore;
  const bool stillPlaying = frame->IsPlaying();
  app.Trigger(ID_TRANSPORT_STOP);

  // The silent frames at the output after the first sound.
  const std::vector<float> left = catcher.Recorded(0), right = catcher.Recorded(1);
  const size_t n = std::min({left.size(), right.size(), static_cast<size_t>(recorded)});
  size_t i = 0;
  while (i < n && left[i] == 0.0f && right[i] == 0.0f)
    ++i;
  long silentFrames = 0, gaps = 0, longest = 0, run = 0;
  for (; i < n; ++i) {
    if (left[i] == 0.0f && right[i] == 0.0f) {
      ++silentFrames;
      ++run;
    } else if (run > 0) {
      ++gaps;
      longest = std::max(longest, run);
      run = 0;
    }
  }
  if (run > 0)
    ++gaps, longest = std::max(longest, run);
  std::printf("%d %d %d %.3f %d %ld %ld %ld %zu %d %d\n", edits.nCycles, edits.nFailed, xruns,
              edits.dLongestMs, stillPlaying ? 1 : 0, silentFrames, gaps, longest, n, app.Messages(),
              kJackPeriod);
  std::fflush(stdout);
  return 0;
}

// --- 2. Recording ------------------------------------------------------------------------------

// The ALSA configuration with the paced capture device listed as an input:
// it records from the two ports of the JACK feeder.
bool UsePacedInputConfiguration(const std::string& folder)
{
  const std::string conf = folder + "/paced-input.conf";
  std::ofstream out(conf);
  out << "pcm." << kPacedInput
      << " { type lfloat  slave { pcm { type jack\n"
         "    capture_ports { 0 quorvane-feed:out_1 1 quorvane-feed:out_2 } }  format FLOAT_LE }\n"
         "  hint { show on description \"Bench paced input\" } }\n";
  out.close();
  if (!out)
    return false;
  const char* existing = std::getenv("ALSA_CONFIG_PATH");
  const std::string base = existing && *existing ? existing : "/usr/share/alsa/alsa.conf";
  setenv("ALSA_CONFIG_PATH", (base + ":" + conf).c_str(), 1);
  return true;
}

int MeasureRecording(const std::string& folder, double seconds, int argc, char** argv)
{
  if (!UsePacedInputConfiguration(folder))
    return 1;
  test::JackServer server;
  if (!server.Start()) {
    std::fprintf(stderr, "no JACK server\n");
    return 1;
  }
  server.MakeDefault();
  // A second of a ramp that never reaches zero, looped.
  std::vector<float> second(2 * kJackRate);
  for (int f = 0; f < kJackRate; ++f)
    second[2 * f] = second[2 * f + 1] = 0.1f + 0.8f * static_cast<float>(f) / kJackRate;
  test::JackFeeder feeder;
  if (!feeder.Open(second, true)) {
    std::fprintf(stderr, "the feeder did not connect\n");
    return 1;
  }
  CBenchApp app(folder, "", argc, argv);
  if (!app.Started())
    return 1;
  CMainFrame* frame = app.Frame();
  const auto inputs = platform::ListPcmInputs(64);
  frame->m_nAudioInId = -1;
  for (size_t k = 0; k < inputs.size(); ++k)
    if (inputs[k].strName == kPacedInput)
      frame->m_nAudioInId = static_cast<int>(k);
  if (frame->m_nAudioInId < 0) {
    std::fprintf(stderr, "the paced input is not listed\n");
    return 1;
  }
  frame->m_nAudioInBitDepth = 16;
  frame->m_nAudioInSampleRate = kJackRate;
  frame->m_bAlwaysNewForRecord = true;
  CQuorvaneDoc* edited = app.NewDocument(kEditRate, static_cast<int>(kHour), HourSample);
  if (!edited)
    return 1;
  app.Frame()->m_Skin.m_bPasteReplace = 0;

  if (!app.Trigger(ID_RECORD_START) || !frame->m_bRecording) {
    std::fprintf(stderr, "recording did not start\n");
    return 1;
  }
  const auto start = Clock::now();
  const long playedAtStart = feeder.PlayedFrames();
  const EditFigures edits = EditFor(app, edited, seconds);
  // The last blocks reach the file.
  CBenchApp::PumpFor(200);
  const long played = feeder.PlayedFrames() - playedAtStart;
  const double wall = Seconds(start);
  engine::CWaveIn& in = frame->GetWaveIn();
  engine::CRecorder& recorder = frame->GetRecorder();
  const int overruns = in.GetOverrunCount();
  const long dropped = recorder.GetDroppedBlocks();
  const long recorded = recorder.GetRecordedFrames();
  const long blockFrames = in.GetBlockFrames();
  const bool stillRecording = frame->m_bRecording;
  app.Trigger(ID_RECORD_START);
  std::printf("%d %d %.3f %d %ld %ld %ld %.3f %ld %d %d\n", edits.nCycles, edits.nFailed, edits.dLongestMs,
              overruns, dropped, recorded, played, wall, blockFrames, stillRecording ? 1 : 0, app.Messages());
  std::fflush(stdout);
  return 0;
}

const char* Verdict(bool ok)
{
  return ok ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
  if (argc >= 4 && std::string(argv[1]) == "--playback")
    return MeasurePlayback(argv[2], std::atof(argv[3]), 1, argv);
  if (argc >= 4 && std::string(argv[1]) == "--record")
    return MeasureRecording(argv[2], std::atof(argv[3]), 1, argv);

  const double seconds = argc >= 2 ? std::atof(argv[1]) : 60.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: bench_realtime_load [seconds]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("quorvane-bench-load-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string out = (folder / "figures.txt").string();
  const std::string duration = std::to_string(seconds);

  std::printf("Real time while the UI edits an hour of 44.1 kHz stereo (Cut 10 s/Undo, Paste/Undo, "
              "Normalize -1 dB of 10 s/Undo) for %.0f s\n",
              seconds);
  std::fflush(stdout);
  int status = 0;

  // 1. Playback.
  {
    int cycles = 0, failed = 0, xruns = 0, playing = 0, messages = 0, period = kJackPeriod;
    double longestMs = 0;
    long silent = 0, gaps = 0, longest = 0;
    size_t frames = 0;
    bool ok = bench::Spawn({self, "--playback", folder.string(), duration}, out, bench::ChildErrors::Shown) == 0;
    if (ok) {
      std::ifstream in(out);
      in >> cycles >> failed >> xruns >> longestMs >> playing >> silent >> gaps >> longest >> frames >>
          messages >> period;
      ok = static_cast<bool>(in);
    }
    if (!ok) {
      std::printf("  playback: the measured run failed\n");
      status = 1;
    } else {
      const long silentBlocks = (silent + period - 1) / period;
      std::printf("  1. Playback, JACK driver on a dummy server (48 kHz, %d-frame periods), a minute looped\n",
                  period);
      std::printf("     edit cycles %d (%d commands failed), longest command %.0f ms, message boxes %d\n",
                  cycles, failed, longestMs, messages);
      std::printf("     still playing at the end: %s; output frames caught %zu (%.1f s)\n",
                  playing ? "yes" : "NO", frames, frames / static_cast<double>(kJackRate));
      std::printf("     xruns the driver counted     %6d     goal 0: %s\n", xruns, Verdict(xruns == 0));
      std::printf("     silent blocks at the output  %6ld     goal 0: %s   (%ld frames in %ld gaps, longest "
                  "%.0f ms)\n",
                  silentBlocks, Verdict(silent == 0), silent, gaps, longest * 1000.0 / kJackRate);
    }
  }

  // 2. Recording.
  {
    int cycles = 0, failed = 0, overruns = 0, recording = 0, messages = 0;
    double longestMs = 0, wall = 0;
    long dropped = 0, recorded = 0, played = 0, block = 0;
    bool ok = bench::Spawn({self, "--record", folder.string(), duration}, out, bench::ChildErrors::Shown) == 0;
    if (ok) {
      std::ifstream in(out);
      in >> cycles >> failed >> longestMs >> overruns >> dropped >> recorded >> played >> wall >> block >>
          recording >> messages;
      ok = static_cast<bool>(in);
    }
    if (!ok) {
      std::printf("  recording: the measured run failed\n");
      status = 1;
    } else {
      // What the device may still hold when the counts are read: its
      // buffers of blocks not yet complete.
      const long inFlight = 4 * block;
      const long expectedWall = std::lround(wall * kJackRate);
      std::printf("  2. Recording, paced capture from a JACK feeder (48 kHz stereo 16-bit, %ld-frame blocks)\n",
                  block);
      std::printf("     edit cycles %d (%d commands failed), longest command %.0f ms, message boxes %d\n",
                  cycles, failed, longestMs, messages);
      std::printf("     still recording at the end: %s\n", recording ? "yes" : "NO");
      std::printf("     capture overruns             %6d     goal 0: %s\n", overruns, Verdict(overruns == 0));
      std::printf("     dropped blocks               %6ld     goal 0: %s\n", dropped, Verdict(dropped == 0));
      std::printf("     frames recorded %ld, the feeder played %ld (wall clock %ld): %+ld   goal within %ld: "
                  "%s\n",
                  recorded, played, expectedWall, recorded - played, inFlight,
                  Verdict(std::labs(recorded - played) <= inFlight));
    }
  }
  fs::remove_all(folder);
  return status;
}
