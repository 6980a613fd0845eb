/*
 * Copies audio blocks into preallocated planar slots and lends them to the reader by pointer. The
 * writer fills the slot at the write position and then publishes it; the reader uses the slot at
 * the read position and then releases it. Samples and slot sizes must therefore be complete before
 * Publish. A full ring loses the new block and leaves the queued ones untouched.
 */
#include "platform/BlockRing.h"

#include <algorithm>
#include <cstring>

// Members are initialised in declaration order, so the clamped counts are ready when they size the
// vectors.
CBlockRing::CBlockRing(int slots, int maxChannels, int maxFrames)
    : m_slotCount(std::max(slots, 2)), m_maxChannels(std::max(maxChannels, 1)),
      m_maxFrames(std::max(maxFrames, 1)),
      m_samples(static_cast<size_t>(m_slotCount) * m_maxChannels * m_maxFrames, 0.0f),
      m_slots(static_cast<size_t>(m_slotCount)), m_index(static_cast<size_t>(m_slotCount)) {}

float* CBlockRing::BeginPush() {
  if (m_index.Room() == 0) {
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  return m_samples.data() + SlotStart(m_index.SlotOf(m_index.WritePosition()));
}

void CBlockRing::EndPush(int frames, int channels) {
  Slot& slot = m_slots[m_index.SlotOf(m_index.WritePosition())];
  slot.frames = frames;
  slot.channels = channels;
  m_index.Publish(1);
}

bool CBlockRing::Push(const float* const* channels, int frames, int channelCount) {
  float* base = BeginPush();
  if (!base)
    return false;
  const int n = std::clamp(frames, 0, m_maxFrames);
  const int ch = channels ? std::clamp(channelCount, 0, m_maxChannels) : 0;
  for (int c = 0; c < ch; ++c) {
    // Channels lie m_maxFrames apart whatever the block's length: with 512, channel 1 starts at
    // float 512 even for 100 frames.
    float* dst = base + static_cast<size_t>(c) * m_maxFrames;
    if (channels[c])
      std::memcpy(dst, channels[c], static_cast<size_t>(n) * sizeof(float));
    else
      std::memset(dst, 0, static_cast<size_t>(n) * sizeof(float));
  }
  EndPush(n, ch);
  return true;
}

bool CBlockRing::PushInterleaved(const float* samples, int frames, int channelCount) {
  float* base = BeginPush();
  if (!base)
    return false;
  const int n = samples ? std::clamp(frames, 0, m_maxFrames) : 0;
  const int ch = std::clamp(channelCount, 0, m_maxChannels);
  for (int c = 0; c < ch; ++c) {
    float* dst = base + static_cast<size_t>(c) * m_maxFrames;
    // The source step is the unclamped channelCount: with 4 channels in and 2 kept, frame 1 starts
    // at samples[4].
    for (int i = 0; i < n; ++i)
      dst[i] = samples[static_cast<size_t>(i) * channelCount + c];
  }
  EndPush(n, ch);
  return true;
}

bool CBlockRing::Front(Block& block) const {
  if (m_index.Available() == 0)
    return false;
  const size_t index = m_index.SlotOf(m_index.ReadPosition());
  // Points into the ring, so it is valid only until Pop.
  block.samples = m_samples.data() + SlotStart(index);
  block.frames = m_slots[index].frames;
  block.channels = m_slots[index].channels;
  block.stride = m_maxFrames;
  return true;
}

void CBlockRing::Pop() {
  if (m_index.Available() > 0)
    m_index.Release(1);
}
