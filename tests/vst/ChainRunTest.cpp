// The chain run on blocks, against a plain model of it: each chain is a row
// of fixture plug-ins (stereo gains, mono gains that leave the other
// channels alone, gains that play each block backwards, plug-ins that do
// not process, muted ones), placed so the last lands on the chain's last
// position. Whatever the number of plug-ins that process, the result ends
// in the caller's buffers; a channel a plug-in does not write carries the
// signal from before that plug-in, not from an older stage; and no plug-in
// is handed the same buffer as input and output (the backward ones would
// read what they had overwritten). Run through the planar step (the render
// routine's) and the interleaved step, stereo and with three channels.

#include "vst/ChainRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/vst/VstFixtures.h"
#include "vst/RackChain.h"

using vsttest::FixturePath;
using vsttest::MakeHost;
using vsttest::ScopedEnv;

namespace {

enum Kind { kStereo, kMono, kReverse, kSilent, kMuted };

struct Plug {
  Kind kind;
  float factor; // what the plug-in multiplies its channels by
};

// Loads the plug-in of p into the host at the chain position.
void Place(CVstHost& host, CVstRackChain& rack, int position, const Plug& p)
{
  int slot = -1;
  if (p.kind == kMono) {
    ScopedEnv counts("QV_FIXTURE_COUNTS", "1 1 3 2");
    slot = host.LoadPlugin(FixturePath("VstCounts"));
  } else if (p.kind == kReverse) {
    ScopedEnv reverse("QV_FIXTURE_REVERSE", "1");
    slot = host.LoadPlugin(FixturePath("VstGain"));
  } else if (p.kind == kSilent) {
    ScopedEnv off("QV_FIXTURE_NO_REPLACING", "1");
    slot = host.LoadPlugin(FixturePath("VstGain"));
  } else {
    slot = host.LoadPlugin(FixturePath("VstGain"));
  }
  ASSERT_GE(slot, 0);
  host.SetParameter(slot, 0, p.factor / 2.0f); // the fixture's gain is 2 x value
  rack.SetChainSlot(position, slot);
  if (p.kind == kMuted)
    rack.SetMuted(slot, true);
}

// The model: the signal after the chain, channel by channel, the step
// running the plug-ins on pieces of at most piece frames.
using Signal = std::vector<std::vector<float>>;
Signal Model(Signal signal, const std::vector<Plug>& chain, int piece)
{
  for (const Plug& p : chain) {
    const int written = p.kind == kStereo || p.kind == kReverse ? 2 : p.kind == kMono ? 1 : 0;
    for (size_t ch = 0; ch < signal.size() && static_cast<int>(ch) < written; ++ch) {
      std::vector<float>& x = signal[ch];
      const int frames = static_cast<int>(x.size());
      for (int start = 0; start < frames; start += piece) {
        const int n = std::min(piece, frames - start);
        if (p.kind == kReverse)
          std::reverse(x.begin() + start, x.begin() + start + n);
        for (int k = start; k < start + n; ++k)
          x[static_cast<size_t>(k)] *= p.factor;
      }
    }
  }
  return signal;
}

float Input(int frame, int channel)
{
  return 0.001f * static_cast<float>(frame + 1) * (channel % 2 == 0 ? 1.0f : -1.0f) +
         0.25f * static_cast<float>(channel);
}

struct Row {
  const char* name;
  std::vector<Plug> chain;
};

const std::vector<Row>& Rows()
{
  static const std::vector<Row> rows = {
      {"one stereo", {{kStereo, 0.5f}}},
      {"two stereo", {{kStereo, 0.5f}, {kStereo, 3.0f}}},
      {"three stereo", {{kStereo, 0.5f}, {kStereo, 3.0f}, {kStereo, -2.0f}}},
      {"four stereo", {{kStereo, 0.5f}, {kStereo, 3.0f}, {kStereo, -2.0f}, {kStereo, 1.5f}}},
      {"mono first", {{kMono, 3.0f}, {kStereo, 0.5f}}},
      {"mono between", {{kStereo, 0.5f}, {kMono, 3.0f}, {kStereo, -2.0f}}},
      {"mono after two", {{kStereo, 0.5f}, {kStereo, 3.0f}, {kMono, -2.0f}}},
      {"two monos", {{kMono, 3.0f}, {kMono, -2.0f}, {kStereo, 0.5f}, {kMono, 1.5f}}},
      {"silent between", {{kStereo, 0.5f}, {kSilent, 3.0f}, {kStereo, -2.0f}}},
      {"silent last", {{kStereo, 0.5f}, {kSilent, 3.0f}}},
      {"muted between", {{kStereo, 0.5f}, {kMuted, 3.0f}, {kStereo, -2.0f}}},
      {"muted last", {{kStereo, 0.5f}, {kStereo, 3.0f}, {kMuted, -2.0f}}},
      {"only silent", {{kSilent, 3.0f}}},
      {"one backwards", {{kReverse, 0.5f}}},
      {"two backwards", {{kReverse, 0.5f}, {kReverse, 3.0f}}},
      {"backwards between", {{kStereo, 0.5f}, {kReverse, 3.0f}, {kMono, -2.0f}}},
  };
  return rows;
}

// Positions spread over the chain, the last plug-in at position 255.
void Build(CVstHost& host, CVstRackChain& rack, const std::vector<Plug>& chain)
{
  const int n = static_cast<int>(chain.size());
  for (int i = 0; i < n; ++i)
    Place(host, rack, 255 - 37 * (n - 1 - i), chain[static_cast<size_t>(i)]);
}

} // namespace

