// The analysis engines on a long stereo sound: the sonogram at FFT size 256
// with 16,384 and 65,536 columns, and the statistics of the whole sound.
// bench_sonogram [minutes]  (default 10; the goals are set for 60)

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/Sonogram.h"
#include "analysis/Statistics.h"
#include "wave/Wave.h"

namespace {

double Seconds(const std::chrono::steady_clock::time_point& since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv)
{
  const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int frames = minutes * 60 * 44100;
  CWave wave;
  if (!wave.Create(44100, 2, 16, frames, 1)) {
    std::fprintf(stderr, "cannot allocate %d frames\n", frames);
    return 1;
  }
  uint32_t noise = 1;
  for (int f = 0; f < frames; ++f) {
    noise = noise * 1664525u + 1013904223u;
    const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
    wave.SetSample(f, 0, 0.5f * std::sin(f * 0.01f) + 0.1f * n);
    wave.SetSample(f, 1, 0.3f * n);
  }
  std::printf("%d minutes of stereo at 44100 Hz\n", minutes);

  for (int columns : {16384, 65536}) {
    CSonogram sonogram;
    sonogram.m_nFftSize = 128;  // FFT size 256
    sonogram.m_nColumns = columns;
    sonogram.SetSample(&wave, 0, frames - 1);
    const auto start = std::chrono::steady_clock::now();
    const auto result = sonogram.Render();
    std::printf("sonogram FFT 256, %d columns: %.3f s%s\n", columns, Seconds(start),
                result == CSonogram::RenderResult::kDone ? "" : " (refused)");
  }

  CStatistics stats;
  const auto start = std::chrono::steady_clock::now();
  stats.Compute(&wave, 0, 0);
  std::printf("statistics: %.3f s (RMS L %.6f)\n", Seconds(start), stats.GetChannels()[0].rms);
  return 0;
}
