#include <gtest/gtest.h>

#include <vector>

#include "wave/Wave.h"

namespace {

// Exact in a float and different for every frame and channel.
float Tag(int64_t frame, int channel)
{
  return static_cast<float>(frame * 16 + channel);
}

void MakeSound(CWave& wave, int channels, int frames)
{
  ASSERT_TRUE(wave.Create(44100, channels, 16, frames, 1));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave.SetSample(f, c, Tag(f, c));
}

void ActivateAutomation(CWave& wave)
{
  wave.m_Automation.Clear();
  wave.m_Automation.SetLength(wave.GetFrameCount());
  for (int c = 0; c < wave.GetChannelCount(); ++c)
    ASSERT_TRUE(wave.m_Automation.AddChannel());
}

}  // namespace

// --- MixToMono ------------------------------------------------------------

TEST(WaveMixToMono, ModesGiveTheChannelOrTheAverage)
{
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
      if (!c.enabled[ch])
        wave.SetChannelEnable(2, ch);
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
  wave.SetChannelEnable(2, 3);
  ActivateAutomation(wave);
  ASSERT_TRUE(wave.MixToMono(2));
  ASSERT_EQ(wave.GetChannelCount(), 1);
  ASSERT_EQ(wave.GetFrameCount(), 500);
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
    EXPECT_TRUE(wave.m_Automation.IsActive()) << c.what;
  }
}

TEST(WaveMixToMono, AMonoSoundIsDoneAtOnce)
{
  CWave wave;
  MakeSound(wave, 1, 10);
  ActivateAutomation(wave);
  EXPECT_TRUE(wave.MixToMono(5));
  EXPECT_TRUE(wave.m_Automation.IsActive()) << "nothing happens to a mono sound";
  EXPECT_EQ(wave.GetSample(9, 0), Tag(9, 0));
}
