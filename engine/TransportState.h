#pragma once

// CTransportState: the playback state the render routine reads and writes
// outside the sample-data lock: the playing document, the transport flags,
// routing, master volume, the play options and the output peaks, plus the
// sample-data lock itself. The main frame's state inherits it, so these
// members are named as the main frame's own.
//
// Threads: every member but the lock is a single value read and written
// whole by the UI thread and the render routine. m_bPlaybackEnded and
// m_bRedrawPending are how the render routine asks the UI side for a
// repaint (it never calls the UI itself).

#include <array>
#include <atomic>
#include <mutex>

class CPlaybackDocument;

class CTransportState {
public:
  static constexpr int kOutputChannels = 16;

  CTransportState();
  virtual ~CTransportState() = default;
  CTransportState(const CTransportState&) = delete;
  CTransportState& operator=(const CTransportState&) = delete;

  // Guards which document plays, and that it stays while a block renders:
  // the render routine tries it for each block and a closing document
  // takes it. A document's samples are guarded by its own lock
  // (CPlaybackDocument::GetDocumentLock), or by this one when it has none.
  std::recursive_mutex m_csSampleData;

  std::atomic<CPlaybackDocument*> m_pPlayingDoc{nullptr};
  std::atomic<bool> m_bPlaying{false};
  std::atomic<bool> m_bLoop{false}; // Loop
  std::atomic<bool> m_bPlayFromStart{false};
  std::atomic<int> m_nFastMode{0};           // 0 none, 1 rewind, 2 fast forward
  std::atomic<int> m_nForwardRewindSpeed{4}; // ForwardRewindSpeed
  std::atomic<float> m_fGeneralVolume{1.0f}; // GeneralVolume
  std::atomic<bool> m_bRealTimeResampling{true};   // RealTimeResampling
  std::atomic<bool> m_bPlayVolumeAutomation{true}; // PlayVolumeAutomation
  std::atomic<bool> m_bVstProcessing{false};
  std::array<std::atomic<int>, kOutputChannels> m_nRouting{}; // section "Routing out"
  std::array<std::atomic<float>, kOutputChannels> m_fOutputPeaks{};

  // Set by the render routine when playback reached its end (the views
  // need one repaint); cleared by the UI side that repaints.
  std::atomic<bool> m_bPlaybackEnded{false};
  // Set by the render routine when fast mode moved the cursor and
  // selection; cleared by the UI side that repaints.
  std::atomic<bool> m_bRedrawPending{false};
};
