#pragma once

// CMainFrameHost: the main frame as the windows below the application see
// it. Documents, views, child frames and the tools of later subsystems
// reach the shared state (CMainFrameState: the sample-data lock, the
// active and playing documents, the sample clipboard, the options and the
// skin) and the few frame actions they need through it, never through
// app/MainFrame.h; CMainFrame implements it. Find it with
// dynamic_cast<CMainFrameHost*>(AfxGetMainWnd()): it is null while no main
// frame runs (documents made by tests without one).
//
// Thread: UI only, except the members of CMainFrameState that say otherwise.

#include "state/MainFrameState.h"

class CMDIFrameWnd;
class CTransportHost;
class QString;

class CMainFrameHost : public CMainFrameState {
public:
  // The frame window: MDI activation, the workspace, pop-up menus and the
  // parent of the dialogs a document opens.
  virtual CMDIFrameWnd* GetFrameWnd() = 0;
  // The main status bar's message pane.
  virtual void SetStatusText(const QString& text) = 0;
  // Repaints the main window at once (before a long operation blocks it).
  virtual void UpdateFrameWindow() = 0;
  // Redraws the waveform of every open document.
  virtual void RedrawAllDocuments() = 0;
  // The transport operations, or null while no audio output exists.
  virtual CTransportHost* GetTransportHost() { return nullptr; }
};
