#pragma once

// What the ALSA playback and capture devices have in common: a device's
// name in the lists, and the open device itself with the rate, period and
// channel count it really got and the xruns it recovered. CPcmOutput
// (PcmOutput.h) and CPcmCapture (PcmInput.h) build on it.
//
// Thread: Close while no other thread uses the device; the xrun count from
// any thread.

#include <atomic>
#include <string>

namespace platform {

struct PcmDeviceName {
  std::string strName;        // what snd_pcm_open takes
  std::string strDescription; // the first line of the device's description
};

class CPcmDevice {
public:
  CPcmDevice(const CPcmDevice&) = delete;
  CPcmDevice& operator=(const CPcmDevice&) = delete;

  // Drops what is queued and closes; nothing when closed.
  void Close();
  bool IsOpen() const { return m_pPcm != nullptr; }

  int GetRate() const { return m_nRate; }
  int GetPeriodFrames() const { return m_nPeriodFrames; }
  int GetChannels() const { return m_nChannels; }

  // The text of an ALSA error code (static storage; no allocation).
  static const char* ErrorText(long code);

protected:
  CPcmDevice() = default;
  ~CPcmDevice();

  // Recovers an xrun or a suspend, counting the xrun; false when err is
  // another failure. Thread: the one that reads or writes the device.
  bool Recover(long err);
  int GetXrunCount() const { return m_nXruns.load(std::memory_order_relaxed); }

  void* m_pPcm = nullptr; // snd_pcm_t*
  int m_nRate = 0;
  int m_nPeriodFrames = 0;
  int m_nChannels = 0;
  std::atomic<int> m_nXruns{0};
};

} // namespace platform
