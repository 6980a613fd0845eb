#pragma once

// What the ALSA playback and capture layers share: the device list and the
// opening of a PCM with its hardware parameters (the closing and the
// recovery of an xrun are CPcmDevice's, in AlsaPcm.cpp). Included only by
// AlsaPcm.cpp, PcmOutput.cpp and PcmInput.cpp, the files that may see
// alsa-lib.
//
// Thread: as the caller's (see PcmOutput.h and PcmInput.h).

#include <alsa/asoundlib.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/PcmDevice.h"

namespace platform::alsa {

snd_pcm_t* Pcm(void* p);

// "default" first, then every PCM whose hint has direction ("Input" or
// "Output") or none, at most maxDevices in all. A device without a
// description shows its name; a description shows its first line.
std::vector<PcmDeviceName> ListDevices(size_t maxDevices, const char* direction);

// Opens name non-blocking for stream; null with error set to ALSA's reason
// when it does not open.
snd_pcm_t* Open(const std::string& name, snd_pcm_stream_t stream, std::string& error);

// Fills hw with the whole configuration space of pcm narrowed to
// interleaved access, format and channels. 0 or ALSA's error code.
int ChooseLayout(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, snd_pcm_format_t format, int channels);

// Sets interleaved access, format, channels and the rate, period size and
// period count nearest to the ones asked, and installs them; rate, period
// and periods come back as the device runs. 0 or ALSA's error code.
int SetHardware(snd_pcm_t* pcm, snd_pcm_format_t format, int channels, unsigned& rate,
                snd_pcm_uframes_t& period, unsigned& periods);

// For a device that opened but could not be set up: sets error to ALSA's
// reason for err, closes pcm and returns false.
bool FailSetup(snd_pcm_t* pcm, int err, const std::string& name, std::string& error);

} // namespace platform::alsa
