#include "analysis/LevelToColour.h"

#include <gtest/gtest.h>

namespace {

struct RampCase {
  int db;
  SonoRgb expected;
};

class LevelToColourTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(LevelToColourTest, MapsTheLevel) {
  const RampCase& c = GetParam();
  const SonoRgb got = LevelToColour(c.db);
  EXPECT_EQ(got.r, c.expected.r) << c.db;
  EXPECT_EQ(got.g, c.expected.g) << c.db;
  EXPECT_EQ(got.b, c.expected.b) << c.db;
}

// Saturation and above are pure red; 1 dB below as well (the ramp tops out
// at 119); past the knee green falls steeply; below it green rises twice as
// fast as red and clips; 119 dB below and lower are the darkest step.
INSTANTIATE_TEST_SUITE_P(Ramp, LevelToColourTest,
                         ::testing::Values(RampCase{40, {255, 0, 0}}, RampCase{0, {255, 0, 0}},
                                           RampCase{-1, {255, 0, 0}}, RampCase{-2, {252, 42, 0}},
                                           RampCase{-55, {139, 255, 0}}, RampCase{-60, {128, 252, 0}},
                                           RampCase{-100, {42, 84, 0}}, RampCase{-119, {2, 4, 0}},
                                           RampCase{-500, {2, 4, 0}}, RampCase{-2147483647 - 1, {2, 4, 0}},
                                           RampCase{2147483647, {255, 0, 0}}));

TEST(LevelToColour, GreenNeverRisesAgainAfterTheKnee) {
  int previousGreen = 0;
  bool falling = false;
  for (int db = -119; db <= 0; ++db) {
    const SonoRgb c = LevelToColour(db);
    if (c.g < previousGreen) falling = true;
    if (falling) {
      EXPECT_LE(c.g, previousGreen) << db;
    }
    previousGreen = c.g;
  }
  EXPECT_TRUE(falling);
}

}  // namespace
