#pragma once

// An ALSA playback device in the shape the wave-out driver needs: the list
// of output devices, and one device opened non-blocking in interleaved
// U8 or S16_LE with the rate, period and period count it really got.
// Underruns (-EPIPE) are recovered and counted; any other failure is
// reported as a negative result with ALSA's reason. alsa-lib's own messages
// go to platform::Trace.
//
// Thread: List, Open and Close on the UI thread while no other thread uses
// the device; Avail, Write and Wait on the one thread that feeds it.

#include <atomic>
#include <string>
#include <vector>

namespace platform {

struct PcmDeviceName {
  std::string strName;        // what snd_pcm_open takes
  std::string strDescription; // the first line of the device's description
};

// "default" first, then every PCM whose hint says output or nothing, at
// most maxDevices in all. A device without a description shows its name.
std::vector<PcmDeviceName> ListPcmOutputs(size_t maxDevices);

enum class PcmSampleFormat { U8, S16LE };

class CPcmOutput {
public:
  CPcmOutput() = default;
  ~CPcmOutput();
  CPcmOutput(const CPcmOutput&) = delete;
  CPcmOutput& operator=(const CPcmOutput&) = delete;

  // Opens name non-blocking with channels interleaved; the rate, period
  // and period count are the nearest the device accepts. An 8-bit request
  // the device refuses opens 16-bit instead (GetFormat says which). False
  // with error set to ALSA's reason when the device does not open or
  // accepts neither format.
  bool Open(const std::string& name, PcmSampleFormat format, int channels, int rate, int periodFrames,
            int periods, std::string& error);
  // Drops what is queued and closes; nothing when closed.
  void Close();
  bool IsOpen() const { return m_pPcm != nullptr; }

  int GetRate() const { return m_nRate; }
  int GetPeriodFrames() const { return m_nPeriodFrames; }
  int GetPeriods() const { return m_nPeriods; }
  PcmSampleFormat GetFormat() const { return m_Format; }
  int GetChannels() const { return m_nChannels; }

  // Thread: the feeder. Frames that can be written now; an underrun is
  // recovered first. Negative: the device failed (see ErrorText).
  long Avail();
  // Thread: the feeder. Writes up to frames frames without blocking;
  // the count written, or negative on failure. Recovers underruns.
  long Write(const void* data, long frames);
  // Thread: the feeder. Waits at most ms milliseconds for room.
  void Wait(int ms);
  // Underruns recovered since Open. Thread: any.
  int GetUnderrunCount() const { return m_nUnderruns.load(std::memory_order_relaxed); }
  // The text of an ALSA error code (static storage; no allocation).
  static const char* ErrorText(long code);

private:
  // Recovers an underrun or a suspend; false when err is another failure.
  bool Recover(long err);

  void* m_pPcm = nullptr; // snd_pcm_t*
  int m_nRate = 0;
  int m_nPeriodFrames = 0;
  int m_nPeriods = 0;
  int m_nChannels = 0;
  PcmSampleFormat m_Format = PcmSampleFormat::S16LE;
  std::atomic<int> m_nUnderruns{0};
};

} // namespace platform
