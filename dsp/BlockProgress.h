#pragma once

// Progress and cancel handling of the offline workers: the block walk the
// sound's own conversions use too (platform/Progress.h).
// Thread: the worker's

#include "platform/Progress.h"

namespace dsp {

using platform::CBlockProgress;
using platform::kBlockFrames;

}  // namespace dsp
