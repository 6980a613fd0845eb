#pragma once

// The recording input: one ALSA capture device read block by block on a
// capture thread of its own, each block converted to interleaved floats in
// the client's buffer and handed to the client's callback on that thread.
// A block is handed over only once all of its frames have arrived, so
// every float the client sees came from the device.
//
// State: 1 stopped, 0 running, 2 failed (the device reported an error it
// could not recover from, or delivered nothing for a second); the idle
// handler turns 2 into the end of recording and monitoring.
//
// Thread: everything on the UI thread except the callback, which runs on
// the capture thread; GetState and the counters from any thread.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/PcmInput.h"

namespace engine {

// blockInfo: {block frames, bits per sample, channels, buffer count}.
using AudioInputCallback = void (*)(void* user, const int* blockInfo);

class CWaveIn {
public:
  CWaveIn() = default;
  ~CWaveIn();
  CWaveIn(const CWaveIn&) = delete;
  CWaveIn& operator=(const CWaveIn&) = delete;

  static int GetDeviceCount();
  // The description of device n ("" outside the list).
  const char* GetDeviceName(int n);
  // Only 11025, 22050, 44100, 48000 and 96000, and only when the device
  // takes them for stereo 16-bit capture.
  static bool IsRateSupported(int device, int rate);

  void SetCallback(AudioInputCallback callback, void* user);
  // The buffer is always taken; the other values only when valid (rate
  // one of the standard ones, bits 8/16/24, buffers 2..16, frames and
  // channels > 0). buffer holds frames x channels floats.
  void Setup(int rate, int bits, float* buffer, int frames, int buffers, int channels);
  // Opens device n of the capture list and starts the capture thread.
  bool Open(int device);
  // The same with an ALSA device name.
  bool OpenName(const std::string& name);
  // Stops and joins the capture thread, closes the device; false when it
  // was already stopped. Safe to call twice.
  bool Stop();
  int GetState() const { return m_nState.load(std::memory_order_acquire); }

  int GetSampleRate() const { return m_nSampleRate; }
  int GetBitsPerSample() const { return m_BlockInfo[1]; }
  int GetBlockFrames() const { return m_BlockInfo[0]; }
  int GetOverrunCount() const { return m_Pcm.GetOverrunCount(); }
  long GetBlockCount() const { return m_nBlocks.load(std::memory_order_relaxed); }
  const std::string& GetError() const { return m_strError; }

  // The conversions of one sample to a float in -1..1.
  static void ConvertBlock(const unsigned char* raw, int bits, size_t samples, float* out);

private:
  void CaptureThread();

  std::atomic<int> m_nState{1};
  std::atomic<bool> m_bRun{false};
  std::atomic<long> m_nBlocks{0};
  std::string m_strName;
  std::string m_strError;
  AudioInputCallback m_fpCallback = nullptr;
  void* m_pUser = nullptr;
  int m_nSampleRate = 44100;
  float* m_pBuffer = nullptr;
  // block frames, bits per sample, channel count, buffer count
  int m_BlockInfo[4] = {0, 16, 2, 2};
  std::vector<unsigned char> m_Raw;
  platform::CPcmCapture m_Pcm;
  std::thread m_Thread;
};

} // namespace engine
