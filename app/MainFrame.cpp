/*
 * Builds the main window, its bars and its shared services, and carries commands from the menu to
 * them. The constructor reads the settings and sets up audio output, skin, plug-in host and
 * command maps; LoadFrame then loads the menu, places the window and lets OnCreate build the bars,
 * the timer and the idle thread. Bars are found by resource id through GetToolBar, which docking
 * and the View commands share. Functions that reach the documents go through the application's
 * document template and do nothing without one. Background work runs on threads that the frame
 * keeps in a list and joins once they have ended.
 */
#include "app/MainFrame.h"

#include <QApplication>
#include <stdexcept>
#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "analysis/AnalyzerBarWnd.h"
#include "analysis/LiveTap.h"
#include "app/HelpBar.h"
#include "app/MasterVolumeBar.h"
#include "app/VuMeterBar.h"
#include "app/QuorvaneApp.h"
#include "app/WindowPlacement.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "platform/ProgramFolder.h"
#include "res/Accelerators.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "state/FrameInfo.h"
#include "vst/VstBar.h"
#include "vst/VstHost.h"
#include "vst/ChainRun.h"
#include "vst/VstRackDlg.h"
#include "wave/Wave.h"

namespace {

constexpr const char* kBarStateSection = "QuorvaneState";
constexpr const char* kBarStateKey = "Layout";

// The View menu commands and the bars they show and hide.
struct CViewBar {
  unsigned nCommand;
  unsigned nBar;
};
constexpr CViewBar kViewBars[] = {
    {ID_VIEW_TOOLBAR, IDR_TOOLBAR_DEFAULT},
    {ID_VIEW_OPTION_TOOLBAR, IDR_TOOLBAR_OPTION},
    {ID_VIEW_PLAYER_TOOLBAR, IDR_TOOLBAR_PLAYER},
    {ID_VIEW_ZOOM_TOOLBAR, IDR_TOOLBAR_ZOOM},
    {ID_VIEW_PROCESS_TOOLBAR, IDR_TOOLBAR_PROCESS},
    {ID_VIEW_TOOLS_TOOLBAR, IDR_TOOLBAR_TOOLS},
    {ID_VIEW_MARKER_TOOLBAR, IDR_TOOLBAR_MARKER},
    {ID_VIEW_LOOP_TOOLBAR, IDR_TOOLBAR_LOOP},
    {ID_VIEW_AUTOMATION_TOOLBAR, IDR_TOOLBAR_AUTOMATION},
    {ID_VIEW_VST_TOOLBAR, IDD_VST_BAR},
    {ID_VIEW_VU_METER, IDD_VUMETER_BAR},
    {ID_VIEW_OUTPUT_VOLUME, IDD_MASTER_VOLUME_BAR},
};

// The cast is unchecked, so the application object has to be a CQuorvaneApp.
CQuorvaneApp* App()
{
  return static_cast<CQuorvaneApp*>(AfxGetApp());
}

} // namespace

