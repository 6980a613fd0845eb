// Channel operations of CWave: remove, add, insert, swap and duplicate a
// channel, mix down to mono, spread mono to stereo and swap left and right.

#include <algorithm>
#include <cstring>

#include "wave/Wave.h"

bool CWave::MixToMono(int mode)
{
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
  for (int64_t f = 0; f < frames; ++f) {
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
