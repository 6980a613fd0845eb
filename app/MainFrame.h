#pragma once

// CMainFrame: the MDI main window. It owns the program's long-lived
// services and its settings values (CMainFrameState), offered to the
// windows below the application through CMainFrameHost, the menus and
// accelerators of resource 128, the status bar, the nine toolbars, the
// dialog bars and the workspace background, and it stores the window's
// placement, the bar layout and the open documents at exit.
//
// Construction reads quorvane.cfg; LoadFrame builds the window (placement
// from the profile, menus, bars, default docking, then the saved layout).
// Closing asks OnClose; the destructor writes the settings, stops the
// frame's threads and removes the program's temporary files.
//
// Thread: UI only, except the members of CMainFrameState that say otherwise.

#include <QLabel>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/MDIClientWnd.h"
#include "document/TimeRulerBar.h"
#include "framework/MDIFrameWnd.h"
#include "state/MainFrameHost.h"

class CDialogBar;
class CHelpBar;
class CVstHost;
class QTimer;
class QStatusBar;
class QToolBar;

class CMainFrame : public CMDIFrameWnd, public CMainFrameHost, public CTimeFormatHost {
  Q_OBJECT

public:
  static constexpr int kToolBarCount = 9;
  // The toolbars in member order.
  static constexpr std::array<unsigned, kToolBarCount> kToolBarIds = {128, 212, 134, 148, 153,
                                                                      155, 161, 199, 193};
  // The version of the saved bar layout.
  static constexpr int kBarStateVersion = 1;
  // The smallest window the window system keeps on screen.
  static constexpr int kMinWindowWidth = 136;
  static constexpr int kMinWindowHeight = 39;

  CMainFrame();
  ~CMainFrame() override;

  // Builds the window from resource 128; false when it cannot be made.
  bool LoadFrame(unsigned resourceId);
  // The show command the saved placement asks for (1 normal, 3 maximized).
  int GetStartShowCommand() const { return m_nStartShowCommand; }

  // --- Settings -------------------------------------------------------------
  // Reads quorvane.cfg and resizes the recent-file list.
  void LoadSettings();
  bool SaveSettings() override;

  // --- Time format ---------------------------------------------------------------
  // ChildTimeFormat for every time ruler and status pane.
  int GetChildTimeFormat() const override { return m_nChildTimeFormat; }
  // The time ruler's menu: the same commands as Options > Sample display.
  void OnTimeFormatCommand(unsigned commandId) override;
  // ChildTimeFormat = format (0..3), then every document's time ruler and
  // time panes are refreshed; the settings file is written later.
  void SetSampleDisplay(int format);

  // --- Services for documents and tools ----------------------------------------
  CMDIFrameWnd* GetFrameWnd() override { return this; }
  void RedrawAllDocuments() override;
  // Repaints the main window at once.
  void UpdateFrameWindow() override;
  // The main status bar's message pane.
  void SetStatusText(const QString& text) override;
  QString GetStatusText() const;

  // --- Bars ----------------------------------------------------------------------
  QToolBar* GetToolBar(unsigned resourceId) const;
  // The bar a View menu command shows and hides, or null when that bar
  // does not exist.
  QWidget* GetBarOfCommand(unsigned commandId) const;
  CHelpBar* GetHelpBar() const { return m_wndHelpBar; }
  QStatusBar* GetStatusBar() const { return m_wndStatusBar; }
  CMDIClientWnd& GetMDIClient() { return m_wndMDIClient; }
  void DockBarsDefault();
  void SaveBarState() const;
  bool LoadBarState();

  // --- Shut-down ----------------------------------------------------------------
  void SaveWindowPlacement() const;
  void SaveOpenDocuments() const;
  void DeleteTempFiles() const;
  void DeleteRecordingFiles() const;

  // Opens each file dropped on the window as a document.
  void OnDropFiles(const std::vector<std::string>& files);

  // --- Options, skins and the update check (MainFrameOptions.cpp) -----------
  // SaveSettings after a user's action: "Unable to save file" when the
  // file could not be written (memory keeps the values).
  bool SaveSettingsOrSay();
  // The picture of the skin file SkinFileName becomes the workspace's
  // background, or the plain colour when it carries none.
  void ApplySkinBackground();
  // The start counter of the automatic update check (every fifth start).
  void CountStartForUpdate();
  // The check on a worker thread; silent shows only a new version.
  void CheckForUpdate(bool silent, std::stop_token stop);
  void OnCheckForUpdate();
  void OnEditorConfiguration();
  // Tools > Delay calculator ("Delay calculator"/"Bpm" in and out) and
  // Tools > Note frequency calculator (MainFrameTools.cpp).
  void OnDelayCalculator();
  void OnNoteFrequencyCalculator();
  // Tools > Batch processor with the "Batch Processor" profile section
  // (folders default to the home folder).
  void OnBatchProcessor();
  void OnLoadSkin();
  void OnResetDefaultSkin();
  void OnEditorColors();
  void OnWebSite();
  // Opens WebSiteUrl.
  void OpenWebSite();

  // Runs a thread that belongs to the frame (the idle thread, update
  // checks): the destructor asks it to stop and waits for it before any
  // member it may use is destroyed. While the frame waits, message boxes
  // the thread asks for answer IDCANCEL without showing.
  void StartFrameThread(std::function<void(std::stop_token)> body);
  // Threads started and not yet joined, and those of them still running.
  size_t GetFrameThreadCount() const { return m_FrameThreads.size(); }
  size_t GetRunningFrameThreadCount() const;

  // --- VST ---------------------------------------------------------------------
  // The one plug-in host, from construction to the destructor, which
  // empties it; its editors and plug-ins get their idle calls from a 50 ms
  // timer on this thread. Null only when another host already exists.
  CVstHost* m_pVstHost = nullptr;
  static constexpr int kVstIdleMs = 50;

protected:
  bool OnClose() override;
  QMenu* createPopupMenu() override { return nullptr; }
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void PreCreateWindow();
  int OnCreate();
  bool CreateToolBar(QToolBar*& bar, unsigned id);
  bool CreateDialogBar(CDialogBar* bar, unsigned id);
  void OnViewBar(unsigned commandId);
  void OnUpdateViewBar(CCmdUI* pCmdUI);
  void StopFrameThreads();
  void CreateVstHost();
  void DeleteVstHost();
  void MapOptionCommands();
  void MapToolCommands();

  CMDIClientWnd m_wndMDIClient;
  QStatusBar* m_wndStatusBar = nullptr;
  QLabel* m_pMessagePane = nullptr;
  CHelpBar* m_wndHelpBar = nullptr;
  std::array<QToolBar*, kToolBarCount> m_wndToolBar{};
  int m_nStartShowCommand = 1;
  QTimer* m_pVstIdleTimer = nullptr;
  struct CFrameThread {
    std::shared_ptr<std::atomic<bool>> pDone;
    std::jthread thread;
  };
  std::vector<CFrameThread> m_FrameThreads;
};
