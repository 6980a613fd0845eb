#pragma once

// CBlockRing: the one hand-over of audio blocks from the render side to the
// user interface. Single producer, single consumer.
//
// Writer: the audio thread (the render routine or the capture callback),
// through Push only. Reader: the UI thread, through Front and Pop only.
// Every slot is sized once, in the constructor, for the largest block
// (channels × frames floats, planar), so Push copies into memory that
// already exists: it never waits, locks or allocates. When the reader falls
// behind and every slot is full, Push drops the new block and counts it;
// the reader always sees whole blocks in the order they were pushed. The
// slots' positions are those of the program's one ring core, CSpscIndex.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/SpscRing.h"

class CBlockRing {
public:
  // One block as the reader sees it: channel c's frame i is
  // samples[c * maxFrames + i].
  struct Block {
    const float* samples = nullptr;
    int frames = 0;
    int channels = 0;
    int stride = 0;  // floats from one channel to the next
    const float* Channel(int c) const { return samples + static_cast<size_t>(c) * stride; }
  };

  // Thread: UI only (allocates). slots is at least 2; sizes at least 1.
  CBlockRing(int slots, int maxChannels, int maxFrames);
  CBlockRing(const CBlockRing&) = delete;
  CBlockRing& operator=(const CBlockRing&) = delete;

  int GetMaxChannels() const { return m_maxChannels; }
  int GetMaxFrames() const { return m_maxFrames; }

  // Copies channels × frames planar samples; a block larger than the slots
  // keeps its first maxChannels channels and maxFrames frames. False (and
  // counted) when the ring is full. A null channel pointer is silence.
  // Thread: audio (no locks, no allocation, no Qt)
  bool Push(const float* const* channels, int frames, int channelCount);
  // The same from frames × channelCount interleaved samples (a capture
  // device's block). Thread: audio (no locks, no allocation, no Qt)
  bool PushInterleaved(const float* samples, int frames, int channelCount);

  // The oldest block not yet popped, or false when there is none.
  // Thread: UI only
  bool Front(Block& block) const;
  // Releases the block Front gave. Thread: UI only
  void Pop();
  // Blocks published and not yet popped. Thread: UI only
  int GetWaiting() const { return static_cast<int>(m_index.Available()); }

  // Blocks Push had to drop. Thread: any
  uint64_t GetDropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
  // The next free slot, or null (counted as dropped) when every slot is full.
  float* BeginPush();
  void EndPush(int frames, int channels);
  // Where slot index's samples start in m_samples.
  size_t SlotStart(size_t index) const { return index * static_cast<size_t>(m_maxChannels) * m_maxFrames; }

  struct Slot {
    int frames = 0;
    int channels = 0;
  };
  const int m_slotCount;
  const int m_maxChannels;
  const int m_maxFrames;
  std::vector<float> m_samples;  // slotCount × maxChannels × maxFrames
  std::vector<Slot> m_slots;
  platform::CSpscIndex m_index;
  std::atomic<uint64_t> m_dropped{0};
};
