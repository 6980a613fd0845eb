// The main frame's options: the editor configuration, the skin commands,
// the option toggles that only change memory, the web site and the update
// check. The toggles that editing reads live with the editing commands.

#include <QFileDialog>
#include <QMetaObject>
#include <QUrl>
#include <chrono>
#include <thread>

#include "app/AudioConfigurationDlg.h"
#include "app/AudioOutRoutingDlg.h"
#include "app/ColorConfigurationDlg.h"
#include "app/EditorConfigurationDlg.h"
#include "app/HyperlinkStatic.h"
#include "app/MainFrame.h"
#include "app/QuorvaneApp.h"
#include "app/UpdateCheck.h"
#include "engine/AsioDriver.h"
#include "document/FileDialogs.h"
#include "framework/Dialog.h"
#include "platform/PcmInput.h"
#include "vst/VstHost.h"
#include "res/CommandIds.h"
#include "res/Strings.h"
#include "state/Version.h"

namespace {

// Stands for "no skin chosen". OnResetDefaultSkin stores it, and ApplySkinBackground and
// OnLoadSkin compare the whole string with it before they use the name as a file.
constexpr const char* kNoSkin = "c:\\";
// Label and pattern pairs separated by bars. OnLoadSkin passes the table through FiltersFromTable,
// because QFileDialog takes a list of name filters instead.
constexpr const char* kSkinFilter = "Quorvane Skin Files (*.skin)|*.skin|All Files (*.*)|*.*||";
constexpr const char* kCounterSection = "General";
constexpr const char* kCounterKey = "Auto check counter";
// The automatic check lets the start-up finish first.
constexpr int kAutoCheckDelayMs = 500;

// The cast is unchecked, so the application object must be a CQuorvaneApp. A null pointer stays
// null, and the callers below test for it.
CQuorvaneApp* App()
{
  return static_cast<CQuorvaneApp*>(AfxGetApp());
}

} // namespace

// The handlers capture the frame itself, so they may only run while it exists. The two ASIO
// handlers are defined with the playback code, not here.
void CMainFrame::MapOptionCommands()
{
  MapCommand(ID_OPTIONS_EDITOR_CONFIGURATION, [this] { OnEditorConfiguration(); });
  MapCommand(ID_ASIO_TEST_FILE, [this] { OnAsioTestFile(); });
  MapCommand(ID_ASIO_CONTROL_PANEL, [this] { OnAsioControlPanel(); });
  MapCommand(ID_OPTIONS_AUDIO_CONFIGURATION, [this] { OnAudioConfiguration(); });
  MapCommand(ID_OPTIONS_AUDIO_OUT_ROUTING, [this] { OnAudioOutRouting(); });
  MapCommand(ID_SKIN_LOAD, [this] { OnLoadSkin(); });
  MapCommand(ID_SKIN_RESET, [this] { OnResetDefaultSkin(); });
  MapCommand(ID_SKIN_EDITOR_COLORS, [this] { OnEditorColors(); });
  MapCommand(ID_HELP_WEBSITE, [this] { OnWebSite(); });
  MapCommand(ID_HELP_CHECK_UPDATE, [this] { OnCheckForUpdate(); });
  // Loop and real-time automation change memory only; the next write of
  // the settings takes them along.
  MapCommand(ID_OPTIONS_LOOP, [this] { m_bLoop = !m_bLoop; });
  MapUpdate(ID_OPTIONS_LOOP, [this](CCmdUI* ui) { ui->SetCheck(m_bLoop ? 1 : 0); });
  MapCommand(ID_AUTOMATION_REAL_TIME, [this] { m_bPlayVolumeAutomation = !m_bPlayVolumeAutomation; });
  MapUpdate(ID_AUTOMATION_REAL_TIME, [this](CCmdUI* ui) { ui->SetCheck(m_bPlayVolumeAutomation ? 1 : 0); });
}

// A failed write is reported but undoes nothing: the options already changed in memory stay in
// force for this session.
bool CMainFrame::SaveSettingsOrSay()
{
  if (SaveSettings())
    return true;
  AfxMessageBox(QStringLiteral("Unable to save file"));
  return false;
}

// Works from the stored skin name, so that name must be set first. If no skin is chosen, the file
// yields no bitmap or the client area refuses it, the background is cleared, so the picture of an
// earlier skin never stays behind.
void CMainFrame::ApplySkinBackground()
{
  std::vector<uint8_t> bitmap;
  if (m_szSkinFileName != kNoSkin && CSkinSettings::ExtractBitmap(m_szSkinFileName, bitmap) &&
      m_wndMDIClient.SetBackgroundBitmap(bitmap))
    return;
  m_wndMDIClient.ClearBackground();
}

