// An hour of stereo through the document's processing commands in the
// running application: each timing covers the undo record, the worker
// thread, the peak rebuild and the redraw. Normalize -1 dB is measured
// against sox doing `gain -n -1` on the same sound saved as a 32-bit float
// WAV (goal: at most sox's time); Resample to 48 kHz and the FFT pitch
// shift are printed.
//
// bench_process [folder]   (default: a new folder under the temporary
// folder; needs about 3 GB of disk for the sound, sox's output and the
// undo records; emptied at the end)

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchApplication.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "document/DocumentTemplate.h"
#include "document/QuorvaneDoc.h"
#include "dsp/ChangeSampleRateDlg.h"
#include "framework/Dialog.h"
#include "platform/ProgramFolder.h"
#include "wave/Wave.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int64_t kHour = 3600LL * kRate;

double Seconds(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Shell(const std::string& command)
{
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Undo back to the hour as made, so that each command starts from it.
bool UndoAll(CQuorvaneDoc* d)
{
  while (d->m_UndoManager.CanUndo())
    d->OnEditUndo();
  return d->m_Wave.GetFrameCount() == kHour;
}

int Measure(const std::string& folder, int argc, char** argv)
{
  CBenchApplication bench(folder, argc, argv);
  if (!bench.Started())
    return 1;
  CQuorvaneApp& app = bench.App();
  CQuorvaneDoc* d = app.NewDocument(kRate, kChannels, 32, static_cast<int>(kHour), 3);
  if (!d)
    return 1;
  CWave& w = d->m_Wave;
  for (int64_t f = 0; f < kHour; ++f)
    for (int c = 0; c < kChannels; ++c)
      w.m_pSamples[f * kChannels + c] = static_cast<float>(0.4 * std::sin(0.0627 * static_cast<double>(f) + c) +
                                                           0.1 * std::sin(0.0031 * static_cast<double>(f)));
  d->m_SampleEditor.UpdatePeakCache();
  d->m_SampleEditor.UpdateDisplayPeaks();
  QApplication::processEvents();

  const std::string in = folder + "/hour.wav";
  const std::string out = folder + "/sox.wav";
  if (w.WriteWav(in.c_str()) != 0) {
    std::fprintf(stderr, "the hour could not be saved\n");
    return 1;
  }
  auto at = Clock::now();
  if (!Shell("sox -D '" + in + "' -e floating-point -b 32 '" + out + "' gain -n -1")) {
    std::fprintf(stderr, "sox failed\n");
    return 1;
  }
  const double sox = Seconds(at);
  fs::remove(out);

  at = Clock::now();
  if (!d->Process(16))
    return 1;
  const double normalize = Seconds(at);
  // Each figure as soon as it is known: the pitch shift of an hour is long.
  std::printf("an hour of stereo, Normalize -1 dB through the document: %.2f s; sox gain -n -1 on the file: "
              "%.2f s; ratio %.2f (goal <= 1)\n",
              normalize, sox, normalize / sox);
  std::fflush(stdout);
  if (!UndoAll(d))
    return 1;

  SetDialogHook([](QDialog& dialog) {
    if (auto* resample = qobject_cast<CChangeSampleRateDlg*>(&dialog)) {
      resample->GetDlgItem<QLineEdit>(CChangeSampleRateDlg::kNewRateId)->setText("48000");
      resample->ClickOk();
      return resample->result();
    }
    // The FFT pitch shift with its defaults (512 points, 32 x overlap, 1.2).
    dialog.accept();
    return dialog.result();
  });
  at = Clock::now();
  d->OnResample();
  const double resample = Seconds(at);
  const bool resampled = d->m_Wave.GetSampleRate() == 48000;
  std::printf("Resample 44100 -> 48000 Hz (anti-aliasing filter off for upsampling)%s: %.2f s\n",
              resampled ? "" : " [did not run]", resample);
  std::fflush(stdout);
  if (!UndoAll(d))
    return 1;
  at = Clock::now();
  d->OnPitchShiftFft();
  const double pitch = Seconds(at);
  SetDialogHook({});

  std::printf("FFT pitch shift 1.2 (512 points, overlap 32): %.2f s\n", pitch);
  return 0;
}

}  // namespace

int main(int argc, char** argv)
{
  const bool own = argc < 2;
  const fs::path folder =
      own ? fs::temp_directory_path() / ("quorvane-process-bench-" + std::to_string(getpid())) : fs::path(argv[1]);
  fs::create_directories(folder);
  const int result = Measure(folder.string(), argc, argv);
  if (own)
    fs::remove_all(folder);
  return result;
}
