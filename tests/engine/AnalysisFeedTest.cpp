// The render routine's analysis step on the fake driver: each block goes
// into the analysis ring before the peaks and the master volume, and the
// bars fed from that ring refresh by the audio they receive.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/AnalyzerBars.h"
#include "platform/BlockRing.h"
#include "tests/engine/PlaybackFixtures.h"

using test::PlaybackDoc;
using test::Rig;

namespace {

void PlayFrom(Rig& rig, PlaybackDoc& doc, double position)
{
  ASSERT_TRUE(rig.output->Start());
  rig.state.m_pPlayingDoc = &doc;
  doc.SetPlayPosition(position);
  rig.state.m_bPlaying = true;
}

TEST(AnalysisFeedTest, RingReceivesEachBlockBeforeTheMasterVolume)
{
  Rig rig;
  CBlockRing ring(4, 16, 4096);
  rig.transport.SetAnalysisRing(&ring);
  PlaybackDoc doc(5000, 2);
  rig.state.m_fGeneralVolume = 0.5f;
  PlayFrom(rig, doc, 100);
  const std::vector<float> out = rig.Pull(300);
  CBlockRing::Block b;
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.frames, 300);
  EXPECT_EQ(b.channels, 2);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(b.Channel(c)[i], PlaybackDoc::Ramp(100 + i, c)) << c << " " << i;
      ASSERT_EQ(out[static_cast<size_t>(i) * 2 + c], PlaybackDoc::Ramp(100 + i, c) * 0.5f);
    }
  ring.Pop();
  EXPECT_FALSE(ring.Front(b));  // one block, one push
}

// The output tap holds what the device gets: after the master volume,
// with the block's own counts, and the silent blocks while nothing plays
// or an edit holds the sample-data lock.
TEST(AnalysisFeedTest, OutputTapReceivesEachBlockAfterTheMasterVolume)
{
  Rig rig;
  CBlockRing analysis(4, 16, 4096);
  CBlockRing tap(4, 16, 4096);
  rig.transport.SetAnalysisRing(&analysis);
  rig.transport.SetOutputTap(&tap);
  PlaybackDoc doc(5000, 2);
  rig.state.m_fGeneralVolume = 0.25f;
  PlayFrom(rig, doc, 40);
  const std::vector<float> out = rig.Pull(333);
  CBlockRing::Block b;
  ASSERT_TRUE(tap.Front(b));
  ASSERT_EQ(b.frames, 333);
  ASSERT_EQ(b.channels, 2);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 333; ++i) {
      ASSERT_EQ(b.Channel(c)[i], PlaybackDoc::Ramp(40 + i, c) * 0.25f) << c << " " << i;
      ASSERT_EQ(out[static_cast<size_t>(i) * 2 + c], b.Channel(c)[i]);
    }
  tap.Pop();

  // A busy lock: a silent block still reaches the tap (not the bars).
  analysis.Pop();
  {
    std::lock_guard<std::recursive_mutex> hold(rig.state.m_csSampleData);
    std::thread([&] { rig.Pull(100); }).join();
  }
  ASSERT_TRUE(tap.Front(b));
  EXPECT_EQ(b.frames, 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(b.Channel(0)[i], 0.0f);
  tap.Pop();
  EXPECT_FALSE(analysis.Front(b));

  // Nothing playing: silence, and the tap stops when cleared.
  rig.state.m_pPlayingDoc = nullptr;
  rig.Pull(64);
  ASSERT_TRUE(tap.Front(b));
  EXPECT_EQ(b.frames, 64);
  tap.Pop();
  rig.transport.SetOutputTap(nullptr);
  rig.Pull(64);
  EXPECT_FALSE(tap.Front(b));
}

// A reader that never drains: the render routine goes on, the ring drops.
TEST(AnalysisFeedTest, FullRingNeverHoldsUpTheOutput)
{
  Rig rig;
  CBlockRing ring(2, 16, 4096);
  rig.transport.SetAnalysisRing(&ring);
  PlaybackDoc doc(5000, 2);
  PlayFrom(rig, doc, 0);
  for (int n = 0; n < 5; ++n) {
    const std::vector<float> out = rig.Pull(64);
    ASSERT_EQ(out[0], PlaybackDoc::Ramp(64 * n, 0)) << n;
  }
  EXPECT_EQ(ring.GetDropped(), 3u);
  rig.transport.SetAnalysisRing(nullptr);
  rig.Pull(64);
  EXPECT_EQ(ring.GetDropped(), 3u);
}

// 2048-frame blocks at 44.1 kHz: spectrum and scope refresh every second
// block, panning every third, RMS every eleventh; the scope holds the last
// refreshing block.
TEST(AnalysisFeedTest, BarsFedFromTheRingRefreshByAudioTime)
{
  Rig rig;
  CBlockRing ring(4, CAnalyzerBar::kMaxChannels, CAnalyzerBar::kMaxFrames);
  rig.transport.SetAnalysisRing(&ring);
  PlaybackDoc doc(50000, 2);
  PlayFrom(rig, doc, 0);
  std::vector<std::unique_ptr<CAnalyzerBar>> bars;
  bars.push_back(std::make_unique<CScopeBar>());
  bars.push_back(std::make_unique<CSpectrumBar>());
  bars.push_back(std::make_unique<CRmsBar>());
  bars.push_back(std::make_unique<CPanningBar>());
  for (auto& bar : bars) bar->SetSampleRate(rig.output->GetSampleRate());
  std::vector<const float*> channels(CAnalyzerBar::kMaxChannels);
  for (int n = 0; n < 22; ++n) {
    rig.Pull(2048);
    CBlockRing::Block b;
    while (ring.Front(b)) {
      for (int c = 0; c < b.channels; ++c) channels[static_cast<size_t>(c)] = b.Channel(c);
      for (auto& bar : bars) bar->Process(channels.data(), b.frames, b.channels);
      ring.Pop();
    }
  }
  EXPECT_EQ(bars[0]->GetUpdateCount(), 11u);
  EXPECT_EQ(bars[1]->GetUpdateCount(), 11u);
  EXPECT_EQ(bars[2]->GetUpdateCount(), 2u);
  EXPECT_EQ(bars[3]->GetUpdateCount(), 7u);
  const auto& scope = static_cast<const CScopeBar&>(*bars[0]);
  ASSERT_EQ(scope.GetCopyFrames(), 2048);
  EXPECT_EQ(scope.GetCopy(5, 1), PlaybackDoc::Ramp(21 * 2048 + 5, 1));
  EXPECT_EQ(ring.GetDropped(), 0u);
}

} // namespace