// The order matters: the output exists before LoadSettings, which passes it the settings path and
// selects its driver. The skin name is used after the settings are read, and so is the tempo that
// CreateVstHost gives to the host.
CMainFrame::CMainFrame()
{
  // Settings path, then the settings over the constructor's defaults.
  m_strCfgPath = platform::JoinPath(platform::GetProgramFolders().strSettings, "quorvane.cfg");
  m_pAudioOutput = std::make_unique<CAudioOutput>(&CMainFrame::RenderCallback, this);
  m_Transport.SetOutput(m_pAudioOutput.get());
  LoadSettings();
  // The default "c:\" means no skin.
  if (m_szSkinFileName != "c:\\")
    m_Skin.ReadSkin(m_szSkinFileName);
  // The sample clipboard shared by all documents.
  m_pClipboardWave = std::make_unique<CWave>();
  CreateVstHost();
  m_nIdleThreadState = 0;
  CountStartForUpdate();
  MapOptionCommands();
  MapVstCommands();
  MapToolCommands();
  MapMidiCommands();
  MapRecordCommands();

  // The range covers a run of neighbouring ids; the main toolbar and the status bar are mapped one
  // by one below. An id in the range without a bar does nothing when run and shows as disabled.
  MapCommandRange(ID_VIEW_PROCESS_TOOLBAR, ID_VIEW_OUTPUT_VOLUME, [this](unsigned id) { OnViewBar(id); });
  MapUpdateRange(ID_VIEW_PROCESS_TOOLBAR, ID_VIEW_OUTPUT_VOLUME, [this](CCmdUI* ui) { OnUpdateViewBar(ui); });
  MapCommand(ID_VIEW_TOOLBAR, [this] { OnViewBar(ID_VIEW_TOOLBAR); });
  MapUpdate(ID_VIEW_TOOLBAR, [this](CCmdUI* ui) { OnUpdateViewBar(ui); });
  MapCommand(ID_VIEW_STATUS_BAR, [this] { OnViewBar(ID_VIEW_STATUS_BAR); });
  MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { OnUpdateViewBar(ui); });
  MapCommandRange(ID_SAMPLE_DISPLAY_SAMPLE, ID_SAMPLE_DISPLAY_TIME,
                  [this](unsigned id) { SetSampleDisplay(CTimeRulerBar::FormatForCommand(id)); });
  MapUpdateRange(ID_SAMPLE_DISPLAY_SAMPLE, ID_SAMPLE_DISPLAY_TIME, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(CTimeRulerBar::FormatForCommand(ui->m_nID) == m_nChildTimeFormat ? 1 : 0);
  });
  CTimeRulerBar::SetTimeFormatHost(this);
  MapEditCommands();
}

void CMainFrame::OnTimeFormatCommand(unsigned commandId)
{
  ExecuteCommand(commandId);
}

void CMainFrame::SetSampleDisplay(int format)
{
  // Formats run from 0 to 3; any other value leaves the display as it is.
  if (format < 0 || format > 3)
    return;
  m_nChildTimeFormat = format;
  // The time ruler, the selection and the position panes.
  constexpr unsigned kTimeTexts = 0xD0;
  if (CQuorvaneApp* app = App(); app && app->m_pDocTemplate)
    for (CDocument* document : app->m_pDocTemplate->GetDocuments())
      if (auto* target = dynamic_cast<CFrameInfoTarget*>(document))
        target->UpdateFrameInfo(kTimeTexts);
}

void CMainFrame::LoadSettings()
{
  if (m_pAudioOutput)
    m_pAudioOutput->LoadSettings(m_strCfgPath);
  ReadSettingsFile(m_strCfgPath);
  // The ASIO-style driver does not exist yet: the setting is kept, and
  // playback stays on the wave-out driver.
  if (m_pAudioOutput)
    m_pAudioOutput->SelectDriver(m_bAsioDriver && m_pAudioOutput->GetAsioDriver());
  // Comes after the settings file is read, so the list gets the stored count.
  if (CQuorvaneApp* app = App())
    app->ResizeRecentFileList(m_nMRUCount);
}

bool CMainFrame::SaveSettings()
{
  // Saved into a variable first, so the frame's own settings are written even when the output's
  // part fails. True means that both succeeded.
  const bool output = !m_pAudioOutput || m_pAudioOutput->SaveSettings(m_strCfgPath);
  return WriteSettingsFile(m_strCfgPath) && output;
}

bool CMainFrame::LoadFrame(unsigned resourceId)
{
  const char* strings = res::LoadString(res::IDS_DOC_TEMPLATE);
  QString title = QString::fromUtf8(strings ? strings : "Quorvane");
  // The template string has fields separated by line feeds, and the title is the first:
  // "Quorvane\nWave" would give "Quorvane".
  SetFrameTitle(title.section(QLatin1Char('\n'), 0, 0));
  setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.svg")));
  // Without a menu the frame fails here, before any bar, timer or thread exists.
  if (!LoadMenu(resourceId))
    return false;
  const auto accelerators = res::MainFrameAccelerators();
  SetAccelerators(std::vector<res::ACCEL>(accelerators.begin(), accelerators.end()));
  PreCreateWindow();
  return OnCreate() == 0;
}

