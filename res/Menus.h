#pragma once

// The menu resources: the main menu of the frame, the pop-up menus of the
// views and bars, and the menus of the analysis windows. Every command of
// the program has its entry here from the start; a command whose handler
// does not exist yet is simply disabled by the command routing.
//
// A menu is a flat list of items in order, each with its depth: depth 0 is
// the menu bar (or, in a pop-up menu, the one submenu that is shown);
// an item with id 0 and a text opens a submenu holding the deeper items
// that follow it; an item with id 0 and no text is a separator. Texts are
// shown as they are: the part after a tab is the key shown beside the
// entry (the key itself comes from the accelerator table).

#include <span>
#include <string>

namespace res {

struct CMenuItem {
  int nDepth;
  unsigned nId;
  const char* pszText;

  constexpr bool IsSeparator() const { return nId == 0 && pszText == nullptr; }
  constexpr bool IsPopup() const { return nId == 0 && pszText != nullptr; }
};

struct CMenuResource {
  unsigned nId;
  const char* pszName;
  std::span<const CMenuItem> items;
};

std::span<const CMenuResource> Menus();
// Null for an unknown id.
const CMenuResource* FindMenu(unsigned id);

// The text of a command's first entry in a menu, without the key after a
// tab; empty when no menu holds the command.
std::string FindMenuText(unsigned commandId);

} // namespace res
