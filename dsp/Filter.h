#pragma once

// CFilter: the four recursive filters the Effects > Filter menu applies in
// place to a whole CWave: a moving average, a one-pole RC low or high pass,
// a Chebyshev low or high pass and a two-pole band pass or band reject.
// They run forward through the file writing each output over the input it
// replaces; except for the moving average (which only looks ahead) the
// output at frame i is computed from the inputs of frames i .. i + P, so the
// filtered signal carries no delay.
//
// A non-finite input sample counts as 0, so a finite output never turns into
// NaN or infinity. Refused arguments leave the sound unchanged. The filters
// report through the wave's progress callback once per block and stop when
// its cancel query says so. They allocate nothing and take no lock.
// Thread: any (the caller holds the sample-data lock)

#include <cstdint>

#include "dsp/DspResult.h"

class CWave;

// The Chebyshev design: one two-pole section per pole pair,
// y[n] = a0 x[n] + a1 x[n - 1] + a2 x[n - 2] + b1 y[n - 1] + b2 y[n - 2],
// each normalised to unity gain at 0 Hz (low pass) or half the rate (high
// pass). The filter runs the sections in cascade: the same transfer function
// as the expanded recursion, which loses all precision with many poles near
// either end of the band (its high-order numerator and denominator cancel
// catastrophically; 8 poles below 200 Hz at 44.1 kHz already run to
// infinity). a and b hold that expanded form as a textbook runs it,
// y[i] = sum a[k] x[i + k] + sum b[k] y[i - k], for comparison.
struct ChebyshevDesign {
  static constexpr int kMaxPoles = 20;
  int nPoles = 0;     // as asked (frames zeroed at the start)
  int nOrder = 0;     // designed: the even half, 2 x sections
  int nSections = 0;
  struct Section {
    double a0, a1, a2;
    double b1, b2;
  } sections[kMaxPoles / 2] = {};
  double a[kMaxPoles + 2] = {};
  double b[kMaxPoles + 2] = {};
};

class CFilter {
public:
  CWave* m_pWave = nullptr;  // not owned; set by the caller

  // y[i] = mean of x[i] .. x[i + n - 1] (frames past the end count as 0) on
  // the enabled channels. Refuses n <= 0 and an empty sound.
  DspResult MovingAverage(int n);
  // One-pole low or high pass with time constant c in [0, 1]; every channel;
  // frames 0, 1 and the last two keep their values (nothing below 5 frames).
  DspResult RcFilter(bool lowPass, float constant);
  // Low (type 0) or high pass (1) of poles 0 .. 20 (an odd count designs
  // its lower even half), cutoff a fraction of the rate in (0, 0.5), ripple
  // in percent in [0, 100) where the design is real (below about 29 %).
  // Frames 0 .. poles - 1 become 0.
  DspResult Chebyshev(int poles, float cutoff, float ripple, int type);
  // Two-pole band pass (pass) or band reject around centre with bandwidth,
  // both fractions of the rate: centre in (0, 0.5), bandwidth in (0, 1/3).
  // Every channel; frames 0, 1 and the last two keep their values.
  DspResult BandPass(float centre, float bandwidth, bool pass);

  // The Chebyshev design, false for arguments Chebyshev refuses.
  static bool DesignChebyshev(int poles, double cutoff, double ripple, int type, ChebyshevDesign& design);

private:
  bool HasSound() const;
};
