/*
 * Checks how a saved window placement becomes a rectangle on the screen again. Placements are
 * stored as edges relative to the work area; RestorePlacement adds its origin back, keeps part of
 * the window in view, or returns nothing if the values are unusable. The table covers that step
 * alone, and the last test takes a rectangle through writing, reading and restoring.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include "state/LastOpened.h"
#include "state/Profile.h"
#include "tests/support/ByteFile.h"

namespace {

const CScreenRect kScreen{0, 0, 1280, 1024};
// It begins 24 pixels down, so a forgotten shift shows up in y.
const CScreenRect kWorkArea{0, 24, 1280, 1000};
constexpr int kMinWidth = 136;
constexpr int kMinHeight = 39;

} // namespace

struct PlacementCase {
  // The order is status, top, left, bottom, right. {1, 10, 20, 510, 820} gives x 20, y 10 + 24 =
  // 34, width 820 - 20 = 800 and height 510 - 10 = 500.
  CSavedPlacement saved;
  bool restored;
  bool maximized;
  int x, y, width, height;
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, TheSavedRectangleComesBackOnScreenOrNotAtAll)
{
  const PlacementCase& c = GetParam();
  const auto result = RestorePlacement(c.saved, kWorkArea, kScreen, kMinWidth, kMinHeight);
  ASSERT_EQ(result.has_value(), c.restored);
  if (!result)
    return;
  EXPECT_EQ(result->bMaximized, c.maximized);
  EXPECT_EQ(result->rect.x, c.x);
  EXPECT_EQ(result->rect.y, c.y);
  EXPECT_EQ(result->rect.width, c.width);
  EXPECT_EQ(result->rect.height, c.height);
}

// A window too far out is held by the screen and not by the work area: x becomes 1280 - 136 = 1144
// and y 1024 - 39 = 985, with the size unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    testing::Values(
        // First run: nothing saved.
        PlacementCase{{-1, -1, -1, -1, -1}, false, false, 0, 0, 0, 0},
        // "Right" alone missing.
        PlacementCase{{1, 10, 20, 500, -1}, false, false, 0, 0, 0, 0},
        // A normal window, moved by the work area's origin.
        PlacementCase{{1, 10, 20, 510, 820}, true, false, 20, 34, 800, 500},
        PlacementCase{{3, 10, 20, 510, 820}, true, true, 20, 34, 800, 500},
        // Beyond the right and bottom edges: pulled back so the minimum size shows.
        PlacementCase{
            {1, 2000, 3000, 2400, 3500}, true, false, 1280 - kMinWidth, 1024 - kMinHeight, 500, 400},
        // A show command that would hide or minimize the window starts it normal.
        PlacementCase{{0, 10, 20, 510, 820}, true, false, 20, 34, 800, 500},
        PlacementCase{{2, 10, 20, 510, 820}, true, false, 20, 34, 800, 500},
        // Negative or empty rectangles are not used.
        PlacementCase{{1, -30, 20, 510, 820}, false, false, 0, 0, 0, 0},
        PlacementCase{{1, 10, -20, 510, 820}, false, false, 0, 0, 0, 0},
        PlacementCase{{1, 10, 20, 10, 820}, false, false, 0, 0, 0, 0},
        PlacementCase{{1, 10, 820, 510, 20}, false, false, 0, 0, 0, 0}));

TEST(Placement, AMinimizedWindowWritesNothing)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  WriteSavedPlacement(profile, SW_SHOWMAXIMIZED, {100, 124, 800, 600}, kWorkArea);
  // Must leave all five values of the write before it, the maximized status included.
  WriteSavedPlacement(profile, SW_SHOWMINIMIZED, {0, 0, 10, 10}, kWorkArea);
  const CSavedPlacement saved = ReadSavedPlacement(profile);
  EXPECT_EQ(saved.nStatus, SW_SHOWMAXIMIZED);
  EXPECT_EQ(saved.nLeft, 100);
  // The top is stored without the work area's origin, 124 - 24 = 100; restoring adds the 24 again.
  EXPECT_EQ(saved.nTop, 100);
  EXPECT_EQ(saved.nRight, 900);
  EXPECT_EQ(saved.nBottom, 700);
  const auto restored = RestorePlacement(saved, kWorkArea, kScreen, kMinWidth, kMinHeight);
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->rect.x, 100);
  EXPECT_EQ(restored->rect.y, 124);
}
