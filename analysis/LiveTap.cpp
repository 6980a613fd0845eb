#include "analysis/LiveTap.h"

#include <algorithm>
#include <array>

#include "analysis/AnalyzerBars.h"
#include "platform/BlockRing.h"

CLiveTap::CLiveTap(CBlockRing& ring)
    : m_Ring(ring),
      m_Samples(static_cast<size_t>(ring.GetMaxChannels()) * static_cast<size_t>(ring.GetMaxFrames()))
{
  m_Block.samples = m_Samples.data();
  m_Block.stride = ring.GetMaxFrames();
}

bool CLiveTap::Drain()
{
  CBlockRing::Block block;
  bool got = false;
  // Each waiting block is copied before it is released (the writer may
  // reuse its slot at once); the last copy is the newest block. Only the
  // blocks waiting now: a writer faster than this loop never holds the UI
  // thread in it.
  for (int waiting = m_Ring.GetWaiting(); waiting > 0 && m_Ring.Front(block); --waiting) {
    const int frames = std::clamp(block.frames, 0, m_Ring.GetMaxFrames());
    const int channels = std::clamp(block.channels, 0, m_Ring.GetMaxChannels());
    for (int c = 0; c < channels; ++c)
      std::copy_n(block.Channel(c), frames, m_Samples.data() + static_cast<size_t>(c) * m_Block.stride);
    m_Block.frames = frames;
    m_Block.channels = channels;
    m_Ring.Pop();
    ++m_nBlocks;
    got = true;
  }
  if (got)
    m_bHave = true;
  return got;
}

int FeedAnalyzerBars(CBlockRing& ring, CAnalyzerBar* const* bars, int count)
{
  std::array<const float*, CAnalyzerBar::kMaxChannels> channels{};
  CBlockRing::Block block;
  int blocks = 0;
  // Only the blocks waiting now; later ones are the next tick's.
  for (int waiting = ring.GetWaiting(); waiting > 0 && ring.Front(block); --waiting) {
    const int n = std::min(block.channels, CAnalyzerBar::kMaxChannels);
    for (int c = 0; c < n; ++c)
      channels[static_cast<size_t>(c)] = block.Channel(c);
    for (int b = 0; b < count; ++b)
      if (bars[b])
        bars[b]->Process(channels.data(), block.frames, n);
    ring.Pop();
    ++blocks;
  }
  return blocks;
}
