// The main frame's side of playback: the render callback it hands the
// output manager, the transport operations on the active document with
// their messages (the document's transport commands reach them through
// CTransportHost), and the idle thread.

#include <QFileDialog>
#include <QMetaObject>
#include <QString>
#include <chrono>
#include <thread>

#include "app/MainFrame.h"
#include "app/VuMeterBar.h"
#include "document/QuorvaneDoc.h"
#include "engine/AsioDriver.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "platform/ThreadPriority.h"
#include "vst/VstHost.h"

bool CMainFrame::RenderCallback(void* context, float** channelBuffers, int* frames, int* channels)
{
  static_cast<CMainFrame*>(context)->Render(channelBuffers, *frames, *channels);
  return true;
}

void CMainFrame::Render(float** channelBuffers, int frames, int channels)
{
  m_Transport.Render(channelBuffers, frames, channels);
}

void CMainFrame::ReportStartFailure()
{
  const std::string reason = m_pAudioOutput ? m_pAudioOutput->GetLastError() : std::string("no audio output");
  AfxMessageBox(QStringLiteral("Unable to start audio driver out\n") + QString::fromStdString(reason));
}

void CMainFrame::SyncPluginRate()
{
  if (!m_pVstHost || !m_pAudioOutput || !m_pAudioOutput->IsRunning())
    return;
  const int rate = m_pAudioOutput->GetSampleRate();
  if (rate > 0 && static_cast<float>(rate) != m_pVstHost->GetSampleRate())
    m_pVstHost->SetSampleRate(static_cast<float>(rate));
}

void CMainFrame::Play()
{
  if (m_wndVuMeterBar)
    m_wndVuMeterBar->ResetClip();
  if (m_pActiveDoc && !m_Transport.Play(m_pActiveDoc))
    ReportStartFailure();
  SyncPluginRate();
}

void CMainFrame::PlayFromStart()
{
  if (m_wndVuMeterBar)
    m_wndVuMeterBar->ResetClip();
  if (m_pActiveDoc && !m_Transport.PlayFromStart(m_pActiveDoc))
    ReportStartFailure();
  SyncPluginRate();
}

void CMainFrame::Stop()
{
  m_Transport.Stop();
}

void CMainFrame::Pause()
{
  if (!m_Transport.Pause(m_pActiveDoc) && m_pActiveDoc)
    ReportStartFailure();
  SyncPluginRate();
}

void CMainFrame::Rewind()
{
  // Without a document the mode toggles as it always did; only a failed
  // open is reported.
  if (!m_Transport.Rewind(m_pActiveDoc) && m_pActiveDoc)
    ReportStartFailure();
  SyncPluginRate();
}

void CMainFrame::FastForward()
{
  if (!m_Transport.FastForward(m_pActiveDoc) && m_pActiveDoc)
    ReportStartFailure();
  SyncPluginRate();
}

bool CMainFrame::CheckAudioDevice()
{
  if (!m_Transport.HandleDeviceLost())
    return false;
  AfxMessageBox(QStringLiteral("Audio driver out lost\n") +
                QString::fromStdString(m_pAudioOutput->GetLastError()));
  return true;
}

void CMainFrame::OnAsioTestFile()
{
  auto* driver = m_pAudioOutput ? dynamic_cast<CAsioDriver*>(m_pAudioOutput->GetAsioDriver()) : nullptr;
  if (!driver)
    return;
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Text file (*.txt)"), QStringLiteral("All Files (*)")});
  dialog.selectFile(QStringLiteral("Quorvane ASIO test.txt"));
  // The dialog asks before it replaces an existing file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const std::string path = dialog.selectedFiles().front().toStdString();
  if (!driver->WriteTestFile(path.c_str()))
    AfxMessageBox(QStringLiteral("Unable to save file"));
}

void CMainFrame::OnAsioControlPanel()
{
  m_Transport.Stop();
  if (m_pAudioOutput)
    m_pAudioOutput->Stop();
}

void CMainFrame::IdleThreadProc()
{
  platform::LowerToIdle();
  while (m_nIdleThreadState.load() != 2) {
    // Plug-in idle calls join with the VST host.
    // The playing document's views while it plays, and once more when the
    // render routine ended playback or wound the cursor: one posted
    // repaint at a time, so a busy UI thread never collects a queue.
    const bool requested = m_Transport.TakeRedrawRequest();
    if ((requested || (m_bPlaying && m_pPlayingDoc.load())) && !m_bIdleRedrawPosted.exchange(true)) {
      QMetaObject::invokeMethod(
          this,
          [this] {
            m_bIdleRedrawPosted = false;
            // Read again on the UI thread, where documents are destroyed.
            if (auto* doc = dynamic_cast<CQuorvaneDoc*>(m_pPlayingDoc.load()))
              doc->RedrawAllViews();
          },
          Qt::QueuedConnection);
    }
    if (m_pAudioOutput && m_pAudioOutput->IsDeviceLost() && !m_bDeviceCheckPosted.exchange(true)) {
      QMetaObject::invokeMethod(
          this,
          [this] {
            CheckAudioDevice();
            m_bDeviceCheckPosted = false;
          },
          Qt::QueuedConnection);
    }
    // A failed input ends recording and monitoring through the UI thread.
    CheckAudioInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  m_nIdleThreadState = 0;
}
