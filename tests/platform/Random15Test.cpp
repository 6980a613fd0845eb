/*
 * Pins the 15-bit random generator to a known sequence, and shows that seeding it again repeats
 * the values and that the state behind the free functions is kept per thread.
 */
#include "platform/Random15.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Random15, FollowsTheWindowsRuntimeSequence)
{
  // rand() of the Windows C runtime from its initial seed 1.
  platform::CRandom15 random;
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int value : expected)
    EXPECT_EQ(random.Next(), value);
}

TEST(Random15, SeedingRestartsTheSequenceAndValuesStayIn15Bits)
{
  platform::SeedRandom15(12345);
  int first[100];
  for (int& v : first) {
    v = platform::Random15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::kRandom15Max);
  }
  platform::SeedRandom15(12345);
  for (int v : first)
    EXPECT_EQ(platform::Random15(), v);
}

TEST(Random15, EachThreadHasItsOwnState)
{
  platform::SeedRandom15(1);
  // Moves this thread past its first value, so a state shared with the new thread would give 18467
  // instead of 41.
  platform::Random15();
  int other = -1;
  std::thread([&] { other = platform::Random15(); }).join();
  EXPECT_EQ(other, 41) << "a new thread starts from seed 1";
}
