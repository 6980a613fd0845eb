#include "vst/ChainRun.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Channel by channel, so the inner loop runs over frames with one source
// and one destination (a stereo block gets its own loop, the common case).
void Deinterleave(const float* block, float* const* planar, int channels, int frames)
{
  if (channels == 2) {
    float* left = planar[0];
    float* right = planar[1];
    for (int k = 0; k < frames; ++k) {
      left[k] = block[2 * k];
      right[k] = block[2 * k + 1];
    }
    return;
  }
  for (int ch = 0; ch < channels; ++ch) {
    float* to = planar[ch];
    const float* from = block + ch;
    for (int k = 0; k < frames; ++k)
      to[k] = from[static_cast<size_t>(k) * channels];
  }
}

void Interleave(const float* const* planar, float* block, int channels, int frames)
{
  if (channels == 2) {
    const float* left = planar[0];
    const float* right = planar[1];
    for (int k = 0; k < frames; ++k) {
      block[2 * k] = left[k];
      block[2 * k + 1] = right[k];
    }
    return;
  }
  for (int ch = 0; ch < channels; ++ch) {
    const float* from = planar[ch];
    float* to = block + ch;
    for (int k = 0; k < frames; ++k)
      to[static_cast<size_t>(k) * channels] = from[k];
  }
}

} // namespace

void RunChain(const CVstRackChain& rack, CVstHost& host, float** signal, float** scratch, int channels,
              int frames)
{
  if (channels <= 0 || frames <= 0)
    return;
  const size_t bytes = static_cast<size_t>(frames) * sizeof(float);
  // The two sets take turns: each plug-in reads one and writes the other,
  // which then holds the signal, so nothing is copied back after each
  // plug-in; channels it did not write are carried over to the set it
  // wrote. Only when the signal ends in the scratch set is it copied home.
  float** in = signal;
  float** out = scratch;
  // Positions past the chain's end are empty: the walk stops there.
  const int end = rack.GetChainEnd();
  for (int position = 0; position < end; ++position) {
    const int slot = rack.GetActivePlugin(position);
    if (slot < 0)
      continue;
    const int written = host.ProcessSlotWritten(slot, in, out, channels, frames);
    if (written <= 0)
      continue;
    for (int ch = written; ch < channels; ++ch)
      std::memcpy(out[ch], in[ch], bytes);
    std::swap(in, out);
  }
  if (in != signal) {
    for (int ch = 0; ch < channels; ++ch)
      std::memcpy(signal[ch], in[ch], bytes);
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
    Deinterleave(block, m_Signal.data(), c, n);
    RunChain(rack, host, m_Signal.data(), m_Scratch.data(), c, n);
    Interleave(m_Signal.data(), block, c, n);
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
