#pragma once

// CPlaybackDocument: what the render routine and the transport need of a
// document. The document implements the virtual operations; the play
// position and play cursor live here because the render routine and the UI
// both move them.
//
// The play position is a double in frames. SetPlayPosition (any move the
// user makes: a seek, Play, navigation) is a request that the render
// routine takes at the start of its next block, so a seek is not lost to
// the block in flight, which would otherwise store its own end position
// over it.
//
// Thread rules are on each operation.

#include <atomic>
#include <limits>
#include <mutex>

class CWave;

class CPlaybackDocument {
public:
  virtual ~CPlaybackDocument() = default;

  // Thread: audio, holding the sample-data lock and the document's own
  // lock (and any thread holding them).
  virtual const CWave& GetPlaybackWave() const = 0;
  // The lock of this document's samples, which its edits hold; the render
  // routine tries it after the shared lock, so an edit of another document
  // never silences this one. Null when the shared lock guards the samples.
  virtual std::recursive_mutex* GetDocumentLock() { return nullptr; }
  // Thread: any. The editor's cursor and selection (single values, written
  // whole; start may exceed stop).
  virtual int GetEditorCursor() const = 0;
  virtual void SetEditorCursor(int frame) = 0;
  virtual int GetSelectionStart() const = 0;
  virtual int GetSelectionStop() const = 0;
  virtual void SetSelection(int start, int stop) = 0;
  // Thread: UI only. After the transport stopped: the views follow the
  // cursor (centred when it is out of sight), repaint and refresh the
  // position pane.
  virtual void OnTransportStopped() = 0;

  // Thread: any. A request the next rendered block starts from; also the
  // value GetPlayPosition answers at once.
  void SetPlayPosition(double frames)
  {
    m_dPlayPosition.store(frames, std::memory_order_relaxed);
    m_dRequestedPosition.store(frames, std::memory_order_release);
  }
  double GetPlayPosition() const { return m_dPlayPosition.load(std::memory_order_relaxed); }
  void SetPlayCursor(int frame) { m_nPlayCursor.store(frame, std::memory_order_relaxed); }
  int GetPlayCursor() const { return m_nPlayCursor.load(std::memory_order_relaxed); }

  // Thread: audio. The position the block starts from: a pending request,
  // else where the last block ended.
  double TakeBlockStart()
  {
    const double requested = m_dRequestedPosition.exchange(kNoRequest, std::memory_order_acq_rel);
    return requested == requested ? requested : m_dPlayPosition.load(std::memory_order_relaxed);
  }
  // Thread: audio. Where the block ended, unless a request arrived during
  // it (the request then stands for the next block).
  void StoreBlockEnd(double frames)
  {
    if (HasPositionRequest()) return;
    m_dPlayPosition.store(frames, std::memory_order_relaxed);
  }
  bool HasPositionRequest() const
  {
    const double requested = m_dRequestedPosition.load(std::memory_order_acquire);
    return requested == requested;
  }

  std::atomic<double> m_dPlayPosition{0.0};
  std::atomic<int> m_nPlayCursor{0};

private:
  static constexpr double kNoRequest = std::numeric_limits<double>::quiet_NaN();
  std::atomic<double> m_dRequestedPosition{kNoRequest};
};
