#pragma once

// A frame window with menus, toolbars and accelerators built from the
// resource tables, whose commands route to its active view first, then to
// the frame itself, then to the application. There is one action per
// command id; menus and toolbars share it. A menu's entries are updated
// when it opens, the visible toolbars' buttons on a short timer.
//
// Accelerators: an ordered table of {flags, virtual key, command}; a key
// press in the frame or one of its child widgets (not in a dialog) is
// looked up in it, the first matching entry wins and its command runs when
// enabled. Menu texts only show the key.
//
// Closing the frame asks OnClose first; a frame whose OnClose agrees is
// deleted.
//
// Thread: UI only.

#include <QMainWindow>
#include <functional>
#include <map>
#include <vector>

#include "framework/CmdTarget.h"
#include "res/Accelerators.h"

class CDocument;
class CView;
class QAction;
class QMenu;
class QTimer;
class QToolBar;

// Tests answer pop-up menus with this hook: it gets the built menu and
// returns the chosen command (0 for none).
using PopupMenuHook = std::function<unsigned(QMenu&)>;
void SetPopupMenuHook(PopupMenuHook hook);

class CFrameWnd : public QMainWindow, public CCmdTarget {
  Q_OBJECT

public:
  // How often the toolbar buttons' states are asked.
  static constexpr int kToolBarUpdateMs = 200;

  explicit CFrameWnd(QWidget* parent = nullptr);
  ~CFrameWnd() override;

  // The action of a command, made on first use: its text is the command's
  // first menu text, with its tool tip, status prompt and icon.
  QAction* GetCommandAction(unsigned id);
  // The command of an action of this frame's menus or toolbars, or 0.
  static unsigned CommandOf(const QAction* action);

  // Replaces the menu bar by a menu resource; false for an unknown id.
  bool LoadMenu(unsigned resourceId);
  // A menu resource's submenu as a menu whose commands route through this
  // frame (its texts are the resource's); null for an unknown id.
  QMenu* CreatePopupMenu(unsigned resourceId, QWidget* parent);
  // Shows a pop-up menu resource at a screen position and runs the chosen
  // command; returns it, or 0.
  unsigned TrackPopupMenu(unsigned resourceId, const QPoint& globalPosition);
  // A toolbar from a toolbar resource (object name "Bar<id>"); null for an
  // unknown id.
  QToolBar* CreateToolBarFromResource(unsigned resourceId);

  // Replaces the table; menu entries that show a key after a tab show
  // their command's first key in the new table (none when it has none).
  void SetAccelerators(std::vector<res::ACCEL> table);
  const std::vector<res::ACCEL>& GetAccelerators() const { return m_Accelerators; }
  // Runs the command of a key; true when the key is in the table.
  bool TranslateAccelerator(uint8_t flags, uint16_t virtualKey);

  // The command's state along this frame's route.
  void UpdateCommandUI(CCmdUI& state);
  // Runs a command along the route when it is enabled.
  bool ExecuteCommand(unsigned id);
  // Brings the actions of a menu up to date (also done when it opens).
  void UpdateMenu(QMenu* menu);
  void UpdateToolBars();

  virtual CView* GetActiveView() const { return nullptr; }
  CDocument* GetActiveDocument() const;

  // Active view (and its document), this frame, the application.
  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

protected:
  // False keeps the frame open.
  virtual bool OnClose() { return true; }
  // A menu of this frame is about to open (after its entries were
  // updated); frames add dynamic entries here.
  virtual void OnMenuAboutToShow(QMenu*) {}

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

  void ApplyState(QAction* action, const CCmdUI& state);
  QAction* MakeAction(unsigned id, const QString& text, QObject* owner);
  void BuildMenu(QMenu* root, QMenuBar* bar, unsigned resourceId, bool skipRoot);
  void WatchMenu(QMenu* menu);
  void ApplyKeyHint(QAction* action) const;

private:
  std::map<unsigned, QAction*> m_Actions;
  std::vector<res::ACCEL> m_Accelerators;
  QTimer* m_pToolBarTimer = nullptr;
};
