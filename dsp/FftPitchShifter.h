#pragma once

// CFftPitchShifter: changes the pitch of one channel of interleaved float
// samples without changing its length, by a short-time Fourier transform
// phase vocoder: each analysis frame is windowed and transformed, the true
// frequency of each bin is estimated from its phase advance, the bins move
// to the shifted frequencies and the frames are resynthesised with
// accumulated phases and overlap-added.
//
// The vocoder's output lags its input by one frame size N. PitchShift reads
// N frames ahead and feeds N zeros after the last input, so the output is
// aligned with the input and its last N frames are kept. A call owns all its
// working state (sized by the frame size, allocated once per call, never per
// frame). Progress once per block; the cancel query stops it at a block
// boundary.
// Thread: any

#include <cstdint>

#include "platform/Progress.h"

class CFftPitchShifter {
public:
  static constexpr int kMaxFftSize = 8192;
  static constexpr int kRefused = -1;
  static constexpr int kCancelled = -2;

  // Reads in[i x channelCount + channel] and writes out[i x channelCount +
  // channel] for i < frames; in and out may be the same block. 0 when done;
  // kRefused (nothing written) for a frame size that is not a power of two
  // from 4 to 8192, an oversampling that does not divide it, a pitch outside
  // 0.5 .. 2, a rate that is not positive, a bad channel or a null block or
  // when memory cannot be had; kCancelled when stopped (the samples before
  // the stop are written). A non-finite input sample counts as 0.
  static int PitchShift(float pitch, int64_t frames, int fftSize, int oversampling, float sampleRate,
                        const float* in, float* out, int channel, int channelCount,
                        const ProgressCallback* progress = nullptr);
};
