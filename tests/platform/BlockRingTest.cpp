/*
 * Exercises a queue of audio blocks with a fixed number of slots, filled by one thread and drained
 * by another. A writer adds blocks with Push or PushInterleaved, which return false when no slot
 * is free. The reader calls Front to see the oldest block, reads its samples through Channel, and
 * then calls Pop to free the slot; Front alone removes nothing. The tests cover order, clipping to
 * the ring's limits, null input and, last, both threads at work together.
 */
#include "platform/BlockRing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Sample i holds start + i, so a value names its place: with starts 0 and 100, 4 is frame 4 of the
// left channel and 102 is frame 2 of the right.
std::vector<float> Ramp(int n, float start) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    v[static_cast<size_t>(i)] = start + static_cast<float>(i);
  return v;
}

TEST(BlockRingTest, HandsBlocksOverInOrderWithTheirCounts) {
  // The arguments are the number of blocks, then the channels and the frames that one block can
  // hold.
  CBlockRing ring(3, 2, 8);
  CBlockRing::Block b;
  EXPECT_FALSE(ring.Front(b));
  const std::vector<float> l = Ramp(5, 0), r = Ramp(5, 100);
  const float* two[] = {l.data(), r.data()};
  ASSERT_TRUE(ring.Push(two, 5, 2));
  const float* one[] = {r.data()};
  ASSERT_TRUE(ring.Push(one, 3, 1));

  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.frames, 5);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.Channel(0)[4], 4.0f);
  EXPECT_EQ(b.Channel(1)[0], 100.0f);
  ring.Pop();
  // The second block is smaller in both counts, so counts left over from the first would show
  // here.
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.frames, 3);
  EXPECT_EQ(b.channels, 1);
  EXPECT_EQ(b.Channel(0)[2], 102.0f);
  ring.Pop();
  EXPECT_FALSE(ring.Front(b));
  ring.Pop();  // popping an empty ring changes nothing
  EXPECT_FALSE(ring.Front(b));
}

TEST(BlockRingTest, InterleavedBlockIsSplitIntoChannelsAndClipped) {
  CBlockRing ring(2, 2, 3);
  // Three channels of four frames: the ring keeps two channels, three frames.
  const std::vector<float> v = {0, 10, 20, 1, 11, 21, 2, 12, 22, 3, 13, 23};
  // The stride must be the three source channels, not the two kept: channel 1 of frame 2 is v[2 *
  // 3 + 1] = 12.
  ASSERT_TRUE(ring.PushInterleaved(v.data(), 4, 3));
  ASSERT_TRUE(ring.PushInterleaved(nullptr, 4, 2));
  // Null input took the second slot, so the ring is full even though one of its blocks has no
  // samples.
  EXPECT_FALSE(ring.PushInterleaved(v.data(), 1, 1));
  CBlockRing::Block b;
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.frames, 3);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.Channel(0)[2], 2.0f);
  EXPECT_EQ(b.Channel(1)[0], 10.0f);
  EXPECT_EQ(b.Channel(1)[2], 12.0f);
  ring.Pop();
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.frames, 0);  // no samples: an empty block, never a read of null
}

TEST(BlockRingTest, FullRingDropsTheNewBlockAndKeepsTheOld) {
  CBlockRing ring(2, 1, 4);
  const std::vector<float> a = Ramp(4, 1), c = Ramp(4, 50);
  const float* pa[] = {a.data()};
  const float* pc[] = {c.data()};
  EXPECT_TRUE(ring.Push(pa, 4, 1));
  EXPECT_TRUE(ring.Push(pa, 4, 1));
  EXPECT_FALSE(ring.Push(pc, 4, 1));
  EXPECT_EQ(ring.GetDropped(), 1u);
  CBlockRing::Block b;
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.Channel(0)[0], 1.0f);
  ring.Pop();
  EXPECT_TRUE(ring.Push(pc, 4, 1));  // room again after a pop
  // Removes the second copy of a; the block pushed after the refusal is next.
  ring.Pop();
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.Channel(0)[0], 50.0f);
}

TEST(BlockRingTest, OversizedBlocksAreCutAndNullChannelsAreSilence) {
  CBlockRing ring(2, 2, 4);
  const std::vector<float> a = Ramp(10, 1);
  const float* three[] = {a.data(), nullptr, a.data()};
  ASSERT_TRUE(ring.Push(three, 10, 3));
  CBlockRing::Block b;
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.frames, 4);
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.Channel(0)[3], 4.0f);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(b.Channel(1)[i], 0.0f);
  ring.Pop();
  // A null channel array keeps the frame count and gives no channels, whereas null interleaved
  // data gives no frames.
  EXPECT_TRUE(ring.Push(nullptr, 4, 2));
  ASSERT_TRUE(ring.Front(b));
  EXPECT_EQ(b.channels, 0);
  EXPECT_EQ(b.frames, 4);
}

// A writer thread against a reader thread: every block the reader sees is
// whole (its samples all carry the block's number) and the numbers rise.
TEST(BlockRingTest, ReaderSeesWholeBlocksWhileTheWriterRuns) {
  constexpr int kBlocks = 20000;
  constexpr int kFrames = 64;
  CBlockRing ring(4, 2, kFrames);
  std::thread writer([&] {
    std::vector<float> l(kFrames), r(kFrames);
    // n rises only after a successful push, so a refused block is tried again and the reader can
    // demand numbers without gaps.
    for (int n = 1; n <= kBlocks;) {
      std::fill(l.begin(), l.end(), static_cast<float>(n));
      std::fill(r.begin(), r.end(), static_cast<float>(-n));
      const float* p[] = {l.data(), r.data()};
      if (ring.Push(p, kFrames, 2))
        ++n;
      else
        std::this_thread::yield();
    }
  });
  int last = 0;
  while (last < kBlocks) {
    CBlockRing::Block b;
    if (!ring.Front(b)) {
      std::this_thread::yield();
      continue;
    }
    const float n = b.Channel(0)[0];
    ASSERT_EQ(static_cast<int>(n), last + 1);
    for (int i = 0; i < kFrames; ++i) {
      ASSERT_EQ(b.Channel(0)[i], n);
      ASSERT_EQ(b.Channel(1)[i], -n);
    }
    last = static_cast<int>(n);
    // The slot goes back to the writer only here, after the last sample has been compared; an
    // earlier pop would let it be overwritten during the checks.
    ring.Pop();
  }
  writer.join();
  EXPECT_EQ(last, kBlocks);
}

}  // namespace