// The dialog edits copies of the options. They are copied back only after OK, so Cancel needs no
// undo.
void CMainFrame::OnEditorConfiguration()
{
  CQuorvaneApp* app = App();
  CEditorConfigurationDlg dialog(this);
  // This option has no member in the frame: it is read from the application's profile here and
  // written back there after OK.
  dialog.m_bMaximized = app && app->GetProfileBool("Start", "Maximized", false) ? 1 : 0;
  dialog.m_bReminderOnClose = m_bReminderOnClose;
  dialog.m_bAlwaysNewForRecord = m_bAlwaysNewForRecord;
  dialog.m_bPopupMenuRightClick = m_bPopupMenuRightClick;
  dialog.m_nForwardRewindSpeed = m_nForwardRewindSpeed;
  dialog.m_nOutOfWaveSpeed = m_Skin.m_nOutOfWaveSpeed;
  dialog.m_nGridLineNumber = m_Skin.m_nSelectionGridLineNumber;
  dialog.m_bScrollSample = m_bScrollSample;
  dialog.m_bMultimediaKey = m_bMultimediaKey;
  dialog.m_bDisableProcessAfterApply = m_bDisableProcessAfterApply;
  // The skin keeps its flags as bytes; the dialog gets exactly 0 or 1, whatever nonzero value is
  // stored.
  dialog.m_bSnapToZeroCrossing = m_Skin.m_bSnapToZeroCrossing ? 1 : 0;
  dialog.m_bLastOpenedFiles = m_bRememberLastFileOpened;
  dialog.m_bPasteReplace = m_Skin.m_bPasteReplace ? 1 : 0;
  dialog.m_bZoomAtMousePointer = m_bZoomAtMousePointer;
  dialog.m_fVstTempo = m_fVstBpm;
  dialog.m_bAutoCheckForUpdate = m_bAutoCheckForUpdate;
  dialog.m_bKeepRecFiles = m_bKeepRecordingFiles;
  dialog.m_szSoundPath = m_szSamplePathOpen;
  dialog.m_szVstPath = m_szVstPathOpen;
  dialog.m_szSorPath = m_szSorPathOpen;
  // Goes into the dialog but is not copied back after OK. The skin name changes through OnLoadSkin
  // and OnResetDefaultSkin, which change the skin along with it.
  dialog.m_szSkinPath = m_szSkinFileName;
  if (dialog.DoModal() != IDOK)
    return;
  m_bReminderOnClose = dialog.m_bReminderOnClose;
  m_bAlwaysNewForRecord = dialog.m_bAlwaysNewForRecord;
  m_bPopupMenuRightClick = dialog.m_bPopupMenuRightClick;
  m_nForwardRewindSpeed = dialog.m_nForwardRewindSpeed;
  m_Skin.m_nOutOfWaveSpeed = dialog.m_nOutOfWaveSpeed;
  m_Skin.m_nSelectionGridLineNumber = dialog.m_nGridLineNumber;
  m_bScrollSample = dialog.m_bScrollSample;
  m_bMultimediaKey = dialog.m_bMultimediaKey;
  m_bDisableProcessAfterApply = dialog.m_bDisableProcessAfterApply;
  m_Skin.m_bSnapToZeroCrossing = dialog.m_bSnapToZeroCrossing;
  m_bRememberLastFileOpened = dialog.m_bLastOpenedFiles;
  m_Skin.m_bPasteReplace = dialog.m_bPasteReplace;
  m_bZoomAtMousePointer = dialog.m_bZoomAtMousePointer;
  m_fVstBpm = dialog.m_fVstTempo;
  m_bAutoCheckForUpdate = dialog.m_bAutoCheckForUpdate;
  m_bKeepRecordingFiles = dialog.m_bKeepRecFiles;
  m_szSamplePathOpen = dialog.m_szSoundPath;
  m_szVstPathOpen = dialog.m_szVstPath;
  m_szSorPathOpen = dialog.m_szSorPath;
  if (app)
    app->WriteProfileBool("Start", "Maximized", dialog.m_bMaximized == 1);
  RedrawAllDocuments();
  SaveSettingsOrSay();
  // The plug-in host keeps its own tempo, so storing the new value in the frame is not enough.
  if (m_pVstHost)
    m_pVstHost->SetTempo(m_fVstBpm);
}

