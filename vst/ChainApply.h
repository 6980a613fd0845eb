#pragma once

// The offline apply of the rack's chain to a range of a sound: blocks of
// 2048 frames, de-interleaved, run through every active position
// (RunChain) and written back to the enabled channels. Buffers are made
// first (Allocate), so a caller can refuse before it records any undo.
// The plug-ins run at the sound's rate for the apply and go back to the
// host's rate afterwards.
//
// Thread: UI, with the output stopped (nothing else calls the plug-ins'
// process functions meanwhile).

#include <cstdint>
#include <vector>

#include "platform/Progress.h"
#include "vst/RackChain.h"
#include "vst/VstHost.h"

class CWave;

namespace vstapply {
inline constexpr int kBlockFrames = 2048;
inline constexpr const char* kMemoryError = "Memory allocation error";
inline constexpr const char* kNoAudioFile = "No audio file, create or load audio file first";
inline constexpr const char* kHistoryLabel = "VST effect applied";

enum ApplyResult : int {
  kApplyOk = 0,
  kApplyNoMemory = -1,  // nothing changed
  kApplyBadRange = -2,  // nothing changed
  kApplyEmptyChain = -3 // nothing changed
};

// The frames an apply covers for a selection from start to end (either
// order): the whole sound when they are equal, else both ends included,
// kept inside the sound.
struct Range {
  int64_t first = 0;
  int64_t length = 0;
  bool whole = false;
};
Range SelectionRange(int64_t start, int64_t end, int64_t frames);
} // namespace vstapply

class CVstChainApply {
public:
  // False when memory ran out.
  bool Allocate(int channels);
  // Runs the chain on length frames of wave from first. Progress is
  // reported before each full block as done / blocks.
  int Run(CWave& wave, int64_t first, int64_t length, const CVstRackChain& rack, CVstHost& host,
          const ProgressCallback& progress);

private:
  int m_nChannels = 0;
  std::vector<float> m_Buffers;
  std::vector<float*> m_Signal;
  std::vector<float*> m_Scratch;
};

// Allocate and Run in one: what the batch processor calls.
int ApplyChain(CWave& wave, int64_t first, int64_t length, const CVstRackChain& rack, CVstHost& host,
               const ProgressCallback& progress);
