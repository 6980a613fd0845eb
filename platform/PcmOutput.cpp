/*
 * Lists playback devices and feeds one that is open without blocking. Open negotiates the hardware
 * parameters, falling back from 8-bit to 16-bit, then sets when playback starts and when a waiter
 * wakes. The feeding thread then uses Wait for room, Avail for its size and Write to fill it;
 * Avail and Write recover an underrun and try once more before they report anything.
 */
#include "platform/PcmOutput.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/AlsaPcm.h"
#include "platform/Trace.h"

namespace platform {
namespace {

// alsa-lib prints its diagnostics to stderr unless a handler takes them.
void AlsaMessage(const char* file, int line, const char* function, int err, const char* format, ...)
{
  // Longer messages are cut to 511 characters by vsnprintf.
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
  // The handler is global to alsa-lib, so whichever of ListPcmOutputs and Open runs first installs
  // it, and later calls do nothing.
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(AlsaMessage); });
}

} // namespace

std::vector<PcmDeviceName> ListPcmOutputs(size_t maxDevices)
{
  InstallMessageHandler();
  return alsa::ListDevices(maxDevices, "Output");
}

bool CPcmOutput::Open(const std::string& name, PcmSampleFormat format, int channels, int rate,
                      int periodFrames, int periods, std::string& error)
{
  InstallMessageHandler();
  Close();
  m_nXruns = 0;
  snd_pcm_t* pcm = alsa::Open(name, SND_PCM_STREAM_PLAYBACK, error);
  if (!pcm) return false;
  unsigned realRate = static_cast<unsigned>(rate);
  snd_pcm_uframes_t realPeriod = static_cast<snd_pcm_uframes_t>(periodFrames);
  unsigned realPeriods = static_cast<unsigned>(periods);
  PcmSampleFormat got = format;
  int err = alsa::SetHardware(pcm, format == PcmSampleFormat::U8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                              channels, realRate, realPeriod, realPeriods);
  if (err < 0 && format == PcmSampleFormat::U8) {
    // A device without 8-bit support still plays: 16-bit, and the caller
    // reports what it got.
    Trace("%s refuses 8-bit samples (%s): opening 16-bit\n", name.c_str(), snd_strerror(err));
    // SetHardware takes these as in-out values, so the second attempt starts again from the
    // request and not from what the refused one left.
    realRate = static_cast<unsigned>(rate);
    realPeriod = static_cast<snd_pcm_uframes_t>(periodFrames);
    realPeriods = static_cast<unsigned>(periods);
    got = PcmSampleFormat::S16LE;
    err = alsa::SetHardware(pcm, SND_PCM_FORMAT_S16_LE, channels, realRate, realPeriod, realPeriods);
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
  if (err < 0) return alsa::FailSetup(pcm, err, name, error);
  m_pPcm = pcm;
  m_nRate = static_cast<int>(realRate);
  m_nPeriodFrames = static_cast<int>(realPeriod);
  m_nPeriods = static_cast<int>(realPeriods);
  m_nChannels = channels;
  m_Format = got;
  return true;
}

long CPcmOutput::Avail()
{
  if (!m_pPcm) return -EBADFD;
  snd_pcm_sframes_t avail = snd_pcm_avail_update(alsa::Pcm(m_pPcm));
  if (avail < 0) {
    if (!Recover(avail)) return avail;
    // The second answer is returned as it is, even when negative, so one call recovers at most
    // once.
    avail = snd_pcm_avail_update(alsa::Pcm(m_pPcm));
  }
  return avail;
}

long CPcmOutput::Write(const void* data, long frames)
{
  if (!m_pPcm) return -EBADFD;
  snd_pcm_sframes_t written = snd_pcm_writei(alsa::Pcm(m_pPcm), data, static_cast<snd_pcm_uframes_t>(frames));
  // A full ring is not a failure: nothing was written and the caller offers the same frames later.
  if (written == -EAGAIN) return 0;
  if (written < 0) {
    if (!Recover(written)) return written;
    // The failed call queued nothing, so the same data is sent from its start.
    written = snd_pcm_writei(alsa::Pcm(m_pPcm), data, static_cast<snd_pcm_uframes_t>(frames));
    if (written == -EAGAIN) return 0;
  }
  return written;
}

void CPcmOutput::Wait(int ms)
{
  if (m_pPcm) snd_pcm_wait(alsa::Pcm(m_pPcm), ms);
}

} // namespace platform
