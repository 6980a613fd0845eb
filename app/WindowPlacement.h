#pragma once

// The main window's saved placement (section "Start" of the profile:
// "Status", "Top", "Left", "Bottom", "Right", the rectangle relative to
// the desktop work area) and the rule that turns it back into a window
// position at start-up.

#include <optional>

class CProfile;

struct CSavedPlacement {
  int nStatus = -1;
  int nTop = -1;
  int nLeft = -1;
  int nBottom = -1;
  int nRight = -1;
};

struct CScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct CRestoredPlacement {
  bool bMaximized = false;
  CScreenRect rect;
};

CSavedPlacement ReadSavedPlacement(const CProfile& profile);
// Minimized (show command 2) writes nothing: the values of the last
// normal or maximized close stay.
void WriteSavedPlacement(const CProfile& profile, int showCommand, const CScreenRect& normal,
                         const CScreenRect& workArea);

// Nothing, leaving size and position to the window system, when any value
// is -1 (first run) or when the rectangle is negative or empty. Otherwise
// the rectangle moved by the work area's origin, its corner pulled in so
// that at least the minimum window size stays on the screen (a window saved
// beyond the screen's edge comes back into view); maximized only for show
// command 3 (a command that would hide or minimize the window starts it
// normal).
std::optional<CRestoredPlacement> RestorePlacement(const CSavedPlacement& saved, const CScreenRect& workArea,
                                                   const CScreenRect& screen, int minWidth, int minHeight);
