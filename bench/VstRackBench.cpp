// The rack's chain costs. The render step with Debian's 3 Band EQ, the
// gain fixture and Dragonfly Early Reflections in the chain, against their
// three processReplacing functions called directly (goal: under 2 %
// extra): CVstChainStep::RunPlanar on the render routine's planar buffers
// (the step the main frame installs) and CVstChainStep::Run on interleaved
// blocks, 256-frame stereo blocks; an empty chain a block (goal: under
// 1 us). Then the offline apply of 10 minutes of stereo through the 3 Band
// EQ against its processReplacing called directly in 2048-frame blocks
// (goal: within 1.1 x). Also the same three plug-ins called directly but
// out of place, as the chain must call them: the floor under the step's
// figure. Prints medians; nothing is asserted.
//
// Fairness: every block of either side starts from the same source block
// (a ring of distinct blocks, so the plug-ins see a signal that moves and
// never their own output fed back), and each side does the copies the
// step must do: the direct side takes the block in, runs the plug-ins in
// place and, for the interleaved step, writes the result back. The two
// sides run in short turns on the same plug-in instances and the figure
// is the median of the turn-by-turn ratios, so a busy machine weighs on
// both alike.
//
// Usage: bench_vst_rack [GAIN_FIXTURE.so] (default: the one built for tests)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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
// The turns of the chain comparison: kTurns of kTurnBlocks blocks a side.
constexpr int kTurnBlocks = 200;
constexpr int kTurns = 101;
// Distinct source blocks the turns cycle through.
constexpr int kSourceBlocks = 16;

double Seconds(const std::function<void()>& run)
{
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median seconds of a and of b, timed in turns so that a busy machine
// weighs on both alike.
std::pair<double, double> MedianPair(const std::function<void()>& a, const std::function<void()>& b,
                                     int runs = kRuns)
{
  std::vector<double> ta, tb;
  for (int i = 0; i < runs; ++i) {
    ta.push_back(Seconds(a));
    tb.push_back(Seconds(b));
  }
  return {Median(ta), Median(tb)};
}

double MedianSeconds(const std::function<void()>& run, int runs = kRuns)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i)
    times.push_back(Seconds(run));
  return Median(times);
}

struct Comparison {
  double direct = 0.0; // median seconds a block
  double step = 0.0;
  double extra = 0.0; // median of the turn-by-turn ratios, less 1
};

// One block of each side per call of direct(b) and step(b), b the block's
// number; both warmed up first, then timed in alternating turns.
Comparison Compare(const std::function<void(int)>& direct, const std::function<void(int)>& step)
{
  for (int b = 0; b < kTurnBlocks; ++b) {
    direct(b);
    step(b);
  }
  std::vector<double> td, ts, ratios;
  int block = 0;
  for (int t = 0; t < kTurns; ++t) {
    // The side that goes first changes each turn.
    double d = 0.0, s = 0.0;
    const auto runDirect = [&] {
      d = Seconds([&] {
        for (int b = 0; b < kTurnBlocks; ++b)
          direct(block + b);
      });
    };
    const auto runStep = [&] {
      s = Seconds([&] {
        for (int b = 0; b < kTurnBlocks; ++b)
          step(block + b);
      });
    };
    if (t % 2 == 0) {
      runDirect();
      runStep();
    } else {
      runStep();
      runDirect();
    }
    block += kTurnBlocks;
    td.push_back(d / kTurnBlocks);
    ts.push_back(s / kTurnBlocks);
    ratios.push_back(s / d);
  }
  return {Median(td), Median(ts), Median(ratios) - 1.0};
}

void Print(const char* name, const Comparison& c, const char* other = "step",
           const char* goal = " (goal < 2 %)")
{
  std::printf("%-24s direct %8.3f us, %s %8.3f us a block, %+.2f %%%s\n", name, c.direct * 1e6, other,
              c.step * 1e6, c.extra * 100.0, goal);
}

