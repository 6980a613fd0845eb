#include "platform/PcmInput.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Trace.h"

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

int PcmCaptureSampleBytes(PcmCaptureFormat format)
{
  switch (format) {
  case PcmCaptureFormat::U8: return 1;
  case PcmCaptureFormat::S16LE: return 2;
  case PcmCaptureFormat::S24_3LE: return 3;
  }
  return 2;
}

namespace {

snd_pcm_t* CapturePcm(void* p) { return static_cast<snd_pcm_t*>(p); }

snd_pcm_format_t AlsaFormat(PcmCaptureFormat format)
{
  switch (format) {
  case PcmCaptureFormat::U8: return SND_PCM_FORMAT_U8;
  case PcmCaptureFormat::S16LE: return SND_PCM_FORMAT_S16_LE;
  case PcmCaptureFormat::S24_3LE: return SND_PCM_FORMAT_S24_3LE;
  }
  return SND_PCM_FORMAT_S16_LE;
}

} // namespace

CPcmCapture::~CPcmCapture() { Close(); }

bool CPcmCapture::Open(const std::string& name, PcmCaptureFormat format, int channels, int rate,
                       int periodFrames, int periods, std::string& error)
{
  Close();
  m_nOverruns = 0;
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (err < 0) {
    error = snd_strerror(err);
    Trace("snd_pcm_open(%s) for capture: %s\n", name.c_str(), snd_strerror(err));
    return false;
  }
  unsigned realRate = static_cast<unsigned>(rate);
  snd_pcm_uframes_t realPeriod = static_cast<snd_pcm_uframes_t>(periodFrames);
  unsigned realPeriods = static_cast<unsigned>(periods);
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if ((err = snd_pcm_hw_params_any(pcm, hw)) >= 0 &&
      (err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) >= 0 &&
      (err = snd_pcm_hw_params_set_format(pcm, hw, AlsaFormat(format))) >= 0 &&
      (err = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels))) >= 0 &&
      (err = snd_pcm_hw_params_set_rate_near(pcm, hw, &realRate, nullptr)) >= 0 &&
      (err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &realPeriod, nullptr)) >= 0 &&
      (err = snd_pcm_hw_params_set_periods_near(pcm, hw, &realPeriods, nullptr)) >= 0 &&
      (err = snd_pcm_hw_params(pcm, hw)) >= 0) {
    snd_pcm_hw_params_get_period_size(hw, &realPeriod, nullptr);
    err = snd_pcm_prepare(pcm);
  }
  if (err >= 0) err = snd_pcm_start(pcm);
  if (err < 0) {
    error = snd_strerror(err);
    Trace("setting up %s for capture: %s\n", name.c_str(), snd_strerror(err));
    snd_pcm_close(pcm);
    return false;
  }
  m_pPcm = pcm;
  m_nRate = static_cast<int>(realRate);
  m_nPeriodFrames = static_cast<int>(realPeriod);
  m_nChannels = channels;
  m_Format = format;
  return true;
}

void CPcmCapture::Close()
{
  if (!m_pPcm) return;
  snd_pcm_drop(CapturePcm(m_pPcm));
  snd_pcm_close(CapturePcm(m_pPcm));
  m_pPcm = nullptr;
}

bool CPcmCapture::Recover(long err)
{
  if (err == -EPIPE) m_nOverruns.fetch_add(1, std::memory_order_relaxed);
  if (err != -EPIPE && err != -ESTRPIPE) return false;
  int result = snd_pcm_recover(CapturePcm(m_pPcm), static_cast<int>(err), 1);
  // A recovered capture stream is prepared, not running: start it again.
  if (result >= 0) result = snd_pcm_start(CapturePcm(m_pPcm));
  if (result < 0) Trace("recovering capture from %s: %s\n", snd_strerror(static_cast<int>(err)), snd_strerror(result));
  return result >= 0;
}

long CPcmCapture::Read(void* data, long frames, int waitMs)
{
  if (!m_pPcm) return -EBADFD;
  snd_pcm_t* pcm = CapturePcm(m_pPcm);
  for (int attempt = 0; attempt < 2; ++attempt) {
    snd_pcm_sframes_t got = snd_pcm_readi(pcm, data, static_cast<snd_pcm_uframes_t>(frames));
    if (got >= 0) return got;
    if (got == -EAGAIN) {
      if (attempt == 0) {
        const int ready = snd_pcm_wait(pcm, waitMs);
        if (ready == 0) return 0; // nothing in time
        if (ready < 0 && !Recover(ready)) return ready;
        continue;
      }
      return 0;
    }
    if (!Recover(got)) return got;
  }
  return 0;
}

const char* CPcmCapture::ErrorText(long code) { return snd_strerror(static_cast<int>(code)); }

} // namespace platform
