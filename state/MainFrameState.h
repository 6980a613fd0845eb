#pragma once

// The state of the main frame that is not windows: the sample-data lock,
// the sample clipboard, the playing and active documents, the transport
// flags and every settings value, with the defaults the frame starts with.
// CMainFrame (MainFrame.h) inherits it, so other code names these members
// as the main frame's own (CMainFrame::m_bLoop, CMainFrame::m_csSampleData).
//
// Settings members carry the key of quorvane.cfg that holds them
// (Settings.cpp reads and writes the file).
//
// The sample-data lock, the playing document, the transport flags, the
// routing, the master volume, the resampling and automation options and
// the output peaks are those of the audio engine's CTransportState, which
// this class inherits: the render routine reads and writes them without a
// lock (they are atomics). Everything else is UI thread only. Each
// document's sample data is guarded by that document's own lock; the
// shared m_csSampleData guards which document plays and its lifetime (the
// render routine holds it, tried, for each block, then tries the
// document's lock).

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "document/SkinSettings.h"
#include "engine/TransportState.h"
#include "platform/BlockRing.h"

class CQuorvaneDoc;
class CWave;

// One row of the MIDI command table: the controller number that triggers
// the command and the command's name (its key in section "MidiInCommand").
struct CMidiCommand {
  int nController;
  std::string strName;
};

class CMainFrameState : public CTransportState {
public:
  static constexpr int kChannels = 16;
  static constexpr int kMidiCommands = 13;
  static constexpr int kMidiInputs = 16;
  // The string settings are read into buffers of this size.
  static constexpr size_t kPathBuffer = 1024;

  CMainFrameState();
  virtual ~CMainFrameState();
  CMainFrameState(const CMainFrameState&) = delete;
  CMainFrameState& operator=(const CMainFrameState&) = delete;

  // Reads quorvane.cfg over the current values: a missing file or key
  // keeps the value, a value outside a key's accepted values keeps it too
  // (or takes the key's fixed replacement). Numbers are read with a
  // decimal point whatever the locale.
  void ReadSettingsFile(const std::string& path);
  // Writes every key; false when a key did not reach the file.
  bool WriteSettingsFile(const std::string& path) const;

  // Sets the VST plug-in folder and writes the settings.
  void SetVstPathOpen(const std::string& folder);
  // The folder of a plug-in file (the path up to its last '/'; a path
  // without one is taken whole).
  void SetVstPathOpenFromFile(const std::string& path);
  // Writes the settings file at m_strCfgPath (the main frame adds what
  // its services keep).
  virtual bool SaveSettings();

  // --- Shared services --------------------------------------------------
  std::unique_ptr<CWave> m_pClipboardWave;
  CQuorvaneDoc* m_pActiveDoc = nullptr;
  CSkinSettings m_Skin;

  // --- Transport (the flags the render routine uses are CTransportState's) ---
  bool m_bAsioDriver = false;                // ASIODriver
  std::atomic<float> m_fPanLeft{1.0f};
  std::atomic<float> m_fPanRight{1.0f};
  std::array<std::atomic<float>, kChannels> m_fInputPeaks{};
  // The input tap: every block the capture thread delivers (recording or
  // monitoring), for the input oscilloscope. Writer the capture thread
  // (PushInterleaved), reader the UI thread.
  CBlockRing m_InputTap{8, 2, 8192};

  // --- VST and MIDI ---------------------------------------------------------
  float m_fVstBpm = 125.0f; // VSTBPM
  std::array<bool, kMidiInputs> m_bMidiInOpen{};
  std::array<CMidiCommand, kMidiCommands> m_MidiCommands; // section "MidiInCommand"

  // --- Audio input and recording --------------------------------------------
  int m_nAudioInId = 0;             // AudioInId
  int m_nAudioInSampleRate = 44100; // AudioInSampleRate
  int m_nAudioInBufferSize = 2048;  // AudioInBufferSize(sample)
  int m_nAudioInBuffers = 4;
  int m_nAudioInChannels = 2;
  int m_nAudioInBitDepth = 16; // AudioInBitDepth
  std::atomic<bool> m_bRecording{false};
  std::atomic<bool> m_bMonitoring{false};
  bool m_bKeepRecordingFiles = false; // "Keep recording files (.rec)"

  // --- Other settings -----------------------------------------------------------
  std::string m_strCfgPath;                        // full path of quorvane.cfg
  int m_nMRUCount = 4;                             // MRUCount
  bool m_bDisableProcessAfterApply = false;        // DisableProcessAfterApply
  std::string m_szSamplePathOpen = "c:\\";         // SamplePathOpen
  std::string m_szSkinFileName = "c:\\";           // SkinFileName
  std::string m_szVstPathOpen = "c:\\";            // VSTPathOpen
  std::string m_szSorPathOpen = "c:\\";            // SorPathOpen
  int m_nLastFileOpenedIndex = 12;                 // LastFileOpenedIndex
  bool m_bReminderOnClose = true;                  // ReminderOnClose
  bool m_bAlwaysNewForRecord = true;               // AlwaysNewForRecord
  bool m_bPopupMenuRightClick = true;              // PopupMenuRightClick
  int m_nChildTimeFormat = 3;                      // ChildTimeFormat
  bool m_bScrollSample = true;                     // ScrollSample
  bool m_bMultimediaKey = true;                    // MultimediaKey
  bool m_bRememberLastFileOpened = true;           // RememberLastFileOpened
  bool m_bMaximizedChild = false;                  // MaximizedChild
  bool m_bZoomAtMousePointer = false;              // ZoomAtMousePointer
  float m_fSelectionMultDivFactor = 2.0f;          // SelectionMultDivFactor
  std::atomic<int> m_nIdleThreadState{0};          // 0 stopped, 1 running, 2 stop requested
  bool m_bAutoCheckForUpdate = true;               // AutoCheckForUpdate
};
