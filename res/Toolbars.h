#pragma once

// The toolbar resources: for each toolbar, its buttons' command ids in
// order, 0 standing for a separator. A button's picture is the icon named
// for its command (Commands.h); its tool tip and status-bar prompt come
// from the same table.

#include <span>

namespace res {

constexpr unsigned kToolbarSeparator = 0;

struct CToolBarResource {
  unsigned nId;
  const char* pszName; // the bar's window title while it floats
  std::span<const unsigned> buttons;
};

std::span<const CToolBarResource> ToolBars();
// Null for an unknown id.
const CToolBarResource* FindToolBar(unsigned id);

} // namespace res
