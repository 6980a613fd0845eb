// The driver interface: the two PCM converters, the name table and the
// fill helper every driver pulls the render callback through.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/AudioDriver.h"
#include "engine/FakeDriver.h"

namespace {

struct ConversionCase {
  float in;
  int pcm8;
  int pcm16;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, ConvertsOneSampleBothWays)
{
  const ConversionCase& row = GetParam();
  float value = row.in;
  // The converters take an array of channel pointers, so the single sample is passed as one
  // channel of one frame.
  float* in[1] = {&value};
  uint8_t out8 = 0;
  int16_t out16 = 0;
  CAudioDriver::ConvertToPcm8(in, &out8, 1, 1);
  CAudioDriver::ConvertToPcm16(in, &out16, 1, 1);
  EXPECT_EQ(out8, row.pcm8) << "input " << row.in;
  EXPECT_EQ(out16, row.pcm16) << "input " << row.in;
}

// Full scale maps to 1/253 and -32766/32766, values are clamped before the
// product, and the whole product is truncated toward zero.
INSTANTIATE_TEST_SUITE_P(Samples, ConversionTest,
                         ::testing::Values(ConversionCase{1.0f, 253, 32766}, ConversionCase{-1.0f, 1, -32766},
                                           ConversionCase{0.0f, 127, 0}, ConversionCase{1.7f, 253, 32766},
                                           ConversionCase{-3.0f, 1, -32766}, ConversionCase{-0.5f, 64, -16383},
                                           ConversionCase{-0.3f, 89, -9829}, ConversionCase{0.3f, 164, 9829},
                                           ConversionCase{0.999f, 252, 32733}));

// Two channels of three frames must come out as left 0, right 0, left 1, right 1 and so on.
// Opposite signs make a swapped channel visible. In 8 bits 0.1 gives 127 + 12.6, stored as 139,
// and -0.1 gives 127 - 12.6, stored as 114.
TEST(ConvertTest, InterleavesChannelByFrame)
{
  float left[3] = {0.1f, 0.2f, 0.3f};
  float right[3] = {-0.1f, -0.2f, -0.3f};
  float* in[2] = {left, right};
  int16_t out[6] = {};
  CAudioDriver::ConvertToPcm16(in, out, 3, 2);
  const int16_t expected[6] = {3276, -3276, 6553, -6553, 9829, -9829};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << "position " << i;
  uint8_t out8[6] = {};
  CAudioDriver::ConvertToPcm8(in, out8, 3, 2);
  const uint8_t expected8[6] = {139, 114, 152, 101, 164, 89};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out8[i], expected8[i]) << "position " << i;
}

// Index 1 is accepted but has no name, so it gives an empty string. Only an index outside the
// table, here -1 and 32, falls back to entry 0.
TEST(DeviceNameTest, OutOfRangeIndexGivesTheFirstName)
{
  CFakeDriver driver;
  EXPECT_STREQ(driver.GetDeviceName(0), "Fake output");
  EXPECT_STREQ(driver.GetDeviceName(-1), "Fake output");
  EXPECT_STREQ(driver.GetDeviceName(32), "Fake output");
  EXPECT_STREQ(driver.GetDeviceName(1), "");
}

// A callback that writes each frame's running index (plus the channel
// as a fraction) and records the counts it was asked for.
struct CountingClient {
  // The callback hands out pointers into these vectors. They get their full size once, in the
  // constructor, so the pointers stay valid for as long as the client lives.
  std::vector<float> buffers[CAudioDriver::kMaxChannels];
  std::vector<int> askedFrames;
  std::vector<int> askedChannels;
  // Index of the first frame of the next request. It runs on across calls, so a skipped or
  // repeated piece shows up as a wrong sample value.
  long long next = 0;

  CountingClient()
  {
    for (auto& b : buffers) b.resize(CAudioDriver::kMaxBlockFrames);
  }

