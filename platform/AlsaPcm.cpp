/*
 * Lists ALSA's PCM devices, opens one and negotiates its hardware parameters, and carries the
 * closing and xrun recovery of CPcmDevice. A handle from Open goes through SetHardware, and when a
 * setup step fails, FailSetup turns the error into text and closes the handle. Until then ALSA's
 * negative codes are passed up unchanged. CPcmDevice keeps its handle as an untyped pointer, which
 * Pcm casts back before each ALSA call.
 */
#include "platform/AlsaPcm.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Trace.h"

namespace platform::alsa {
namespace {

std::string FirstLine(const char* text)
{
  if (!text) return {};
  const char* end = std::strchr(text, '\n');
  return end ? std::string(text, end) : std::string(text);
}

} // namespace

snd_pcm_t* Pcm(void* p) { return static_cast<snd_pcm_t*>(p); }

std::vector<PcmDeviceName> ListDevices(size_t maxDevices, const char* direction)
{
  std::vector<PcmDeviceName> devices;
  if (maxDevices == 0) return devices;
  // Added before ALSA is asked, so the list has this entry even when the hints cannot be read.
  // Index 0 is also where a hint named default puts its description.
  devices.push_back({"default", "default"});
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return devices;
  // A null pointer ends the hint array. The limit includes default: with maxDevices 1 the loop
  // does not run at all.
  for (void** hint = hints; *hint && devices.size() < maxDevices; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* description = snd_device_name_get_hint(*hint, "DESC");
    char* io = snd_device_name_get_hint(*hint, "IOID");
    // A hint without IOID serves both directions, so null counts as a match.
    const bool wanted = !io || std::strcmp(io, direction) == 0;
    if (name && wanted) {
      const std::string shown = FirstLine(description);
      if (std::strcmp(name, "default") == 0) {
        if (!shown.empty()) devices[0].strDescription = shown;
      } else {
        devices.push_back({name, shown.empty() ? std::string(name) : shown});
      }
    }
    // ALSA allocates these strings for the caller; free accepts null for a field the hint lacks.
    free(name);
    free(description);
    free(io);
  }
  snd_device_name_free_hint(hints);
  return devices;
}

snd_pcm_t* Open(const std::string& name, snd_pcm_stream_t stream, std::string& error)
{
  snd_pcm_t* pcm = nullptr;
  // Non-blocking, so a device in use gives an error instead of holding up the caller.
  const int err = snd_pcm_open(&pcm, name.c_str(), stream, SND_PCM_NONBLOCK);
  if (err < 0) {
    error = snd_strerror(err);
    Trace("snd_pcm_open(%s)%s: %s\n", name.c_str(), stream == SND_PCM_STREAM_CAPTURE ? " for capture" : "",
          snd_strerror(err));
    return nullptr;
  }
  return pcm;
}

int ChooseLayout(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw, snd_pcm_format_t format, int channels)
{
  int err = snd_pcm_hw_params_any(pcm, hw);
  if (err < 0) return err;
  if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) return err;
  if ((err = snd_pcm_hw_params_set_format(pcm, hw, format)) < 0) return err;
  return snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels));
}

int SetHardware(snd_pcm_t* pcm, snd_pcm_format_t format, int channels, unsigned& rate,
                snd_pcm_uframes_t& period, unsigned& periods)
{
  snd_pcm_hw_params_t* hw = nullptr;
  // Lives on this function's stack: it needs no free and must not be kept after the return.
  snd_pcm_hw_params_alloca(&hw);
  int err = ChooseLayout(pcm, hw, format, channels);
  if (err < 0) return err;
  // Each call chooses from what the earlier ones left, so the rate takes precedence over the
  // period size, and that over the period count.
  if ((err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr)) < 0) return err;
  if ((err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr)) < 0) return err;
  if ((err = snd_pcm_hw_params_set_periods_near(pcm, hw, &periods, nullptr)) < 0) return err;
  if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return err;
  snd_pcm_hw_params_get_rate(hw, &rate, nullptr);
  snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
  snd_pcm_hw_params_get_periods(hw, &periods, nullptr);
  return 0;
}

bool FailSetup(snd_pcm_t* pcm, int err, const std::string& name, std::string& error)
{
  error = snd_strerror(err);
  // The direction must be read before the close, which ends the handle.
  const bool capture = snd_pcm_stream(pcm) == SND_PCM_STREAM_CAPTURE;
  Trace("setting up %s%s: %s\n", name.c_str(), capture ? " for capture" : "", snd_strerror(err));
  snd_pcm_close(pcm);
  return false;
}

} // namespace platform::alsa

namespace platform {

CPcmDevice::~CPcmDevice() { Close(); }

void CPcmDevice::Close()
{
  if (!m_pPcm) return;
  // Stops at once and discards pending frames instead of waiting for them to play.
  snd_pcm_drop(alsa::Pcm(m_pPcm));
  snd_pcm_close(alsa::Pcm(m_pPcm));
  m_pPcm = nullptr;
}

bool CPcmDevice::Recover(long err)
{
  // -EPIPE is an xrun and is counted even if the recovery then fails. -ESTRPIPE, a suspended
  // stream, is recovered but not counted; other errors are left to the caller.
  if (err == -EPIPE) m_nXruns.fetch_add(1, std::memory_order_relaxed);
  if (err != -EPIPE && err != -ESTRPIPE) return false;
  snd_pcm_t* pcm = alsa::Pcm(m_pPcm);
  // A capture stream comes back prepared, not running: it is started again.
  const bool capture = snd_pcm_stream(pcm) == SND_PCM_STREAM_CAPTURE;
  // The last argument silences ALSA's own message; failures are traced below.
  int result = snd_pcm_recover(pcm, static_cast<int>(err), 1);
  if (result >= 0 && capture) result = snd_pcm_start(pcm);
  if (result < 0)
    Trace("recovering%s from %s: %s\n", capture ? " capture" : "", snd_strerror(static_cast<int>(err)),
          snd_strerror(result));
  return result >= 0;
}

const char* CPcmDevice::ErrorText(long code) { return snd_strerror(static_cast<int>(code)); }

} // namespace platform
