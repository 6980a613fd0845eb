#pragma once

// The {max, min} extremes of fixed-size blocks of interleaved float
// samples: the first level of the editor's peak tables. One builder serves
// both the pass over a whole sound after an edit and the WAV reader, which
// folds each run of samples it has just decoded while they are still in
// the cache (CDecodePeaks), so the table a load hands over is value for
// value the one a rebuild makes.
//
// Running extremes start at -1 and +1, so a block reports at least that
// range's inner edge: silence gives {0, 0}, samples all at 2.0 give
// {2.0, 1.0}. A NaN sample counts as clipped both ways and an infinite one
// as clipped on its side: the tables hold +/-FLT_MAX for them, never a
// non-finite value.
//
// No Qt, no threads of its own (the whole-sound builder may start some).

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

namespace peakblocks {

constexpr float kNoMax = -1.0f;
constexpr float kNoMin = 1.0f;
// The most channels a builder handles (a sound's most channels).
constexpr int kMaxChannels = 16;

// One sample's contribution with the clipping rule for non-finite values.
inline void FoldSample(float v, float& max, float& min)
{
  if (std::isnan(v)) {
    max = FLT_MAX;
    min = -FLT_MAX;
    return;
  }
  v = std::clamp(v, -FLT_MAX, FLT_MAX);
  if (v > max)
    max = v;
  if (v < min)
    min = v;
}

// Extremes of the first count frames of every channel from samples,
// checked one sample at a time (partial blocks).
void FoldFrames(const float* samples, int channels, int64_t count, float* max, float* min);

// Level-1 entries {max, min} per channel for `blocks` whole blocks of
// blockFrames frames each, written to out (blocks x channels x 2 floats).
// channels 1..kMaxChannels. Runs on the calling thread.
void BuildBlocks(const float* samples, int channels, int64_t blocks, int blockFrames, float* out);

// Second-level entries: entry j of out is the fold of first-level entries
// [j x group, (j + 1) x group) of level1, limited to its `entries` entries
// (none gives the running extremes' start), for j in [first, first +
// count). out points at entry 0.
void FoldGroups(const float* level1, int channels, int64_t entries, int group, int64_t first, int64_t count,
                float* out);

// The same for a long run split among a few threads (the pass is bound by
// memory bandwidth, which one core does not fill); short runs stay on the
// calling thread.
void BuildBlocksInParallel(const float* samples, int channels, int64_t blocks, int blockFrames, float* out);

} // namespace peakblocks

// The two levels of a sound being decoded, built a run at a time as the
// reader finishes each one: the first of blockFrames frames per entry, the
// second of groupEntries first-level entries per entry (the groups of
// whole blocks only; the rest is the caller's). The reader calls Begin when it knows the
// sound's size, Decoded as its samples become final, front to back, and
// Finish when no more come; a failed read calls Reset. The table is only
// ever handed over for the exact sample block, channel count and frame
// count it was built from, complete.
//
// A long sound is folded on a helper thread that follows the reader a few
// runs behind, reading each run soon after it was written (from the
// shared cache rather than from memory): the fold then costs the reader
// only the last run. Short sounds are folded by Decoded itself.
//
// Thread: the reader's (the helper is its own and ends by Finish).
class CDecodePeaks {
public:
  CDecodePeaks(int blockFrames, int groupEntries);
  ~CDecodePeaks();
  CDecodePeaks(const CDecodePeaks&) = delete;
  CDecodePeaks& operator=(const CDecodePeaks&) = delete;

  int BlockFrames() const { return m_nBlockFrames; }
  int GroupEntries() const { return m_nGroupEntries; }

  // samples (frames x channels floats) is about to be filled from the
  // front and stays where it is until Finish. Makes tables of
  // entries1 = frames / blockFrames + 1 and entries1 / groupEntries + 1
  // entries; without the memory, or for a layout the builder does not
  // handle, nothing is built.
  void Begin(const float* samples, int channels, int64_t frames);
  // The first `frames` frames of the block are final: every whole block
  // among them is folded (soon, or now).
  void Decoded(int64_t frames);
  // No more frames come: returns once every whole block announced by
  // Decoded is folded. Nothing is read from the samples after it.
  void Finish();
  // Forgets what was built (the read failed, or another reader fills the
  // sound instead).
  void Reset();

  // True when every whole block of exactly this sound has been folded
  // (after Finish).
  bool IsCompleteFor(const float* samples, int channels, int64_t frames) const;
  // Hands both tables over (malloc'd, with their byte sizes) and forgets
  // them. In the first, the entries of the whole blocks are filled (the
  // partial and the trailing entry are the caller's); in the second, the
  // entries of whole groups of whole blocks, (frames / blockFrames) /
  // groupEntries of them. False, handing nothing, when not complete for
  // the sound.
  bool Release(const float* samples, int channels, int64_t frames, float*& level1, int64_t& bytes1,
               float*& level2, int64_t& bytes2);

private:
  // Folds the whole blocks among the first `frames` frames not yet folded.
  void FoldUpTo(int64_t frames);
  // The helper: folds what the reader announces until Finish.
  void Follow();

  struct Helper;
  int m_nBlockFrames;
  int m_nGroupEntries;
  const float* m_pSamples = nullptr;
  int m_nChannels = 0;
  int64_t m_nFrames = 0;
  int64_t m_nBlocksDone = 0; // these two are the helper's while it runs
  int64_t m_nGroupsDone = 0;
  float* m_pTable = nullptr;
  int64_t m_nTableBytes = 0;
  float* m_pGroups = nullptr;
  int64_t m_nGroupsBytes = 0;
  std::unique_ptr<Helper> m_pHelper;
};
