#pragma once

// A document whose child frame shows status panes and bars that the main
// frame asks to refresh (after the time format changed, for instance).
// flags select the parts, as the document's own refresh takes them.

class CFrameInfoTarget {
public:
  virtual ~CFrameInfoTarget() = default;
  virtual void UpdateFrameInfo(unsigned flags) = 0;
};