// Samples of a block that are not ordinary numbers (NaN, infinite or
// subnormal): either would make the figures measure slow arithmetic
// instead of the step.
int Unusual(const float* samples, size_t count)
{
  int n = 0;
  for (size_t i = 0; i < count; ++i) {
    const int kind = std::fpclassify(samples[i]);
    n += kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL;
  }
  return n;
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

  // The source: kSourceBlocks interleaved stereo blocks of two tones.
  std::vector<float> source(static_cast<size_t>(kSourceBlocks) * kFrames * 2);
  for (size_t f = 0; f < source.size() / 2; ++f) {
    source[2 * f] = 0.3f * std::sin(0.031f * static_cast<float>(f));
    source[2 * f + 1] = 0.3f * std::sin(0.017f * static_cast<float>(f));
  }
  const auto sourceBlock = [&](int b) {
    return source.data() + static_cast<size_t>(b % kSourceBlocks) * kFrames * 2;
  };

  // The render routine's planar buffers, as the output lends them, and a
  // step prepared as the main frame prepares it; the interleaved step
  // runs on stereo blocks.
  CVstChainStep step;
  step.Prepare(16, 4096);
  CVstChainStep stereoStep;
  stereoStep.Prepare(2, 4096);
  std::vector<float> planarMemory(static_cast<size_t>(16) * 4096);
  float* planar[16];
  for (size_t ch = 0; ch < 16; ++ch)
    planar[ch] = planarMemory.data() + ch * 4096;
  const auto takePlanar = [&](int b) {
    const float* in = sourceBlock(b);
    for (int k = 0; k < kFrames; ++k) {
      planar[0][k] = in[2 * k];
      planar[1][k] = in[2 * k + 1];
    }
  };
  std::vector<float> block(2 * kFrames);
  const auto takeInterleaved = [&](int b) {
    std::memcpy(block.data(), sourceBlock(b), block.size() * sizeof(float));
  };

  // An empty chain.
  const double emptyPlanar = MedianSeconds([&] {
    for (int b = 0; b < kBlocks; ++b)
      step.RunPlanar(rack, host, planar, kFrames, 2, b * kFrames, true);
  });
  const double emptyInterleaved = MedianSeconds([&] {
    for (int b = 0; b < kBlocks; ++b)
      stereoStep.Run(rack, host, block.data(), kFrames, b * kFrames, true);
  });
  std::printf("empty chain:             planar %.3f us, interleaved %.3f us a block (goal < 1 us)\n",
              emptyPlanar / kBlocks * 1e6, emptyInterleaved / kBlocks * 1e6);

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
  std::printf("%zu plug-ins in the chain\n", effects.size());

  Print("render step (planar):", Compare(
                                     [&](int b) {
                                       takePlanar(b);
                                       for (AEffect* effect : effects)
                                         Direct(effect, planar, kFrames);
                                     },
                                     [&](int b) {
                                       takePlanar(b);
                                       step.RunPlanar(rack, host, planar, kFrames, 2,
                                                      static_cast<double>(b) * kFrames, true);
                                     }));

  std::printf("  last block: %d unusual samples\n",
              Unusual(planar[0], kFrames) + Unusual(planar[1], kFrames));

  // The floor under the step: the same calls made directly, but each
  // plug-in reading one set of buffers and writing another, as the chain
  // hands them (the result copied home once at the end when it lands in
  // the other set).
  std::vector<float> otherLeft(kFrames), otherRight(kFrames);
  float* other[2] = {otherLeft.data(), otherRight.data()};
  Print("in place or not:",
        Compare(
            [&](int b) {
              takePlanar(b);
              for (AEffect* effect : effects)
                Direct(effect, planar, kFrames);
            },
            [&](int b) {
              takePlanar(b);
              float** in = planar;
              float** out = other;
              for (AEffect* effect : effects) {
                effect->processReplacing(effect, in, out, kFrames);
                std::swap(in, out);
              }
              if (in != planar) {
                std::memcpy(planar[0], in[0], kFrames * sizeof(float));
                std::memcpy(planar[1], in[1], kFrames * sizeof(float));
              }
            }),
        "out of place", "");

  std::vector<float> left(kFrames), right(kFrames);
  float* pair[2] = {left.data(), right.data()};
  Print("interleaved step:", Compare(
                                 [&](int b) {
                                   takeInterleaved(b);
                                   for (int k = 0; k < kFrames; ++k) {
                                     left[static_cast<size_t>(k)] = block[static_cast<size_t>(2 * k)];
                                     right[static_cast<size_t>(k)] = block[static_cast<size_t>(2 * k + 1)];
                                   }
                                   for (AEffect* effect : effects)
                                     Direct(effect, pair, kFrames);
                                   for (int k = 0; k < kFrames; ++k) {
                                     block[static_cast<size_t>(2 * k)] = left[static_cast<size_t>(k)];
                                     block[static_cast<size_t>(2 * k + 1)] = right[static_cast<size_t>(k)];
                                   }
                                 },
                                 [&](int b) {
                                   takeInterleaved(b);
                                   stereoStep.Run(rack, host, block.data(), kFrames,
                                                  static_cast<double>(b) * kFrames, true);
                                 }));

  std::printf("  last block: %d unusual samples\n", Unusual(block.data(), block.size()));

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