void CMainFrame::PreCreateWindow()
{
  const CSavedPlacement saved = ReadSavedPlacement(App()->GetProfile());
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen, a work area of 1024 by 768 is assumed.
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect full = screen ? screen->geometry() : work;
  const auto restored =
      RestorePlacement(saved, {work.x(), work.y(), work.width(), work.height()},
                       {full.x(), full.y(), full.width(), full.height()}, kMinWindowWidth, kMinWindowHeight);
  if (restored) {
    setGeometry(restored->rect.x, restored->rect.y, restored->rect.width, restored->rect.height);
    // 3 starts the window maximized and 1 normal. The restored rectangle is set in both cases.
    m_nStartShowCommand = restored->bMaximized ? 3 : 1;
    return;
  }
  // Nothing usable saved: the window system places a window of a
  // comfortable size.
  resize(std::min(1024, work.width()), std::min(700, work.height()));
  m_nStartShowCommand = 1;
}

int CMainFrame::OnCreate()
{
  setAcceptDrops(true);

  // Status bar: the message pane and the three lock indicators.
  m_wndStatusBar = new QStatusBar(this);
  m_wndStatusBar->setObjectName(QStringLiteral("StatusBar"));
  m_pMessagePane = new QLabel(QStringLiteral("Ready"), m_wndStatusBar);
  m_wndStatusBar->addWidget(m_pMessagePane, 1);
  for (const char* name : {"CAP", "NUM", "SCRL"}) {
    auto* indicator = new QLabel(m_wndStatusBar);
    indicator->setObjectName(QString::fromLatin1(name));
    // The label starts empty, so its width is fixed in advance to the text "SCRL" plus 8 pixels.
    indicator->setMinimumWidth(indicator->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
    indicator->setAlignment(Qt::AlignCenter);
    m_wndStatusBar->addPermanentWidget(indicator);
  }
  setStatusBar(m_wndStatusBar);

  // Toolbars, in their creation order; a toolbar that fails is missing.
  for (unsigned id : {134u, 161u, 199u, 153u, 155u, 193u, 128u, 212u, 148u}) {
    // Finds the slot by the id's place in kToolBarIds, since the creation order above need not
    // match it. GetToolBar relies on the same index in both arrays.
    for (int i = 0; i < kToolBarCount; ++i)
      if (kToolBarIds[static_cast<size_t>(i)] == id)
        CreateToolBar(m_wndToolBar[static_cast<size_t>(i)], id);
  }

  // Dialog bars: the help bar (the VST, level-meter and master volume bars
  // join with their subsystems).
  auto* help = new CHelpBar(this);
  // A bar that could not be created is deleted and the member is not set, so docking has nothing
  // to place for it.
  if (CreateDialogBar(help, IDD_HELP_BAR))
    m_wndHelpBar = help;
  else
    delete help;
  CreateVstBar();
  CreateAnalysis();
  CreateMeterBars();

  // The default layout comes first and the saved one is laid over it, so a first start without a
  // saved state still has its bars in place. Both need the bars to exist already, because Qt's
  // restoreState matches existing bars by object name.
  DockBarsDefault();
  LoadBarState();

  m_wndMDIClient.SubclassWindow(GetMdiArea());

  // Plug-in editors draw in X windows of this thread, so their idle calls
  // come from a timer here rather than from a thread of their own.
  m_pVstIdleTimer = new QTimer(this);
  m_pVstIdleTimer->setInterval(kVstIdleMs);
  connect(m_pVstIdleTimer, &QTimer::timeout, this, [this] {
    // Tested at each tick, as the host may not have been created or may already be deleted.
    if (m_pVstHost)
      m_pVstHost->IdleTick();
  });
  m_pVstIdleTimer->start();
  ApplySkinBackground();
  // The idle thread counts as running from here, so the destructor's
  // handshake always reaches it.
  m_nIdleThreadState = 1;
  m_IdleThread = std::thread([this] { IdleThreadProc(); });
  // MIDI commands go to a window that exists.
  OpenMidiInputs();
  return 0;
}

void CMainFrame::CreateVstHost()
{
  try {
    m_pVstHost = new CVstHost;
  } catch (const std::exception&) {
    m_pVstHost = nullptr;  // another frame's host is still alive
    return;
  }
  m_pVstHost->SetBlockSize(4096);
  m_pVstHost->SetProductString("Quorvane");
  m_pVstHost->SetVendorString("Quorvane Team");
  // The output reports its real rate when it opens; until then the
  // host keeps its default.
  m_pVstHost->SetTempo(m_fVstBpm);
}

void CMainFrame::DeleteVstHost()
{
  // The timer stops first, so no idle call can reach a host that is being taken down. The plug-ins
  // are removed before the host, and the pointer is cleared so that a second call does nothing
  // more.
  if (m_pVstIdleTimer)
    m_pVstIdleTimer->stop();
  if (!m_pVstHost)
    return;
  m_pVstHost->RemoveAll();
  delete m_pVstHost;
  m_pVstHost = nullptr;
}

bool CMainFrame::CreateToolBar(QToolBar*& bar, unsigned id)
{
  // On failure the slot holds null, which GetToolBar passes on and docking skips.
  bar = CreateToolBarFromResource(id);
  if (!bar)
    return false;
  bar->setAllowedAreas(Qt::AllToolBarAreas);
  bar->setMovable(true);
  bar->setFloatable(true);
  return true;
}

bool CMainFrame::CreateDialogBar(CDialogBar* bar, unsigned id)
{
  if (!bar->Create(this, id))
    return false;
  // The master volume bar may dock just at the left and right edges; the others may dock on all
  // four.
  bar->setAllowedAreas(id == IDD_MASTER_VOLUME_BAR ? (Qt::LeftToolBarArea | Qt::RightToolBarArea)
                                                   : Qt::AllToolBarAreas);
  bar->setMovable(true);
  return true;
}

QToolBar* CMainFrame::GetToolBar(unsigned resourceId) const
{
  // The three dialog bars have members of their own and are looked up before the toolbar array.
  // The result is null for an unknown id and for a bar that was not created.
  if (resourceId == IDD_VST_BAR)
    return m_wndVstBar;
  if (resourceId == IDD_VUMETER_BAR)
    return m_wndVuMeterBar;
  if (resourceId == IDD_MASTER_VOLUME_BAR)
    return m_wndMasterVolumeBar;
  for (int i = 0; i < kToolBarCount; ++i)
    if (kToolBarIds[static_cast<size_t>(i)] == resourceId)
      return m_wndToolBar[static_cast<size_t>(i)];
  return nullptr;
}

QWidget* CMainFrame::GetBarOfCommand(unsigned commandId) const
{
  if (commandId == ID_VIEW_STATUS_BAR)
    return m_wndStatusBar;
  for (const CViewBar& entry : kViewBars)
    if (entry.nCommand == commandId)
      return GetToolBar(entry.nBar);
  return nullptr;
}

void CMainFrame::DockBarsDefault()
{
  // Docks the bars of one line in order and tells whether any was placed. The break goes before
  // the first bar that exists, not the first listed: for {null, B, C} with newRow set, the break
  // precedes B, and C follows on the same line.
  auto row = [this](Qt::ToolBarArea area, std::initializer_list<QToolBar*> bars, bool newRow) {
    bool placed = false;
    for (QToolBar* bar : bars) {
      if (!bar)
        continue;
      if (newRow && !placed)
        addToolBarBreak(area);
      addToolBar(area, bar);
      bar->show();
      placed = true;
    }
    return placed;
  };
  bool top =
      row(Qt::TopToolBarArea,
          {GetToolBar(IDR_TOOLBAR_DEFAULT), GetToolBar(IDR_TOOLBAR_OPTION), GetToolBar(IDR_TOOLBAR_MARKER),
           GetToolBar(IDR_TOOLBAR_LOOP), GetToolBar(IDR_TOOLBAR_AUTOMATION)},
          false);
  // The old value of top asks for a break just when an earlier line holds a bar. If every bar of
  // the first line were missing, this line would take its place without a break.
  top |= row(Qt::TopToolBarArea,
             {GetToolBar(IDR_TOOLBAR_PLAYER), GetToolBar(IDR_TOOLBAR_TOOLS), GetToolBar(IDR_TOOLBAR_PROCESS)},
             top);
  top |= row(Qt::TopToolBarArea,
             {GetAnalyzerBarOfTemplate(IDD_RMS_BAR), GetAnalyzerBarOfTemplate(IDD_SCOPE_BAR),
              GetAnalyzerBarOfTemplate(IDD_SPECTRUM_BAR), GetAnalyzerBarOfTemplate(IDD_PANNING_BAR)},
             top);
  const bool bottom = row(Qt::BottomToolBarArea, {GetToolBar(IDR_TOOLBAR_ZOOM), m_wndHelpBar}, false);
  // The VST bar gets a line of its own if the zoom or help bar was placed, otherwise it starts the
  // bottom area.
  row(Qt::BottomToolBarArea, {GetToolBar(IDD_VST_BAR)}, bottom);
  DockMeterBars();
}

void CMainFrame::SaveBarState() const
{
  // saveState returns binary data, while the profile stores text, hence the base64. The version is
  // checked again by restoreState, which refuses a layout saved under another number.
  const QByteArray state = saveState(kBarStateVersion).toBase64();
  App()->GetProfile().WriteProfileString(kBarStateSection, kBarStateKey, state.toStdString());
}

bool CMainFrame::LoadBarState()
{
  const std::string text = App()->GetProfile().GetProfileString(kBarStateSection, kBarStateKey, "");
  // False means that no stored layout was applied: none was saved, it decoded to nothing, or Qt
  // refused it.
  if (text.empty())
    return false;
  const QByteArray state = QByteArray::fromBase64(QByteArray::fromStdString(text));
  return !state.isEmpty() && restoreState(state, kBarStateVersion);
}

void CMainFrame::OnViewBar(unsigned commandId)
{
  QWidget* bar = GetBarOfCommand(commandId);
  if (!bar)
    return;
  // isVisibleTo tells whether the bar would show if the frame did. Plain isVisible would be false
  // for each bar while the frame itself is hidden, and the toggle would then go the wrong way.
  bar->setVisible(!bar->isVisibleTo(this));
}

void CMainFrame::OnUpdateViewBar(CCmdUI* pCmdUI)
{
  QWidget* bar = GetBarOfCommand(pCmdUI->m_nID);
  // A bar that does not exist gives a disabled, unchecked menu item.
  pCmdUI->Enable(bar != nullptr);
  pCmdUI->SetCheck(bar && bar->isVisibleTo(this) ? 1 : 0);
}

void CMainFrame::RedrawAllDocuments()
{
  if (CQuorvaneApp* app = App(); app && app->m_pDocTemplate)
    for (CDocument* document : app->m_pDocTemplate->GetDocuments())
      document->RedrawAllViews();
}

void CMainFrame::UpdateFrameWindow()
{
  repaint();
}

void CMainFrame::SetStatusText(const QString& text)
{
  if (m_pMessagePane)
    m_pMessagePane->setText(text);
}

QString CMainFrame::GetStatusText() const
{
  return m_pMessagePane ? m_pMessagePane->text() : QString();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
  CQuorvaneApp* app = App();
  // Any URL is accepted during the drag; dropEvent later picks out the local files.
  if (app && app->m_pDocTemplate && event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
  std::vector<std::string> files;
  // Web addresses are skipped without a message, so the list handed on may be empty.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile())
      files.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  OnDropFiles(files);
}

void CMainFrame::OnDropFiles(const std::vector<std::string>& files)
{
  CQuorvaneApp* app = App();
  if (!app)
    return;
  // The window comes to the front even when the list holds no file.
  activateWindow();
  for (const std::string& file : files)
    app->OpenDocumentFile(file);
}

// Runs body on a thread owned by the frame. Body should watch its stop token, because destroying a
// std::jthread requests a stop and then waits for the thread. It must not let an exception escape,
// which would end the program.
void CMainFrame::StartFrameThread(std::function<void(std::stop_token)> body)
{
  // Threads that have ended are joined here, so repeated checks leave
  // nothing behind.
  std::erase_if(m_FrameThreads, [](const CFrameThread& entry) { return entry.pDone->load(); });
  // Shared by the list entry and the thread, so the flag stays valid for both even when the vector
  // moves or erases its entries.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread([body = std::move(body), done](std::stop_token stop) {
    body(stop);
    *done = true;
  });
  m_FrameThreads.push_back({done, std::move(thread)});
}

size_t CMainFrame::GetRunningFrameThreadCount() const
{
  // Counts by flag rather than by list size, since ended threads stay in the list until the next
  // StartFrameThread.
  size_t running = 0;
  for (const CFrameThread& entry : m_FrameThreads)
    running += entry.pDone->load() ? 0 : 1;
  return running;
}
