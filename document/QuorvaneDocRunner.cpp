// The runner of every command that changes samples: the work runs on a
// thread of its own holding the sample-data lock, so that the interface
// stays drawn and a long filter can be stopped. The UI thread waits; only
// after 0.3 s does it show the progress window (modal, so that nothing
// else is started meanwhile) and keep the window system served. The work
// reports through the sound's progress callback, which here only stores
// atomics the UI thread reads.

#include <QApplication>
#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "document/ProgressDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "framework/CmdTarget.h"
#include "framework/MessageBox.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressDelay = std::chrono::milliseconds(300);
constexpr auto kPollInterval = std::chrono::milliseconds(15);

struct CRunContext {
  CQuorvaneDoc* pDocument;
  std::atomic<float>* pFraction;
  std::atomic<bool>* pCancel;
  bool bCancellable;
};

void OnWorkerProgress(float fraction, void* context)
{
  auto* run = static_cast<CRunContext*>(context);
  run->pFraction->store(fraction, std::memory_order_relaxed);
  if (run->pDocument->m_WorkerProbe)
    run->pDocument->m_WorkerProbe(fraction);
}

bool OnWorkerCancelQuery(void* context)
{
  auto* run = static_cast<CRunContext*>(context);
  return run->bCancellable && run->pCancel->load();
}

}  // namespace

DspResult CQuorvaneDoc::RunWorker(const std::function<DspResult()>& work, bool cancellable)
{
  if (m_bWorking)
    return DspResult::kRefused;
  m_bWorking = true;
  m_bCancelRequested = false;
  m_fWorkerFraction = 0.0f;
  CRunContext run{this, &m_fWorkerFraction, &m_bCancelRequested, cancellable};
  const ProgressCallback saved = m_Wave.m_Progress;
  m_Wave.m_Progress = {&OnWorkerProgress, &run, &OnWorkerCancelQuery};

  DspResult result = DspResult::kRefused;
  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool done = false;
  std::thread worker([&] {
    {
      std::lock_guard lock(GetSampleLock());
      result = work();
    }
    std::lock_guard lock(doneLock);
    done = true;
    doneSignal.notify_all();
  });

  {
    std::unique_lock lock(doneLock);
    doneSignal.wait_for(lock, kProgressDelay, [&] { return done; });
  }
  bool finished = false;
  {
    std::lock_guard lock(doneLock);
    finished = done;
  }
  if (!finished) {
    CProgressDlg progress(GetOwnerWindow());
    progress.setWindowModality(Qt::ApplicationModal);
    if (cancellable)
      progress.AddCancel([this] { RequestCancel(); });
    progress.Create();
    for (;;) {
      {
        std::unique_lock lock(doneLock);
        if (doneSignal.wait_for(lock, kPollInterval, [&] { return done; }))
          break;
      }
      CProgressDlg::ProgressCallback(m_fWorkerFraction.load(std::memory_order_relaxed), &progress);
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    progress.hide();
  }
  worker.join();
  m_Wave.m_Progress = saved;
  m_bWorking = false;
  return result;
}

DspResult CQuorvaneDoc::WaveResult(bool ran, const CWave& wave)
{
  if (ran)
    return DspResult::kDone;
  return wave.WasCancelled() ? DspResult::kCancelled : DspResult::kRefused;
}

bool CQuorvaneDoc::RunRecorded(const CRecordedRun& run, const std::function<DspResult()>& work)
{
  if (m_bWorking)
    return false;
  DspResult result = DspResult::kRefused;
  bool recorded = false;
  {
    CWaitCursor wait;
    recorded = run.nRangeLength >= 0 ? SaveUndo(run.nKind, run.nRangeStart, run.nRangeLength)
                                     : SaveUndo(run.nKind);
    if (run.bDirect) {
      std::lock_guard lock(GetSampleLock());
      result = work();
    } else {
      result = RunWorker(work, recorded);
    }
  }
  if (result.IsCancelled()) {
    // Only a written record makes the work cancellable, so there is one.
    RestoreFromRecord();
    return false;
  }
  if (!result.IsDone() && !run.bRefusalKeepsLabel) {
    if (recorded)
      m_UndoManager.RemoveLast();
    if (run.pszFailure)
      AfxMessageBox(QString::fromLatin1(run.pszFailure), MB_OK);
    return false;
  }
  if (run.afterWork)
    run.afterWork();
  AfterLengthChange(run.nInfo, run.strLabel);
  return true;
}

void CQuorvaneDoc::RestoreFromRecord()
{
  {
    std::lock_guard lock(GetSampleLock());
    m_UndoManager.Undo();
  }
  m_SampleEditor.UpdatePeakCache();
  m_SampleEditor.UpdateDisplayPeaks();
  UpdateFrameInfo(kInfoAfterLoad);
  RedrawAllViews();
}

bool CQuorvaneDoc::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (m_bWorking && phase != EPhase::Probe && CCmdTarget::OnCmdMsg(id, EPhase::Probe, nullptr)) {
    if (phase == EPhase::Update && pCmdUI)
      pCmdUI->Enable(false);
    return true;
  }
  return CDocument::OnCmdMsg(id, phase, pCmdUI);
}
