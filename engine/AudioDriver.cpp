/*
 * Turns the client's planar floats into device blocks. The two fill functions split a block into
 * pieces, call Pull for each, then copy or convert the channels the callback supplied and write
 * silence for the rest. A lost device is passed from the driver's thread to the UI thread through
 * m_szLossReason, published by the m_bDeviceLost flag.
 */
#include "engine/AudioDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The limit keeps both casts below in range; 0.5 comes out as 190 in 8 bits and 16383 in 16.
inline float Clamp(float x)
{
  if (x < -1.0f) return -1.0f;
  if (x > 1.0f) return 1.0f;
  return x;
}

// The conversion of one sample; truncation toward zero is the C cast.
inline uint8_t ToPcm8(float x) { return static_cast<uint8_t>(Clamp(x) * 126.0f + 127.0f); }
inline int16_t ToPcm16(float x) { return static_cast<int16_t>(Clamp(x) * 32766.0f); }

// Writes channel c's frames into an interleaved block of stride channels;
// a null source writes silence.
template <typename T, typename Convert>
void ConvertChannel(const float* in, T* out, int frames, int stride, T silence, Convert convert)
{
  if (!in) {
    for (int i = 0; i < frames; ++i) out[static_cast<size_t>(i) * stride] = silence;
    return;
  }
  for (int i = 0; i < frames; ++i) out[static_cast<size_t>(i) * stride] = convert(in[i]);
}

template <typename T>
void SilenceChannel(T* out, int frames, int stride, T silence)
{
  for (int i = 0; i < frames; ++i) out[static_cast<size_t>(i) * stride] = silence;
}

} // namespace

CAudioDriver::CAudioDriver() = default;

CAudioDriver::~CAudioDriver()
{
  // The derived part is already destroyed here, so a driver must end its thread in its own
  // destructor, before these fields go.
  m_pCallback = nullptr;
  m_pUser = nullptr;
}

bool CAudioDriver::Setup(int, int, int, int, int, int) { return false; }

bool CAudioDriver::GetChannelName(int, char*) { return false; }

void CAudioDriver::SetCallback(AudioRenderCallback callback, void* user)
{
  m_pCallback = callback;
  m_pUser = user;
  m_bCallbackSet = true;
  // Nothing is closed here; the cleared flag only makes the next Start open the device again
  // instead of returning early.
  m_bRunning = false;
}

const char* CAudioDriver::GetDeviceName(int n) const
{
  if (n < 0 || n >= kMaxDevices) n = 0;
  return m_szDeviceNames[n];
}

void CAudioDriver::SetDeviceName(int n, const char* name)
{
  if (n < 0 || n >= kMaxDevices) return;
  std::snprintf(m_szDeviceNames[n], kNameLength, "%s", name ? name : "");
}

void CAudioDriver::ClearDeviceNames() { std::memset(m_szDeviceNames, 0, sizeof m_szDeviceNames); }

void CAudioDriver::ReportDeviceLost(const char* reason)
{
  // The first reason wins. The text is written before the release store, so a thread that sees the
  // flag through an acquire load also sees the whole text.
  if (m_bDeviceLost.load(std::memory_order_relaxed)) return;
  std::snprintf(m_szLossReason, sizeof m_szLossReason, "%s", reason ? reason : "");
  m_bDeviceLost.store(true, std::memory_order_release);
}

void CAudioDriver::TakeLossReason()
{
  if (m_bDeviceLost.load(std::memory_order_acquire)) m_strLastError = m_szLossReason;
}

void CAudioDriver::ConvertToPcm8(float** in, uint8_t* out, int frames, int channels)
{
  for (int c = 0; c < channels; ++c)
    ConvertChannel<uint8_t>(in[c], out + c, frames, channels, 127, ToPcm8);
}

void CAudioDriver::ConvertToPcm16(float** in, int16_t* out, int frames, int channels)
{
  for (int c = 0; c < channels; ++c)
    ConvertChannel<int16_t>(in[c], out + c, frames, channels, 0, ToPcm16);
}

int CAudioDriver::Pull(int frames, int channels)
{
  // Cleared for each piece, so a channel the callback leaves unset reads as null and turns silent
  // instead of repeating an old pointer.
  for (float*& buffer : m_pChannelBuffers) buffer = nullptr;
  if (!m_pCallback) return 0;
  // The callback gets copies of the counts, so changing them does not disturb the fill loops.
  int askedFrames = frames;
  int askedChannels = channels;
  m_pCallback(m_pUser, m_pChannelBuffers, &askedFrames, &askedChannels);
  return channels;
}

void CAudioDriver::FillInterleaved(SampleFormat format, void* out, int frames, int deviceChannels)
{
  if (frames <= 0 || deviceChannels <= 0) return;
  const int rendered = std::min(deviceChannels, static_cast<int>(kMaxChannels));
  // 10000 frames go out as pieces of 4096, 4096 and 1808. With two device channels the second
  // piece starts at sample 8192, counted in samples, which is why the offset is added after the
  // cast to the sample type.
  for (int done = 0; done < frames;) {
    const int piece = std::min(frames - done, static_cast<int>(kMaxBlockFrames));
    const int filled = Pull(piece, rendered);
    const size_t first = static_cast<size_t>(done) * deviceChannels;
    for (int c = 0; c < deviceChannels; ++c) {
      // The test also keeps c inside the pointer array, which has only kMaxChannels entries.
      const float* in = c < filled ? m_pChannelBuffers[c] : nullptr;
      switch (format) {
      case SampleFormat::Pcm8:
        ConvertChannel<uint8_t>(in, static_cast<uint8_t*>(out) + first + c, piece, deviceChannels, 127, ToPcm8);
        break;
      case SampleFormat::Pcm16:
        ConvertChannel<int16_t>(in, static_cast<int16_t*>(out) + first + c, piece, deviceChannels, 0, ToPcm16);
        break;
      case SampleFormat::Float32:
        if (in)
          ConvertChannel<float>(in, static_cast<float*>(out) + first + c, piece, deviceChannels, 0.0f,
                                [](float x) { return x; });
        else
          SilenceChannel<float>(static_cast<float*>(out) + first + c, piece, deviceChannels, 0.0f);
        break;
      }
    }
    done += piece;
  }
}

void CAudioDriver::FillPlanar(float* const* out, int frames, int deviceChannels)
{
  if (frames <= 0 || deviceChannels <= 0) return;
  const int rendered = std::min(deviceChannels, static_cast<int>(kMaxChannels));
  for (int done = 0; done < frames;) {
    const int piece = std::min(frames - done, static_cast<int>(kMaxBlockFrames));
    const int filled = Pull(piece, rendered);
    for (int c = 0; c < deviceChannels; ++c) {
      // Each device channel has its own buffer, so the offset is done alone, while the callback's
      // buffers are read from their start for every piece.
      const float* in = c < filled ? m_pChannelBuffers[c] : nullptr;
      if (in)
        std::memcpy(out[c] + done, in, sizeof(float) * static_cast<size_t>(piece));
      else
        std::memset(out[c] + done, 0, sizeof(float) * static_cast<size_t>(piece));
    }
    done += piece;
  }
}
