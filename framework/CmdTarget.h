#pragma once

// Command routing. Every command is a numeric id (res/CommandIds.h). A
// class that handles commands derives from CCmdTarget and fills its command
// map in its constructor: a handler per id or id range, and an update
// handler that sets the enabled and checked state of the menu entries and
// toolbar buttons showing the command.
//
// A command travels the route active view, its document, its document
// template, its child frame, the main frame, then the application; the
// first target with a handler takes it. Its state is asked along the same
// route when a menu opens and on a short timer for toolbar buttons: the
// first update handler decides; without one the command is enabled when
// some target handles it and disabled when none does. A disabled command is
// never executed, whatever sent it (menu, toolbar, accelerator, MIDI).
//
// Thread: UI only.

#include <QString>
#include <functional>
#include <vector>

// The state of one command while its update handlers run.
class CCmdUI {
public:
  explicit CCmdUI(unsigned id) : m_nID(id) {}

  void Enable(bool enable = true)
  {
    m_bEnabled = enable;
    m_bEnableChanged = true;
  }
  // 0 unchecked, 1 checked.
  void SetCheck(int check = 1)
  {
    m_nCheck = check;
    m_bCheckChanged = true;
  }
  void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
  void SetText(const QString& text)
  {
    m_strText = text;
    m_bTextChanged = true;
  }

  unsigned m_nID;
  bool m_bEnabled = false;
  bool m_bEnableChanged = false;
  int m_nCheck = 0;
  bool m_bCheckChanged = false;
  QString m_strText;
  bool m_bTextChanged = false;
};

class CCmdTarget {
public:
  // What OnCmdMsg is asked: run the update handler (pCmdUI set), tell
  // whether a command handler exists, or run the command handler.
  enum class EPhase { Update, Probe, Execute };

  CCmdTarget() = default;
  virtual ~CCmdTarget();
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // This target's own map. Routing classes override it to ask the targets
  // before and after them; true when some target handled the phase.
  virtual bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI);

protected:
  void MapCommand(unsigned id, std::function<void()> handler);
  void MapCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler);
  void MapUpdate(unsigned id, std::function<void(CCmdUI*)> handler);
  void MapUpdateRange(unsigned first, unsigned last, std::function<void(CCmdUI*)> handler);

private:
  struct CCommandEntry {
    unsigned nFirst;
    unsigned nLast;
    std::function<void(unsigned)> command;
  };
  struct CUpdateEntry {
    unsigned nFirst;
    unsigned nLast;
    std::function<void(CCmdUI*)> update;
  };
  std::vector<CCommandEntry> m_Commands;
  std::vector<CUpdateEntry> m_Updates;
};

// Asks a route for a command's state: its update handlers first; when none
// decided whether it is enabled, it is enabled exactly when a handler
// exists.
void UpdateCommandState(CCmdTarget& route, CCmdUI& state);
// Runs a command when its state is enabled; false when it was disabled or
// had no handler.
bool ExecuteCommand(CCmdTarget& route, unsigned id);
