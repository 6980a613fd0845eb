#include "platform/PcmInput.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string FirstLine(const char* text)
{
  if (!text) return {};
  const char* end = std::strchr(text, '\n');
  return end ? std::string(text, end) : std::string(text);
}

// Opens name for capture with stereo S16 interleaved parameters ready to
// be tested; null when the device does not open.
snd_pcm_t* OpenForQuery(const std::string& name, snd_pcm_hw_params_t* hw)
{
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return nullptr;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, 2) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

} // namespace

std::vector<PcmDeviceName> ListPcmInputs(size_t maxDevices)
{
  std::vector<PcmDeviceName> devices;
  if (maxDevices == 0) return devices;
  snd_config_update();
  devices.push_back({"default", "default"});
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return devices;
  for (void** hint = hints; *hint && devices.size() < maxDevices; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* description = snd_device_name_get_hint(*hint, "DESC");
    char* direction = snd_device_name_get_hint(*hint, "IOID");
    const bool input = !direction || std::strcmp(direction, "Input") == 0;
    if (name && input) {
      const std::string shown = FirstLine(description);
      if (std::strcmp(name, "default") == 0) {
        if (!shown.empty()) devices[0].strDescription = shown;
      } else {
        devices.push_back({name, shown.empty() ? std::string(name) : shown});
      }
    }
    free(name);
    free(description);
    free(direction);
  }
  snd_device_name_free_hint(hints);
  return devices;
}

bool IsCaptureRateSupported(const std::string& name, int rate)
{
  if (rate <= 0) return false;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_t* pcm = OpenForQuery(name, hw);
  if (!pcm) return false;
  const bool supported = snd_pcm_hw_params_test_rate(pcm, hw, static_cast<unsigned>(rate), 0) == 0;
  snd_pcm_close(pcm);
  return supported;
}

int NearestCaptureRate(const std::string& name, int rate)
{
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_t* pcm = OpenForQuery(name, hw);
  if (!pcm) return 0;
  unsigned nearest = static_cast<unsigned>(rate > 0 ? rate : 44100);
  const int result = snd_pcm_hw_params_set_rate_near(pcm, hw, &nearest, nullptr) < 0 ? 0 : static_cast<int>(nearest);
  snd_pcm_close(pcm);
  return result;
}

} // namespace platform
