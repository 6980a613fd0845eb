/*
 * Lists capture devices, answers rate questions about them and reads from one that is open. The
 * rate queries open the device briefly by name, ask, and close it again, so they do not touch a
 * CPcmCapture object. Open configures and starts the stream and then stores what the device
 * granted; Read works on that handle from then on, combining a non-blocking read with one bounded
 * wait and recovery from overruns.
 */
#include "platform/PcmInput.h"

#include <cerrno>

#include "platform/AlsaPcm.h"

namespace platform {

namespace {

// Opens name for capture with stereo S16 interleaved parameters ready to
// be tested; null when the device does not open.
snd_pcm_t* OpenForQuery(const std::string& name, snd_pcm_hw_params_t* hw)
{
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return nullptr;
  // The handle is closed here on failure, so a caller has to close only a non-null result.
  if (alsa::ChooseLayout(pcm, hw, SND_PCM_FORMAT_S16_LE, 2) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

} // namespace

std::vector<PcmDeviceName> ListPcmInputs(size_t maxDevices)
{
  if (maxDevices == 0) return {};
  snd_config_update();
  return alsa::ListDevices(maxDevices, "Input");
}

bool IsCaptureRateSupported(const std::string& name, int rate)
{
  if (rate <= 0) return false;
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_t* pcm = OpenForQuery(name, hw);
  if (!pcm) return false;
  // Direction 0 asks for exactly this rate, not one just above or below it.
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
  // nearest is both request and answer: the call replaces it with the rate chosen. A rate of zero
  // or less searches around 44100 instead.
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
  // Reached only by a value outside the enumerators; 2 bytes matches the 16-bit fallback in
  // AlsaFormat.
  return 2;
}

namespace {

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

bool CPcmCapture::Open(const std::string& name, PcmCaptureFormat format, int channels, int rate,
                       int periodFrames, int periods, std::string& error)
{
  Close();
  m_nXruns = 0;
  snd_pcm_t* pcm = alsa::Open(name, SND_PCM_STREAM_CAPTURE, error);
  if (!pcm) return false;
  unsigned realRate = static_cast<unsigned>(rate);
  snd_pcm_uframes_t realPeriod = static_cast<snd_pcm_uframes_t>(periodFrames);
  unsigned realPeriods = static_cast<unsigned>(periods);
  int err = alsa::SetHardware(pcm, AlsaFormat(format), channels, realRate, realPeriod, realPeriods);
  if (err >= 0) err = snd_pcm_prepare(pcm);
  // Starting here lets frames gather before the first Read.
  if (err >= 0) err = snd_pcm_start(pcm);
  if (err < 0) return alsa::FailSetup(pcm, err, name, error);
  // The members are filled only once every step has succeeded, from the real values and not the
  // requested ones.
  m_pPcm = pcm;
  m_nRate = static_cast<int>(realRate);
  m_nPeriodFrames = static_cast<int>(realPeriod);
  m_nChannels = channels;
  m_Format = format;
  return true;
}

long CPcmCapture::Read(void* data, long frames, int waitMs)
{
  if (!m_pPcm) return -EBADFD;
  snd_pcm_t* pcm = alsa::Pcm(m_pPcm);
  // The first pass may wait or recover, the second only reads again. With a single wait per call,
  // waitMs bounds the time spent waiting for data.
  for (int attempt = 0; attempt < 2; ++attempt) {
    snd_pcm_sframes_t got = snd_pcm_readi(pcm, data, static_cast<snd_pcm_uframes_t>(frames));
    if (got >= 0) return got;
    if (got == -EAGAIN) {
      if (attempt == 0) {
        const int ready = snd_pcm_wait(pcm, waitMs);
        if (ready == 0) return 0; // nothing in time
        // The wait itself can report an overrun; once recovered, the read is tried again.
        if (ready < 0 && !Recover(ready)) return ready;
        continue;
      }
      return 0;
    }
    if (!Recover(got)) return got;
  }
  return 0;
}

} // namespace platform
