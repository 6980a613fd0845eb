#include "platform/PcmOutput.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/Trace.h"

namespace platform {
namespace {

// alsa-lib prints its diagnostics to stderr unless a handler takes them.
void AlsaMessage(const char* file, int line, const char* function, int err, const char* format, ...)
{
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Trace("ALSA %s:%d %s: %s (%s)\n", file ? file : "", line, function ? function : "", text,
        err ? snd_strerror(err) : "");
}

void InstallMessageHandler()
{
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(AlsaMessage); });
}

snd_pcm_t* Pcm(void* p) { return static_cast<snd_pcm_t*>(p); }

std::string FirstLine(const char* text)
{
  std::string line = text ? text : "";
  const size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  return line;
}

// Hardware parameters for one format; 0 or ALSA's error code.
int SetHardware(snd_pcm_t* pcm, snd_pcm_format_t format, int channels, unsigned& rate,
                snd_pcm_uframes_t& period, unsigned& periods)
{
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  int err = snd_pcm_hw_params_any(pcm, hw);
  if (err < 0) return err;
  if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) return err;
  if ((err = snd_pcm_hw_params_set_format(pcm, hw, format)) < 0) return err;
  if ((err = snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels))) < 0) return err;
  if ((err = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr)) < 0) return err;
  if ((err = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr)) < 0) return err;
  if ((err = snd_pcm_hw_params_set_periods_near(pcm, hw, &periods, nullptr)) < 0) return err;
  if ((err = snd_pcm_hw_params(pcm, hw)) < 0) return err;
  snd_pcm_hw_params_get_rate(hw, &rate, nullptr);
  snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
  snd_pcm_hw_params_get_periods(hw, &periods, nullptr);
  return 0;
}

} // namespace

std::vector<PcmDeviceName> ListPcmOutputs(size_t maxDevices)
{
  InstallMessageHandler();
  std::vector<PcmDeviceName> devices;
  if (maxDevices == 0) return devices;
  devices.push_back({"default", "default"});
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0 || !hints) return devices;
  for (void** hint = hints; *hint && devices.size() < maxDevices; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* description = snd_device_name_get_hint(*hint, "DESC");
    char* direction = snd_device_name_get_hint(*hint, "IOID");
    const bool output = !direction || std::strcmp(direction, "Output") == 0;
    if (name && output) {
      std::string shown = FirstLine(description);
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

CPcmOutput::~CPcmOutput() { Close(); }

bool CPcmOutput::Open(const std::string& name, PcmSampleFormat format, int channels, int rate,
                      int periodFrames, int periods, std::string& error)
{
  InstallMessageHandler();
  Close();
  m_nUnderruns = 0;
  snd_pcm_t* pcm = nullptr;
  int err = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (err < 0) {
    error = snd_strerror(err);
    Trace("snd_pcm_open(%s): %s\n", name.c_str(), snd_strerror(err));
    return false;
  }
  unsigned realRate = static_cast<unsigned>(rate);
  snd_pcm_uframes_t realPeriod = static_cast<snd_pcm_uframes_t>(periodFrames);
  unsigned realPeriods = static_cast<unsigned>(periods);
  PcmSampleFormat got = format;
  err = SetHardware(pcm, format == PcmSampleFormat::U8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE, channels,
                    realRate, realPeriod, realPeriods);
  if (err < 0 && format == PcmSampleFormat::U8) {
    // A device without 8-bit support still plays: 16-bit, and the caller
    // reports what it got.
    Trace("%s refuses 8-bit samples (%s): opening 16-bit\n", name.c_str(), snd_strerror(err));
    realRate = static_cast<unsigned>(rate);
    realPeriod = static_cast<snd_pcm_uframes_t>(periodFrames);
    realPeriods = static_cast<unsigned>(periods);
    got = PcmSampleFormat::S16LE;
    err = SetHardware(pcm, SND_PCM_FORMAT_S16_LE, channels, realRate, realPeriod, realPeriods);
  }
  if (err >= 0) {
    // Start once the whole ring is queued, so the first periods do not
    // underrun while the rest are still being rendered.
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if ((err = snd_pcm_sw_params_current(pcm, sw)) >= 0 &&
        (err = snd_pcm_sw_params_set_start_threshold(pcm, sw, realPeriod * realPeriods)) >= 0 &&
        (err = snd_pcm_sw_params_set_avail_min(pcm, sw, realPeriod)) >= 0)
      err = snd_pcm_sw_params(pcm, sw);
  }
  if (err >= 0) err = snd_pcm_prepare(pcm);
  if (err < 0) {
    error = snd_strerror(err);
    Trace("setting up %s: %s\n", name.c_str(), snd_strerror(err));
    snd_pcm_close(pcm);
    return false;
  }
  m_pPcm = pcm;
  m_nRate = static_cast<int>(realRate);
  m_nPeriodFrames = static_cast<int>(realPeriod);
  m_nPeriods = static_cast<int>(realPeriods);
  m_nChannels = channels;
  m_Format = got;
  return true;
}

void CPcmOutput::Close()
{
  if (!m_pPcm) return;
  snd_pcm_drop(Pcm(m_pPcm));
  snd_pcm_close(Pcm(m_pPcm));
  m_pPcm = nullptr;
}

bool CPcmOutput::Recover(long err)
{
  if (err == -EPIPE) m_nUnderruns.fetch_add(1, std::memory_order_relaxed);
  if (err != -EPIPE && err != -ESTRPIPE) return false;
  const int result = snd_pcm_recover(Pcm(m_pPcm), static_cast<int>(err), 1);
  if (result < 0) Trace("recovering from %s: %s\n", snd_strerror(static_cast<int>(err)), snd_strerror(result));
  return result >= 0;
}

long CPcmOutput::Avail()
{
  if (!m_pPcm) return -EBADFD;
  snd_pcm_sframes_t avail = snd_pcm_avail_update(Pcm(m_pPcm));
  if (avail < 0) {
    if (!Recover(avail)) return avail;
    avail = snd_pcm_avail_update(Pcm(m_pPcm));
  }
  return avail;
}

long CPcmOutput::Write(const void* data, long frames)
{
  if (!m_pPcm) return -EBADFD;
  snd_pcm_sframes_t written = snd_pcm_writei(Pcm(m_pPcm), data, static_cast<snd_pcm_uframes_t>(frames));
  if (written == -EAGAIN) return 0;
  if (written < 0) {
    if (!Recover(written)) return written;
    written = snd_pcm_writei(Pcm(m_pPcm), data, static_cast<snd_pcm_uframes_t>(frames));
    if (written == -EAGAIN) return 0;
  }
  return written;
}

void CPcmOutput::Wait(int ms)
{
  if (m_pPcm) snd_pcm_wait(Pcm(m_pPcm), ms);
}

const char* CPcmOutput::ErrorText(long code) { return snd_strerror(static_cast<int>(code)); }

} // namespace platform
