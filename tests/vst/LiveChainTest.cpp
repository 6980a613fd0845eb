// The chain in the render routine, through the fake driver: what plays is
// the chain's output while processing is on and the input while it is
// off; the chain keeps running after Stop (tails) and while an edit holds
// the sample-data lock, which never stalls the block.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/engine/PlaybackFixtures.h"
#include "tests/vst/VstFixtures.h"
#include "vst/ChainRun.h"
#include "vst/RackChain.h"
#include "vst/VstHost.h"

using test::PlaybackDoc;
using test::Rig;
using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;

namespace {

constexpr int kLogProcess = 1000;

struct Live {
  Live()
  {
    host->SetBlockSize(4096);
    step.Prepare(CAudioOutput::kChannels, CAudioOutput::kBufferFrames);
    rig.transport.SetPluginStep(
        [](void* context, float* const* buffers, int frames, int channels, double pos, bool playing) {
          auto* self = static_cast<Live*>(context);
          self->step.RunPlanar(self->rack, *self->host, buffers, frames, channels, pos, playing);
        },
        this);
    const int slot = host->LoadPlugin(FixturePath("VstGain"));
    EXPECT_GE(slot, 0);
    host->SetParameter(slot, 0, 0.25f); // x 0.5
    rack.SetChainSlot(0, slot);
  }
  int ProcessCalls() const
  {
    int n = 0;
    for (int i = 0; i < api.LogCount(); ++i)
      n += api.Opcode(i) == kLogProcess;
    return n;
  }

  std::unique_ptr<CVstHost, void (*)(CVstHost*)> host = MakeHost();
  CVstRackChain rack;
  CVstChainStep step;
  Rig rig;
  FixtureApi api{"VstGain"};
};

} // namespace

TEST(LiveChain, WhatPlaysIsTheChainsOutputOnlyWhileProcessingIsOn)
{
  Live live;
  PlaybackDoc doc(5000, 2);
  ASSERT_TRUE(live.rig.output->Start());
  live.rig.state.m_pPlayingDoc = &doc;
  doc.SetPlayPosition(100);
  live.rig.state.m_bPlaying = true;

  live.rig.state.m_bVstProcessing = true;
  std::vector<float> block = live.rig.Pull(256);
  for (int c = 0; c < 2; ++c) {
    const std::vector<float> channel = live.rig.Channel(block, c);
    for (int i = 0; i < 256; ++i)
      ASSERT_NEAR(channel[static_cast<size_t>(i)], 0.5f * PlaybackDoc::Ramp(100 + i, c), 1e-7)
          << c << " " << i;
  }
  EXPECT_EQ(live.host->GetTimeInfo()->samplePos, 100.0);
  EXPECT_TRUE(live.host->GetTimeInfo()->flags & kVstTransportPlaying);

  live.rig.state.m_bVstProcessing = false;
  live.api.ClearLog();
  block = live.rig.Pull(256);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(live.rig.Channel(block, 0)[static_cast<size_t>(i)], PlaybackDoc::Ramp(356 + i, 0)) << i;
  EXPECT_EQ(live.ProcessCalls(), 0);
}

TEST(LiveChain, TheChainRunsOnAfterStopAndWhileTheLockIsHeld)
{
  Live live;
  PlaybackDoc doc(5000, 2);
  ASSERT_TRUE(live.rig.output->Start());
  live.rig.state.m_bVstProcessing = true;

  // Stopped, no playing document: silent blocks still go through the chain.
  live.api.ClearLog();
  live.rig.Pull(128);
  live.rig.Pull(128);
  EXPECT_EQ(live.ProcessCalls(), 2);
  EXPECT_FALSE(live.host->GetTimeInfo()->flags & kVstTransportPlaying);

  // An edit holds the lock on another thread: the block is silent, it
  // comes at once, and the chain has run on it.
  live.rig.state.m_pPlayingDoc = &doc;
  doc.SetPlayPosition(0);
  live.rig.state.m_bPlaying = true;
  std::mutex gate;
  std::unique_lock<std::mutex> hold(gate);
  std::atomic<bool> locked{false};
  std::thread editor([&] {
    std::lock_guard lock(live.rig.state.m_csSampleData);
    locked = true;
    std::lock_guard wait(gate);
  });
  while (!locked)
    std::this_thread::yield();
  live.api.ClearLog();
  const std::vector<float> block = live.rig.Pull(128);
  hold.unlock();
  editor.join();
  for (float v : block)
    ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(live.ProcessCalls(), 1);
}
