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
//     blocks and the longest silence, and how often a probe found the
//     sample lock busy.
//  2. Recording: Record > Start from a paced capture device that records in
//     real time from a JACK feeder of ours, on a server of its own; the
//     feeder's samples carry its frame number. Printed: the capture
//     overruns, the recorder's dropped blocks, and the frames of the
//     feeder missing from the recording.
//
// Each part first runs a few seconds with the UI idle, as the yardstick,
// then with the edits; each part runs in a process of its own. Goal for both: nothing lost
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
#include <atomic>
#include <mutex>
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

// The zero frames (both channels) of the catcher's frames from to to:
// the document played never has one.
struct Silence {
  long nFrames = 0;
  long nGaps = 0;
  long nLongest = 0;
};

Silence FindSilence(const std::vector<float>& left, const std::vector<float>& right, size_t from, size_t to)
{
  Silence s;
  long run = 0;
  for (size_t i = from; i <= to; ++i) {
    if (i < to && left[i] == 0.0f && right[i] == 0.0f) {
      ++s.nFrames;
      ++run;
    } else if (run > 0) {
      ++s.nGaps;
      s.nLongest = std::max(s.nLongest, run);
      run = 0;
    }
  }
  return s;
}

// Samples, every 2 ms on a thread of its own, whether the sample lock the
// render routine tries is free: a try and an immediate release, so short
// that it takes no block from the render routine in practice.
class CLockProbe {
public:
  explicit CLockProbe(std::recursive_mutex& lock) : m_Lock(lock), m_Thread([this] { Run(); }) {}
  ~CLockProbe()
  {
    m_bRun = false;
    m_Thread.join();
  }
  long Tries() const { return m_nTries; }
  long Busy() const { return m_nBusy; }

private:
  void Run()
  {
    while (m_bRun) {
      if (m_Lock.try_lock())
        m_Lock.unlock();
      else
        ++m_nBusy;
      ++m_nTries;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  std::recursive_mutex& m_Lock;
  std::atomic<bool> m_bRun{true};
  std::atomic<long> m_nTries{0};
  std::atomic<long> m_nBusy{0};
  std::thread m_Thread;
};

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
  const int capacity = static_cast<int>((2 * seconds + 30) * kJackRate);
  catcher.Record(capacity);

  // At rest first: the same playback with the UI idle, as the yardstick.
  const double rest = std::min(10.0, seconds / 2);
  const int xrunsAtStart = driver->GetXrunCount();
  CBenchApp::PumpFor(static_cast<int>(rest * 1000));
  const int restEnd = catcher.RecordedFrames();
  const int xrunsAtRest = driver->GetXrunCount() - xrunsAtStart;

  CLockProbe probe(frame->m_csSampleData);
  const EditFigures edits = EditFor(app, edited, seconds);
  const long probes = probe.Tries(), busy = probe.Busy();

  const int loadEnd = catcher.RecordedFrames();
  const int xruns = driver->GetXrunCount() - xrunsAtStart - xrunsAtRest;
  const bool stillPlaying = frame->IsPlaying();
  app.Trigger(ID_TRANSPORT_STOP);

  const std::vector<float> left = catcher.Recorded(0), right = catcher.Recorded(1);
  const size_t n = std::min({left.size(), right.size(), static_cast<size_t>(loadEnd)});
  size_t first = 0;
  while (first < n && left[first] == 0.0f && right[first] == 0.0f)
    ++first;
  const Silence atRest = FindSilence(left, right, first, std::max(first, static_cast<size_t>(restEnd)));
  const Silence underLoad = FindSilence(left, right, std::max(first, static_cast<size_t>(restEnd)), n);
  std::printf("%d %d %.3f %d %d %d %d %ld %ld %ld %d %ld %ld %ld %d %d %ld %ld\n", edits.nCycles, edits.nFailed,
              edits.dLongestMs, stillPlaying ? 1 : 0, app.Messages(), kJackPeriod, xrunsAtRest,
              atRest.nFrames, atRest.nGaps, atRest.nLongest, restEnd - static_cast<int>(first), underLoad.nFrames,
              underLoad.nGaps, underLoad.nLongest, xruns, loadEnd - restEnd, busy, probes);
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

// The feeder's frame number p in its two 16-bit samples (the low half,
// and the high half plus one so that no frame is two zeros), exact
// through the 16-bit capture, so that the recording shows every frame
// missed or repeated.
float CodeLow(long p)
{
  return static_cast<float>(static_cast<int>(p & 0xFFFF) - 32768) / 32768.0f;
}
float CodeHigh(long p)
{
  return static_cast<float>(static_cast<int>(((p >> 16) + 1) & 0x7FFF)) / 32768.0f;
}
long Decode(float low, float high)
{
  const long l = std::lround(low * 32768.0f) + 32768;
  const long h = std::lround(high * 32768.0f) - 1;
  return (h << 16) | l;
}

// How the recorded frames follow the feeder's: the frames in order, the
// places where the count jumps (frames missed) and the frames so missed,
// before the feeder's frame boundary (at rest) and from it on (editing).
struct Continuity {
  long nFrames = 0;
  long nJumps = 0;
  long nMissed = 0;
  long nRestJumps = 0;
  long nRestMissed = 0;
  long nFirst = -1;
  long nLast = -1;
};

Continuity CheckRecording(const CWave& wave, long boundary)
{
  Continuity c;
  const int64_t frames = wave.GetFrameCount();
  long previous = -1;
  for (int64_t f = 0; f < frames; ++f) {
    const float low = wave.m_pSamples[f * 2], high = wave.m_pSamples[f * 2 + 1];
    if (low == 0.0f && high == 0.0f)
      continue; // before the feeder's first frame, or the document's own frame
    const long p = Decode(low, high);
    if (previous < 0)
      c.nFirst = p;
    else if (p != previous + 1) {
      ++(p < boundary ? c.nRestJumps : c.nJumps);
      (p < boundary ? c.nRestMissed : c.nMissed) += p - previous - 1;
    }
    previous = p;
    c.nLast = p;
    ++c.nFrames;
  }
  return c;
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
  // Longer than the recording, played once from the device's connection.
  const long length = static_cast<long>((seconds + 30) * kJackRate);
  std::vector<float> counter(2 * static_cast<size_t>(length));
  for (long p = 0; p < length; ++p) {
    counter[2 * p] = CodeLow(p);
    counter[2 * p + 1] = CodeHigh(p);
  }
  test::JackFeeder feeder;
  if (!feeder.Open(std::move(counter))) {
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
  // At rest first, as the yardstick.
  CBenchApp::PumpFor(static_cast<int>(std::min(10.0, seconds / 2) * 1000));
  const long boundary = feeder.PlayedFrames();
  const EditFigures edits = EditFor(app, edited, seconds);
  engine::CWaveIn& in = frame->GetWaveIn();
  engine::CRecorder& recorder = frame->GetRecorder();
  const int overruns = in.GetOverrunCount();
  const long dropped = recorder.GetDroppedBlocks();
  const long blockFrames = in.GetBlockFrames();
  const long deviceFrames = blockFrames * frame->m_nAudioInBuffers;
  const bool stillRecording = frame->m_bRecording;
  const long played = feeder.PlayedFrames();
  app.Trigger(ID_RECORD_START);
  const auto* taken = dynamic_cast<CQuorvaneDoc*>(frame->m_pActiveDoc);
  if (!taken || taken == edited) {
    std::fprintf(stderr, "the recording was not taken in\n");
    return 1;
  }
  const Continuity c = CheckRecording(taken->m_Wave, boundary);
  std::printf("%d %d %.3f %d %ld %ld %ld %ld %ld %d %d %ld %ld %ld %ld %ld %ld %ld\n", edits.nCycles,
              edits.nFailed, edits.dLongestMs, overruns, dropped, c.nFrames, played, blockFrames, deviceFrames,
              stillRecording ? 1 : 0, app.Messages(), c.nJumps, c.nMissed, c.nFirst, c.nLast, c.nRestJumps,
              c.nRestMissed, boundary);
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
    int cycles = 0, failed = 0, playing = 0, messages = 0, period = kJackPeriod, restXruns = 0, xruns = 0;
    int restFrames = 0, loadFrames = 0;
    long busy = 0, probes = 0;
    double longestMs = 0;
    Silence rest, load;
    bool ok = bench::Spawn({self, "--playback", folder.string(), duration}, out, bench::ChildErrors::Shown) == 0;
    if (ok) {
      std::ifstream in(out);
      in >> cycles >> failed >> longestMs >> playing >> messages >> period >> restXruns >> rest.nFrames >>
          rest.nGaps >> rest.nLongest >> restFrames >> load.nFrames >> load.nGaps >> load.nLongest >> xruns >>
          loadFrames >> busy >> probes;
      ok = static_cast<bool>(in);
    }
    if (!ok) {
      std::printf("  playback: the measured run failed\n");
      status = 1;
    } else {
      auto blocks = [&](long frames) { return (frames + period - 1) / period; };
      auto ms = [](long frames) { return frames * 1000.0 / kJackRate; };
      std::printf("  1. Playback, JACK driver on a dummy server (48 kHz, %d-frame periods), a minute looped\n",
                  period);
      std::printf("     at rest, %.1f s:   xruns %4d, silent blocks %5ld (%ld frames in %ld gaps, longest %.0f ms)\n",
                  restFrames / static_cast<double>(kJackRate), restXruns, blocks(rest.nFrames), rest.nFrames,
                  rest.nGaps, ms(rest.nLongest));
      std::printf("     editing, %.1f s: %d edit cycles (%d commands failed), longest command %.0f ms, "
                  "message boxes %d, still playing: %s\n",
                  loadFrames / static_cast<double>(kJackRate), cycles, failed, longestMs, messages,
                  playing ? "yes" : "NO");
      std::printf("     xruns the driver counted     %6d     goal 0: %s\n", xruns, Verdict(xruns == 0));
      std::printf("     silent blocks at the output  %6ld     goal 0: %s   (%ld frames, %.1f%% of the time, in %ld "
                  "gaps, longest %.0f ms)\n",
                  blocks(load.nFrames), Verdict(load.nFrames == 0), load.nFrames,
                  loadFrames > 0 ? 100.0 * load.nFrames / loadFrames : 0.0, load.nGaps, ms(load.nLongest));
      std::printf("     the sample lock was busy in %.1f%% of %ld probes (the UI thread's edits hold it)\n",
                  probes > 0 ? 100.0 * busy / probes : 0.0, probes);
    }
  }

  // 2. Recording.
  {
    int cycles = 0, failed = 0, overruns = 0, recording = 0, messages = 0;
    double longestMs = 0;
    long dropped = 0, recorded = 0, played = 0, block = 0, device = 0, jumps = 0, missed = 0, firstFrame = 0,
         lastFrame = 0, restJumps = 0, restMissed = 0, boundary = 0;
    bool ok = bench::Spawn({self, "--record", folder.string(), duration}, out, bench::ChildErrors::Shown) == 0;
    if (ok) {
      std::ifstream in(out);
      in >> cycles >> failed >> longestMs >> overruns >> dropped >> recorded >> played >> block >> device >>
          recording >> messages >> jumps >> missed >> firstFrame >> lastFrame >> restJumps >> restMissed >>
          boundary;
      ok = static_cast<bool>(in);
    }
    if (!ok) {
      std::printf("  recording: the measured run failed\n");
      status = 1;
    } else {
      std::printf("  2. Recording, paced capture from a JACK feeder (48 kHz stereo 16-bit, %ld-frame blocks)\n",
                  block);
      std::printf("     %d edit cycles (%d commands failed), longest command %.0f ms, message boxes %d, still "
                  "recording: %s\n",
                  cycles, failed, longestMs, messages, recording ? "yes" : "NO");
      std::printf("     capture overruns             %6d     goal 0: %s\n", overruns, Verdict(overruns == 0));
      std::printf("     dropped blocks               %6ld     goal 0: %s\n", dropped, Verdict(dropped == 0));
      // From the first frame in the file to the last, every frame the
      // feeder played must be there, once and in order. The frames before
      // the first went out before the capture stream started; at the Stop
      // the device may still hold up to its buffers of frames, which never
      // reach the file.
      const long expected = lastFrame - firstFrame + 1;
      std::printf("     at rest, %.1f s: frames missed in the file %ld (%ld jumps)\n",
                  (boundary - firstFrame) / static_cast<double>(kJackRate), restMissed, restJumps);
      std::printf("     editing: frames missed in the file %ld     goal 0: %s   (%ld jumps)\n", missed,
                  Verdict(missed == 0 && jumps == 0), jumps);
      std::printf("     frames recorded %ld, the feeder's frames %ld to %ld: %ld\n", recorded, firstFrame,
                  lastFrame, expected);
      std::printf("     (the feeder had played %ld frames when Stop was given; the device buffers %ld; %ld "
                  "frames went before the capture started)\n",
                  played, device, firstFrame);
    }
  }
  fs::remove_all(folder);
  return status;
}
