#pragma once

// CQuorvaneDoc: the document of one open audio file. It owns the file's
// sound (CWave), its display and editing state (CSampleEditor) and its undo
// stack (CUndoManager), remembers which format the file came from, keeps
// the play position and play cursor the render routine reads and writes,
// and is the entry of every command that changes the sound.
//
// Every command closes with the same operations: SaveUndo before the
// change, the editor's peak rebuild, RedrawAllViews, UpdateFrameInfo,
// AddHistory and the modified flag. Changes of sample data, frame count or
// channel layout happen under the main frame's sample-data lock
// (GetSampleLock); message boxes are never shown while it is held.
//
// Loading (QuorvaneDocLoad.cpp) reads into a scratch sound and hands it
// over only when a reader succeeded; saving and the exports are in
// QuorvaneDocSave.cpp.
//
// Thread: UI only, except what CPlaybackDocument gives the render routine
// (the sound under the sample-data lock, the play position and play
// cursor, the editor's cursor and selection: atomics).

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "document/SampleEditor.h"
#include "document/UndoManager.h"
#include "engine/PlaybackDocument.h"
#include "dsp/DspResult.h"
#include "framework/Document.h"
#include "state/FrameInfo.h"
#include "state/LastOpened.h"
#include "state/SoundDocument.h"
#include "wave/Wave.h"

class CChildFrame;
class CHistoryDlg;
class CCmdUI;
class CMainFrameHost;
class CTransportHost;
class CQuorvaneView;
class QWidget;

// The format a document was loaded from or last saved as.
enum AudioFileType {
  kFileNew = 0, // new document, recording, paste as new, raw binary import
  kFileMp3 = 1, // also MPEG audio inside a WAV container
  kFileWav = 2,
  kFileIff = 3,
  kFileAiff = 4,
  kFileS1000 = 5,
  kFileAu = 6,
  kFileVox = 7,
  kFileOggVorbis = 8,
  kFileWavPack = 9,
};

