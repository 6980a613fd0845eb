/*
 * Saves the main window's rectangle to the profile and works out a usable position from it at
 * start-up. Coordinates are stored relative to the work area's origin, so writing subtracts that
 * origin and restoring adds it back.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

#include "state/LastOpened.h"
#include "state/Profile.h"

namespace {

constexpr const char* kSection = "Start";

} // namespace

// A missing key reads as -1, which RestorePlacement takes as no saved placement.
CSavedPlacement ReadSavedPlacement(const CProfile& profile)
{
  CSavedPlacement saved;
  saved.nStatus = profile.GetProfileInt(kSection, "Status", -1);
  saved.nTop = profile.GetProfileInt(kSection, "Top", -1);
  saved.nLeft = profile.GetProfileInt(kSection, "Left", -1);
  saved.nBottom = profile.GetProfileInt(kSection, "Bottom", -1);
  saved.nRight = profile.GetProfileInt(kSection, "Right", -1);
  return saved;
}

void WriteSavedPlacement(const CProfile& profile, int showCommand, const CScreenRect& normal,
                         const CScreenRect& workArea)
{
  if (showCommand == SW_SHOWMINIMIZED)
    return;
  // A window at (100, 80) sized 800 x 600 with the work area at (0, 30) is stored as top 50, left
  // 100, bottom 650, right 900.
  profile.WriteProfileInt(kSection, "Status", showCommand);
  profile.WriteProfileInt(kSection, "Top", normal.y - workArea.y);
  profile.WriteProfileInt(kSection, "Left", normal.x - workArea.x);
  profile.WriteProfileInt(kSection, "Bottom", normal.y + normal.height - workArea.y);
  profile.WriteProfileInt(kSection, "Right", normal.x + normal.width - workArea.x);
}

std::optional<CRestoredPlacement> RestorePlacement(const CSavedPlacement& saved, const CScreenRect& workArea,
                                                   const CScreenRect& screen, int minWidth, int minHeight)
{
  if (saved.nStatus == -1 || saved.nTop == -1 || saved.nLeft == -1 || saved.nBottom == -1 ||
      saved.nRight == -1)
    return std::nullopt;
  // With left and top not negative, the subtractions below cannot overflow.
  if (saved.nTop < 0 || saved.nLeft < 0 || saved.nRight <= saved.nLeft || saved.nBottom <= saved.nTop)
    return std::nullopt;
  CRestoredPlacement out;
  out.bMaximized = saved.nStatus == SW_SHOWMAXIMIZED;
  out.rect.width = saved.nRight - saved.nLeft;
  out.rect.height = saved.nBottom - saved.nTop;
  // Widened because a large stored value plus the origin could overflow an int.
  const long long left = static_cast<long long>(saved.nLeft) + workArea.x;
  const long long top = static_cast<long long>(saved.nTop) + workArea.y;
  // On a screen 1920 wide from 0 with minWidth 400, a left of 3000 becomes 1520.
  out.rect.x =
      static_cast<int>(std::min<long long>(left, static_cast<long long>(screen.x) + screen.width - minWidth));
  out.rect.y = static_cast<int>(
      std::min<long long>(top, static_cast<long long>(screen.y) + screen.height - minHeight));
  // Done after the upper limit so the screen's origin wins when the screen is smaller than the
  // minimum size.
  out.rect.x = std::max(out.rect.x, screen.x);
  out.rect.y = std::max(out.rect.y, screen.y);
  return out;
}
