// The main frame's recording side: the input device and its capture
// callback, Record > Start, Monitor input and Record during with their
// timers, the caption blink and the highlighted Record button, bringing a
// finished recording into a document, and the stop the idle thread asks
// for when the input fails.
//
// The capture thread only reads the input buffer, updates atomics and
// pushes into rings (the input tap, the recorder's); everything that
// changes a document, a widget or the input's state runs on the UI thread.

#include <unistd.h>

#include <QMetaObject>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "app/RecordDuringDlg.h"
#include "document/QuorvaneDoc.h"
#include "framework/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/ProgramFolder.h"
#include "platform/Trace.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "wave/Wave.h"

namespace {

constexpr const char* kRecordSection = "Record";
constexpr int kDefaultDuration = 60;
// Panes after a recording: all but the zoom, the selection and the position.
constexpr unsigned kInfoAfterRecord = 0x13B;
// The PCM format tag of a new recording document.
constexpr int kFormatPcm = 1;
// The property a highlighted Record button carries (its look follows it).
constexpr const char* kHighlightProperty = "highlighted";

CQuorvaneApp* App()
{
  return static_cast<CQuorvaneApp*>(AfxGetApp());
}

QString StringOf(unsigned id)
{
  const char* text = res::LoadString(id);
  return QString::fromUtf8(text ? text : "");
}

// Raises peak to value unless it is already higher; the level meter
// exchanges the peak on another thread, so a plain store could undo its
// reset or lose a higher value. Thread: audio (no locks, no allocation, no Qt)
void RaisePeak(std::atomic<float>& peak, float value)
{
  float current = peak.load(std::memory_order_relaxed);
  while (value > current && !peak.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
  }
}

} // namespace

void CMainFrame::MapRecordCommands()
{
  MapCommand(ID_RECORD_START, [this] { OnRecord(); });
  MapUpdate(ID_RECORD_START, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_bRecording ? 1 : 0);
  });
  MapCommand(ID_RECORD_MONITOR, [this] { OnMonitorInput(); });
  MapUpdate(ID_RECORD_MONITOR, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_bMonitoring ? 1 : 0);
  });
  MapCommand(ID_RECORD_DURING, [this] { OnRecordDuring(); });

  m_pRecordBlinkTimer = new QTimer(this);
  m_pRecordBlinkTimer->setInterval(kRecordTimerMs);
  connect(m_pRecordBlinkTimer, &QTimer::timeout, this, [this] { OnRecordTimer(kRecordBlinkTimer); });
  m_pRecordDuringTimer = new QTimer(this);
  m_pRecordDuringTimer->setInterval(kRecordTimerMs);
  connect(m_pRecordDuringTimer, &QTimer::timeout, this, [this] { OnRecordTimer(kRecordDuringTimer); });
  m_RecordDuring.Start(kDefaultDuration);
}

// --- The input device ---------------------------------------------------------------

bool CMainFrame::OpenAudioIn()
{
  if (IsAudioInOpen())
    return true;
  CloseAudioIn();
  const int frames = std::clamp(m_nAudioInBufferSize, 1, m_InputTap.GetMaxFrames());
  const int channels = m_nAudioInChannels;
  m_pInputBuffer.reset(
      new (std::nothrow) float[static_cast<size_t>(frames) * static_cast<size_t>(channels)]());
  if (!m_pInputBuffer) {
    AfxMessageBox(StringOf(res::IDS_UNABLE_TO_START_AUDIO_IN), MB_OK);
    return false;
  }
  m_nInputBufferFrames = frames;
  m_pWaveIn->SetCallback(&CMainFrame::OnAudioIn, this);
  m_pWaveIn->Setup(m_nAudioInSampleRate, m_nAudioInBitDepth, m_pInputBuffer.get(), frames, m_nAudioInBuffers,
                   channels);
  if (!m_pWaveIn->Open(m_nAudioInId)) {
    const std::string reason = m_pWaveIn->GetError();
    CloseAudioIn();
    AfxMessageBox(StringOf(res::IDS_UNABLE_TO_START_AUDIO_IN) + QLatin1Char('\n') +
                      QString::fromStdString(reason),
                  MB_OK);
    return false;
  }
  // A new device gets its own failure report.
  m_bInputFailurePosted = false;
  return true;
}

void CMainFrame::CloseAudioIn()
{
  // Stop joins the capture thread before the buffer it writes goes.
  m_pWaveIn->Stop();
  m_pInputBuffer.reset();
  m_nInputBufferFrames = 0;
}

