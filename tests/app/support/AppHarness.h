#pragma once

// The whole application in this process against a temporary program
// folder, on Qt's offscreen platform (or a real X display for the x11
// tests). A test starts it (with command-line arguments and, when it needs
// documents, a document template), triggers command ids, answers message
// boxes, dialogs and pop-up menus through hooks, reads the window's state
// and the files the program wrote, and closes it (or restarts it against
// the same folder).

#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QuorvaneApp.h"
#include "framework/MessageBox.h"
#include "platform/Ini.h"
#include "tests/support/ByteFile.h"

class CMainFrame;
class QDialog;

namespace test {

class CAppHarness {
public:
  CAppHarness();
  ~CAppHarness();
  CAppHarness(const CAppHarness&) = delete;
  CAppHarness& operator=(const CAppHarness&) = delete;

  // Starts the application (InitInstance); false when it refused to.
  bool Start(std::vector<std::string> arguments = {}, CQuorvaneApp::DocTemplateFactory makeTemplate = {});
  // Closes the main window as the user would. True when the window went
  // and the application ended (ExitInstance); false when it stayed open.
  bool Close();
  // Close, then Start again against the same folder.
  bool Restart(std::vector<std::string> arguments = {}, CQuorvaneApp::DocTemplateFactory makeTemplate = {});
  bool IsRunning() const { return m_pApp != nullptr; }

  CQuorvaneApp* App() const { return m_pApp.get(); }
  CMainFrame* Frame() const;

  // --- Commands --------------------------------------------------------------
  // Runs a command as a menu entry would; false when it was disabled.
  bool Trigger(unsigned id);
  bool IsEnabled(unsigned id);
  // -1: the command shows no check mark; 0 or 1 otherwise.
  int CheckState(unsigned id);

  // --- Hooks -------------------------------------------------------------------
  // Answers for the next message boxes, in order; once they run out every
  // box gets its first button's result.
  void AnswerMessageBoxes(std::vector<int> answers);
  const std::vector<CMessageBoxRequest>& MessageBoxes() const { return m_MessageBoxes; }
  // What modal dialogs get; by default they are cancelled.
  void OnDialog(std::function<int(QDialog&)> handler) { m_DialogHandler = std::move(handler); }
  int DialogCount() const { return m_nDialogs; }

  // --- Update check and web pages ---------------------------------------------
  // Where the update check asks; before every start it is set to this
  // (by default a loopback port where nothing listens), so no test ever
  // reaches the real update host.
  void SetUpdateUrl(std::string url) { m_strUpdateUrl = std::move(url); }
  // The web pages the program opened, in order (none is really opened).
  std::vector<std::string> OpenedUrls() const;

  // --- Files ---------------------------------------------------------------------
  const std::string& Folder() const { return m_Folder.Path(); }
  std::string File(const std::string& name) const { return m_Folder.File(name); }
  std::string ReadText(const std::string& name) const;
  // The INI file parsed; empty when it does not exist.
  platform::CIniDocument ReadIni(const std::string& name) const;
  void WriteText(const std::string& name, const std::string& text) const;

  // Runs pending events, deferred deletions included.
  static void ProcessEvents();
  // Processes events until the widget's window is exposed on the screen
  // (at most 5 s); false when it never is.
  static bool WaitExposed(QWidget* widget);

private:
  void InstallHooks();
  void RemoveHooks();

  TempDir m_Folder;
  std::unique_ptr<CQuorvaneApp> m_pApp;
  std::deque<int> m_Answers;
  std::vector<CMessageBoxRequest> m_MessageBoxes;
  std::function<int(QDialog&)> m_DialogHandler;
  int m_nDialogs = 0;
  std::string m_strUpdateUrl = "http://127.0.0.1:1/version.txt";
  std::shared_ptr<std::vector<std::string>> m_pOpenedUrls = std::make_shared<std::vector<std::string>>();
};

} // namespace test
