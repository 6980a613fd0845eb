// The UI side of the live rings: a tap keeps the newest block of its ring
// with that block's counts and leaves the ring empty; the bars are fed
// every waiting block in order.

#include <gtest/gtest.h>

#include <vector>

#include "analysis/AnalyzerBars.h"
#include "analysis/LiveTap.h"
#include "platform/BlockRing.h"

namespace {

// The tap keeps the newest of the waiting blocks and its own counts;
// readers after it see it until a newer one comes.
TEST(LiveTapTest, KeepsTheNewestBlock)
{
  CBlockRing ring(4, 2, 64);
  CLiveTap tap(ring);
  EXPECT_EQ(tap.Latest(), nullptr);
  EXPECT_FALSE(tap.Drain());
  std::vector<float> a(64, 0.25f), b(64, -0.5f);
  const float* first[] = {a.data(), b.data()};
  const float* second[] = {b.data(), a.data()};
  ASSERT_TRUE(ring.Push(first, 64, 2));
  ASSERT_TRUE(ring.Push(second, 10, 1));
  ASSERT_TRUE(tap.Drain());
  EXPECT_EQ(tap.GetBlockCount(), 2u);
  const OscilloscopeBlock* block = tap.Latest();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->frames, 10);
  EXPECT_EQ(block->channels, 1);
  EXPECT_EQ(block->At(0, 9), -0.5f);
  // The ring is empty again: the writer reuses the slots at once.
  CBlockRing::Block waiting;
  EXPECT_FALSE(ring.Front(waiting));
  std::vector<float> c(64, 0.75f);
  const float* third[] = {c.data(), c.data()};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(ring.Push(third, 64, 2));
  EXPECT_EQ(tap.Latest()->At(0, 0), -0.5f); // untouched until drained
  ASSERT_TRUE(tap.Drain());
  EXPECT_EQ(tap.Latest()->channels, 2);
  EXPECT_EQ(tap.Latest()->At(1, 63), 0.75f);
  tap.Forget();
  EXPECT_EQ(tap.Latest(), nullptr);
}

// The bars run over every waiting block in order.
TEST(LiveTapTest, BarsAreFedEveryWaitingBlock)
{
  CBlockRing ring(8, 16, 4096);
  CRmsBar rms;
  CScopeBar scope;
  CAnalyzerBar* bars[] = {&scope, nullptr, &rms};
  std::vector<float> left(2205, 0.5f), right(2205, -0.25f);
  const float* block[] = {left.data(), right.data()};
  for (int i = 0; i < 7; ++i)
    ASSERT_TRUE(ring.Push(block, 2205, 2));
  EXPECT_EQ(FeedAnalyzerBars(ring, bars, 3), 7);
  EXPECT_EQ(scope.GetUpdateCount(), 7u);
  EXPECT_EQ(rms.GetUpdateCount(), 0u);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(ring.Push(block, 2205, 2));
  EXPECT_EQ(FeedAnalyzerBars(ring, bars, 3), 3);
  EXPECT_EQ(rms.GetUpdateCount(), 1u);
  EXPECT_DOUBLE_EQ(rms.GetRms(0), 0.5);
  EXPECT_DOUBLE_EQ(rms.GetRms(1), 0.25);
  EXPECT_EQ(FeedAnalyzerBars(ring, bars, 3), 0);
}

// A bar that pushes a block into the ring it is fed from, as a render
// thread faster than the UI would while the bars run.
class RefillingBar : public CScopeBar {
public:
  RefillingBar(CBlockRing& ring, const float* const* block) : m_Ring(ring), m_pBlock(block) {}
  void Process(const float* const* channels, int frames, int channelCount) override
  {
    CScopeBar::Process(channels, frames, channelCount);
    m_Ring.Push(m_pBlock, frames, 2);
  }

private:
  CBlockRing& m_Ring;
  const float* const* m_pBlock;
};

// A call takes only the blocks waiting when it starts, so a writer that
// keeps up with the reader cannot hold the UI thread in it; what came
// meanwhile is there for the next call, and a tap's newest block is the
// newest of those it took.
TEST(LiveTapTest, BlocksPushedDuringACallWaitForTheNext)
{
  CBlockRing ring(4, 2, 64);
  std::vector<float> left(64, 0.5f), right(64, -0.5f);
  const float* block[] = {left.data(), right.data()};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(ring.Push(block, 64, 2));
  EXPECT_EQ(ring.GetWaiting(), 3);
  RefillingBar bar(ring, block);
  CAnalyzerBar* bars[] = {&bar};
  EXPECT_EQ(FeedAnalyzerBars(ring, bars, 1), 3);
  EXPECT_EQ(ring.GetWaiting(), 3) << "the three pushed meanwhile";
  EXPECT_EQ(FeedAnalyzerBars(ring, bars, 1), 3);

  CBlockRing output(4, 2, 64);
  CLiveTap tap(output);
  ASSERT_TRUE(output.Push(block, 64, 2));
  ASSERT_TRUE(output.Push(block, 32, 2));
  ASSERT_TRUE(tap.Drain());
  ASSERT_TRUE(output.Push(block, 16, 1));
  EXPECT_EQ(tap.Latest()->frames, 32);
  EXPECT_EQ(tap.GetBlockCount(), 2u);
  ASSERT_TRUE(tap.Drain());
  EXPECT_EQ(tap.Latest()->frames, 16);
}

} // namespace
