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

#include <cstddef>
#include <string>
#include <vector>

#include "platform/PcmDevice.h"

namespace platform {

// "default" first, then every PCM whose hint says output or nothing, at
// most maxDevices in all. A device without a description shows its name.
std::vector<PcmDeviceName> ListPcmOutputs(size_t maxDevices);

enum class PcmSampleFormat { U8, S16LE };

class CPcmOutput : public CPcmDevice {
public:
  // Opens name non-blocking with channels interleaved; the rate, period
  // and period count are the nearest the device accepts. An 8-bit request
  // the device refuses opens 16-bit instead (GetFormat says which). False
  // with error set to ALSA's reason when the device does not open or
  // accepts neither format.
  bool Open(const std::string& name, PcmSampleFormat format, int channels, int rate, int periodFrames,
            int periods, std::string& error);
  int GetPeriods() const { return m_nPeriods; }
  PcmSampleFormat GetFormat() const { return m_Format; }

  // Thread: the feeder. Frames that can be written now; an underrun is
  // recovered first. Negative: the device failed (see ErrorText).
  long Avail();
  // Thread: the feeder. Writes up to frames frames without blocking;
  // the count written, or negative on failure. Recovers underruns.
  long Write(const void* data, long frames);
  // Thread: the feeder. Waits at most ms milliseconds for room.
  void Wait(int ms);
  // Underruns recovered since Open. Thread: any.
  int GetUnderrunCount() const { return GetXrunCount(); }

private:
  int m_nPeriods = 0;
  PcmSampleFormat m_Format = PcmSampleFormat::S16LE;
};

} // namespace platform
