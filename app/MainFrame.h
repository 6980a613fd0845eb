#pragma once

// CMainFrame: the MDI main window. It owns the program's long-lived
// services and its settings values (CMainFrameState), offered to the
// windows below the application through CMainFrameHost, the menus and
// accelerators of resource 128, the status bar, the nine toolbars, the
// dialog bars and the workspace background, and it stores the window's
// placement, the bar layout and the open documents at exit.
//
// Construction creates the output manager (m_pAudioOutput) and reads
// quorvane.cfg, the output manager's keys first; LoadFrame builds the window (placement
// from the profile, menus, bars, default docking, then the saved layout).
// Closing asks OnClose; the destructor writes the settings, stops the
// audio output and the frame's threads and removes the program's temporary
// files. The transport (MainFrameAudio.cpp) plays the active document
// through the output manager; the idle thread repaints the playing
// document while it plays and reports a lost output device. Recording
// and input monitoring (MainFrameRecord.cpp) capture from the input
// device; a stopped recording becomes a document.
//
// Thread: UI only, except the members of CMainFrameState that say otherwise.

#include <QLabel>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/QtClipboard.h"
#include "app/MDIClientWnd.h"
#include "document/TimeRulerBar.h"
#include "engine/AudioOutput.h"
#include "engine/MidiCommands.h"
#include "engine/Recorder.h"
#include "engine/WaveIn.h"
#include "engine/Transport.h"
#include "framework/MDIFrameWnd.h"
#include "platform/MidiIn.h"
#include "state/MainFrameHost.h"
#include "state/TransportHost.h"

class CAnalyzerBarWnd;
class CBlockRing;
class CDialogBar;
class CLiveTap;
class COscilloscope;
class CHelpBar;
class CMasterVolumeBar;
class CVuMeterBar;
class CVstHost;
class CVSTRack;
class CVstBar;
class CVstChainStep;
class QTimer;
class QStatusBar;
class QToolBar;

