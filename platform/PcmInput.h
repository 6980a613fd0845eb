#pragma once
// The capture side of the ALSA layer: the list of input devices and the
// question whether a device records at a rate. The recorder opens the
// device through these names.
//
// Thread: UI.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/PcmOutput.h"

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

} // namespace platform
