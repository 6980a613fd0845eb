// Peak table throughput: CSampleEditor::UpdatePeakCache on a 1-hour stereo
// sound at 44100 Hz against a plain min/max pass over the same floats. The
// plain pass keeps sixteen independent running extremes, so it runs at
// memory bandwidth; the goal is a cache build at no less than half of it.
// Prints both in GB/s of sample data read, and their ratio.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFrames = kRate * 3600;

double BestSeconds(const std::function<void()>& run, int repeats)
{
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The reference: one pass, extremes of the whole block.
void PlainMinMax(const float* samples, int64_t count, float& max, float& min)
{
  constexpr int kLanes = 16;
  float mx[kLanes];
  float mn[kLanes];
  for (int j = 0; j < kLanes; ++j) {
    mx[j] = -1.0f;
    mn[j] = 1.0f;
  }
  int64_t i = 0;
  for (; i + kLanes <= count; i += kLanes)
    for (int j = 0; j < kLanes; ++j) {
      const float v = samples[i + j];
      mx[j] = v > mx[j] ? v : mx[j];
      mn[j] = v < mn[j] ? v : mn[j];
    }
  for (; i < count; ++i) {
    mx[0] = std::max(mx[0], samples[i]);
    mn[0] = std::min(mn[0], samples[i]);
  }
  max = *std::max_element(mx, mx + kLanes);
  min = *std::min_element(mn, mn + kLanes);
}

} // namespace

int main()
{
  CWave wave;
  if (!wave.Create(kRate, kChannels, 16, kFrames, 1)) {
    std::fprintf(stderr, "cannot allocate a 1-hour stereo sound\n");
    return 1;
  }
  uint32_t state = 12345;
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i) {
    state = state * 1664525u + 1013904223u;
    wave.m_pSamples[i] = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 23);
  }
  CSkinSettings skin;
  CSampleEditor editor;
  editor.SetWave(&wave);
  editor.SetSkin(&skin);
  editor.SetClientRect({0, 0, 1600, 600});
  editor.UpdatePeakCache(); // first touch of the cache memory

  const double bytes = static_cast<double>(wave.GetSampleCount()) * sizeof(float);
  volatile float sink = 0;
  const double plain = BestSeconds(
      [&] {
        float max, min;
        PlainMinMax(wave.m_pSamples, wave.GetSampleCount(), max, min);
        sink = max - min;
      },
      5);
  const double cache = BestSeconds([&] { editor.UpdatePeakCache(); }, 5);
  editor.m_nZoom = 1 << 22;
  const double display = BestSeconds([&] { editor.UpdateDisplayPeaks(); }, 20);

  std::printf("1-hour stereo sound: %.0f MB of floats\n", bytes / 1e6);
  std::printf("plain min/max pass   %7.2f GB/s  (%.3f s)\n", bytes / plain / 1e9, plain);
  std::printf("UpdatePeakCache      %7.2f GB/s  (%.3f s)   ratio to plain %.2f (goal >= 0.50)\n",
              bytes / cache / 1e9, cache, plain / cache);
  std::printf("UpdateDisplayPeaks   %7.3f ms at the fit zoom, 1600 columns\n", display * 1e3);
  return 0;
}
