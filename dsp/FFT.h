#pragma once

// CFFT: the in-place radix-2 complex FFT every spectral part shares, on n
// complex values stored as interleaved doubles (real part at 2k, imaginary
// at 2k + 1). sign -1 is the forward transform, +1 the inverse; neither
// scales, so forward then inverse returns the data times n.
//
// The twiddle factors of sizes up to kTableSize and the bit-reversal
// permutation come from tables of exact values built while the program
// loads (before any audio thread exists); larger sizes compute their
// twiddles directly. The butterfly stages run two at a time with AVX2 and
// FMA where the processor has them (chosen once, at load), else in portable
// code; both give the same result to rounding. A call allocates nothing and
// takes no lock, so the real-time analysis bars may call it from the audio
// thread.
// Thread: any (audio included: no locks, no allocation)

#include <cstddef>

class CFFT {
public:
  static constexpr int kTableSize = 65536;

  // False, data untouched, when data is null or n is not a power of two of
  // at least 2 (or above 2^30).
  static bool FftDouble(double* data, int n, int sign);
};
