#pragma once

// One spectrum of a sound at an analysis position, by FFT or by the band
// DFT, into a SpectrumRecord. The record changes only when the whole
// computation succeeded: everything is computed into a scratch record that
// is then swapped in, so a failure leaves the record and its band as they
// were.
//
// FFT: N = 2 * fftSize frames from start (zeros past the end), windowed,
// transformed unscaled; bin k < fftSize holds 2 |X_k| / N, at least
// 1e-11 / N, at most 1.0; the band is 0.001 Hz to rate / 2.
// DFT: CDftAnalyzer over the band startHz .. stopHz.
//
// Thread: any (reads the samples without a lock: the caller's thread is
// the only writer).

#include <cstdint>

class CWave;
struct SpectrumRecord;

struct SpectrumParams {
  bool computeFft = true;
  int fftSize = 8192;    // bins; a power of two 8 .. 262144
  int dftSize = 1024;    // bins
  int dftDataSize = 4096;  // frames summed
  int dftStartFreq = 10;   // Hz
  int dftStopFreq = 22050;  // Hz
  int window = 4;
};

// The FFT sizes the window accepts.
constexpr int kMinFftSize = 8;
constexpr int kMaxFftSize = 262144;
bool IsValidFftSize(int size);

// False, rec untouched, when the sound has no channels or no rate, a size
// is out of range, or memory is short.
bool ComputeFftSpectrum(const CWave& wave, int64_t start, int fftSize, int window, SpectrumRecord& rec);
bool ComputeDftSpectrum(const CWave& wave, int64_t start, const SpectrumParams& params, SpectrumRecord& rec);
// Either, as the parameters choose.
bool ComputeSpectrum(const CWave& wave, int64_t start, const SpectrumParams& params, SpectrumRecord& rec);
