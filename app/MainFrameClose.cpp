#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/MainFrame.h"
#include "analysis/LiveTap.h"
#include "app/ProgramFiles.h"
#include "app/QuorvaneApp.h"
#include "app/WindowPlacement.h"
#include "vst/ChainRun.h"
#include "vst/VstRackDlg.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MDIChildWnd.h"
#include "framework/MessageBox.h"
#include "framework/View.h"
#include "platform/ProgramFolder.h"
#include "state/LastOpened.h"
#include "wave/Wave.h"

// Closing the main window and what its destructor leaves behind.

namespace {

CQuorvaneApp* App()
{
  return static_cast<CQuorvaneApp*>(AfxGetApp());
}

} // namespace

bool CMainFrame::OnClose()
{
  if (m_bRecording && AfxMessageBox(QStringLiteral("Recording: do you want to quit?"), MB_YESNO) != IDYES)
    return false;
  CloseMidiInputs();
  SaveBarState();
  SaveWindowPlacement();
  SaveOpenDocuments();
  // The documents' save questions; any Cancel keeps the program open.
  CQuorvaneApp* app = App();
  if (app && !app->SaveAllModified())
    return false;
  if (app)
    app->CloseAllDocuments();
  return true;
}

void CMainFrame::SaveWindowPlacement() const
{
  int showCommand = SW_SHOWNORMAL;
  if (isMinimized())
    showCommand = SW_SHOWMINIMIZED;
  else if (isMaximized())
    showCommand = SW_SHOWMAXIMIZED;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect();
  WriteSavedPlacement(App()->GetProfile(), showCommand,
                      {normal.x(), normal.y(), normal.width(), normal.height()},
                      {work.x(), work.y(), work.width(), work.height()});
}

void CMainFrame::SaveOpenDocuments() const
{
  CQuorvaneApp* app = App();
  std::vector<CLastOpenedDocument> documents;
  if (app->m_pDocTemplate)
    for (CDocument* document : app->m_pDocTemplate->GetDocuments()) {
      CLastOpenedDocument entry;
      entry.strFileName = document->GetPathName();
      if (auto* state = dynamic_cast<const CLastOpenedState*>(document))
        state->GetLastOpenedState(entry);
      if (CView* view = document->GetFirstView())
        if (CMDIChildWnd* frame = view->GetParentFrame()) {
          const QRect normal = frame->GetNormalGeometry();
          entry.nTop = normal.top();
          entry.nBottom = normal.top() + normal.height();
          entry.nLeft = normal.left();
          entry.nRight = normal.left() + normal.width();
          entry.nFlag = frame->GetShowCommand();
        }
      documents.push_back(entry);
    }
  WriteLastOpened(app->GetProfile(), m_bRememberLastFileOpened, documents);
}

void CMainFrame::DeleteTempFiles() const
{
  DeleteProgramFiles(platform::GetProgramFolders().strTemporary, ".tmp");
}

void CMainFrame::DeleteRecordingFiles() const
{
  DeleteProgramFiles(platform::GetProgramFolders().strTemporary, ".rec");
}

void CMainFrame::StopFrameThreads()
{
  // A thread may be waiting for the UI thread (a message box, a queued
  // call) while the UI thread waits for it: refuse its boxes and keep
  // running its queued calls until it has ended.
  RefuseWorkerMessageBoxes(true);
  auto pump = [] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // The idle thread's handshake: ask it to stop and wait until it says it
  // has (it looks at least every 50 ms).
  int running = 1;
  if (m_nIdleThreadState.compare_exchange_strong(running, 2))
    while (m_nIdleThreadState.load() != 0)
      pump();
  if (m_IdleThread.joinable())
    m_IdleThread.join();
  for (CFrameThread& entry : m_FrameThreads)
    entry.thread.request_stop();
  for (CFrameThread& entry : m_FrameThreads)
    while (!*entry.pDone)
      pump();
  m_FrameThreads.clear(); // joins
  RefuseWorkerMessageBoxes(false);
}

CMainFrame::~CMainFrame()
{
  CTimeRulerBar::SetTimeFormatHost(nullptr);
  UninstallClipboard();
  // Inputs closed by a cancelled close stay closed; the open flags are
  // what the settings keep.
  CloseMidiInputs();
  SaveSettings();
  // The output stops before anything its render routine reads goes.
  if (m_pAudioOutput)
    m_pAudioOutput->Stop();
  DeleteAnalysis();
  // Recording and monitoring end before the idle thread's last queued
  // calls run, so none of them brings a recording into a closing frame.
  CloseAudioInForExit();
  StopFrameThreads();
  // Editors close (effEditClose) before their windows and the plug-ins go.
  DeleteVstRack();
  DeleteVstHost();
  m_pClipboardWave.reset();
  DeleteTempFiles();
  if (!m_bKeepRecordingFiles)
    DeleteRecordingFiles();
}