  // Points the driver at the client's own buffers instead of copying into memory supplied by the
  // driver. It relies on requests of at most kMaxBlockFrames frames, the size of each buffer.
  static bool Callback(void* user, float** channelBuffers, int* frames, int* channels)
  {
    auto* self = static_cast<CountingClient*>(user);
    self->askedFrames.push_back(*frames);
    self->askedChannels.push_back(*channels);
    for (int c = 0; c < *channels; ++c) {
      // Both parts of the value are exact in a float: the indices used here stay below 5000 and
      // 1/32 is a power of two. That is why the tests can compare with plain equality.
      for (int i = 0; i < *frames; ++i)
        self->buffers[c][i] = static_cast<float>(self->next + i) + static_cast<float>(c) / 32.0f;
      channelBuffers[c] = self->buffers[c].data();
    }
    // Advanced only after all channels are written, because each of them counts from the same
    // base.
    self->next += *frames;
    return true;
  }
};

class FillTest : public ::testing::TestWithParam<int> {};

// Periods up to and past the block limit: every frame arrives once, in
// order, and no piece asks for more than 4096 frames.
TEST_P(FillTest, PullsEveryFrameInOrderInPiecesOfAtMost4096)
{
  const int frames = GetParam();
  CountingClient client;
  CFakeDriver driver(2);
  driver.SetCallback(&CountingClient::Callback, &client);
  const std::vector<float> block = driver.Pull(frames);
  ASSERT_EQ(block.size(), static_cast<size_t>(frames) * 2);
  // With 5000 frames the second piece starts at frame 4096, which must hold 4096.0; a restarted
  // count would give 0 there.
  for (int i = 0; i < frames; ++i) {
    ASSERT_EQ(block[2 * i], static_cast<float>(i)) << "frame " << i;
    ASSERT_EQ(block[2 * i + 1], static_cast<float>(i) + 1.0f / 32.0f) << "frame " << i;
  }
  int total = 0;
  for (int piece : client.askedFrames) {
    EXPECT_GE(piece, 1);
    EXPECT_LE(piece, CAudioDriver::kMaxBlockFrames);
    total += piece;
  }
  EXPECT_EQ(total, frames);
  // Division rounded up, so the period is split into as few pieces as possible: 4096 frames give
  // 8191 / 4096 = 1 request, 5000 give 9095 / 4096 = 2.
  EXPECT_EQ(client.askedFrames.size(), static_cast<size_t>((frames + 4095) / 4096));
}

// 4096 is the largest period that fits in one request, and 5000 needs a second, shorter one.
INSTANTIATE_TEST_SUITE_P(Periods, FillTest, ::testing::Values(1, 13, 813, 4096, 5000));

TEST(FillTest, ChannelsPastSixteenAreSilentAndNeverAsked)
{
  CountingClient client;
  // The device has 20 channels but the callback is asked for 16, so the fill has to supply the
  // last four itself. The block keeps the device's stride of 20 samples per frame.
  CFakeDriver driver(20);
  driver.SetCallback(&CountingClient::Callback, &client);
  const std::vector<float> block = driver.Pull(13);
  for (int channels : client.askedChannels) EXPECT_EQ(channels, 16);
  for (int i = 0; i < 13; ++i) {
    for (int c = 0; c < 16; ++c) EXPECT_EQ(block[20 * i + c], i + c / 32.0f);
    for (int c = 16; c < 20; ++c) EXPECT_EQ(block[20 * i + c], 0.0f) << "channel " << c;
  }
}

// Reports success without supplying a buffer, so the fill must check the pointers and not just the
// return value.
bool LeavesPointersNull(void*, float**, int*, int*) { return true; }

TEST(FillTest, WithoutCallbackOrBuffersTheBlockIsSilence)
{
  CFakeDriver none(2);
  const std::vector<float> silent = none.Pull(100);
  for (float x : silent) ASSERT_EQ(x, 0.0f);

  CFakeDriver lazy(2);
  lazy.SetCallback(&LeavesPointersNull, nullptr);
  // 5000 frames exceed one block, so the silence has to hold in the second piece too.
  const std::vector<float> alsoSilent = lazy.Pull(5000);
  for (float x : alsoSilent) ASSERT_EQ(x, 0.0f);
}

// A period of zero frames gives an empty block without calling the callback at all.
TEST(FillTest, EmptyPeriodAsksNothing)
{
  CountingClient client;
  CFakeDriver driver(2);
  driver.SetCallback(&CountingClient::Callback, &client);
  EXPECT_TRUE(driver.Pull(0).empty());
  EXPECT_TRUE(client.askedFrames.empty());
}

} // namespace
