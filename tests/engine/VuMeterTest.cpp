// The level meter's arithmetic: bar depths in dB with their clamps, the
// consumed peaks, peak hold and its fall, clip indicators, the default
// gradient, the scale's ticks, the clip hit test and the settings that
// keep their defaults when the profile holds nonsense.

#include "engine/VuMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::CVuMeter;

struct DepthCase {
  float level;
  int length;
  int scale;
  int depth;
};

class VuMeterDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(VuMeterDepthTest, DepthOfALevel)
{
  const DepthCase c = GetParam();
  EXPECT_EQ(CVuMeter::Depth(c.level, c.length, c.scale), c.depth)
      << "level " << c.level << " length " << c.length << " scale " << c.scale;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, VuMeterDepthTest,
    ::testing::Values(DepthCase{1.0f, 300, 90, 0}, // full bar
                                                   // -60 dB of 90: a third lit (0.001f lies a hair above
                                                   // 0.001, so the depth truncates to one row short of 200).
                      DepthCase{0.001f, 300, 90, 199}, DepthCase{0.001f, 300, 120, 149},
                      DepthCase{0.25f, 300, 60, 60},                                    // -12.04 dB
                      DepthCase{0.5f, 300, 90, 20},                                     // -6.02 dB
                      DepthCase{0.0f, 300, 90, 300},                                    // nothing lit
                      DepthCase{-0.5f, 300, 90, 300}, DepthCase{-100.0f, 300, 90, 300}, // a consumed peak
                      DepthCase{std::numeric_limits<float>::quiet_NaN(), 300, 90, 300},
                      DepthCase{std::numeric_limits<float>::infinity(), 300, 90, 0},
                      DepthCase{2.0f, 300, 90, 0},    // above 0 dB: clamped, not negative
                      DepthCase{1e-9f, 300, 90, 300}, // -180 dB: clamped to the length
                      DepthCase{std::numeric_limits<float>::denorm_min(), 300, 30, 300},
                      DepthCase{0.5f, 0, 90, 0}, // no bar area
                      DepthCase{0.5f, -5, 90, 0}));

TEST(VuMeterTest, StepConsumesThePeaksOfItsChannelsOnly)
{
  CVuMeter meter;
  std::array<std::atomic<float>, 16> peaks{};
  peaks[0] = 1.0f;
  peaks[1] = 0.001f;
  peaks[2] = 0.7f; // a third channel the meter does not show
  const CVuMeter::Frame frame = meter.Step(peaks.data(), 300);
  EXPECT_EQ(frame.nLength, 300);
  EXPECT_EQ(frame.nDepth[0], 0);
  EXPECT_EQ(frame.nDepth[1], 199);
  EXPECT_EQ(peaks[0].load(), CVuMeter::kConsumed);
  EXPECT_EQ(peaks[1].load(), CVuMeter::kConsumed);
  EXPECT_EQ(peaks[2].load(), 0.7f);
  // Nothing arrived since: the next paint lights nothing.
  const CVuMeter::Frame next = meter.Step(peaks.data(), 300);
  EXPECT_EQ(next.nDepth[0], 300);
  EXPECT_EQ(next.nDepth[1], 300);
  // Without a peak array nothing is lit either.
  EXPECT_EQ(meter.Step(nullptr, 300).nDepth[0], 300);
}

TEST(VuMeterTest, HoldFallsTo0Point3In20PaintsThenSitsAtTheFarEnd)
{
  CVuMeter meter;
  std::array<std::atomic<float>, 16> peaks{};
  peaks[0] = 0.5f;
  CVuMeter::Frame frame = meter.Step(peaks.data(), 300);
  EXPECT_EQ(frame.nHoldDepth[0], 20) << "the hold line drawn at the new peak";
  for (int i = 1; i < 20; ++i)
    frame = meter.Step(peaks.data(), 300);
  EXPECT_NEAR(meter.m_fHold[0], 0.3f, 1e-4f);
  // The 21st paint draws the hold at 0.3 (-10.46 dB x 300 / 90 = 34.9).
  frame = meter.Step(peaks.data(), 300);
  EXPECT_EQ(frame.nHoldDepth[0], 34);
  EXPECT_EQ(frame.nDepth[0], 300) << "the bar itself shows only new peaks";
  for (int i = 0; i < 40; ++i)
    frame = meter.Step(peaks.data(), 300);
  EXPECT_LT(meter.m_fHold[0], 0.0f);
  EXPECT_EQ(frame.nHoldDepth[0], 300);
  // A louder peak lifts the hold again; a quieter one does not lower it.
  peaks[0] = 0.8f;
  meter.Step(peaks.data(), 300);
  peaks[0] = 0.1f;
  meter.Step(peaks.data(), 300);
  EXPECT_NEAR(meter.m_fHold[0], 0.78f, 1e-5f);
}

