#include "vst/ChainRun.h"

#include <algorithm>
#include <cstring>
#include <new>

void RunChain(const CVstRackChain& rack, CVstHost& host, float** signal, float** scratch, int channels,
              int frames)
{
  if (channels <= 0 || frames <= 0)
    return;
  const size_t bytes = static_cast<size_t>(frames) * sizeof(float);
  // Positions past the chain's end are empty: the walk stops there.
  const int end = rack.GetChainEnd();
  for (int position = 0; position < end; ++position) {
    const int slot = rack.GetActivePlugin(position);
    if (slot < 0)
      continue;
    const int written = host.ProcessSlotWritten(slot, signal, scratch, channels, frames);
    for (int ch = 0; ch < written; ++ch)
      std::memcpy(signal[ch], scratch[ch], bytes);
  }
}

bool CVstChainStep::Prepare(int channels, int maxFrames)
{
  m_nChannels = 0;
  m_nMaxFrames = 0;
  if (channels <= 0 || maxFrames <= 0)
    return true;
  try {
    const size_t block = static_cast<size_t>(maxFrames);
    m_Planar.assign(block * static_cast<size_t>(channels) * 2, 0.0f);
    m_Signal.assign(static_cast<size_t>(channels), nullptr);
    m_Scratch.assign(static_cast<size_t>(channels), nullptr);
    for (size_t ch = 0; ch < static_cast<size_t>(channels); ++ch) {
      m_Signal[ch] = m_Planar.data() + ch * block;
      m_Scratch[ch] = m_Planar.data() + (static_cast<size_t>(channels) + ch) * block;
    }
  } catch (const std::bad_alloc&) {
    m_Planar.clear();
    m_Signal.clear();
    m_Scratch.clear();
    return false;
  }
  m_nChannels = channels;
  m_nMaxFrames = maxFrames;
  return true;
}

void CVstChainStep::Run(const CVstRackChain& rack, CVstHost& host, float* interleaved, int frames,
                        double samplePos, bool playing)
{
  host.SetTransportPlaying(playing);
  if (m_nChannels <= 0 || !interleaved)
    return;
  // An empty (or wholly muted) chain leaves the block as it is.
  if (!rack.CheckChain()) {
    host.SetTime(samplePos);
    return;
  }
  const int c = m_nChannels;
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, m_nMaxFrames);
    host.SetTime(samplePos + done);
    float* block = interleaved + static_cast<size_t>(done) * static_cast<size_t>(c);
    for (int k = 0; k < n; ++k) {
      for (int ch = 0; ch < c; ++ch)
        m_Signal[static_cast<size_t>(ch)][k] = block[static_cast<size_t>(k) * c + ch];
    }
    RunChain(rack, host, m_Signal.data(), m_Scratch.data(), c, n);
    for (int k = 0; k < n; ++k) {
      for (int ch = 0; ch < c; ++ch)
        block[static_cast<size_t>(k) * c + ch] = m_Signal[static_cast<size_t>(ch)][k];
    }
    done += n;
  }
}

void CVstChainStep::RunPlanar(const CVstRackChain& rack, CVstHost& host, float* const* buffers, int frames,
                              int channels, double samplePos, bool playing)
{
  host.SetTransportPlaying(playing);
  host.SetTime(samplePos);
  channels = std::min(channels, m_nChannels);
  frames = std::min(frames, m_nMaxFrames);
  if (channels <= 0 || frames <= 0 || !buffers || !rack.CheckChain())
    return;
  // The plug-ins get the caller's pointer array as their signal; they
  // write through it, never into it.
  RunChain(rack, host, const_cast<float**>(buffers), m_Scratch.data(), channels, frames);
}
