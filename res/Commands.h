#pragma once

// What the program shows about a command besides its menu text: the tool
// tip of its toolbar button, the prompt shown in the status bar while the
// pointer rests on it, and the name of its toolbar icon
// (":/icons/<name>.svg" in the program's resources).

#include <span>
#include <string>

namespace res {

struct CCommandInfo {
  unsigned nId;
  const char* pszTip;    // null: the menu text
  const char* pszPrompt; // null: the tip
  const char* pszIcon;   // null: no toolbar picture
};

std::span<const CCommandInfo> CommandInfos();
// Null when the command has no entry.
const CCommandInfo* FindCommandInfo(unsigned id);

// The tool tip: the table's text, else the command's menu text.
std::string CommandTip(unsigned id);
// The status-bar prompt: the table's text, else the tip.
std::string CommandPrompt(unsigned id);
// The icon's resource path, or empty.
std::string CommandIconPath(unsigned id);

} // namespace res
