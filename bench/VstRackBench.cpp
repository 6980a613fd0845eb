// The rack's chain costs. The render step (CVstChainStep on interleaved
// 256-frame stereo blocks) with Debian's 3 Band EQ, the gain fixture and
// Dragonfly Early Reflections in the chain, against their three
// processReplacing functions called directly on planar buffers (goal:
// under 2 % extra); an empty chain a block (goal: under 1 us). Then the
// offline apply of 10 minutes of stereo through the 3 Band EQ against its
// processReplacing called directly in 2048-frame blocks (goal: within
// 1.1 x). Prints medians; nothing is asserted.
//
// Usage: bench_vst_rack [GAIN_FIXTURE.so] (default: the one built for tests)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vst/ChainApply.h"
#include "vst/ChainRun.h"
#include "vst/RackChain.h"
#include "vst/VstHost.h"
#include "vst/VstScan.h"
#include "wave/Wave.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 256;
constexpr int kBlocks = 4000;
constexpr int kRuns = 11;

// Median seconds of a and of b, timed in turns so that a busy machine
// weighs on both alike.
std::pair<double, double> MedianPair(const std::function<void()>& a, const std::function<void()>& b,
                                     int runs = kRuns)
{
  std::vector<double> ta, tb;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    a();
    ta.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    start = Clock::now();
    b();
    tb.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(ta.begin(), ta.end());
  std::sort(tb.begin(), tb.end());
  return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

double MedianSeconds(const std::function<void()>& run, int runs = kRuns)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Fill(std::vector<float>& v)
{
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
}

// processReplacing of one plug-in, in place on planar buffers, directly.
void Direct(AEffect* effect, float** buffers, int frames)
{
  effect->processReplacing(effect, buffers, buffers, frames);
}

} // namespace

int main(int argc, char** argv)
{
  vstscan::SetScannerPath(QUORVANE_VST_SCANNER);
  const std::string gain = argc > 1 ? argv[1] : QUORVANE_VST_GAIN_FIXTURE;
  CVstHost host;
  host.SetBlockSize(4096);
  CVstRackChain rack;

  // An empty chain.
  CVstChainStep step;
  step.Prepare(2, 4096);
  std::vector<float> block(2 * kFrames);
  Fill(block);
  const double empty = MedianSeconds([&] {
    for (int b = 0; b < kBlocks; ++b)
      step.Run(rack, host, block.data(), kFrames, b * kFrames, true);
  });
  std::printf("empty chain:            %8.3f us a block (goal < 1 us)\n", empty / kBlocks * 1e6);

  const std::string paths[] = {"/usr/lib/vst/3BandEQ-vst.so", gain,
                               "/usr/lib/lxvst/DragonflyEarlyReflections-vst.so"};
  std::vector<AEffect*> effects;
  int position = 0;
  for (const std::string& path : paths) {
    const int slot = host.LoadPlugin(path);
    if (slot < 0) {
      std::printf("not available: %s\n", path.c_str());
      continue;
    }
    rack.SetChainSlot(position++, slot);
    effects.push_back(host.GetEffect(slot)->GetAEffect());
  }
  if (effects.empty()) {
    host.RemoveAll();
    return 0;
  }

  std::vector<float> left(kFrames), right(kFrames);
  float* planar[2] = {left.data(), right.data()};
  const auto [direct, chain] = MedianPair(
      [&] {
        for (int b = 0; b < kBlocks; ++b) {
          for (int k = 0; k < kFrames; ++k) {
            left[static_cast<size_t>(k)] = block[static_cast<size_t>(2 * k)];
            right[static_cast<size_t>(k)] = block[static_cast<size_t>(2 * k + 1)];
          }
          for (AEffect* effect : effects)
            Direct(effect, planar, kFrames);
        }
      },
      [&] {
        for (int b = 0; b < kBlocks; ++b)
          step.Run(rack, host, block.data(), kFrames, b * kFrames, true);
      });
  std::printf("%zu plug-ins direct:     %8.3f us a block\n", effects.size(), direct / kBlocks * 1e6);
  std::printf("render step:            %8.3f us a block, %+.2f %% (goal < 2 %%)\n", chain / kBlocks * 1e6,
              (chain / direct - 1.0) * 100.0);

  // The apply: 10 minutes of stereo through the 3 Band EQ alone.
  const int eqSlot = rack.GetChainSlot(0);
  for (int p = 1; p < CVstRackChain::kPositions; ++p)
    rack.SetChainSlot(p, -1);
  if (host.GetEffect(eqSlot) && host.GetEffect(eqSlot)->GetPath() == paths[0]) {
    CWave wave;
    const int frames = 10 * 60 * 44100;
    wave.Create(44100, 2, 32, frames, 3);
    for (int f = 0; f < frames; ++f) {
      wave.SetSample(f, 0, 0.3f * std::sin(0.01f * static_cast<float>(f)));
      wave.SetSample(f, 1, 0.3f * std::sin(0.013f * static_cast<float>(f)));
    }
    std::vector<float> l(2048), r(2048), ol(2048), orr(2048);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    AEffect* eq = host.GetEffect(eqSlot)->GetAEffect();
    const auto [plain, apply] = MedianPair(
        [&] {
          for (int start = 0; start < frames; start += 2048) {
            const int n = std::min(2048, frames - start);
            for (int k = 0; k < n; ++k) {
              l[static_cast<size_t>(k)] = wave.GetSample(start + k, 0);
              r[static_cast<size_t>(k)] = wave.GetSample(start + k, 1);
            }
            eq->processReplacing(eq, in, out, n);
            for (int k = 0; k < n; ++k) {
              wave.SetSample(start + k, 0, ol[static_cast<size_t>(k)]);
              wave.SetSample(start + k, 1, orr[static_cast<size_t>(k)]);
            }
          }
        },
        [&] { ApplyChain(wave, 0, frames, rack, host, {}); }, 7);
    std::printf("apply 10 min stereo:    %8.1f ms, direct %8.1f ms, %.3f x (goal <= 1.1 x)\n", apply * 1e3,
                plain * 1e3, apply / plain);
  }
  host.RemoveAll();
  return 0;
}
