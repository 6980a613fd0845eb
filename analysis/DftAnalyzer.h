#pragma once

// CDftAnalyzer: the direct DFT of a band, for spectra whose bins must not
// be spread over the whole half-rate. Made on the stack for one
// computation; result (owned, realloc / free) holds bins x channels
// magnitudes bin-major after Analyse.
//
// Bin k sums count frames from start, windowed, against the frequency
// startRel + k * (stopRel - startRel) / bins in fractions of half the
// sample rate; frames past the end read as 0. The sum is divided by count
// and neither doubled nor clamped; a zero magnitude is stored as 1e-12.
// The phase advances by rotating a phasor, re-seeded from sin and cos every
// few hundred frames, in place of sin and cos per term.
//
// Thread: any.

#include <cstdint>

class CDftAnalyzer {
public:
  CDftAnalyzer() = default;
  ~CDftAnalyzer();
  CDftAnalyzer(const CDftAnalyzer&) = delete;
  CDftAnalyzer& operator=(const CDftAnalyzer&) = delete;

  // False when a size is not positive, channels is not 1..16, samples is
  // null with frames > 0, or memory is short; result is then null or zero.
  bool Analyse(int64_t start, int bins, int count, int window, double startRel, double stopRel,
               const float* samples, int channels, int64_t frames);

  double* result = nullptr;
};
