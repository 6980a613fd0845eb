/*
 * Runs the real application inside a test and takes the place of its user. Start installs hooks
 * that record and answer message boxes and dialogs, collects the URLs to be opened, and then
 * initializes the application. Trigger and the state queries go through the main frame, and Close
 * ends the run. What was recorded stays, so one harness can be started and closed several times.
 */
#include "tests/app/support/AppHarness.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include "app/HyperlinkStatic.h"
#include "app/MainFrame.h"
#include "app/UpdateCheck.h"
#include "framework/Dialog.h"
#include "framework/FrameWnd.h"
#include "framework/MessageBox.h"

namespace test {

namespace {

int FirstButton(unsigned flags)
{
  // The mask removes the icon bits, so MB_OKCANCEL with an icon still ends up at IDOK.
  switch (flags & MB_TYPEMASK) {
  case MB_ABORTRETRYIGNORE:
    return IDABORT;
  case MB_YESNOCANCEL:
  case MB_YESNO:
    return IDYES;
  case MB_RETRYCANCEL:
    return IDRETRY;
  default:
    return IDOK;
  }
}

} // namespace

CAppHarness::CAppHarness() = default;

CAppHarness::~CAppHarness()
{
  if (m_pApp) {
    // Whatever the test left open goes without questions.
    m_Answers.clear();
    m_pApp.reset();
    ProcessEvents();
  }
  // The hooks hold this and must go before the harness does, but after the application, which can
  // still ask something while it ends.
  RemoveHooks();
}

void CAppHarness::InstallHooks()
{
  SetMessageBoxHook([this](const CMessageBoxRequest& request) {
    m_MessageBoxes.push_back(request);
    if (m_Answers.empty())
      return FirstButton(request.nFlags);
    const int answer = m_Answers.front();
    m_Answers.pop_front();
    return answer;
  });
  SetDialogHook([this](QDialog& dialog) {
    ++m_nDialogs;
    if (m_DialogHandler)
      return m_DialogHandler(dialog);
    // Without a handler a dialog counts as cancelled and is never shown.
    dialog.reject();
    return dialog.result();
  });
}

void CAppHarness::RemoveHooks()
{
  SetMessageBoxHook({});
  SetDialogHook({});
}

std::vector<std::string> CAppHarness::OpenedUrls() const
{
  return *m_pOpenedUrls;
}

bool CAppHarness::Start(std::vector<std::string> arguments, CQuorvaneApp::DocTemplateFactory makeTemplate)
{
  InstallHooks();
  // Comes before InitInstance, since a start can begin a check of its own.
  SetUpdateCheckUrl(m_strUpdateUrl);
  // The opener holds a copy of the list's pointer and not this, because RemoveHooks leaves it in
  // place.
  CHyperlinkStatic::SetUrlOpener([opened = m_pOpenedUrls](const QUrl& url) {
    opened->push_back(url.toString().toStdString());
    return true;
  });
  m_pApp = std::make_unique<CQuorvaneApp>(platform::CProgramFolders{Folder(), Folder()}, std::move(arguments),
                                          std::move(makeTemplate));
  if (!m_pApp->InitInstance()) {
    m_pApp.reset();
    return false;
  }
  ProcessEvents();
  return true;
}

bool CAppHarness::Close()
{
  if (!m_pApp)
    return true;
  // A QPointer turns null when its object is deleted. If it is still set after the events, the
  // frame did not close and the application stays as it is.
  QPointer<CMainFrame> frame = m_pApp->GetMainFrame();
  if (frame)
    frame->close();
  ProcessEvents();
  if (frame)
    return false;
  m_pApp->ExitInstance();
  m_pApp.reset();
  ProcessEvents();
  return true;
}

bool CAppHarness::Restart(std::vector<std::string> arguments, CQuorvaneApp::DocTemplateFactory makeTemplate)
{
  return Close() && Start(std::move(arguments), std::move(makeTemplate));
}

CMainFrame* CAppHarness::Frame() const
{
  return m_pApp ? m_pApp->GetMainFrame() : nullptr;
}

bool CAppHarness::Trigger(unsigned id)
{
  CMainFrame* frame = Frame();
  // False without a frame as well as for a command the frame did not run.
  const bool ran = frame && frame->ExecuteCommand(id);
  ProcessEvents();
  return ran;
}

bool CAppHarness::IsEnabled(unsigned id)
{
  CMainFrame* frame = Frame();
  if (!frame)
    return false;
  CCmdUI state(id);
  frame->UpdateCommandUI(state);
  return state.m_bEnabled;
}

int CAppHarness::CheckState(unsigned id)
{
  CMainFrame* frame = Frame();
  if (!frame)
    return -1;
  CCmdUI state(id);
  frame->UpdateCommandUI(state);
  // -1 means that there is no frame or that no handler set a check, which differs from 0,
  // unchecked.
  return state.m_bCheckChanged ? state.m_nCheck : -1;
}

void CAppHarness::AnswerMessageBoxes(std::vector<int> answers)
{
  // Replaces answers still left over; it does not add to them.
  m_Answers.assign(answers.begin(), answers.end());
}

std::string CAppHarness::ReadText(const std::string& name) const
{
  const auto bytes = ReadFile(File(name));
  return std::string(bytes.begin(), bytes.end());
}

platform::CIniDocument CAppHarness::ReadIni(const std::string& name) const
{
  platform::CIniDocument document;
  document.Load(File(name));
  return document;
}

void CAppHarness::WriteText(const std::string& name, const std::string& text) const
{
  WriteFile(File(name), std::vector<uint8_t>(text.begin(), text.end()));
}

void CAppHarness::ProcessEvents()
{
  // Deferred deletions have to be sent by hand, as processEvents leaves them waiting when no event
  // loop runs, and Close relies on them to see the frame gone. The rounds repeat because handled
  // events can post new ones.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool CAppHarness::WaitExposed(QWidget* widget)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    ProcessEvents();
    // The window handle is null until the native window has been created.
    if (widget->windowHandle() && widget->windowHandle()->isExposed())
      return true;
  }
  return false;
}

} // namespace test
