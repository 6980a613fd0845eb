#pragma once

// The documents of the previous run, kept in section "Last Opened" of the
// application profile: "Ok" and "Number", then per document i the keys
// "FileName#%2.2d", "SelStart#%2.2d" ... "Left#%2.2d" and "Flag%2.2d" (the
// show-command key alone has no '#'). Keys of higher indexes left from an
// earlier run stay in the file; "Number" bounds what is read.

#include <string>
#include <vector>

class CProfile;

// Windows show commands as the profile stores them.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

struct CLastOpenedDocument {
  std::string strFileName;
  int nSelStart = 0;
  int nSelStop = 0;
  int nPlayBar = 0;
  int nFirst = 0;
  int nZoom = 1;
  int nAmpZoom = 1;
  // The child frame's normal rectangle and show command.
  int nTop = 0;
  int nBottom = 200;
  int nRight = 500;
  int nLeft = 0;
  int nFlag = 0;
};

// A document that keeps its view state for the next run: the file name
// and the editor's selection, cursor, first frame and zooms (the child
// frame's placement is the frame's own).
class CLastOpenedState {
public:
  virtual ~CLastOpenedState() = default;
  virtual void GetLastOpenedState(CLastOpenedDocument& state) const = 0;
  virtual void SetLastOpenedState(const CLastOpenedDocument& state) = 0;
};

// A damaged "Number" never makes start-up read more entries than this.
constexpr int kMaxLastOpened = 256;

bool ReadLastOpenedOk(const CProfile& profile);
// "Number", limited to 0..kMaxLastOpened.
int ReadLastOpenedCount(const CProfile& profile);
CLastOpenedDocument ReadLastOpenedEntry(const CProfile& profile, int index);

// remember false: "Ok" = 0 and "Number" = 0, nothing else. Otherwise
// "Ok" = 1, "Number" and every document's keys.
void WriteLastOpened(const CProfile& profile, bool remember,
                     const std::vector<CLastOpenedDocument>& documents);

// Brings values that cannot be right back to usable ones: a zoom of 0
// becomes 1, an amplitude zoom that is not a power of two from 1 to 16384
// becomes 1, a show command that would hide the window becomes normal,
// and an empty or negative rectangle becomes the default one. Values that
// only no longer fit the file are left to the document.
void SanitizeLastOpened(CLastOpenedDocument& document);
