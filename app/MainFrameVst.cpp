// The main frame's VST commands: the rack window, real-time processing
// (the bar's box and the menu entry in step) and the offline apply of the
// rack's chain to the active document with one undo record.

#include <QCheckBox>
#include <QTimer>

#include "app/MainFrame.h"
#include "document/ProgressDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/WaitCursor.h"
#include "engine/AudioOutput.h"
#include "framework/MDIChildWnd.h"
#include "framework/MessageBox.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "vst/ChainApply.h"
#include "vst/ChainRun.h"
#include "vst/VstBar.h"
#include "vst/VstHost.h"
#include "vst/VstRackDlg.h"
#include "wave/Wave.h"

void CMainFrame::MapVstCommands()
{
  m_pVstRack = std::make_unique<CVSTRack>();
  // The live chain: buffers for the output's channels and block, made here
  // so the audio thread allocates nothing.
  m_pVstStep = std::make_unique<CVstChainStep>();
  if (m_pVstHost && m_pVstStep->Prepare(CAudioOutput::kChannels, CAudioOutput::kBufferFrames))
    m_Transport.SetPluginStep(&CMainFrame::VstRenderStep, this);
  MapCommand(ID_VST_RACK, [this] { OnVstRack(); });
  MapCommand(ID_VST_PROCESSING, [this] { OnToolsVstProcessing(); });
  MapUpdate(ID_VST_PROCESSING, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_bVstProcessing.load() ? 1 : 0);
  });
  MapCommand(ID_VST_APPLY, [this] { OnApplyVst(); });
}

void CMainFrame::CreateVstBar()
{
  auto* bar = new CVstBar(this, ID_VST_RACK, ID_VST_PROCESSING, ID_VST_APPLY, [this](unsigned id) {
    if (id == ID_VST_PROCESSING)
      OnVstProcessing();
    else
      ExecuteCommand(id);
  });
  if (CreateDialogBar(bar, IDD_VST_BAR)) {
    m_wndVstBar = bar;
    m_wndVstBar->SetProcessing(m_bVstProcessing.load());
  } else {
    delete bar;
  }
}

void CMainFrame::VstRenderStep(void* context, float* const* buffers, int frames, int channels,
                               double samplePos, bool playing)
{
  auto* frame = static_cast<CMainFrame*>(context);
  frame->m_pVstStep->RunPlanar(frame->m_pVstRack->GetChain(), *frame->m_pVstHost, buffers, frames, channels,
                               samplePos, playing);
}

void CMainFrame::DeleteVstRack()
{
  // The output is stopped by now; the render routine lets go of the chain.
  m_Transport.SetPluginStep(nullptr, nullptr);
  // No idle call may reach an editor while it closes.
  if (m_pVstIdleTimer)
    m_pVstIdleTimer->stop();
  m_pVstRack.reset();
}

void CMainFrame::OnVstRack()
{
  if (!m_pVstRack || !m_pVstHost)
    return;
  if (!m_pVstRack->IsCreated()) {
    m_pVstRack->SetHost(m_pVstHost);
    m_pVstRack->m_strPluginFolder = m_szVstPathOpen;
    if (!m_pVstRack->Create())
      return;
  }
  m_pVstRack->m_strChainFolder = m_szSorPathOpen;
  m_pVstRack->hide();
  m_pVstRack->show();
  m_pVstRack->raise();
  m_pVstRack->activateWindow();
}

void CMainFrame::OnVstProcessing()
{
  m_bVstProcessing.store(!m_bVstProcessing.load());
  if (m_wndVstBar)
    m_wndVstBar->SetProcessing(m_bVstProcessing.load());
  if (CMDIChildWnd* child = MDIGetActive())
    child->setFocus();
}

void CMainFrame::OnToolsVstProcessing()
{
  OnVstProcessing();
}

void CMainFrame::OnApplyVst()
{
  CQuorvaneDoc* document = m_pActiveDoc;
  if (!document) {
    AfxMessageBox(QString::fromUtf8(res::LoadString(res::IDS_NO_AUDIO_FILE)), MB_OK);
    return;
  }
  if (!m_pVstRack || !m_pVstHost || !m_pVstRack->CheckChain())
    return;
  CWaitCursor wait;
  CWave& wave = document->m_Wave;
  // The buffers come first: when they cannot be had nothing is recorded
  // or changed.
  CVstChainApply apply;
  if (!apply.Allocate(wave.GetChannelCount())) {
    AfxMessageBox(QString::fromUtf8(vstapply::kMemoryError), MB_OK | MB_ICONERROR);
    return;
  }
  // The render routine must not call the plug-ins meanwhile; the output
  // starts again afterwards only if it ran.
  const bool wasRunning = m_pAudioOutput && m_pAudioOutput->IsRunning();
  if (wasRunning)
    m_pAudioOutput->Stop();
  const vstapply::Range range =
      vstapply::SelectionRange(document->m_SampleEditor.m_nSelStart.load(),
                               document->m_SampleEditor.m_nSelStop.load(), wave.GetFrameCount());
  if (range.length <= 0) {
    if (wasRunning)
      m_pAudioOutput->Start();
    return;
  }
  document->SaveUndo(range.whole ? CUndoManager::kWholeData : CUndoManager::kSelectionData);
  UpdateFrameWindow();
  CProgressDlg progress(this);
  progress.Create();
  {
    std::lock_guard lock(document->GetSampleLock());
    apply.Run(wave, range.first, range.length, m_pVstRack->GetChain(), *m_pVstHost, progress.Callback());
  }
  document->m_SampleEditor.UpdatePeakCache();
  document->m_SampleEditor.UpdateDisplayPeaks();
  document->AddHistory(QString::fromUtf8(vstapply::kHistoryLabel));
  document->SetModifiedFlag(true);
  document->RedrawAllViews();
  progress.hide();
  if (wasRunning)
    m_pAudioOutput->Start();
  if (CMDIChildWnd* child = MDIGetActive())
    child->setFocus();
  if (m_bDisableProcessAfterApply) {
    m_bVstProcessing.store(false);
    if (m_wndVstBar)
      m_wndVstBar->SetProcessing(false);
  }
}