TEST(VuMeterTest, ClipLightsAboveNinetyNineHundredthsAndStaysUntilReset)
{
  CVuMeter meter;
  std::array<std::atomic<float>, 16> peaks{};
  peaks[0] = 0.99f;
  peaks[1] = 0.991f;
  CVuMeter::Frame frame = meter.Step(peaks.data(), 100);
  EXPECT_FALSE(frame.bClip[0]);
  EXPECT_TRUE(frame.bClip[1]);
  frame = meter.Step(peaks.data(), 100); // quiet now
  EXPECT_TRUE(frame.bClip[1]) << "the indicator holds";
  meter.ResetClip();
  frame = meter.Step(peaks.data(), 100);
  EXPECT_FALSE(frame.bClip[1]);
  peaks[0] = std::numeric_limits<float>::quiet_NaN();
  frame = meter.Step(peaks.data(), 100);
  EXPECT_FALSE(frame.bClip[0]) << "NaN is not a clip";
  EXPECT_EQ(frame.nDepth[0], 100);
}

TEST(VuMeterTest, DefaultGradientRunsFromBlackThroughYellowToRed)
{
  CVuMeter meter;
  const int n = 100;
  EXPECT_EQ(meter.GetPaletteColor(0, n), 0x000000u);
  // r = 50 x 255 / 99 = 128.8, g = 50 x 500 / 99 = 252.5
  EXPECT_EQ(meter.GetPaletteColor(50, n), 0x00FC80u);
  // Green saturates half way: i = 60 gives 303 -> 255.
  EXPECT_EQ(meter.GetPaletteColor(60, n) & 0xFF00u, 0xFF00u);
  // Above 95 % green falls back to 0 at the top: pure red.
  EXPECT_EQ(meter.GetPaletteColor(99, n), 0x0000FFu);
  // The whole gradient stays within the components' range.
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(meter.GetPaletteColor(i, n) & 0xFF0000u, 0u) << i;
  // One pixel or none: nothing to divide by.
  EXPECT_EQ(meter.GetPaletteColor(0, 1), 0u);
  EXPECT_EQ(meter.GetPaletteColor(0, 0), 0u);
}

TEST(VuMeterTest, OtherPalettesAreOneColour)
{
  CVuMeter meter;
  meter.m_crCustom = 0x123456;
  const std::array<uint32_t, 3> expected = {CVuMeter::kGreen, CVuMeter::kBlue, 0x123456};
  for (int palette = 1; palette <= 3; ++palette) {
    meter.m_nPalette = palette;
    for (int i : {0, 50, 99})
      EXPECT_EQ(meter.GetPaletteColor(i, 100), expected[static_cast<size_t>(palette - 1)]) << palette;
    EXPECT_EQ(meter.GetPaletteColor(0, 1), expected[static_cast<size_t>(palette - 1)]);
  }
}

struct TickCase {
  int scale;
  int ticks;
  std::string first;
  std::string last;
};

class VuMeterTickTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(VuMeterTickTest, TicksAndLabels)
{
  const TickCase c = GetParam();
  EXPECT_EQ(CVuMeter::GetTickCount(c.scale), c.ticks);
  const std::vector<std::string> labels = CVuMeter::GetTickLabels(c.scale);
  ASSERT_EQ(labels.size(), static_cast<size_t>(c.ticks - 1));
  EXPECT_EQ(labels.front(), c.first);
  EXPECT_EQ(labels.back(), c.last);
}

INSTANTIATE_TEST_SUITE_P(Scales, VuMeterTickTest,
                         ::testing::Values(TickCase{90, 30, "-3", "-87"}, TickCase{30, 30, "-1", "-29"},
                                           TickCase{60, 20, "-3", "-57"}, TickCase{120, 20, "-6", "-114"}));

TEST(VuMeterTest, ClipIndicatorHitsAreStrictOnTheChannelEdges)
{
  CVuMeter meter; // margin 17, width 14: channel 0 spans 17..38, channel 1 38..59
  EXPECT_EQ(meter.GetThickness(), 62);
  struct Hit {
    int x, y;
    bool vertical;
    int channel;
  };
  const Hit hits[] = {
      {18, 3, true, 0},     {17, 3, true, -1},    {37, 17, true, 0},   {38, 10, true, -1},
      {39, 10, true, 1},    {30, 2, true, -1},    {30, 18, true, -1},  {60, 10, true, -1},
      {290, 18, false, 0},  {290, 17, false, -1}, {282, 40, false, 1}, {281, 40, false, -1},
      {297, 40, false, -1}, {296, 58, false, 1},
  };
  for (const Hit& h : hits)
    EXPECT_EQ(meter.HitClipIndicator(h.x, h.y, h.vertical, 300), h.channel)
        << h.x << "," << h.y << (h.vertical ? " vertical" : " horizontal");
}

TEST(VuMeterTest, SettingsOutsideTheirValuesKeepTheCurrentOnes)
{
  CVuMeter meter;
  meter.ApplySettings(0, 0, 7, 0x00AB00);
  EXPECT_EQ(meter.m_nScale, 90);
  EXPECT_EQ(meter.m_nBarWidth, 14);
  EXPECT_EQ(meter.m_nPalette, 0);
  EXPECT_EQ(meter.m_crCustom, 0x00AB00u);
  meter.ApplySettings(30, 20, 3, -1);
  EXPECT_EQ(meter.m_nScale, 30);
  EXPECT_EQ(meter.m_nBarWidth, 20);
  EXPECT_EQ(meter.m_nPalette, 3);
  EXPECT_EQ(meter.m_crCustom, 0xFFFFFFu) << "only the colour's three bytes";
  EXPECT_EQ(meter.GetThickness(), 17 + 2 * 27 + 3);
}

} // namespace
