#pragma once

// The progress callback pair: a plain function taking a fraction 0..1 and a
// context pointer, and that context. Set by the caller of a long operation on
// the object doing it; called once per block.
//
// A long operation that can stop half-way also asks the optional cancel
// query, with the same context, once per block; when it answers true the
// operation stops at that block boundary and reports that it was cancelled
// (what it changed before stays changed: the caller's undo record restores it).

#include <cstdint>

using PFNPROGRESS = void (*)(float fraction, void* context);
using PFNCANCEL = bool (*)(void* context);

struct ProgressCallback {
  PFNPROGRESS pfn = nullptr;
  void* context = nullptr;
  PFNCANCEL pfnCancel = nullptr;

  void Report(float fraction) const
  {
    if (pfn)
      pfn(fraction, context);
  }
  // True when the owner of the operation asked it to stop.
  bool IsCancelled() const { return pfnCancel != nullptr && pfnCancel(context); }
  explicit operator bool() const { return pfn != nullptr; }
};

namespace platform {

// Offline work walks its range in blocks of kBlockFrames frames and calls
// Step after each block but the last, which reports (frames done) / (frames
// in all) once and asks the cancel query. Short work (one block) reports
// nothing.
// Thread: the worker's
constexpr int64_t kBlockFrames = 65536;

class CBlockProgress {
public:
  CBlockProgress(const ProgressCallback& progress, int64_t totalFrames)
      : m_Progress(progress), m_nTotal(totalFrames > 0 ? totalFrames : 1)
  {
  }

  // After a block that ended with `done` frames done of the total. False
  // when the work is to stop now.
  bool Step(int64_t done) const
  {
    m_Progress.Report(static_cast<float>(static_cast<double>(done) / static_cast<double>(m_nTotal)));
    return !m_Progress.IsCancelled();
  }

private:
  const ProgressCallback& m_Progress;
  int64_t m_nTotal;
};

}  // namespace platform
