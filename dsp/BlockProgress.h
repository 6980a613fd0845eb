#pragma once

// Progress and cancel handling of the offline workers: they walk their range
// in blocks of kBlockFrames frames and call Step after each block but the
// last, which reports (frames done) / (frames in all) once and asks the
// cancel query. Short operations (one block) report nothing.
// Thread: the worker's

#include <cstdint>

#include "platform/Progress.h"

namespace dsp {

constexpr int64_t kBlockFrames = 65536;

class CBlockProgress {
public:
  CBlockProgress(const ProgressCallback& progress, int64_t totalFrames)
      : m_Progress(progress), m_nTotal(totalFrames > 0 ? totalFrames : 1)
  {
  }

  // After a block that ended with `done` frames done of the total. False
  // when the operation is to stop now.
  bool Step(int64_t done) const
  {
    m_Progress.Report(static_cast<float>(static_cast<double>(done) / static_cast<double>(m_nTotal)));
    return !m_Progress.IsCancelled();
  }

private:
  const ProgressCallback& m_Progress;
  int64_t m_nTotal;
};

}  // namespace dsp
