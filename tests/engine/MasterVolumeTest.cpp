// The master volume slider's arithmetic: position 0 is full gain, both
// directions round to nearest so every position survives the round trip,
// and the readouts with their "-inf dB" and "0%" below 0.01.

#include "engine/MasterVolume.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// A slider position with the gain and both readouts expected for it. Position 25 gives (100 - 25)
// / 100 = 0.75, and 20 * log10(0.75) is about -2.5 dB.
struct SliderCase {
  int position;
  float gain;
  std::string db;
  std::string percent;
};

class MasterVolumeTest : public ::testing::TestWithParam<SliderCase> {};

TEST_P(MasterVolumeTest, PositionGainAndReadouts)
{
  const SliderCase c = GetParam();
  const float gain = engine::MasterVolumeGain(c.position);
  EXPECT_FLOAT_EQ(gain, c.gain);
  EXPECT_EQ(engine::MasterVolumeDbText(gain), c.db);
  EXPECT_EQ(engine::MasterVolumePercentText(gain), c.percent);
  // Converts back the computed gain rather than the literal from the table, so this covers the
  // real round trip.
  EXPECT_EQ(engine::MasterVolumePosition(gain), c.position);
}

// Position 99, with gain 0.01, already reads as silence; 98 is the last position with a number,
// -34.0 dB.
INSTANTIATE_TEST_SUITE_P(
    Slider, MasterVolumeTest,
    ::testing::Values(SliderCase{25, 0.75f, "-2.5 dB", "75.0%"}, SliderCase{100, 0.0f, "-inf dB", "0%"},
                      SliderCase{0, 1.0f, "0.0 dB", "100.0%"}, SliderCase{99, 0.01f, "-inf dB", "0%"},
                      SliderCase{98, 0.02f, "-34.0 dB", "2.0%"}, SliderCase{50, 0.5f, "-6.0 dB", "50.0%"},
                      SliderCase{57, 0.43f, "-7.3 dB", "43.0%"}));

TEST(MasterVolumeRoundTrip, EveryPositionComesBack)
{
  for (int position = engine::kMasterVolumeMin; position <= engine::kMasterVolumeMax; ++position)
    EXPECT_EQ(engine::MasterVolumePosition(engine::MasterVolumeGain(position)), position);
}

// Gains can come from outside the slider. 64 / 127 is about 50.4 percent, so the position is 49.6,
// rounded to 50. NaN needs its own rule because it compares false with every bound: it gives
// position 0, yet its dB readout is "-inf dB".
TEST(MasterVolumeRoundTrip, GainsOutsideTheSliderAreClamped)
{
  EXPECT_EQ(engine::MasterVolumePosition(64 / 127.0f), 50); // MIDI 64: 0.504
  EXPECT_EQ(engine::MasterVolumePosition(1.5f), 0);
  EXPECT_EQ(engine::MasterVolumePosition(-1.0f), 100);
  EXPECT_EQ(engine::MasterVolumePosition(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(engine::MasterVolumeGain(-5), 1.0f);
  EXPECT_EQ(engine::MasterVolumeGain(500), 0.0f);
  EXPECT_EQ(engine::MasterVolumeDbText(std::numeric_limits<float>::quiet_NaN()), "-inf dB");
}

} // namespace
