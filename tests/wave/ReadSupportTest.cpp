#include "wave/ReadSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "wave/Wave.h"

TEST(ReadSupport, FramesPresentBoundsTheDeclaredCountByTheBytes)
{
  struct Case {
    int64_t declared, available, frameBits, expected;
  };
  const Case cases[] = {
      {100, 400, 32, 100},                                        // all there
      {100, 1000, 32, 100},                                       // more bytes than declared frames
      {100, 398, 32, 100},                                        // the last frame partly there
      {100, 397, 32, 100},                                        //
      {100, 200, 32, 50},                                         // truncated at a frame boundary
      {100, 201, 32, 51},                                         // a partial last frame counts
      {10, 3, 4, 6},                                              // 4-bit ADPCM: two frames per byte
      {0, 400, 32, 0},                                            // nothing declared
      {100, 0, 32, 0},                                            // nothing there
      {INT64_C(1) << 40, INT64_C(1) << 40, 8, CWave::kMaxFrames}, // more than a container holds
  };
  for (const Case& c : cases)
    EXPECT_EQ(waveio::FramesPresent(c.declared, c.available, c.frameBits), c.expected)
        << c.declared << " " << c.available << " " << c.frameBits;
}

TEST(ReadSupport, PopulatingPagesNeverChangesWhatTheCallerWrites)
{
  // A block large enough for the helpers, written from the front while
  // they run: every value written stays, every other byte stays zero.
  const size_t count = (size_t{96} << 20) / sizeof(float);
  auto* block = static_cast<float*>(std::calloc(count, sizeof(float)));
  ASSERT_NE(block, nullptr);
  {
    waveio::CPagePopulator populate(block, count * sizeof(float));
    for (size_t i = 0; i < count / 2; ++i)
      block[i] = static_cast<float>(i % 1000) + 0.5f;
  }
  size_t wrong = 0;
  for (size_t i = 0; i < count; ++i)
    wrong += block[i] != (i < count / 2 ? static_cast<float>(i % 1000) + 0.5f : 0.0f);
  EXPECT_EQ(wrong, 0u);
  std::free(block);
  waveio::CPagePopulator nothing(nullptr, 0);
}
