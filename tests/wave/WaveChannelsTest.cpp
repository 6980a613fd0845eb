/*
 * Follows each channel's content through the CWave operations that mix, remove, add, copy and
 * exchange channels. MakeSound gives every sample a number that tells its frame and channel, and
 * MarkEnvelopes puts a distinct point into each automation envelope; ChannelOrigins and
 * EnvelopeMark read back where these ended up. ActivateAutomation has to run after the sound
 * exists, because it takes its length and channel count, and before MarkEnvelopes. Enable flags
 * are checked on their own, since some operations move them with the samples and others leave them
 * at their index. Refused calls must return false and leave the sound as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "wave/Wave.h"

namespace {

// Exact in a float and different for every frame and channel.
float Tag(int64_t frame, int channel)
{
  // The factor 16 leaves room for channels 0 to 15 between two frames: frame 2, channel 3 gives
  // 35. A 17th channel would collide with the next frame.
  return static_cast<float>(frame * 16 + channel);
}

// The tags go far beyond -1.0 to 1.0, so the tests built on them also require that channel
// operations do not clip. A failed ASSERT in here leaves just this helper: the test is marked as
// failed but its body runs on.
void MakeSound(CWave& wave, int channels, int frames)
{
  ASSERT_TRUE(wave.Create(44100, channels, 16, frames, 1));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave.SetSample(f, c, Tag(f, c));
}

// Gives each channel a fresh envelope with a point at either end and unity gain. The length is set
// before the channels are added, so that the end points fall on the first and last frame.
void ActivateAutomation(CWave& wave)
{
  wave.m_Automation.Clear();
  wave.m_Automation.SetLength(wave.GetFrameCount());
  for (int c = 0; c < wave.GetChannelCount(); ++c)
    ASSERT_TRUE(wave.m_Automation.AddChannel());
}

// Marks automation channel c with an inner point at 10 + c, so a moved
// envelope shows where it came from.
void MarkEnvelopes(CWave& wave)
{
  // The marks must lie strictly between the end points, so a sound needs more than 11 + c frames
  // for its last channel c. With 4 channels the marks are at 10, 11, 12 and 13.
  for (int c = 0; c < wave.GetChannelCount(); ++c)
    ASSERT_TRUE(wave.m_Automation.InsertPoint(10 + c, static_cast<float>(c) / 16.0f, c, 0));
}

// The channel whose mark automation channel c carries, or -1 for a reset
// (unmarked) envelope.
int EnvelopeMark(const CWave& wave, int c)
{
  // A marked envelope has three points, the two ends and the mark, which sorts in between at index
  // 1. Position 12 there means the envelope began on channel 2.
  if (wave.m_Automation.GetPointCount(c) != 3)
    return -1;
  return wave.m_Automation.GetPointPosition(1, c) - 10;
}

// For every channel: which channel of the original tagged sound it holds
// in every frame, -1 when it is silent throughout, -3 when it is neither.
// Frame 0 is left out: its tag for channel 0 is 0.0, like silence.
std::vector<int> ChannelOrigins(const CWave& wave, int originalChannels)
{
  std::vector<int> origins;
  for (int c = 0; c < wave.GetChannelCount(); ++c) {
    // Compares from frame 1 on. The sound needs at least two frames, otherwise this is true for
    // whatever is expected.
    auto holds = [&](auto expected) {
      for (int f = 1; f < wave.GetFrameCount(); ++f)
        if (wave.GetSample(f, c) != expected(f))
          return false;
      return true;
    };
    int origin = -3;
    if (holds([](int) { return 0.0f; }))
      origin = -1;
    // The tags of two channels differ in every frame, so at most one origin can match.
    for (int o = 0; o < originalChannels; ++o)
      if (holds([o](int f) { return Tag(f, o); }))
        origin = o;
    origins.push_back(origin);
  }
  return origins;
}

}  // namespace

// --- MixToMono ------------------------------------------------------------

TEST(WaveMixToMono, ModesGiveTheChannelOrTheAverage)
{
  // Mode -1 averages all channels whatever their flags, -2 averages the enabled ones, and 0 or
  // more picks that channel. In the row with mode -2 and flags true, false, true the mono value is
  // (0.5 + 0.25) / 2 = 0.375; the 0.9 is left out of both the sum and the divisor.
  struct Case {
    int mode;
    std::vector<bool> enabled;
    std::vector<float> frame; // one stereo or 3-channel frame
    float mono;
  };
  const Case cases[] = {
      {-1, {true, true}, {0.5f, -0.5f}, 0.0f},
      {-1, {true, true, true}, {0.25f, 0.5f, -0.15f}, static_cast<float>((0.25f + 0.5f + -0.15f) / 3.0)},
      {0, {true, true}, {0.5f, -0.25f}, 0.5f},
      {1, {true, true}, {0.5f, -0.25f}, -0.25f},
      {2, {false, false, true}, {0.1f, 0.2f, 0.3f}, 0.3f},
      {-2, {true, false, true}, {0.5f, 0.9f, 0.25f}, 0.375f},
      {-2, {false, true}, {0.5f, -0.75f}, -0.75f},
      {-1, {false, false}, {0.5f, 0.25f}, 0.375f},
  };
  for (const Case& c : cases) {
    const int channels = static_cast<int>(c.frame.size());
    CWave wave;
    ASSERT_TRUE(wave.Create(44100, channels, 16, 3, 1));
    for (int ch = 0; ch < channels; ++ch) {
      // SetChannelEnable with 2 as its first argument turns an enabled channel's flag to 0, as
      // later tests read from m_ChannelEnable.
      if (!c.enabled[ch])
        wave.SetChannelEnable(2, ch);
      // Each frame is a multiple of the first, so frame 2 must come out as three times the mono
      // value. This shows that every frame is mixed from its own samples.
      for (int f = 0; f < 3; ++f)
        wave.SetSample(f, ch, c.frame[ch] * static_cast<float>(f + 1));
    }
    ASSERT_TRUE(wave.MixToMono(c.mode)) << c.mode;
    ASSERT_EQ(wave.GetChannelCount(), 1);
    ASSERT_EQ(wave.GetFrameCount(), 3);
    EXPECT_FLOAT_EQ(wave.GetSample(0, 0), c.mono) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(wave.GetSample(2, 0), c.mono * 3.0f) << "mode " << c.mode;
  }
}

TEST(WaveMixToMono, SumsInFloatThenDividesInDouble)
{
  // 1e8 + 1 is lost in a float sum; a double sum would keep it.
  CWave wave;
  // Neighbouring floats near 1e8 are 8 apart, so 1e8 + 1 rounds back to 1e8 and the sum ends at 0.
  // Summing in double would leave 1, and a result of 1/3.
  ASSERT_TRUE(wave.Create(44100, 3, 16, 1, 1));
  wave.SetSample(0, 0, 1e8f);
  wave.SetSample(0, 1, 1.0f);
  wave.SetSample(0, 2, -1e8f);
  ASSERT_TRUE(wave.MixToMono(-1));
  EXPECT_EQ(wave.GetSample(0, 0), 0.0f);
}

TEST(WaveMixToMono, KeepsFrameOrderClearsAutomationKeepsFlagsAndFrames)
{
  CWave wave;
  MakeSound(wave, 4, 500);
  wave.m_Markers.AddAt(123);
  wave.m_Loops.SetSingleLoop(10, 20);
  // Channel 3 no longer exists after the mix, yet its flag must still read 0: the flag array is
  // not reset.
  wave.SetChannelEnable(2, 3);
  ActivateAutomation(wave);
  ASSERT_TRUE(wave.MixToMono(2));
  ASSERT_EQ(wave.GetChannelCount(), 1);
  ASSERT_EQ(wave.GetFrameCount(), 500);
  // The mix brings four interleaved samples down to one per frame, so a wrong step or a read of
  // samples already overwritten shows up as a tag of another frame.
  for (int f = 0; f < 500; ++f)
    ASSERT_EQ(wave.GetSample(f, 0), Tag(f, 2)) << f;
  EXPECT_FALSE(wave.m_Automation.IsActive());
  EXPECT_EQ(wave.m_ChannelEnable[3], 0);
  EXPECT_EQ(wave.m_Markers.GetPosition(0), 123);
  EXPECT_TRUE(wave.m_Loops.HasLoops());
}

TEST(WaveMixToMono, RefusalsChangeNothing)
{
  struct Case {
    const char* what;
    int mode;
    bool disableAll;
  };
  // A stereo sound has channels 0 and 1, so mode 2 is one past the end. With no channel enabled,
  // mode -2 would have nothing to divide by.
  const Case refused[] = {
      {"channel 2 of a stereo sound", 2, false},
      {"enabled channels with none enabled", -2, true},
      {"a mode below the interface", -3, false},
  };
  for (const Case& c : refused) {
    CWave wave;
    MakeSound(wave, 2, 50);
    ActivateAutomation(wave);
    if (c.disableAll) {
      wave.SetChannelEnable(2, 0);
      wave.SetChannelEnable(2, 1);
    }
    EXPECT_FALSE(wave.MixToMono(c.mode)) << c.what;
    EXPECT_EQ(wave.GetChannelCount(), 2) << c.what;
    EXPECT_EQ(wave.GetSample(49, 1), Tag(49, 1)) << c.what;
    // A successful mix clears the automation, so an active one shows that the refusal came before
    // any change.
    EXPECT_TRUE(wave.m_Automation.IsActive()) << c.what;
  }
}

TEST(WaveMixToMono, AMonoSoundIsDoneAtOnce)
{
  CWave wave;
  MakeSound(wave, 1, 10);
  ActivateAutomation(wave);
  // Channel 5 does not exist, but the call succeeds: for a mono sound the channel count decides
  // before the mode is looked at.
  EXPECT_TRUE(wave.MixToMono(5));
  EXPECT_TRUE(wave.m_Automation.IsActive()) << "nothing happens to a mono sound";
  EXPECT_EQ(wave.GetSample(9, 0), Tag(9, 0));
}

// --- RemoveChannel ----------------------------------------------------------

TEST(WaveRemoveChannel, DropsTheChannelAndItsEnvelopeButNotItsFlagIndex)
{
  for (int removed = 0; removed < 3; ++removed) {
    CWave wave;
    MakeSound(wave, 3, 20);
    ActivateAutomation(wave);
    MarkEnvelopes(wave);
    wave.SetChannelEnable(2, removed);
    ASSERT_TRUE(wave.RemoveChannel(removed));
    ASSERT_EQ(wave.GetChannelCount(), 2);
    ASSERT_EQ(wave.GetFrameCount(), 20);
    // The surviving channels in their old order, for example 0 and 2 when channel 1 goes. Samples
    // and envelopes must both follow this list.
    std::vector<int> kept;
    for (int c = 0; c < 3; ++c)
      if (c != removed)
        kept.push_back(c);
    EXPECT_EQ(ChannelOrigins(wave, 3), kept) << removed;
    // ChannelOrigins skips frame 0, so it is checked here.
    EXPECT_EQ(wave.GetSample(0, 0), Tag(0, kept[0]));
    EXPECT_EQ(wave.m_Automation.GetChannelCount(), 2);
    EXPECT_EQ(EnvelopeMark(wave, 0), kept[0]);
    EXPECT_EQ(EnvelopeMark(wave, 1), kept[1]);
    for (int flag = 0; flag < 3; ++flag)
      EXPECT_EQ(wave.m_ChannelEnable[flag], flag == removed ? 0 : 1)
          << "flags stay by index: the channel moving into " << removed << " takes over its flag";
  }
}

TEST(WaveRemoveChannel, RefusesTheOnlyChannelAndIndicesOutside)
{
  CWave mono;
  MakeSound(mono, 1, 10);
  EXPECT_FALSE(mono.RemoveChannel(0));
  EXPECT_EQ(mono.GetChannelCount(), 1);
  CWave stereo;
  MakeSound(stereo, 2, 10);
  // Index 2 is the first one outside a stereo sound.
  EXPECT_FALSE(stereo.RemoveChannel(2));
  EXPECT_FALSE(stereo.RemoveChannel(-1));
  EXPECT_EQ(ChannelOrigins(stereo, 2), (std::vector<int>{0, 1}));
}

// --- AddChannel, InsertChannel, DuplicateChannel ----------------------------

TEST(WaveAddChannel, AppendsASilentEnabledChannel)
{
  CWave wave;
  MakeSound(wave, 2, 30);
  // Presets the flag of the slot the new channel will take, so that the test passes only if
  // AddChannel enables it itself.
  wave.m_ChannelEnable[2] = 0;
  ActivateAutomation(wave);
  MarkEnvelopes(wave);
  ASSERT_TRUE(wave.AddChannel());
  ASSERT_EQ(wave.GetChannelCount(), 3);
  ASSERT_EQ(wave.GetFrameCount(), 30);
  EXPECT_EQ(ChannelOrigins(wave, 2), (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(wave.GetSample(0, 2), 0.0f);
  EXPECT_TRUE(wave.IsChannelEnabled(2));
  EXPECT_EQ(wave.m_Automation.GetChannelCount(), 3);
  EXPECT_EQ(EnvelopeMark(wave, 1), 1);
  EXPECT_EQ(EnvelopeMark(wave, 2), -1) << "a unity envelope";
  EXPECT_FLOAT_EQ(wave.m_Automation.GainAt(15, 2), 1.0f);
}

TEST(WaveAddChannel, WithoutAutomationAddsNoEnvelopeAndStopsAtSixteen)
{
  CWave wave;
  // One channel below the limit: the first AddChannel reaches 16 and the second must be refused
  // with nothing changed.
  MakeSound(wave, 15, 4);
  ASSERT_TRUE(wave.AddChannel());
  EXPECT_FALSE(wave.m_Automation.IsActive());
  EXPECT_EQ(wave.GetChannelCount(), 16);
  EXPECT_FALSE(wave.AddChannel());
  EXPECT_EQ(wave.GetChannelCount(), 16);
  EXPECT_EQ(wave.GetSample(3, 14), Tag(3, 14));
  EXPECT_EQ(wave.GetSample(3, 15), 0.0f);
}

TEST(WaveInsertChannel, ASilentChannelAtTheIndexWithFlagsAndEnvelopesMovedUp)
{
  // In both lists -1 stands for the inserted channel, which is silent and has an unmarked
  // envelope.
  struct Case {
    int index;
    std::vector<int> origins;
    std::vector<int> envelopes;
  };
  const Case cases[] = {
      {0, {-1, 0, 1}, {-1, 0, 1}},
      {1, {0, -1, 1}, {0, -1, 1}},
  };
  for (const Case& c : cases) {
    CWave wave;
    MakeSound(wave, 2, 25);
    ActivateAutomation(wave);
    MarkEnvelopes(wave);
    // The old channel 0 is disabled and the unused slot 2 is preset to 0. Inserting at 0 must give
    // the flags 1, 0, 1 and inserting at 1 must give 0, 1, 1, so slot 2 has to receive the flag of
    // the old channel 1.
    wave.SetChannelEnable(2, 0);
    wave.m_ChannelEnable[2] = 0;
    ASSERT_TRUE(wave.InsertChannel(c.index));
    ASSERT_EQ(wave.GetChannelCount(), 3);
    EXPECT_EQ(ChannelOrigins(wave, 2), c.origins) << c.index;
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_EQ(EnvelopeMark(wave, ch), c.envelopes[ch]) << c.index << "/" << ch;
    EXPECT_TRUE(wave.IsChannelEnabled(c.index)) << "the new channel is enabled";
    EXPECT_EQ(wave.IsChannelEnabled(1), c.index == 1) << "a disabled channel 0 keeps its flag when moved";
    EXPECT_EQ(wave.IsChannelEnabled(0), c.index == 0);
    EXPECT_TRUE(wave.IsChannelEnabled(2));
  }
}

TEST(WaveInsertChannel, RefusesAnIndexOutsideAndAFullSound)
{
  CWave wave;
  MakeSound(wave, 2, 5);
  // Valid indices are those of existing channels, so the channel count itself is refused.
  EXPECT_FALSE(wave.InsertChannel(2)) << "appending is AddChannel's";
  EXPECT_FALSE(wave.InsertChannel(-1));
  CWave full;
  MakeSound(full, 16, 5);
  EXPECT_FALSE(full.InsertChannel(0));
  EXPECT_EQ(full.GetSample(4, 0), Tag(4, 0));
  EXPECT_EQ(wave.GetChannelCount(), 2);
}

TEST(WaveDuplicateChannel, ACopyRightAfterWithItsEnvelopeAndFlagsInPlace)
{
  struct Case {
    int index;
    std::vector<int> origins;
  };
  const Case cases[] = {{0, {0, 0, 1, 2}}, {1, {0, 1, 1, 2}}, {2, {0, 1, 2, 2}}};
  for (const Case& c : cases) {
    CWave wave;
    MakeSound(wave, 3, 25);
    ActivateAutomation(wave);
    MarkEnvelopes(wave);
    wave.SetChannelEnable(2, 1);
    wave.m_ChannelEnable[3] = 0;
    ASSERT_TRUE(wave.DuplicateChannel(c.index));
    ASSERT_EQ(wave.GetChannelCount(), 4);
    EXPECT_EQ(ChannelOrigins(wave, 3), c.origins) << c.index;
    for (int ch = 0; ch < 4; ++ch)
      EXPECT_EQ(EnvelopeMark(wave, ch), c.origins[ch]) << c.index << "/" << ch;
    // The flags are the same for every index: unlike InsertChannel, the duplicate does not shift
    // them. Duplicating channel 0 puts the copy at index 1, where it takes over the disabled flag,
    // and the new last slot is enabled although it was preset to 0.
    const std::vector<bool> flags = {true, false, true, true};
    for (int ch = 0; ch < 4; ++ch)
      EXPECT_EQ(wave.IsChannelEnabled(ch), flags[ch]) << c.index << "/" << ch;
  }
  CWave wave;
  MakeSound(wave, 2, 5);
  EXPECT_FALSE(wave.DuplicateChannel(2));
  EXPECT_EQ(wave.GetChannelCount(), 2);
}

// --- SwapChannels -----------------------------------------------------------

TEST(WaveSwapChannels, ExchangesSamplesAndEnvelopesNotFlags)
{
  CWave wave;
  MakeSound(wave, 4, 20);
  ActivateAutomation(wave);
  MarkEnvelopes(wave);
  wave.SetChannelEnable(2, 1);
  // The higher index comes first, so the exchange must not depend on the order of its arguments.
  ASSERT_TRUE(wave.SwapChannels(3, 1));
  EXPECT_EQ(ChannelOrigins(wave, 4), (std::vector<int>{0, 3, 2, 1}));
  EXPECT_EQ(EnvelopeMark(wave, 1), 3);
  EXPECT_EQ(EnvelopeMark(wave, 3), 1);
  EXPECT_FALSE(wave.IsChannelEnabled(1));
  EXPECT_TRUE(wave.IsChannelEnabled(3));

  // Swapping a channel with itself succeeds and changes nothing, while an index outside the sound
  // is refused. The last check covers all three calls.
  EXPECT_TRUE(wave.SwapChannels(2, 2));
  EXPECT_FALSE(wave.SwapChannels(0, 4));
  EXPECT_FALSE(wave.SwapChannels(-1, 0));
  EXPECT_EQ(ChannelOrigins(wave, 4), (std::vector<int>{0, 3, 2, 1}));
}

// --- MonoToStereo -----------------------------------------------------------

TEST(WaveMonoToStereo, SpreadsTheSampleAndTheEnvelope)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 1, 16, 100, 1));
  // Multiples of 1/128 are exact in a float, so the copies can be compared for equality.
  for (int f = 0; f < 100; ++f)
    wave.SetSample(f, 0, static_cast<float>(f) / 128.0f);
  ActivateAutomation(wave);
  wave.m_Automation.SetPointValue(1, 0, 0.0f); // fade out to the end
  wave.m_Markers.AddAt(7);
  ASSERT_TRUE(wave.MonoToStereo());
  ASSERT_EQ(wave.GetChannelCount(), 2);
  ASSERT_EQ(wave.GetFrameCount(), 100);
  for (int f = 0; f < 100; ++f) {
    ASSERT_EQ(wave.GetSample(f, 0), static_cast<float>(f) / 128.0f);
    ASSERT_EQ(wave.GetSample(f, 1), static_cast<float>(f) / 128.0f);
  }
  ASSERT_EQ(wave.m_Automation.GetChannelCount(), 2);
  for (int c = 0; c < 2; ++c) {
    EXPECT_FLOAT_EQ(wave.m_Automation.GainAt(0, c), 1.0f) << c;
    // The envelope falls in a line from 1 at frame 0 to 0 at frame 99, so frame 66 has the gain 1
    // - 66/99 = 1/3. Both channels must have it.
    EXPECT_NEAR(wave.m_Automation.GainAt(66, c), 1.0f / 3.0f, 1e-6) << c;
    EXPECT_FLOAT_EQ(wave.m_Automation.GainAt(99, c), 0.0f) << c;
  }
  EXPECT_EQ(wave.m_Markers.GetPosition(0), 7);
}

TEST(WaveMonoToStereo, StereoIsDoneAndMoreChannelsAreRefused)
{
  CWave stereo;
  MakeSound(stereo, 2, 10);
  EXPECT_TRUE(stereo.MonoToStereo());
  EXPECT_EQ(ChannelOrigins(stereo, 2), (std::vector<int>{0, 1}));
  CWave surround;
  MakeSound(surround, 3, 10);
  EXPECT_FALSE(surround.MonoToStereo());
  EXPECT_EQ(surround.GetChannelCount(), 3);
  CWave empty;
  // Even without frames the channel count has to change.
  ASSERT_TRUE(empty.Create(44100, 1, 16, 0, 1));
  EXPECT_TRUE(empty.MonoToStereo());
  EXPECT_EQ(empty.GetChannelCount(), 2);
}

// --- SwapStereo -------------------------------------------------------------

TEST(WaveSwapStereo, ExchangesLeftAndRightInTheClampedRange)
{
  struct Case {
    int a, b, lo, hi;
  };
  // The ends may come in either order and may lie outside the sound. They are sorted, clamped to
  // frames 0 to 19, and both included: 15 and 100 swap frames 15 to 19, and 4 and 4 swap one
  // frame.
  const Case cases[] = {{-10, 5, 0, 5}, {5, -10, 0, 5}, {8, 3, 3, 8}, {15, 100, 15, 19}, {4, 4, 4, 4}};
  for (const Case& c : cases) {
    CWave wave;
    MakeSound(wave, 2, 20);
    ActivateAutomation(wave);
    MarkEnvelopes(wave);
    ASSERT_TRUE(wave.SwapStereo(c.a, c.b));
    for (int f = 0; f < 20; ++f) {
      const bool swapped = f >= c.lo && f <= c.hi;
      ASSERT_EQ(wave.GetSample(f, 0), Tag(f, swapped ? 1 : 0)) << c.a << "," << c.b << " frame " << f;
      ASSERT_EQ(wave.GetSample(f, 1), Tag(f, swapped ? 0 : 1)) << c.a << "," << c.b << " frame " << f;
    }
    EXPECT_EQ(EnvelopeMark(wave, 0), 0) << "envelopes stay";
  }
}

TEST(WaveSwapStereo, DoesNothingUnlessStereo)
{
  for (int channels : {1, 3}) {
    CWave wave;
    MakeSound(wave, channels, 10);
    // For other channel counts this is a success without effect, not a refusal.
    EXPECT_TRUE(wave.SwapStereo(0, 9));
    EXPECT_EQ(ChannelOrigins(wave, channels).size(), static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c)
      EXPECT_EQ(wave.GetSample(5, c), Tag(5, c));
  }
}
