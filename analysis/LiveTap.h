#pragma once

// The UI side of the live signal's hand-over rings. CLiveTap keeps the
// newest block of a tap (the output tap the render routine fills, or the
// input tap the capture thread fills) in memory of its own, so any number
// of oscilloscopes can draw it while the ring's one reader keeps the ring
// empty. FeedAnalyzerBars runs the bars' Process over every block waiting
// in the analysis ring, in order.
//
// Both are the rings' reader. Thread: UI only

#include <cstdint>
#include <vector>

#include "analysis/OscilloscopeDisplays.h"

class CAnalyzerBar;
class CBlockRing;

class CLiveTap {
public:
  // Sized once for the ring's largest block.
  explicit CLiveTap(CBlockRing& ring);
  CLiveTap(const CLiveTap&) = delete;
  CLiveTap& operator=(const CLiveTap&) = delete;

  CBlockRing& GetRing() { return m_Ring; }
  // Pops every block waiting when called and keeps the newest; true when
  // one came.
  bool Drain();
  // The newest block, or null before the first (or after Forget).
  const OscilloscopeBlock* Latest() const { return m_bHave ? &m_Block : nullptr; }
  // Blocks taken from the ring so far.
  uint64_t GetBlockCount() const { return m_nBlocks; }
  void Forget() { m_bHave = false; }

private:
  CBlockRing& m_Ring;
  std::vector<float> m_Samples; // planar, maxChannels × maxFrames
  OscilloscopeBlock m_Block;
  bool m_bHave = false;
  uint64_t m_nBlocks = 0;
};

// Every block waiting in ring when called through each of the count bars
// in order (blocks pushed meanwhile wait for the next call); returns how
// many blocks there were.
int FeedAnalyzerBars(CBlockRing& ring, CAnalyzerBar* const* bars, int count);