void CMainFrame::OnAudioIn(void* frame, const int* blockInfo)
{
  auto* self = static_cast<CMainFrame*>(frame);
  const float* samples = self->m_pInputBuffer.get();
  const int frames = blockInfo[0];
  const int channels = blockInfo[2];
  if (!samples || frames <= 0 || frames > self->m_nInputBufferFrames || channels <= 0 ||
      channels > self->m_nAudioInChannels)
    return;
  const int peakChannels = std::min(channels, kChannels);
  for (int c = 0; c < peakChannels; ++c) {
    float peak = 0.0f;
    for (int f = 0; f < frames; ++f)
      peak = std::max(peak, std::fabs(samples[static_cast<size_t>(f) * channels + c]));
    RaisePeak(self->m_fInputPeaks[static_cast<size_t>(c)], peak);
  }
  self->m_InputTap.PushInterleaved(samples, frames, channels);
  self->m_pRecorder->OnBlock(samples, frames, channels);
}

// --- Record > Start -----------------------------------------------------------------

void CMainFrame::ToggleRecord()
{
  if (m_bRecording) {
    StopRecording();
    return;
  }
  // The file is made before the input opens, so the recording holds the
  // device's first block.
  std::string error;
  if (!m_pRecorder->Start(m_bMonitoring ? m_pWaveIn->GetSampleRate() : m_nAudioInSampleRate,
                          m_nAudioInChannels, error)) {
    AfxMessageBox(StringOf(res::IDS_UNABLE_TO_CREATE_RECORDING) + QLatin1Char('\n') +
                      QString::fromStdString(error),
                  MB_OK);
    return;
  }
  if (!m_bMonitoring && !OpenAudioIn()) {
    m_pRecorder->Stop();
    const std::string path = m_pRecorder->GetFileName();
    if (!path.empty())
      ::unlink(path.c_str());
    m_pRecorder->ForgetFile();
    return;
  }
  // The file and the document carry the rate the device really runs at.
  m_nRecordRate = m_pWaveIn->GetSampleRate();
  m_nRecordBits = m_pWaveIn->GetBitsPerSample();
  m_bInputFailurePosted = false;
  m_bRecording = true;
  m_bRecordBlink = false;
  m_pRecordBlinkTimer->start();
}

void CMainFrame::StopRecording()
{
  m_bRecording = false;
  // No block is pushed after this; the writer empties its ring and closes.
  m_pRecorder->Stop();
  const bool failed = m_pWaveIn->GetState() == 2;
  if (failed || !m_bMonitoring)
    CloseAudioIn();
  // A failed device ends monitoring too, whoever stopped the recording.
  if (failed && m_bMonitoring) {
    m_bMonitoring = false;
    OnMeterSourceChanged();
  }
  const std::string path = m_pRecorder->GetFileName();
  const long frames = m_pRecorder->GetRecordedFrames();
  const bool writeFailed = m_pRecorder->HasWriteFailed();
  m_pRecordBlinkTimer->stop();
  SetRecordButtonHighlight(false);
  OnUpdateFrameTitle();
  if (!path.empty())
    BringInRecording(path, frames, m_nRecordRate, m_nRecordBits);
  m_pRecorder->ForgetFile();
  if (writeFailed)
    AfxMessageBox(QStringLiteral("Unable to write recording file: the recording ends here"), MB_OK);
}

