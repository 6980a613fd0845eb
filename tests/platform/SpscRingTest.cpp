// The ring core and the item ring on it: positions that run past the
// capacity many times, a ring of no capacity, and a producer thread
// against a consumer thread with pushes and pops of odd sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/SpscRing.h"

namespace {

TEST(SpscIndexTest, RoomAndAvailableAddUpToTheCapacityAtEveryPosition)
{
  platform::CSpscIndex index(3);
  EXPECT_EQ(index.Room(), 3u);
  EXPECT_EQ(index.Available(), 0u);
  // Two slots published and one released per round: the positions pass the
  // capacity again and again while the slots they fall in go round.
  for (int round = 0; round < 10; ++round) {
    const uint64_t at = index.WritePosition();
    EXPECT_EQ(index.SlotOf(at), static_cast<size_t>(at % 3));
    if (index.Room() >= 2)
      index.Publish(2);
    ASSERT_EQ(index.Room() + index.Available(), 3u) << "round " << round;
    index.Release(1);
    ASSERT_EQ(index.Room() + index.Available(), 3u) << "round " << round;
  }
  while (index.Available() > 0)
    index.Release(1);
  EXPECT_EQ(index.Room(), 3u);
  EXPECT_EQ(index.ReadPosition(), index.WritePosition());
  EXPECT_GT(index.WritePosition(), 3u);
}

TEST(SpscRingTest, RingOfNoCapacityTakesOnlyEmptyPushes)
{
  platform::CSpscRing<int> ring(0);
  const int one = 1;
  int out = 0;
  EXPECT_EQ(ring.Capacity(), 0u);
  EXPECT_EQ(ring.Room(), 0u);
  EXPECT_TRUE(ring.Push(&one, 0));
  EXPECT_FALSE(ring.Push(&one, 1));
  EXPECT_EQ(ring.Pop(&out, 1), 0u);
  EXPECT_EQ(out, 0);
}

// Every item arrives once, in order, whatever the sizes of the pushes and
// pops around the end of the storage.
TEST(SpscRingTest, ConsumerGetsEveryItemInOrderWhileTheProducerRuns)
{
  constexpr int kItems = 200000;
  platform::CSpscRing<int> ring(13);
  std::thread producer([&] {
    int next = 0;
    int size = 1;
    std::vector<int> chunk;
    while (next < kItems) {
      const int n = std::min(size, kItems - next);
      chunk.clear();
      for (int i = 0; i < n; ++i)
        chunk.push_back(next + i);
      if (ring.Push(chunk.data(), chunk.size())) {
        next += n;
        size = size % 7 + 1;
      } else {
        std::this_thread::yield();
      }
    }
  });
  int expected = 0;
  int want = 1;
  int out[5];
  while (expected < kItems) {
    const size_t got = ring.Pop(out, static_cast<size_t>(want));
    if (got == 0) {
      std::this_thread::yield();
      continue;
    }
    for (size_t i = 0; i < got; ++i)
      ASSERT_EQ(out[i], expected++);
    want = want % 5 + 1;
  }
  producer.join();
  EXPECT_EQ(ring.Available(), 0u);
}

}  // namespace
