// Spectrum analysis speed.
//
// 1. Every position Up in wave file reaches through an hour of stereo
//    44.1 kHz sound at FFT size 8192 (a stereo spectrum of 16384 points per
//    step), one thread, beside scipy.signal.spectrogram with the same
//    window, size and hop on the same samples in the same run (the
//    system's python; its load time is not counted). Goal: at most 1 x
//    scipy.
// 2. One auto-refresh tick at 1000 x 600: the stereo spectrum of the
//    cursor's block and the full redraw of the picture. Goals: under 10 ms
//    at FFT size 8192, under 50 ms at 262144 and at the DFT defaults
//    (1024 bins over 4096 frames).
//
// bench_analysis [minutes]   (default 60)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/FrequencyEditorState.h"
#include "analysis/SpectrumCompute.h"
#include "analysis/SpectrumPainter.h"
#include "analysis/SpectrumRecord.h"
#include "wave/Wave.h"

extern char** environ;

namespace {

constexpr int kRate = 44100;

double Seconds(const std::function<void()>& run)
{
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* const kScipy = R"(
import sys, time
import numpy as np
from scipy import signal
x = np.fromfile(sys.argv[1], dtype='<f4').astype(np.float64).reshape(-1, 2)
n = 16384
w = signal.get_window('hann', n, fftbins=False)
t = time.perf_counter()
for c in range(2):
    signal.spectrogram(x[:, c], 44100, window=w, nperseg=n, noverlap=n - 8192, detrend=False,
                       scaling='spectrum', mode='magnitude')
print(time.perf_counter() - t)
)";

// scipy's own time for the whole file, or a negative value when it failed.
double RunScipy(const std::string& samples, const std::string& script)
{
  FILE* fp = std::fopen(script.c_str(), "w");
  if (!fp)
    return -1.0;
  std::fputs(kScipy, fp);
  std::fclose(fp);
  const std::string out = script + ".out";
  const std::string command = "/usr/bin/python3 '" + script + "' '" + samples + "' > '" + out + "'";
  if (std::system(command.c_str()) != 0)
    return -1.0;
  fp = std::fopen(out.c_str(), "r");
  double seconds = -1.0;
  if (fp) {
    if (std::fscanf(fp, "%lf", &seconds) != 1)
      seconds = -1.0;
    std::fclose(fp);
  }
  return seconds;
}

int g_nMissed = 0;

void Row(const char* what, double value, double goal, const char* unit)
{
  const bool met = value <= goal;
  g_nMissed += met ? 0 : 1;
  std::printf("%-52s %10.3f %-3s goal <= %.3f %s  %s\n", what, value, unit, goal, unit, met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int frames = minutes * 60 * kRate;

  CWave wave;
  if (!wave.Create(kRate, 2, 32, frames, 3)) {
    std::fprintf(stderr, "cannot allocate %d minutes\n", minutes);
    return 1;
  }
  uint32_t seed = 1;
  for (int64_t f = 0; f < frames; ++f) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (seed >> 8) / 16777216.0 - 0.5;
    wave.m_pSamples[2 * f] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * f / kRate) + 0.1 * noise);
    wave.m_pSamples[2 * f + 1] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * 3000.0 * f / kRate) - 0.1 * noise);
  }

  // 1. Every position Up reaches.
  constexpr int kSize = 8192;
  SpectrumRecord rec;
  int steps = 0;
  const double ours = Seconds([&] {
    for (int64_t pos = 0; pos + kSize <= frames; pos += kSize, ++steps)
      ComputeFftSpectrum(wave, pos, kSize, 4, rec);
  });
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("quorvane-bench-analysis-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string samples = (folder / "samples.f32").string();
  if (FILE* fp = std::fopen(samples.c_str(), "wb")) {
    std::fwrite(wave.m_pSamples, sizeof(float), static_cast<size_t>(frames) * 2, fp);
    std::fclose(fp);
  }
  const double scipy = RunScipy(samples, (folder / "spectrogram.py").string());
  std::filesystem::remove_all(folder);
  std::printf("%d minutes of stereo, FFT size %d: %d steps, %d transforms of %d points\n", minutes, kSize, steps,
              2 * steps, 2 * kSize);
  std::printf("%-52s %10.3f s\n", "ours, every Up position", ours);
  if (scipy > 0.0) {
    std::printf("%-52s %10.3f s\n", "scipy.signal.spectrogram, same window and hop", scipy);
    Row("ratio ours / scipy", ours / scipy, 1.0, "x");
  } else {
    std::printf("scipy did not run\n");
    ++g_nMissed;
  }

  // 2. One auto-refresh tick: spectrum and full redraw at 1000 x 600.
  QImage image(1000, 600, QImage::Format_RGB32);
  const struct {
    const char* name;
    bool fft;
    int size;
    double goalMs;
  } ticks[] = {{"tick, FFT size 8192", true, 8192, 10.0},
               {"tick, FFT size 262144", true, 262144, 50.0},
               {"tick, DFT defaults (1024 bins, 4096 frames)", false, 0, 50.0}};
  for (const auto& t : ticks) {
    CFrequencyEditorState state;
    state.SetClientSize(1000, 600);
    state.InitFromSound(kRate, frames / 2);
    state.m_bComputeFft = t.fft;
    if (t.fft)
      state.m_nFftSize = t.size;
    constexpr int kRepeats = 20;
    double best = 1e9, compute = 1e9, paint = 1e9;
    for (int i = 0; i < kRepeats; ++i) {
      state.m_nAnalysisPos += 4410;
      double c = 0.0, p = 0.0;
      best = std::min(best, Seconds([&] {
                        c = Seconds([&] { state.AnalyseWave(wave); });
                        p = Seconds([&] { PaintSpectrumPicture(image, state); });
                      }));
      compute = std::min(compute, c);
      paint = std::min(paint, p);
    }
    Row(t.name, best * 1000.0, t.goalMs, "ms");
    std::printf("%-52s %10.3f ms spectrum, %.3f ms redraw (best of each)\n", "", compute * 1000.0, paint * 1000.0);
  }
  std::printf("%s\n", g_nMissed ? "some goals missed" : "all goals met");
  return 0;
}