void CMainFrame::BringInRecording(const std::string& path, long recorded, int rate, int bits)
{
  CQuorvaneApp* app = App();
  auto* active = dynamic_cast<CQuorvaneDoc*>(m_pActiveDoc);
  // A document of more than two channels cannot take the recording's two,
  // and one that a worker is changing must not change under it.
  const bool intoNew =
      !active || m_bAlwaysNewForRecord || active->m_Wave.GetChannelCount() > 2 || active->IsWorking();
  const int frames = static_cast<int>(std::min<long>(recorded, CWave::kMaxFrames));
  const int64_t bytes =
      static_cast<int64_t>(frames) * m_nAudioInChannels * static_cast<int64_t>(sizeof(float));
  const int64_t available = CQuorvaneDoc::s_pfnAvailableMemory ? CQuorvaneDoc::s_pfnAvailableMemory() : -1;
  if (!app || (available >= 0 && bytes > available)) {
    KeepRecordingAfterFailure(path);
    return;
  }

  CQuorvaneDoc* document = nullptr;
  if (intoNew) {
    document = app->NewDocument(rate, m_nAudioInChannels, bits, 1, kFormatPcm);
    if (!document) {
      KeepRecordingAfterFailure(path);
      return;
    }
    document->SetTitle("record.wav");
    document->m_Wave.SetFileName("record.wav");
    if (!document->m_Wave.InsertFloatFile(path.c_str(), 0, frames)) {
      // No half-filled document stays behind.
      document->OnCloseDocument();
      KeepRecordingAfterFailure(path);
      return;
    }
  } else {
    document = active;
    // The render routine reads the document: the output closes first.
    m_Transport.Stop();
    if (m_pAudioOutput)
      m_pAudioOutput->Stop();
    // Undo puts back the samples, the channel count, the rate and the bits.
    const bool undoable = document->SaveUndo(CUndoManager::kWholeDataAndFormat);
    bool inserted = false;
    {
      std::lock_guard lock(document->GetSampleLock());
      CWave& wave = document->m_Wave;
      const int length = wave.GetFrameCount();
      // Two-channel frames go only into a sound that has two channels.
      if (wave.MonoToStereo()) {
        if (length == 0) {
          inserted = wave.InsertFloatFile(path.c_str(), 0, frames);
        } else {
          wave.m_Markers.AddAt(length - 1);
          inserted = wave.InsertFloatFile(path.c_str(), length - 1, frames);
        }
      }
      if (inserted) {
        wave.SetBitsPerSample(bits);
        wave.SetSampleRate(rate);
      } else if (undoable) {
        document->m_UndoManager.Undo();
      }
    }
    if (!inserted) {
      document->m_SampleEditor.UpdatePeakCache();
      document->m_SampleEditor.UpdateDisplayPeaks();
      document->RedrawAllViews();
      KeepRecordingAfterFailure(path);
      return;
    }
  }
  document->SetModifiedFlag(true);
  document->m_SampleEditor.ZoomToFit();
  document->m_SampleEditor.UpdatePeakCache();
  document->m_SampleEditor.UpdateDisplayPeaks();
  document->AddHistory(QString::fromStdString(engine::RecordHistoryText(frames, rate)));
  document->RedrawAllViews();
  document->UpdateFrameInfo(kInfoAfterRecord);
  if (!m_bKeepRecordingFiles && ::unlink(path.c_str()) != 0)
    platform::Trace("deleting the recording file %s: %s\n", path.c_str(), std::strerror(errno));
}

std::string CMainFrame::KeptRecordingPath(const std::string& path)
{
  // "~quorvane_<pid>_<date>.rec" loses its "~": the exit sweep takes only
  // names that start with it.
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string kept = path;
  if (kept.compare(start, platform::kProgramFileStem.size(), platform::kProgramFileStem) == 0)
    kept.erase(start, 1);
  return kept;
}

void CMainFrame::KeepRecordingAfterFailure(const std::string& path)
{
  std::string kept = KeptRecordingPath(path);
  const std::string base = kept.substr(0, kept.size() - (kept.size() >= 4 ? 4 : 0));
  // link then unlink: an existing file of that name is never replaced.
  bool moved = false;
  for (int counter = 1; counter < 1000 && !moved; ++counter) {
    if (::link(path.c_str(), kept.c_str()) == 0) {
      ::unlink(path.c_str());
      moved = true;
    } else if (errno == EEXIST) {
      kept = base + platform::FormatC("_%d", counter) + ".rec";
    } else {
      // A file system without hard links: a rename, to a name that is free.
      moved = ::access(kept.c_str(), F_OK) != 0 && ::rename(path.c_str(), kept.c_str()) == 0;
      break;
    }
  }
  if (!moved) {
    platform::Trace("keeping the recording file %s: %s\n", path.c_str(), std::strerror(errno));
    kept = path;
  }
  AfxMessageBox(QStringLiteral("Error importing recorded file:\r\n%1\r\nThe file has been saved and kept\n")
                    .arg(QString::fromStdString(kept)),
                MB_OK);
}

// --- Monitor input ------------------------------------------------------------------

void CMainFrame::OnMonitorInput()
{
  if (m_bMonitoring) {
    m_bMonitoring = false;
    OnMeterSourceChanged();
    if (!m_bRecording)
      CloseAudioIn();
    return;
  }
  if (!m_bRecording && !OpenAudioIn())
    return;
  m_bMonitoring = true;
  OnMeterSourceChanged();
}

// --- Record during and the timers ---------------------------------------------------