class CMainFrame : public CMDIFrameWnd,
                   public CMainFrameHost,
                   public CTimeFormatHost,
                   public CTransportHost {
  Q_OBJECT

public:
  static constexpr int kToolBarCount = 9;
  // The toolbars in member order.
  static constexpr std::array<unsigned, kToolBarCount> kToolBarIds = {128, 212, 134, 148, 153,
                                                                      155, 161, 199, 193};
  // The version of the saved bar layout.
  static constexpr int kBarStateVersion = 1;
  // The smallest window the window system keeps on screen.
  static constexpr int kMinWindowWidth = 136;
  static constexpr int kMinWindowHeight = 39;

  CMainFrame();
  ~CMainFrame() override;

  // Builds the window from resource 128; false when it cannot be made.
  bool LoadFrame(unsigned resourceId);
  // The show command the saved placement asks for (1 normal, 3 maximized).
  int GetStartShowCommand() const { return m_nStartShowCommand; }

  // --- Settings -------------------------------------------------------------
  // Reads quorvane.cfg and resizes the recent-file list.
  void LoadSettings();
  bool SaveSettings() override;

  // --- Time format ---------------------------------------------------------------
  // ChildTimeFormat for every time ruler and status pane.
  int GetChildTimeFormat() const override { return m_nChildTimeFormat; }
  // The time ruler's menu: the same commands as Options > Sample display.
  void OnTimeFormatCommand(unsigned commandId) override;
  // ChildTimeFormat = format (0..3), then every document's time ruler and
  // time panes are refreshed; the settings file is written later.
  void SetSampleDisplay(int format);

  // --- Services for documents and tools ----------------------------------------
  CMDIFrameWnd* GetFrameWnd() override { return this; }
  void RedrawAllDocuments() override;
  // Repaints the main window at once.
  void UpdateFrameWindow() override;
  // The main status bar's message pane.
  void SetStatusText(const QString& text) override;
  QString GetStatusText() const;

  // --- Audio output and transport (MainFrameAudio.cpp) -------------------------------
  // The output manager's fill callback: context is the main frame.
  // Thread: audio.
  static bool RenderCallback(void* context, float** channelBuffers, int* frames, int* channels);
  void Render(float** channelBuffers, int frames, int channels);
  int GetSourceChannel(int c, const CWave& wave) const { return m_Transport.GetSourceChannel(c, wave); }
  CTransportHost* GetTransportHost() override { return this; }
  // The transport operations on the active document. When the output does
  // not open: "Unable to start audio driver out" with the device and the
  // reason, and the transport stays stopped.
  void Play() override;
  void PlayFromStart() override;
  void Stop() override;
  void Pause() override;
  void Rewind() override;
  void FastForward() override;
  bool IsPlaying() const override { return m_Transport.IsPlaying(); }
  CTransport& GetTransport() { return m_Transport; }
  // Thread: UI. A lost output device: the transport stops, one message
  // names the device. True when there was one.
  bool CheckAudioDevice();
  // Asks where to write the JACK driver's report and writes it.
  void OnAsioTestFile();
  // Stops the output; a JACK server has no control panel of its own.
  void OnAsioControlPanel();
  // Options > Audio configuration: stops the transport and the output,
  // runs the dialog, on OK stores and saves its values (an input rate the
  // capture device refuses is replaced, with a warning) and starts the
  // selected output again.
  void OnAudioConfiguration();
  // Options > Audio out routing: the routing table of the current driver's
  // outputs; on OK stored, saved, and the output starts again.
  void OnAudioOutRouting();
  // The idle thread's body; it starts at the end of window creation and
  // ends when the destructor sets m_nIdleThreadState to 2.
  void IdleThreadProc();

  // --- Recording and input monitoring (MainFrameRecord.cpp) ------------------
  // The timers of a recording: the caption blink and Record during's count.
  static constexpr int kRecordBlinkTimer = 89775;
  static constexpr int kRecordDuringTimer = 123876;
  static constexpr int kRecordTimerMs = 1000;
  // Opens the input device AudioInId with the input settings and starts
  // its capture thread; "Unable to start audio driver in" and false when
  // it does not open. True at once when it is already running.
  bool OpenAudioIn();
  // Stops and joins the capture thread, then frees the input buffer.
  // Safe to call when the input is closed.
  void CloseAudioIn();
  bool IsAudioInOpen() const { return m_pWaveIn->GetState() == 0; }
  // The input callback: the peaks the level meter reads, the input tap,
  // the recorder. Thread: audio (no locks, no allocation, no Qt)
  static void OnAudioIn(void* frame, const int* blockInfo);
  // Starts recording, or stops it and brings the recording in: a new
  // document "record.wav", or the active document at a marker before its
  // last frame (as one undo step).
  void ToggleRecord();
  void OnRecord() { ToggleRecord(); }
  void OnMonitorInput();
  // Record > Record during: the dialog, then a recording that stops at
  // the first tick past the duration.
  void OnRecordDuring();
  // The two recording timers' ticks.
  void OnRecordTimer(int timerId);
  // Thread: idle. A failed input device (or a recording file that can no
  // longer be written) posts one stop to the UI thread per failure.
  void CheckAudioInput();
  // Options > Audio configuration: recording and monitoring end and the
  // input is closed before the dialog's values can change it.
  void StopAudioInForConfiguration();
  // At exit: a recording that was not taken in ends, the input closes.
  void CloseAudioInForExit();
  // The name a recording that could not be taken in is kept under: outside
  // the exit sweep's pattern, in the same folder.
  static std::string KeptRecordingPath(const std::string& path);
  engine::CWaveIn& GetWaveIn() { return *m_pWaveIn; }
  engine::CRecorder& GetRecorder() { return *m_pRecorder; }
  int GetRecordDuration() const { return m_RecordDuring.GetDuration(); }
  int GetRecordElapsed() const { return m_RecordDuring.GetElapsed(); }
  bool IsRecordTimerActive(int timerId) const;
  // Whether button 32820 of toolbar 134 is highlighted.
  bool IsRecordButtonHighlighted();

  // --- Bars ----------------------------------------------------------------------
  QToolBar* GetToolBar(unsigned resourceId) const;
  // The bar a View menu command shows and hides, or null when that bar
  // does not exist.
  QWidget* GetBarOfCommand(unsigned commandId) const;
  CHelpBar* GetHelpBar() const { return m_wndHelpBar; }
  QStatusBar* GetStatusBar() const { return m_wndStatusBar; }
  CMDIClientWnd& GetMDIClient() { return m_wndMDIClient; }
  void DockBarsDefault();
  void SaveBarState() const;
  bool LoadBarState();

  // --- Shut-down ----------------------------------------------------------------
  void SaveWindowPlacement() const;
  void SaveOpenDocuments() const;
  void DeleteTempFiles() const;
  void DeleteRecordingFiles() const;

  // Opens each file dropped on the window as a document.
  void OnDropFiles(const std::vector<std::string>& files);

  // --- Editing (MainFrameEdit.cpp) ---------------------------------------------------
  // A new document "paste.wav" holding the sample clipboard.
  void OnPasteInNewFile();
  // A new document "paste from clipboard.wav" from the system clipboard's
  // wave data; nothing without any, "Unable to read the audio on the
  // clipboard" and no document when it cannot be read.
  void OnPasteFromClipboardAsNew();

  // --- Options, skins and the update check (MainFrameOptions.cpp) -----------
  // SaveSettings after a user's action: "Unable to save file" when the
  // file could not be written (memory keeps the values).
  bool SaveSettingsOrSay();
  // The picture of the skin file SkinFileName becomes the workspace's
  // background, or the plain colour when it carries none.
  void ApplySkinBackground();
  // The start counter of the automatic update check (every fifth start).
  void CountStartForUpdate();
  // The check on a worker thread; silent shows only a new version.
  void CheckForUpdate(bool silent, std::stop_token stop);
  void OnCheckForUpdate();
  void OnEditorConfiguration();
  // Tools > Delay calculator ("Delay calculator"/"Bpm" in and out) and
  // Tools > Note frequency calculator (MainFrameTools.cpp).
  void OnDelayCalculator();
  void OnNoteFrequencyCalculator();
  // Tools > Batch processor with the "Batch Processor" profile section
  // (folders default to the home folder).
  void OnBatchProcessor();
  void OnLoadSkin();
  void OnResetDefaultSkin();
  void OnEditorColors();
  void OnWebSite();
  // Opens WebSiteUrl.
  void OpenWebSite();

  // Runs a thread that belongs to the frame (the idle thread, update
  // checks): the destructor asks it to stop and waits for it before any
  // member it may use is destroyed. While the frame waits, message boxes
  // the thread asks for answer IDCANCEL without showing.
  void StartFrameThread(std::function<void(std::stop_token)> body);
  // Threads started and not yet joined, and those of them still running.
  size_t GetFrameThreadCount() const { return m_FrameThreads.size(); }
  size_t GetRunningFrameThreadCount() const;

  // --- VST ---------------------------------------------------------------------
  // The one plug-in host, from construction to the destructor, which
  // empties it; its editors and plug-ins get their idle calls from a 50 ms
  // timer on this thread. Null only when another host already exists.
  CVstHost* m_pVstHost = nullptr;
  static constexpr int kVstIdleMs = 50;

  // --- VST rack and commands (MainFrameVst.cpp) ------------------------------
  // The rack exists from construction (the render routine and the offline
  // apply ask its chain); its window is built on the first "VST Rack".
  CVSTRack* GetVstRack() const { return m_pVstRack.get(); }
  CVstBar* GetVstBar() const { return m_wndVstBar; }
  void OnVstRack();
  // The bar's "Processing" box; the menu entry also sets the box.
  void OnVstProcessing();
  void OnToolsVstProcessing();
  // The rack's chain on the active document's selection (or whole file)
  // as one undo step.
  void OnApplyVst();

  // --- Live analysis (MainFrameAnalysis.cpp) ------------------------------------
  // The four analysis bars in the render order: scope, spectrum, RMS,
  // panning (null where a bar could not be made).
  static constexpr int kAnalyzerBarCount = 4;
  static constexpr int kAnalysisTimerMs = 20;
  CAnalyzerBarWnd* GetAnalyzerBar(int index) const { return m_ppAnalyzerBars[static_cast<size_t>(index)]; }
  // The bar of a template (263 to 266), or null.
  CAnalyzerBarWnd* GetAnalyzerBarOfTemplate(unsigned templateId) const;
  // Each bar gets the rate the output runs at (or is set to).
  void SetAnalyzerSampleRate();
  // Tools > Input oscilloscope and Tools > Output oscilloscope: one more
  // window each time; the new window, or null when it cannot be made.
  COscilloscope* OnInputOscilloscope();
  COscilloscope* OnOutputOscilloscope();
  // The oscilloscopes open now.
  std::vector<COscilloscope*> GetOscilloscopes() const;
  // The 20 ms timer's body: the waiting blocks through the bars, which
  // repaint when they refreshed, and the taps drained to their newest.
  void AnalysisTick();
  CBlockRing* GetOutputTap() const { return m_pOutputTap.get(); }
  QTimer* GetAnalysisTimer() const { return m_pAnalysisTimer; }
  // --- MIDI remote control (MainFrameMidi.cpp) ----------------------------------
  // The handler of every open MIDI input: a Control Change whose
  // controller number matches rows of the command table posts their
  // commands to this thread (next window included; nothing waits), and
  // the volume row sets the master gain (data2 / 127) and then posts
  // OnMasterVolumeChanged. context is the main frame. No exception leaves.
  // Thread: MIDI.
  static void OnMidiIn(void* context, uint8_t* status, uint8_t* data1, uint8_t* data2, uint32_t* time);
  // The inputs named under "MidiIn" in quorvane.cfg, opened once the
  // window exists; "Unable to start midi in driver" for each that fails.
  void OpenMidiInputs();
  // Stops and closes every input; their commands already posted are
  // dropped.
  void CloseMidiInputs();
  // Options > Midi configuration: the dialog; on OK the chosen inputs are
  // (re)opened, the others closed, the controller numbers taken and the
  // settings written.
  void OnMidiConfiguration();
  // The master volume changed elsewhere (MIDI): the bar follows.
  void OnMasterVolumeChanged();
  platform::CMidiIn& GetMidiIn(int n) { return m_MidiIn[static_cast<size_t>(n)]; }

  // --- Level meter and master volume (MainFrameMeters.cpp) -------------------------
  CVuMeterBar* GetVuMeterBar() const { return m_wndVuMeterBar; }
  CMasterVolumeBar* GetMasterVolumeBar() const { return m_wndMasterVolumeBar; }
  // Monitoring was switched on or off: the level meter shows the input
  // peaks while monitoring, else the output peaks, and its clip
  // indicators are cleared.
  void OnMeterSourceChanged();

protected:
  bool OnClose() override;
  QMenu* createPopupMenu() override { return nullptr; }
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // The editing commands and the system clipboard (installed here).
  void MapEditCommands();
  void UninstallClipboard();
  std::unique_ptr<CQtClipboard> m_pQtClipboard;
  void PreCreateWindow();
  int OnCreate();
  bool CreateToolBar(QToolBar*& bar, unsigned id);
  bool CreateDialogBar(CDialogBar* bar, unsigned id);
  void OnViewBar(unsigned commandId);
  void OnUpdateViewBar(CCmdUI* pCmdUI);
  void StopFrameThreads();
  // The message of a transport operation whose output did not open.
  void ReportStartFailure();
  // After a transport operation: the plug-ins run at the rate the output
  // really opened at.
  void SyncPluginRate();
  void CreateVstHost();
  void DeleteVstHost();
  void MapOptionCommands();
  void MapVstCommands();
  void CreateVstBar();
  void DeleteVstRack();
  void MapToolCommands();
  // Rings, bars, commands and timer, made in OnCreate before the default
  // docking; deleted by the destructor after the output stopped, the
  // oscilloscopes first.
  void CreateAnalysis();
  void DeleteAnalysis();
  COscilloscope* OpenOscilloscope(bool output);
  void CreateMeterBars();
  void DockMeterBars();
  void MapMeterCommands();
  void MapMidiCommands();
  // Posts a MIDI command's work to this thread; dropped once the inputs
  // are closed. Thread: MIDI.
  template <typename Work> void PostMidiWork(Work work);

  CMDIClientWnd m_wndMDIClient;
  QStatusBar* m_wndStatusBar = nullptr;
  QLabel* m_pMessagePane = nullptr;
  CHelpBar* m_wndHelpBar = nullptr;
  std::array<QToolBar*, kToolBarCount> m_wndToolBar{};
  int m_nStartShowCommand = 1;
  QTimer* m_pVstIdleTimer = nullptr;
  std::unique_ptr<CVSTRack> m_pVstRack;
  CVstBar* m_wndVstBar = nullptr;
  CVuMeterBar* m_wndVuMeterBar = nullptr;
  CMasterVolumeBar* m_wndMasterVolumeBar = nullptr;
  // The controller numbers the MIDI thread matches (a copy of
  // m_MidiCommands' numbers), before the inputs that read it.
  engine::CMidiCommandMap m_MidiMap;
  std::array<platform::CMidiIn, kMidiInputs> m_MidiIn;
  // Whether posted MIDI commands still run. Thread: UI only.
  bool m_bMidiCommandsLive = false;
  std::unique_ptr<CVstChainStep> m_pVstStep;
  // The render routine's step 4. Thread: audio
  static void VstRenderStep(void* context, float* const* buffers, int frames, int channels, double samplePos,
                            bool playing);
  struct CFrameThread {
    std::shared_ptr<std::atomic<bool>> pDone;
    std::jthread thread;
  };
  std::vector<CFrameThread> m_FrameThreads;

  std::array<CAnalyzerBarWnd*, kAnalyzerBarCount> m_ppAnalyzerBars{};
  // Analysis ring and output tap: written by the render routine, read
  // by AnalysisTick; the input tap (m_InputTap) by the capture thread.
  std::unique_ptr<CBlockRing> m_pAnalysisRing;
  std::unique_ptr<CBlockRing> m_pOutputTap;
  std::unique_ptr<CLiveTap> m_pOutputLive;
  std::unique_ptr<CLiveTap> m_pInputLive;
  QTimer* m_pAnalysisTimer = nullptr;
  std::vector<COscilloscope*> m_Oscilloscopes;

  // The transport before the output manager: the output (and its driver
  // thread, which renders through the transport) goes first.
  CTransport m_Transport{*this, nullptr};

public:
  std::unique_ptr<CAudioOutput> m_pAudioOutput;

private:
  // Recording: the capture device, the recorder and the block they share.
  // The capture thread uses the buffer and the recorder until
  // CloseAudioIn has joined it.
  void MapRecordCommands();
  void StopRecording();
  void BringInRecording(const std::string& path, long frames, int rate, int bits);
  void KeepRecordingAfterFailure(const std::string& path);
  void StopInputAfterFailure();
  void SetRecordButtonHighlight(bool on);
  std::unique_ptr<float[]> m_pInputBuffer;
  int m_nInputBufferFrames = 0;
  std::unique_ptr<engine::CRecorder> m_pRecorder = std::make_unique<engine::CRecorder>();
  std::unique_ptr<engine::CWaveIn> m_pWaveIn = std::make_unique<engine::CWaveIn>();
  int m_nRecordRate = 44100;
  int m_nRecordBits = 16;
  bool m_bRecordBlink = false;
  engine::CRecordDuring m_RecordDuring;
  QTimer* m_pRecordBlinkTimer = nullptr;
  QTimer* m_pRecordDuringTimer = nullptr;
  std::atomic<bool> m_bInputFailurePosted{false};

  // One repaint request of the idle thread waits on the UI thread at most.
  std::thread m_IdleThread;
  std::atomic<bool> m_bIdleRedrawPosted{false};
  std::atomic<bool> m_bDeviceCheckPosted{false};
};
