#pragma once

// The recording side of the input: the peaks the level meter reads, and
// the recording file of interleaved little-endian 32-bit float frames in
// the program's temporary folder. The capture thread hands each block to
// OnBlock, which never waits, locks or allocates: it updates the peaks
// and, while recording, pushes the whole block into a ring of several
// seconds. A writer thread owns the file and empties the ring into it. A
// write error (a full disk) ends the writing; what was written stays, and
// the recorded frame count is always the count of frames in the file.
//
// Thread: Start, Stop and the questions on the UI thread; OnBlock on the
// capture thread; ExchangePeak from any thread.

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "platform/SpscRing.h"

namespace engine {

// "<ProgramFilePrefix><yyyymmddhhmmss>.rec", or with "_<n>" before ".rec"
// for the n-th name when that one is taken.
std::string RecordingFileName(const std::tm& localTime, int counter);

// "Record : %2.1f seconds" for the history (a point as the separator).
std::string RecordHistoryText(long frames, int rate);

class CRecorder {
public:
  static constexpr int kMaxChannels = 16;
  static constexpr float kPeakReset = -100.0f;

  CRecorder();
  ~CRecorder();
  CRecorder(const CRecorder&) = delete;
  CRecorder& operator=(const CRecorder&) = delete;

  // Creates the recording file in folder (the temporary folder when
  // empty) exclusively with mode 0600 and starts the writer; the ring
  // holds ringSeconds of rate x channels floats. False with error set
  // when the file cannot be made.
  bool Start(int rate, int channels, std::string& error, const std::string& folder = {}, int ringSeconds = 8);
  // Ends recording: no block is pushed after it returns, the writer
  // empties the ring and the file is closed. Nothing when not recording.
  void Stop();
  bool IsRecording() const { return m_bRecording.load(std::memory_order_acquire); }
  // Thread: capture. frames x channels interleaved floats.
  void OnBlock(const float* samples, int frames, int channels);

  // Frames in the file (whole frames written).
  long GetRecordedFrames() const { return m_nWrittenFrames.load(std::memory_order_acquire); }
  // The writer could not write (the file holds what was written before).
  bool HasWriteFailed() const { return m_bWriteFailed.load(std::memory_order_acquire); }
  // Blocks dropped because the ring was full.
  long GetDroppedBlocks() const { return m_nDropped.load(std::memory_order_relaxed); }
  const std::string& GetFileName() const { return m_strFileName; }
  // Forgets the file name (after the file was taken in or deleted).
  void ForgetFile() { m_strFileName.clear(); }

  // The highest absolute sample of channel since the last call; the peak
  // starts again from kPeakReset.
  float ExchangePeak(int channel);

private:
  void WriterThread();
  bool WriteAll(const float* samples, size_t count, long& writtenBytes);

  std::atomic<bool> m_bRecording{false};
  std::atomic<bool> m_bInBlock{false};
  std::atomic<bool> m_bWriterRun{false};
  std::atomic<bool> m_bWriteFailed{false};
  std::atomic<long> m_nWrittenFrames{0};
  std::atomic<long> m_nDropped{0};
  std::atomic<float> m_fPeaks[kMaxChannels];
  int m_nChannels = 2;
  long m_nFrameBytes = 8;
  int m_nFd = -1;
  std::string m_strFileName;
  std::unique_ptr<platform::CSpscRing<float>> m_pRing;
  std::thread m_Writer;
};

// Counts the seconds of a timed recording: the timer ticks once a second
// and the recording stops at the first tick past the duration.
class CRecordDuring {
public:
  void Start(int seconds)
  {
    m_nDuration = seconds;
    m_nElapsed = 0;
  }
  // One timer tick while recording; true when recording must stop now.
  bool Tick()
  {
    if (++m_nElapsed > m_nDuration) {
      m_nElapsed = 0;
      return true;
    }
    return false;
  }
  int GetDuration() const { return m_nDuration; }
  int GetElapsed() const { return m_nElapsed; }
  void Reset() { m_nElapsed = 0; }

private:
  int m_nDuration = 60;
  int m_nElapsed = 0;
};

} // namespace engine
