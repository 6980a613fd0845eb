/*
 * Sets up and starts the analysis views of one sound: a modal dialog in two variants and two kinds
 * of top-level frame. The dialogs live on the stack and are gone when their call returns. The
 * frames are allocated here, given the sound, registered against it and only then loaded and
 * shown, so closing the sound's windows also deletes them.
 */
#include "analysis/AnalysisLaunch.h"

#include <QApplication>
#include <QTimer>

#include "analysis/AnalysisWindows.h"
#include "analysis/FrequencyEditor3DFrm.h"
#include "analysis/SonogramFrm.h"
#include "analysis/StatisticsDlg.h"
#include "framework/MessageBox.h"
#include "state/MainFrameHost.h"
#include "wave/Wave.h"

namespace analysiswindows {

void RunStatistics(CWave& wave, int start, int end, CMainFrameHost* host)
{
  CStatisticsDlg dialog;
  dialog.m_pWave = &wave;
  dialog.m_nStart = start;
  dialog.m_nEnd = end;
  dialog.m_bStatistics = true;
  dialog.m_strCaption = QStringLiteral("Statistics");
  // The wait cursor covers the report, built before the dialog shows; the
  // arrow returns once the dialog runs.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A zero timer cannot fire until an event loop runs, so the restore waits for the dialog's loop.
  // Each override cursor set needs one restore, or it stays for the whole application.
  QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
  if (host) host->SetStatusText(QStringLiteral("Compiling statistics..."));
  dialog.DoModal();
  if (host) host->SetStatusText(QStringLiteral("Compiling statistics done"));
}

void RunProperties(CWave& wave, int start, int end)
{
  CStatisticsDlg dialog;
  dialog.m_pWave = &wave;
  dialog.m_nStart = start;
  dialog.m_nEnd = end;
  dialog.m_bStatistics = false;
  dialog.m_strCaption = QStringLiteral("Properties");
  dialog.DoModal();
}

CSonogramFrm* OpenSonogram(CWave& wave, int start, int end)
{
  // Without a selection the whole sound is taken: 1000 frames give 0 .. 999.
  if (start == end) {
    start = 0;
    end = wave.GetFrameCount() - 1;
  }
  auto* frame = new CSonogramFrm;
  frame->GetView()->SetSample(&wave, start, end);
  Register(frame, &wave);
  frame->LoadFrame();
  frame->show();
  return frame;
}

C3DFrequencyEditorFrm* Open3DSpectrum(CWave& wave, int start, int end)
{
  // Tested before the frame is made, so a refusal leaves nothing to delete or unregister.
  if (!C3DFrequencyEditorWnd::CanCreateContext()) {
    AfxMessageBox(QStringLiteral("OpenGL error: init error"), MB_OK | MB_ICONERROR);
    return nullptr;
  }
  auto* frame = new C3DFrequencyEditorFrm;
  frame->GetView()->SetSource(&wave, start, end);
  Register(frame, &wave);
  frame->LoadFrame();
  frame->show();
  return frame;
}

}  // namespace analysiswindows
