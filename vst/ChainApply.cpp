/*
 * Runs a plug-in chain over part of a sound in place, one block at a time. Allocate must have
 * succeeded for the sound's channel count before Run, and ApplyChain does both with a temporary
 * object. Run makes its checks before the first write, so an error result leaves the samples as
 * they were.
 */
#include "vst/ChainApply.h"

#include <algorithm>
#include <new>

#include "vst/ChainRun.h"
#include "wave/Wave.h"

namespace vstapply {

Range SelectionRange(int64_t start, int64_t end, int64_t frames)
{
  Range range;
  if (frames <= 0)
    return range;
  if (start == end) {
    range.whole = true;
    range.length = frames;
    return range;
  }
  // Both ends count: start 900 and end 100 in 500 frames give first 100, last 499 and length 400.
  const int64_t first = std::clamp<int64_t>(std::min(start, end), 0, frames - 1);
  const int64_t last = std::clamp<int64_t>(std::max(start, end), 0, frames - 1);
  range.first = first;
  range.length = last - first + 1;
  return range;
}

} // namespace vstapply

bool CVstChainApply::Allocate(int channels)
{
  // Stays 0 if anything below fails, which makes Run refuse.
  m_nChannels = 0;
  if (channels <= 0)
    return false;
  try {
    const size_t block = vstapply::kBlockFrames;
    const size_t c = static_cast<size_t>(channels);
    // One allocation holds both sets, signal first: for two channels the signal starts at 0 and
    // 2048, the scratch at 4096 and 6144.
    m_Buffers.assign(block * c * 2, 0.0f);
    m_Signal.assign(c, nullptr);
    m_Scratch.assign(c, nullptr);
    for (size_t ch = 0; ch < c; ++ch) {
      m_Signal[ch] = m_Buffers.data() + ch * block;
      m_Scratch[ch] = m_Buffers.data() + (c + ch) * block;
    }
  } catch (const std::bad_alloc&) {
    m_Buffers.clear();
    m_Signal.clear();
    m_Scratch.clear();
    return false;
  }
  m_nChannels = channels;
  return true;
}

int CVstChainApply::Run(CWave& wave, int64_t first, int64_t length, const CVstRackChain& rack, CVstHost& host,
                        const ProgressCallback& progress)
{
  const int c = wave.GetChannelCount();
  if (c != m_nChannels || c <= 0)
    return vstapply::kApplyNoMemory;
  if (first < 0 || length <= 0 || first + length > wave.GetFrameCount())
    return vstapply::kApplyBadRange;
  if (!rack.CheckChain())
    return vstapply::kApplyEmptyChain;

  const float hostRate = host.GetSampleRate();
  const float waveRate = static_cast<float>(wave.GetSampleRate());
  if (waveRate != hostRate)
    host.SetSampleRate(waveRate);

  const int64_t block = vstapply::kBlockFrames;
  // Full blocks only: 5000 frames give 2, so progress reports 0 and 0.5 and the last 904 frames
  // run unreported. Below 2048 frames this is 0, but then no division happens.
  const int64_t blocks = length / block;
  for (int64_t b = 0; b * block < length; ++b) {
    const int n = static_cast<int>(std::min(block, length - b * block));
    const int64_t start = first + b * block;
    if (n == block)
      progress.Report(static_cast<float>(b) / static_cast<float>(blocks));
    // Channel by channel: one destination per inner loop.
    for (int ch = 0; ch < c; ++ch) {
      float* to = m_Signal[static_cast<size_t>(ch)];
      for (int k = 0; k < n; ++k)
        to[k] = wave.GetSample(start + k, ch);
    }
    // RunChain leaves its result in the signal set however many plug-ins ran, so the write-back
    // reads only there.
    RunChain(rack, host, m_Signal.data(), m_Scratch.data(), c, n);
    for (int ch = 0; ch < c; ++ch) {
      // A disabled channel is still fed to the plug-ins; only its result is dropped.
      if (!wave.IsChannelEnabled(ch))
        continue;
      const float* out = m_Signal[static_cast<size_t>(ch)];
      for (int k = 0; k < n; ++k)
        wave.SetSample(start + k, ch, out[k]);
    }
  }

  if (waveRate != hostRate)
    host.SetSampleRate(hostRate);
  return vstapply::kApplyOk;
}

int ApplyChain(CWave& wave, int64_t first, int64_t length, const CVstRackChain& rack, CVstHost& host,
               const ProgressCallback& progress)
{
  CVstChainApply apply;
  if (!apply.Allocate(wave.GetChannelCount()))
    return vstapply::kApplyNoMemory;
  return apply.Run(wave, first, length, rack, host, progress);
}
