// Channel operations of CWave: remove, add, insert, swap and duplicate a
// channel, mix down to mono, spread mono to stereo and swap left and right.

#include <algorithm>
#include <cstring>

#include "wave/Wave.h"

namespace {

// In every frame of a block that has just gained a last channel, moves
// channels index .. channels - 2 up by one, leaving channel index as it
// was. Returns how many channels moved.
size_t ShiftChannelsUp(float* samples, int64_t frames, int channels, int index)
{
  const size_t moved = static_cast<size_t>(channels - 1 - index);
  for (int64_t f = 0; f < frames; ++f) {
    float* frame = samples + f * channels;
    std::memmove(frame + index + 1, frame + index, moved * sizeof(float));
  }
  return moved;
}

}  // namespace

bool CWave::Continue(const platform::CBlockProgress& progress, int64_t done, int64_t frames)
{
  if (done == 0 || done % platform::kBlockFrames != 0 || done >= frames || progress.Step(done))
    return true;
  m_bCancelled = true;
  return false;
}

bool CWave::RemoveChannel(int channel)
{
  if (m_nChannels == 1 || channel < 0 || channel >= m_nChannels)
    return false;
  const int channels = m_nChannels;
  const int64_t frames = m_nFrames;
  // Each frame moves down to its new place before the next is read; the
  // write position never passes the read position.
  for (int64_t f = 0; f < frames; ++f) {
    const float* from = m_pSamples + f * channels;
    float* to = m_pSamples + f * (channels - 1);
    std::memmove(to, from, static_cast<size_t>(channel) * sizeof(float));
    std::memmove(to + channel, from + channel + 1,
                 static_cast<size_t>(channels - 1 - channel) * sizeof(float));
  }
  m_Automation.RemoveChannel(channel);
  m_nChannels = static_cast<uint16_t>(channels - 1);
  // A block that cannot shrink stays larger; the frames are in place.
  Alloc(frames, channels - 1);
  return true;
}

bool CWave::AddChannel()
{
  m_bCancelled = false;
  if (m_nChannels >= kMaxChannels)
    return false;
  const int channels = m_nChannels;
  const int64_t frames = m_nFrames;
  // Both allocations come before any sample moves: a refusal leaves the
  // sound as it was (the block at most larger).
  if (!Alloc(frames, channels + 1))
    return false;
  if (m_Automation.IsActive() && !m_Automation.AddChannel())
    return false;
  // From the last frame down: a frame's new place never overlaps a frame
  // not yet moved.
  const platform::CBlockProgress progress(m_Progress, frames);
  for (int64_t f = frames - 1; f >= 0; --f) {
    if (!Continue(progress, frames - 1 - f, frames))
      return false;
    float* to = m_pSamples + f * (channels + 1);
    std::memmove(to, m_pSamples + f * channels, static_cast<size_t>(channels) * sizeof(float));
    to[channels] = 0.0f;
  }
  m_ChannelEnable[channels] = 1;
  m_nChannels = static_cast<uint16_t>(channels + 1);
  return true;
}

bool CWave::InsertChannel(int index)
{
  if (index < 0 || index >= m_nChannels || !AddChannel())
    return false;
  const int channels = m_nChannels;
  const size_t moved = ShiftChannelsUp(m_pSamples, m_nFrames, channels, index);
  for (int64_t f = 0; f < m_nFrames; ++f)
    m_pSamples[f * channels + index] = 0.0f;
  const uint8_t added = m_ChannelEnable[channels - 1];
  std::memmove(m_ChannelEnable + index + 1, m_ChannelEnable + index, moved);
  m_ChannelEnable[index] = added;
  if (m_Automation.IsActive())
    for (int k = channels - 1; k > index; --k)
      m_Automation.SwapChannels(k, k - 1);
  return true;
}

bool CWave::SwapChannels(int a, int b)
{
  if (a < 0 || a >= m_nChannels || b < 0 || b >= m_nChannels)
    return false;
  if (a == b)
    return true;
  for (int64_t f = 0; f < m_nFrames; ++f) {
    float* frame = m_pSamples + f * m_nChannels;
    std::swap(frame[a], frame[b]);
  }
  m_Automation.SwapChannels(a, b);
  return true;
}

bool CWave::DuplicateChannel(int index)
{
  if (index < 0 || index >= m_nChannels || !AddChannel())
    return false;
  const int channels = m_nChannels;
  ShiftChannelsUp(m_pSamples, m_nFrames, channels, index);
  if (m_Automation.IsActive())
    for (int k = channels - 1; k > index; --k)
      m_Automation.CopyChannel(k, k - 1);
  return true;
}

bool CWave::MixToMono(int mode)
{
  m_bCancelled = false;
  if (m_nChannels == 1)
    return true;
  if (mode >= m_nChannels || mode < -2)
    return false;
  const int channels = m_nChannels;
  int used = channels;
  if (mode == -2) {
    used = 0;
    for (int c = 0; c < channels; ++c)
      if (IsChannelEnabled(c))
        ++used;
    if (used == 0)
      return false;
  }
  const int64_t frames = m_nFrames;
  // Frame f's mono value lands in element f, which no later frame reads.
  const platform::CBlockProgress progress(m_Progress, frames);
  for (int64_t f = 0; f < frames; ++f) {
    if (!Continue(progress, f, frames))
      return false;
    const float* frame = m_pSamples + f * channels;
    if (mode >= 0) {
      m_pSamples[f] = frame[mode];
      continue;
    }
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
      if (mode == -1 || IsChannelEnabled(c))
        sum = static_cast<float>(static_cast<double>(sum) + frame[c]);
    m_pSamples[f] = static_cast<float>(static_cast<double>(sum) / used);
  }
  m_Automation.Clear();
  // A block that cannot shrink stays larger; the mono frames are in place.
  Alloc(frames, 1);
  m_nChannels = 1;
  return true;
}

bool CWave::MonoToStereo()
{
  m_bCancelled = false;
  if (m_nChannels == 2)
    return true;
  if (m_nChannels > 2)
    return false;
  const int64_t frames = m_nFrames;
  if (!Alloc(frames, 2))
    return false;
  if (m_Automation.IsActive()) {
    if (!m_Automation.AddChannel())
      return false;
    m_Automation.CopyChannel(1, 0);
  }
  m_nChannels = 2;
  const platform::CBlockProgress progress(m_Progress, frames);
  for (int64_t f = frames - 1; f >= 0; --f) {
    if (!Continue(progress, frames - 1 - f, frames))
      return false;
    const float mono = m_pSamples[f];
    m_pSamples[2 * f] = mono;
    m_pSamples[2 * f + 1] = mono;
  }
  return true;
}

bool CWave::SwapStereo(int a, int b)
{
  if (m_nChannels != 2)
    return true;
  const int64_t lo = std::max(std::min(a, b), 0);
  const int64_t hi = std::min(std::max(a, b), m_nFrames - 1);
  for (int64_t f = lo; f <= hi; ++f)
    std::swap(m_pSamples[2 * f], m_pSamples[2 * f + 1]);
  return true;
}