class CQuorvaneDoc : public CDocument,
                     public CLastOpenedState,
                     public CFrameInfoTarget,
                     public CSoundDocument,
                     public CPlaybackDocument {
public:
  // What UpdateFrameInfo refreshes, in the order it does so.
  static constexpr unsigned kInfoBits = 0x001;
  static constexpr unsigned kInfoChannels = 0x002;
  static constexpr unsigned kInfoScrollBar = 0x004;
  static constexpr unsigned kInfoChannelBar = 0x008;
  static constexpr unsigned kInfoTimeRuler = 0x010;
  static constexpr unsigned kInfoZoom = 0x020;
  static constexpr unsigned kInfoSelection = 0x040;
  static constexpr unsigned kInfoPosition = 0x080;
  static constexpr unsigned kInfoRate = 0x100;
  // After a load and a restore (all but the position), and for a new sound.
  static constexpr unsigned kInfoAfterLoad = 0x17F;
  static constexpr unsigned kInfoNewDocument = 0x177;

  // The processing code that multiplies the volume envelope into the samples.
  static constexpr int kProcessApplyVolume = 32;

  // The version chunk every saved WAV carries once.
  static constexpr size_t kVersionChunkSize = 32;

  CQuorvaneDoc();
  ~CQuorvaneDoc() override;

  // --- Framework hooks ---------------------------------------------------------
  // A sound made by CWave::Create (new file, recording, paste as new):
  // named "new.wav", every channel enabled, fitted to the first view.
  bool OnNewDocument() override;
  // The framework's check that the file opens, then LoadFile.
  bool OnOpenDocument(const std::string& path) override;
  // Before the document closes: false keeps it open.
  bool SaveModified() override;
  // While a worker runs, the document's own commands are greyed and refused.
  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

  // The sound that File > New, the binary import and the other commands
  // that make documents fill before the document shows.
  CWave& GetSound() override { return m_Wave; }
  CQuorvaneDoc* GetQuorvaneDoc() override { return this; }

  // --- Operations every command uses ---------------------------------------------
  // Pushes an undo record of kind 1..8 before the change it guards. A record
  // whose temporary file could not be written is dropped with a warning;
  // false when nothing was pushed (the change then cannot be undone).
  bool SaveUndo(int kind);
  // The document's status text, then a new last line of the History list.
  void AddHistory(const QString& text);
  // The message pane of every view's child frame.
  void SetStatusText(const QString& text);
  QString GetStatusText() const;
  // Repaints every view from its picture.
  void RedrawAllViews() override;
  // Refreshes the panes and bars the kInfo bits select, for every view.
  void UpdateFrameInfo(unsigned flags) override;

  // --- What the render routine and the transport use (CPlaybackDocument) ---
  // The play position (SetPlayPosition: a request the next rendered block
  // starts from) and the play cursor are CPlaybackDocument's.
  const CWave& GetPlaybackWave() const override { return m_Wave; }
  std::recursive_mutex* GetDocumentLock() override { return &GetSampleLock(); }
  int GetEditorCursor() const override { return m_SampleEditor.GetCursorPosition(); }
  void SetEditorCursor(int frame) override { m_SampleEditor.SetCursorPosition(frame); }
  int GetSelectionStart() const override { return m_SampleEditor.m_nSelStart; }
  int GetSelectionStop() const override { return m_SampleEditor.m_nSelStop; }
  void SetSelection(int start, int stop) override
  {
    m_SampleEditor.m_nSelStart = start;
    m_SampleEditor.m_nSelStop = stop;
  }
  // The cursor is back at the play cursor: centre the view on it when it
  // is out of sight, repaint, refresh the scroll bar.
  void OnTransportStopped() override;

  // The lock of this document's samples: its edits and workers hold it,
  // the render routine tries it while this document plays. The main
  // frame's shared lock only guards which document plays.
  std::recursive_mutex& GetSampleLock() { return m_csOwnLock; }
  CQuorvaneView* GetFirstQuorvaneView() const;
  CChildFrame* GetFirstChildFrame() const;
  // The window that owns the document's dialogs: the main frame.
  QWidget* GetOwnerWindow() const;

  // --- Loading (QuorvaneDocLoad.cpp) ---------------------------------------------
  // True when some reader accepted the file; a file that no reader takes
  // leaves the document exactly as it was ("Unable to load file" and the
  // path).
  bool LoadFile(const std::string& path);
  // Tries the readers in their order on scratch; true with type set when
  // one succeeded. Messages of missing codec libraries are shown here.
  static bool ReadWithReaders(const std::string& path, CWave& scratch, int& type);
  // A token counts as the extension when it occurs in the lower-case path
  // at or after its last '.'.
  static bool HasExtensionToken(const std::string& lowerPath, const char* token);
  void OnReloadFromFile();

  // --- Analysis (QuorvaneDocAnalysis.cpp) ------------------------------------
  void MapAnalysisCommands();
  void OnStatistics();
  void OnProperties();
  void On3DSpectrumAnalysis();
  void OnSonogram();
  // The sonogram and 3D windows keep a pointer to m_Wave: they go first.
  void CloseAnalysisWindows();

  // --- Saving and exporting (QuorvaneDocSave.cpp) ----------------------------------
  // In place for a WAV document, else SaveAs. False when nothing was written
  // (failure or a cancelled dialog).
  bool Save();
  bool SaveAs();
  void OnFileSave() { Save(); }
  void OnFileSaveAs() { SaveAs(); }
  void OnSaveSelectionAs();
  void OnExportRegions();
  void OnExportText();
  void OnExportRawBinary();
  void OnExportMp3();
  // The export-regions base: the path cut at the last '.' of its file
  // name (a '.' in a folder name is not an extension).
  static std::string RegionBase(const std::string& path);
  // The files ExportMarkerRegions would write for base.
  std::vector<std::string> RegionFileNames(const std::string& base) const;

  // --- Processing (QuorvaneDocSynthesis.cpp) ------------------------------------------
  // Tools > Synthesis > Simple: the synthesis dialog with the last values of
  // the "Synthesis" profile section, then the waveform written into the
  // sound (undo kind 6: it may change the length).
  void OnSynthesis();
  // --- Clipboard and range edits (QuorvaneDocEdit.cpp) ----------------------------------
  // On the selection (S, E, either order, both included) and the cursor;
  // the sample clipboard is the main frame's. After Paste and Paste and
  // mix the selection is the pasted frames.
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnPasteAndMix();
  void OnTrimCrop();
  void OnEditDelete();
  void OnInsertSilenceStart();
  void OnInsertSilenceEnd();
  void OnInsertSilenceCustom();
  // frames of silence before frame position (position may equal the frame
  // count); false, leaving no trace, when nothing was inserted.
  bool InsertSilence(int64_t position, int64_t frames);
  // SaveUndo with an explicit frame range (CUndoManager::PushUndo).
  bool SaveUndo(int kind, int rangeStart, int rangeLength);
  // The main frame's sample clipboard, or null without a main frame.
  CWave* GetClipboardWave() const;
  // The bytes the system says it can still give (MemAvailable); a test
  // may put a function of its own here. -1: unknown, no limit.
  static int64_t (*s_pfnAvailableMemory)();

  // --- Undo and History --------------------------------------------------------------
  void OnEditUndo();
  void OnHistory();

  // --- Transport, navigation and selection (QuorvaneDocNavigate.cpp) ---------------------
  // Play, Space, Stop, Play from start, Pause, Rewind, Fast forward: handed
  // to the transport host; nothing without one.
  void OnTransport(unsigned id);
  // The seven transport commands are enabled only while a transport host
  // exists; Play shows pressed while it plays.
  void OnUpdatePlay(CCmdUI* ui);
  void OnNavigate(unsigned id);
  void OnSelect(unsigned id);
  void OnSetSelectionRange();
  // The transport the commands use: the one set here, else the main
  // frame's (null while no audio output exists).
  CTransportHost* GetTransportHost() const;
  void SetTransportHost(CTransportHost* host) { m_pTransportHost = host; }

  // --- Markers, loops and volume automation (QuorvaneDocMarkers.cpp) ----------------------
  // One of the nineteen edits of markeredit::Kind with its kind-8 record,
  // its History label, the redraw and the modified flag; the envelope kinds
  // under the sample-data lock. False, leaving no trace, when the edit
  // would change nothing.
  bool EditMarkers(int kind);
  void OnLoopProperties();
  void OnPasteAndMixAtMarker();
  void OnCopyMarkers();
  void OnPasteMarkers();
  // Tab, Shift+Tab and the loop-end jumps: the editor's move, then the play
  // cursor and position follow.
  void OnGoToMarker(unsigned id);
  void OnSelectLoop();
  void OnAutomation(unsigned id);
  void OnUpdateAutomation(CCmdUI* ui);
  void OnAutomationPoint(unsigned id);
  // Back to "nothing picked" (-1) once a pop-up command has used them.
  void ResetPicked();

  // --- Processing (QuorvaneDocProcess.cpp) -------------------------------------------------
  // Runs one processing code of the table (its range rule, undo record,
  // worker under the sample-data lock, label, peaks and redraw); false for
  // a code the table does not hold or a range rule that ends the command.
  bool Process(int code);
  // The menu range 34000..34040: the table's codes, the custom normalize
  // and the channel conversions.
  void OnProcessCommand(unsigned id);
  // Modes 0..11 of the channel conversions (kind-6 record).
  bool ConvertChannels(int mode);
  void OnNormalizeCustom();
  void OnVolumeCustom();
  void OnTruncateCustom();
  void OnSwapChannels();
  // Code 25 or 26, refused with a message when the sound has no loop.
  void CrossfadeLoop(int code);

  // --- Rate, pitch, bit depth and trim (QuorvaneDocConvert.cpp) ---------------------
  void OnResample();
  void OnPitchShift();
  void OnPitchShiftFft();
  void OnBitDepthConverter();
  // Trims the frames below level (dB) at both ends (kind-6 record).
  void AutoTrim(float level);
  void OnAutoTrimCustom();

  // --- The Effects filters and the gapper (QuorvaneDocFilters.cpp) --------------------
  void OnMovingAverageFilter();
  void OnRcFilter();
  void OnChebyshevFilter();
  void OnHighPerformanceFilter();
  void OnBandPassFilter();
  void OnGapper();

  // --- Region, marker and silence tools (QuorvaneDocRegions.cpp) ----------------------
  void AutoDetectRegion(float level, float duration, int position);
  void OnAutoDetectRegionCustom();
  void RemoveSilences(float level, float duration);
  void OnSilenceRemoverCustom();
  void OnSetMarkerAtBpm();
  void OnAutoSliceRegion();
  void OnScrambleRegion();
  void OnSetNRegions();
  // Tools > BPM Calculator on the selection ("Select file part first").
  void OnBpmCalculator();

  // --- The runner of the commands that change samples (QuorvaneDocRunner.cpp) ----------
  // Runs work on a worker thread that holds the sample-data lock while the
  // UI thread waits; past 0.3 s a modal progress window shows, with Cancel
  // when cancellable (its button asks the work's cancel query through the
  // sound's progress callback). Meanwhile the document's commands are
  // refused and the document does not close. The work's result.
  DspResult RunWorker(const std::function<DspResult()>& work, bool cancellable);
  bool IsWorking() const { return m_bWorking; }
  // Asks the running work to stop at its next block.
  void RequestCancel() { m_bCancelRequested = true; }
  // Ends a command whose record was pushed and whose work was cancelled or
  // failed: the sound back from that record under the lock, the record
  // dropped, peaks and views rebuilt; no History line, the modified flag
  // as it was.
  void RestoreFromRecord();
  // Called on the worker thread at every progress report with the
  // fraction, before the cancel query is asked (tests use it).
  std::function<void(float)> m_WorkerProbe;

  // --- The documents of the previous run ----------------------------------------------
  void GetLastOpenedState(CLastOpenedDocument& state) const override;
  // Restores the view state, brought into the file's range.
  void SetLastOpenedState(const CLastOpenedDocument& state) override;

  // --- Fields ------------------------------------------------------------------------
  std::unique_ptr<CHistoryDlg> m_pHistoryDlg;
  int m_nFileType = kFileNew;
  CMainFrameHost* m_pMainFrame = nullptr;
  CSampleEditor m_SampleEditor;
  CWave m_Wave;
  CUndoManager m_UndoManager;
  // What the view picked before its pop-up menu, -1 for nothing.
  int m_nPickedAutomationChannel = -1;
  int m_nPickedAutomationPoint = -1;
  int m_nPickedItem = -1;

private:
  // Writes the whole sound as WAV: the padding frame of an odd 8- or 24-bit
  // sound is added under the sample-data lock, the file goes through a
  // temporary file renamed over path. 0 or -1.
  int WriteWavFile(const std::string& path);
  // The first view's client rectangle as the editor takes it.
  EditorRect FirstViewRect() const;
  // The command maps of the navigation and marker files.
  void MapNavigateCommands();
  void MapMarkerCommands();
  void MapEditCommands();
  // Copy's two steps; false when nothing was copied.
  bool CopySelection();
  // False, after "Not enough memory", when growing by frames would pass
  // the memory available or the frame limit.
  bool HasMemoryFor(int64_t frames);
  // Selection, cursor and play cursor at frame - 1, at least 0.
  void CollapseSelectionBefore(int64_t frame);
  // Peaks, panes (info, 0: none), views, History label and modified flag
  // after a change of the samples.
  void AfterLengthChange(unsigned info, const QString& label);

  void MapProcessCommands();
  void MapConvertCommands();
  void MapFilterCommands();
  void MapRegionCommands();
  // What a command that changes samples asks of RunRecorded.
  struct CRecordedRun {
    int nKind = CUndoManager::kWholeData; // the record pushed before the work
    QString strLabel;                     // its History line
    unsigned nInfo = 0;                   // panes refreshed afterwards (UpdateFrameInfo); 0 for none
    // A refusal that changed nothing still ends as the command did (label,
    // flag) when true; when false it drops the record and shows pszFailure.
    bool bRefusalKeepsLabel = false;
    const char* pszFailure = nullptr;     // null: no message
    // The work is short and runs on the UI thread under the sample-data
    // lock, with no progress window and no Cancel (the edits).
    bool bDirect = false;
    // With nRangeLength >= 0 the record saves these frames (SaveUndo with a
    // range) in place of the ones the selection gives.
    int nRangeStart = 0;
    int nRangeLength = -1;
    // The editor's state once the work is done, before the peaks (null:
    // none).
    std::function<void()> afterWork = {};
  };
  // The sequence every such command shares: the record, the work through
  // the runner (cancellable when the record was written), then either the
  // peaks, panes, redraw, History line and modified flag, or, for Cancel,
  // the sound restored from the record with no trace, or, for a refusal,
  // the record dropped and the failure message. True when the command took
  // effect.
  bool RunRecorded(const CRecordedRun& run, const std::function<DspResult()>& work);
  // RunRecorded on the whole sound with a kind-1 record; failure is the
  // message when the work could not run (null: none).
  bool RunWholeEffect(const QString& label, const std::function<DspResult()>& work,
                      const char* failure = nullptr);
  // A conversion of the sound's own: done, refused, or stopped at the
  // cancel query (CWave::WasCancelled).
  static DspResult WaveResult(bool ran, const CWave& wave);

  std::recursive_mutex m_csOwnLock;
  bool m_bWorking = false;
  std::atomic<bool> m_bCancelRequested{false};
  std::atomic<float> m_fWorkerFraction{0.0f};
  CTransportHost* m_pTransportHost = nullptr;
};
