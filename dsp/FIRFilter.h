#pragma once

// CFIRFilter: a linear-phase windowed-sinc low or high pass applied in place
// to interleaved float samples without delaying them: output frame i is
// centred on the middle coefficient, and the input beyond both ends of the
// block counts as 0. Used by the high-performance filter command and as the
// resampler's anti-aliasing low pass.
//
// Callers configure a fresh object (taps, rate, cutoff, channels, type,
// window) and call Process once. An even tap count is run with one tap more,
// so that the coefficients are symmetric about their middle and the filter
// has no delay. The convolution works block by block (directly for short
// filters, through the FFT for long ones): memory beyond the samples is the
// coefficients and a block or two, whatever the length. Progress once per block through m_Progress; the cancel query stops
// it at a block boundary.
// Thread: any

#include <cstdint>

#include "platform/Progress.h"

class CFIRFilter {
public:
  static constexpr int kLowPass = 0;
  static constexpr int kHighPass = 1;
  static constexpr int kFailed = -1;
  static constexpr int kCancelled = -2;

  // Setters ignore a value outside their range and keep the old one.
  void SetSampleRate(int rate);  // > 0
  void SetCutoff(double hz);     // 0 < hz < rate / 2
  void SetTaps(int n);           // > 0
  void SetChannels(int n);       // 1 .. 16
  void SetType(int type) { m_nType = type; }
  void SetWindow(int type) { m_nWindow = type; }

  double GetSampleRate() const { return m_dSampleRate; }
  double GetCutoff() const { return m_dCutoff; }
  int GetTaps() const { return m_nTaps; }
  // The tap count really run: the next odd number from the set one.
  int GetEffectiveTaps() const { return m_nTaps | 1; }
  int GetChannels() const { return m_nChannels; }
  int GetType() const { return m_nType; }
  int GetWindow() const { return m_nWindow; }

  // The coefficients of the current settings into h (GetEffectiveTaps()
  // values): the window times the sinc, normalised to unity gain at 0 Hz,
  // spectrally inverted for the high pass.
  void Design(double* h) const;
  // 0 after filtering; kFailed (samples unchanged) when frames is below the
  // effective tap count, samples is null or memory cannot be had;
  // kCancelled when the cancel query stopped it (earlier blocks filtered).
  int Process(float* samples, int64_t frames);
  // y[i] = sum over k of h[k] x[i - C + k] with C = taps / 2, for
  // GetEffectiveTaps() coefficients h; 0, kFailed or kCancelled as above.
  int Convolve(float* samples, int64_t frames, const double* h);

  ProgressCallback m_Progress;

private:
  // The direct sum (short filters) and overlap-save through the FFT (the
  // others): the same result to float rounding.
  int ConvolveDirect(float* samples, int64_t frames, const double* h);
  int ConvolveFft(float* samples, int64_t frames, const double* h);

  double m_dSampleRate = 44100.0;
  double m_dCutoff = 1000.0;
  int m_nTaps = 1000;
  int m_nChannels = 1;
  int m_nType = kLowPass;
  int m_nWindow = 3;
};