void CMainFrame::OnRecordDuring()
{
  if (m_bRecording) {
    AfxMessageBox(QStringLiteral("Still recording, stop the current capture first..."), MB_OK);
    return;
  }
  CQuorvaneApp* app = App();
  CRecordDuringDlg dialog(this);
  dialog.m_nDuration =
      app ? app->GetProfileInt(kRecordSection, "Duration", kDefaultDuration) : kDefaultDuration;
  if (dialog.DoModal() != IDOK)
    return;
  if (app)
    app->WriteProfileInt(kRecordSection, "Duration", dialog.m_nDuration);
  m_RecordDuring.Start(dialog.m_nDuration);
  ToggleRecord();
  // A recording that did not start has nothing to count.
  if (!m_bRecording)
    return;
  SetStatusText(
      QString::fromStdString(platform::FormatC("Recording during : %d seconds", dialog.m_nDuration)));
  m_pRecordDuringTimer->start();
}

void CMainFrame::OnRecordTimer(int timerId)
{
  if (timerId == kRecordDuringTimer) {
    if (!m_bRecording) {
      m_pRecordDuringTimer->stop();
      m_RecordDuring.Reset();
      return;
    }
    if (m_RecordDuring.Tick()) {
      m_pRecordDuringTimer->stop();
      ToggleRecord();
    }
    return;
  }
  if (timerId != kRecordBlinkTimer)
    return;
  if (!m_bRecording) {
    m_pRecordBlinkTimer->stop();
    return;
  }
  if (!m_bRecordBlink) {
    OnUpdateFrameTitle();
    m_bRecordBlink = true;
    SetRecordButtonHighlight(false);
  } else {
    const long seconds = m_nRecordRate > 0 ? m_pRecorder->GetRecordedFrames() / m_nRecordRate : 0;
    setWindowTitle(QString::fromStdString(platform::FormatC("Recording : %ld seconds", seconds)));
    m_bRecordBlink = false;
    SetRecordButtonHighlight(true);
  }
}

bool CMainFrame::IsRecordTimerActive(int timerId) const
{
  if (timerId == kRecordBlinkTimer)
    return m_pRecordBlinkTimer && m_pRecordBlinkTimer->isActive();
  if (timerId == kRecordDuringTimer)
    return m_pRecordDuringTimer && m_pRecordDuringTimer->isActive();
  return false;
}

void CMainFrame::SetRecordButtonHighlight(bool on)
{
  QToolBar* bar = GetToolBar(IDR_TOOLBAR_PLAYER);
  auto* button =
      bar ? qobject_cast<QToolButton*>(bar->widgetForAction(GetCommandAction(ID_RECORD_START))) : nullptr;
  if (!button || button->property(kHighlightProperty).toBool() == on)
    return;
  button->setProperty(kHighlightProperty, on);
  button->setStyleSheet(on ? QStringLiteral("QToolButton { background-color: #ff6060; }") : QString());
}

bool CMainFrame::IsRecordButtonHighlighted()
{
  QToolBar* bar = GetToolBar(IDR_TOOLBAR_PLAYER);
  const QWidget* button = bar ? bar->widgetForAction(GetCommandAction(ID_RECORD_START)) : nullptr;
  return button && button->property(kHighlightProperty).toBool();
}

// --- Failures, the audio configuration and exit ------------------------------------

void CMainFrame::CheckAudioInput()
{
  const bool deviceFailed = m_pWaveIn->GetState() == 2 && (m_bRecording || m_bMonitoring);
  const bool writeFailed = m_bRecording && m_pRecorder->HasWriteFailed();
  if (!deviceFailed && !writeFailed)
    return;
  // One stop per failure: the latch falls only when the input opens again
  // or a new recording starts.
  if (m_bInputFailurePosted.exchange(true))
    return;
  QMetaObject::invokeMethod(
      this, [this] { StopInputAfterFailure(); }, Qt::QueuedConnection);
}

void CMainFrame::StopInputAfterFailure()
{
  // Only ever stops: a recording or monitoring already ended by the user in
  // the meantime is not started again.
  if (m_bRecording)
    StopRecording();
  if (m_bMonitoring && m_pWaveIn->GetState() != 0)
    OnMonitorInput();
  // A file that could no longer be written ended only the recording: the
  // input that goes on monitoring may still report a failure of its own.
  if (m_pWaveIn->GetState() == 0)
    m_bInputFailurePosted = false;
}

void CMainFrame::StopAudioInForConfiguration()
{
  if (m_bRecording)
    StopRecording();
  if (m_bMonitoring)
    OnMonitorInput();
  CloseAudioIn();
}

void CMainFrame::CloseAudioInForExit()
{
  m_bRecording = false;
  m_bMonitoring = false;
  m_pRecorder->Stop();
  m_pRecorder->ForgetFile();
  CloseAudioIn();
  if (m_pRecordBlinkTimer)
    m_pRecordBlinkTimer->stop();
  if (m_pRecordDuringTimer)
    m_pRecordDuringTimer->stop();
}