TEST(ChainRun, PlanarStepEndsInTheCallersBuffersWithEveryStageApplied)
{
  constexpr int kFrames = 300;
  for (const int channels : {2, 3}) {
    for (const Row& row : Rows()) {
      SCOPED_TRACE(std::string(row.name) + ", channels " + std::to_string(channels));
      auto host = MakeHost();
      host->SetBlockSize(4096);
      CVstRackChain rack;
      Build(*host, rack, row.chain);
      CVstChainStep step;
      // Prepared as the main frame prepares it: more channels than play.
      ASSERT_TRUE(step.Prepare(16, 4096));
      std::vector<std::vector<float>> memory(static_cast<size_t>(channels), std::vector<float>(kFrames));
      std::vector<float*> buffers;
      for (int ch = 0; ch < channels; ++ch) {
        for (int k = 0; k < kFrames; ++k)
          memory[static_cast<size_t>(ch)][static_cast<size_t>(k)] = Input(k, ch);
        buffers.push_back(memory[static_cast<size_t>(ch)].data());
      }
      const Signal expected = Model(memory, row.chain, 4096);
      step.RunPlanar(rack, *host, buffers.data(), kFrames, channels, 0.0, true);
      for (int ch = 0; ch < channels; ++ch) {
        for (int k = 0; k < kFrames; ++k)
          ASSERT_FLOAT_EQ(memory[static_cast<size_t>(ch)][static_cast<size_t>(k)],
                          expected[static_cast<size_t>(ch)][static_cast<size_t>(k)])
              << "channel " << ch << " frame " << k;
      }
    }
  }
}

TEST(ChainRun, InterleavedStepEndsInTheBlockWithEveryStageApplied)
{
  // 150 frames on a step prepared for 64 go in pieces of 64, 64 and 22.
  constexpr int kFrames = 150;
  for (const int channels : {2, 3}) {
    for (const Row& row : Rows()) {
      SCOPED_TRACE(std::string(row.name) + ", channels " + std::to_string(channels));
      auto host = MakeHost();
      host->SetBlockSize(4096);
      CVstRackChain rack;
      Build(*host, rack, row.chain);
      CVstChainStep step;
      ASSERT_TRUE(step.Prepare(channels, 64));
      Signal input(static_cast<size_t>(channels), std::vector<float>(kFrames));
      std::vector<float> block(static_cast<size_t>(kFrames * channels));
      for (int k = 0; k < kFrames; ++k) {
        for (int ch = 0; ch < channels; ++ch) {
          input[static_cast<size_t>(ch)][static_cast<size_t>(k)] = Input(k, ch);
          block[static_cast<size_t>(k * channels + ch)] = Input(k, ch);
        }
      }
      const Signal expected = Model(input, row.chain, 64);
      step.Run(rack, *host, block.data(), kFrames, 0.0, true);
      for (int k = 0; k < kFrames; ++k) {
        for (int ch = 0; ch < channels; ++ch)
          ASSERT_FLOAT_EQ(block[static_cast<size_t>(k * channels + ch)],
                          expected[static_cast<size_t>(ch)][static_cast<size_t>(k)])
              << "channel " << ch << " frame " << k;
      }
    }
  }
}