// Output and input are both stopped before the dialog opens. After OK the order matters: the new
// configuration is stored, the input rate is checked, the settings are saved, the driver is
// selected, and only then does the output start.
void CMainFrame::OnAudioConfiguration()
{
  if (!m_pAudioOutput)
    return;
  // Asked before anything is stopped, so any answer but Yes leaves recording and playback as they
  // were.
  if (m_bRecording &&
      AfxMessageBox(QStringLiteral("Recording: do you want to stop?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  m_Transport.Stop();
  m_pAudioOutput->Stop();
  StopAudioInForConfiguration();

  CAudioConfigurationDlg dialog(this);
  m_pAudioOutput->GetConfig(&dialog.m_nOutputDevice, &dialog.m_nOutputBlock, &dialog.m_nOutputRate);
  if (CAudioDriver* waveOut = m_pAudioOutput->GetWaveOutDriver()) {
    const int count = waveOut->GetDeviceCount();
    for (int i = 0; i < count; ++i)
      dialog.AddDeviceName(CAudioConfigurationDlg::kWaveOutList, waveOut->GetDeviceName(i));
  }
  if (CAudioDriver* asio = m_pAudioOutput->GetAsioDriver()) {
    // The servers running now, not those of the last refresh.
    if (auto* jack = dynamic_cast<CAsioDriver*>(asio))
      jack->RefreshDevices();
    // Counted after the refresh, so the names are listed under the indexes of the refreshed list.
    const int count = asio->GetDeviceCount();
    for (int i = 0; i < count; ++i)
      dialog.AddDeviceName(CAudioConfigurationDlg::kAsioList, asio->GetDeviceName(i));
  }
  dialog.m_nInputDevice = m_nAudioInId;
  dialog.m_nInputRate = m_nAudioInSampleRate;
  dialog.m_nInputBlock = m_nAudioInBufferSize;
  dialog.m_bRealTimeResampling = m_bRealTimeResampling;
  dialog.m_bAsio = m_bAsioDriver;
  // Cancel leaves the output stopped; the next Play starts it.
  if (dialog.DoModal() != IDOK)
    return;
  m_bRealTimeResampling = dialog.m_bRealTimeResampling;
  m_pAudioOutput->SetConfig(dialog.m_nOutputDevice, dialog.m_nOutputBlock, dialog.m_nOutputRate);
  m_nAudioInId = dialog.m_nInputDevice;
  m_nAudioInBufferSize = dialog.m_nInputBlock;
  m_nAudioInSampleRate = dialog.m_nInputRate;
  m_bAsioDriver = dialog.m_bAsio;
  const std::vector<platform::PcmDeviceName> inputs = platform::ListPcmInputs(CAudioDriver::kMaxDevices);
  // The input is stored as an index, but the rate check wants a name. With two inputs listed, 0
  // and 1 give their names, while -1 or 2 gives an empty name instead of reading outside the list.
  const std::string input = m_nAudioInId >= 0 && static_cast<size_t>(m_nAudioInId) < inputs.size()
                                ? inputs[static_cast<size_t>(m_nAudioInId)].strName
                                : std::string();
  std::string warning;
  // The check may return another rate than the one chosen. It runs before the save, so the
  // settings keep the rate that will be used.
  m_nAudioInSampleRate = CheckInputRate(input, m_nAudioInSampleRate, &warning);
  if (!warning.empty())
    AfxMessageBox(QString::fromStdString(warning));
  SaveSettingsOrSay();
  m_pAudioOutput->SelectDriver(m_bAsioDriver);
  if (!m_pAudioOutput->Start())
    ReportStartFailure();
  // The rate is asked for after the start, since the device may open at another rate than the one
  // configured. The analysis bars are brought to it as well.
  if (m_pVstHost)
    m_pVstHost->SetSampleRate(static_cast<float>(m_pAudioOutput->GetSampleRate()));
  SetAnalyzerSampleRate();
}

// Playback and the output stop before the dialog opens, and only OK starts the output again. After
// Cancel it stays stopped until something else starts it.
void CMainFrame::OnAudioOutRouting()
{
  if (!m_pAudioOutput)
    return;
  m_Transport.Stop();
  m_pAudioOutput->Stop();
  CAudioOutRoutingDlg dialog(this);
  if (CAudioDriver* driver = m_pAudioOutput->GetCurrentDriver()) {
    // A device may have more channels than the dialog has rows; the surplus ones are not listed.
    dialog.m_nChannelCount = std::min(driver->GetChannelCount(), CAudioOutRoutingDlg::kChannels);
    dialog.m_szDeviceName = driver->GetDeviceName(m_pAudioOutput->GetDeviceId());
    char name[CAudioDriver::kNameLength * 4] = {};
    for (int i = 0; i < dialog.m_nChannelCount; ++i) {
      // The buffer is shared by all passes, so it is emptied to keep the previous channel's name
      // out of this one. When the driver gives no name, the dialog keeps its own default.
      name[0] = '\0';
      if (driver->GetChannelName(i, name))
        dialog.m_szChannelNames[static_cast<size_t>(i)] = name;
    }
  }
  // All routes are copied, including those beyond the device's channel count, because OK writes
  // all of them back.
  for (int i = 0; i < CAudioOutRoutingDlg::kChannels; ++i)
    dialog.m_nRoutes[static_cast<size_t>(i)] = m_nRouting[static_cast<size_t>(i)].load();
  if (dialog.DoModal() != IDOK)
    return;
  for (int i = 0; i < CAudioOutRoutingDlg::kChannels; ++i)
    m_nRouting[static_cast<size_t>(i)] = dialog.m_nRoutes[static_cast<size_t>(i)];
  SaveSettingsOrSay();
  if (!m_pAudioOutput->Start())
    ReportStartFailure();
}

void CMainFrame::OnLoadSkin()
{
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(FiltersFromTable(QString::fromLatin1(kSkinFilter)));
  if (m_szSkinFileName != kNoSkin)
    dialog.setDirectory(FolderOf(QString::fromStdString(m_szSkinFileName)));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const std::string path = dialog.selectedFiles().front().toStdString();
  // Read first: a file that is no skin changes nothing, not even the name.
  if (!m_Skin.ReadSkin(path)) {
    AfxMessageBox(QStringLiteral("Unable to load file"));
    return;
  }
  // Must be set before ApplySkinBackground, which reads the bitmap from the file of this name.
  m_szSkinFileName = path;
  SaveSettingsOrSay();
  RedrawAllDocuments();
  ApplySkinBackground();
}

// Nothing is saved here: the reset reaches the settings file with the next command that writes it.
void CMainFrame::OnResetDefaultSkin()
{
  m_Skin.ResetToDefaults();
  m_szSkinFileName = kNoSkin;
  RedrawAllDocuments();
  m_wndMDIClient.ClearBackground();
}

void CMainFrame::OnEditorColors()
{
  CColorConfigurationDlg dialog(this, this);
  dialog.DoModal();
}

// Shared by the Help command and the update check. The check runs on a frame thread and therefore
// queues this call to the UI thread.
void CMainFrame::OpenWebSite()
{
  const char* url = res::LoadString(res::IDS_WEBSITE_URL);
  if (url)
    CHyperlinkStatic::OpenUrl(QUrl(QString::fromUtf8(url)));
}

void CMainFrame::OnWebSite()
{
  OpenWebSite();
}

void CMainFrame::CountStartForUpdate()
{
  CQuorvaneApp* app = App();
  if (!app)
    return;
  const CStartCount count = CountStart(app->GetProfileInt(kCounterSection, kCounterKey, 0));
  // Stored before the option is tested, so starts are counted even while the automatic check is
  // off.
  app->WriteProfileInt(kCounterSection, kCounterKey, count.nStore);
  if (!count.bCheck || !m_bAutoCheckForUpdate)
    return;
  StartFrameThread([this](std::stop_token stop) {
    // The delay is slept in short slices, so a closing frame, which waits for this thread, is held
    // up for about one slice at most. The steady clock keeps changes of the system time out of it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAutoCheckDelayMs);
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(CUrlFile::kSliceMs));
    if (!stop.stop_requested())
      CheckForUpdate(true, stop);
  });
}

// Asked for by the user, so it starts without the delay and also reports a failed connection or
// the lack of a new version.
void CMainFrame::OnCheckForUpdate()
{
  StartFrameThread([this](std::stop_token stop) { CheckForUpdate(false, stop); });
}

// Thread: a frame thread (the message boxes are shown on the UI thread).
void CMainFrame::CheckForUpdate(bool silent, std::stop_token stop)
{
  const CUpdateCheckResult result = CheckForUpdateText(GetUpdateCheckUrl(), stop);
  const QString caption = QStringLiteral("Quorvane");
  switch (result.result) {
  case EUpdateResult::Stopped:
    return;
  case EUpdateResult::NoConnection:
    if (!silent)
      AfxMessageBox(QStringLiteral("Checking for update: unable to connect to server"),
                    MB_OK | MB_ICONEXCLAMATION, caption);
    return;
  case EUpdateResult::NoNewVersion:
    if (!silent)
      AfxMessageBox(QStringLiteral("No new version"), MB_OK | MB_ICONINFORMATION, caption);
    return;
  case EUpdateResult::NewVersion:
    // The box can stay open for long, and the frame may have begun to close meanwhile. The stop
    // request is therefore tested again after the answer, before the web site is queued.
    if (AfxMessageBox(QString::fromStdString(result.strText), MB_OKCANCEL | MB_ICONINFORMATION, caption) == IDOK &&
        !stop.stop_requested())
      QMetaObject::invokeMethod(this, [this] { OpenWebSite(); }, Qt::QueuedConnection);
    return;
  }
}
