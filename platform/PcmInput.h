#pragma once
// The capture side of the ALSA layer: the list of input devices and the
// question whether a device records at a rate. The recorder opens the
// device through these names.
//
// Thread: UI.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/PcmDevice.h"

namespace platform {

// "default" first, then every PCM whose hint says input or nothing, at
// most maxDevices in all; alsa-lib's configuration is reread first, so a
// device added to it since the last call shows. A device without a
// description shows its name.
std::vector<PcmDeviceName> ListPcmInputs(size_t maxDevices);

// Whether the capture device name takes rate for stereo 16-bit samples
// (false when it does not open).
bool IsCaptureRateSupported(const std::string& name, int rate);

// The rate of the device nearest to rate for stereo 16-bit capture; 0 when
// it does not open.
int NearestCaptureRate(const std::string& name, int rate);

enum class PcmCaptureFormat { U8, S16LE, S24_3LE };

// Bytes of one sample of format.
int PcmCaptureSampleBytes(PcmCaptureFormat format);

// One ALSA capture device opened non-blocking, interleaved, with the rate,
// period and period count it really got. Reads wait a bounded time, so a
// device whose server died never hangs the reader. Overruns (-EPIPE) are
// recovered and counted; any other failure is a negative result.
//
// Thread: Open and Close while no other thread uses the device; Read on
// the one capture thread.
class CPcmCapture : public CPcmDevice {
public:
  // False with error set to ALSA's reason when the device does not open
  // or refuses the format, the channel count or every rate near rate.
  bool Open(const std::string& name, PcmCaptureFormat format, int channels, int rate, int periodFrames,
            int periods, std::string& error);
  PcmCaptureFormat GetFormat() const { return m_Format; }

  // Thread: capture. Reads up to frames frames into data, waiting at most
  // waitMs for the first; the count read (0 when nothing came in time),
  // negative when the device failed (see ErrorText).
  long Read(void* data, long frames, int waitMs);
  // Overruns recovered since Open. Thread: any.
  int GetOverrunCount() const { return GetXrunCount(); }

private:
  PcmCaptureFormat m_Format = PcmCaptureFormat::S16LE;
};

} // namespace platform
