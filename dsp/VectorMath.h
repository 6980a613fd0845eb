#pragma once

// CVectorMath: atan2 and sincos over whole arrays, for the spectral loops
// that need one of them per bin and frame (the phase vocoder). Both are
// polynomial, branch-free over four values at a time with AVX2 and FMA
// where the processor has them (chosen once, at load), and within a few
// units in the last place of std::atan2, std::sin and std::cos everywhere.
// The values the fast forms do not cover (non-finite ones, atan2 inputs of
// huge or subnormal size, angles past about 1e12, or 1e8 in the portable
// form) are handed to the std:: functions, so the results are what std::
// gives there: atan2 keeps its signed zeros and quadrants (atan2(-0, -1) is
// -pi), a NaN stays a NaN.
//
// The arrays hold count values; an output may be the same array as an
// input (each value is read before its result is written), other overlaps
// are not allowed. A call allocates nothing and takes no lock.
// Thread: any (audio included: no locks, no allocation)

class CVectorMath {
public:
  // angle[i] = atan2(y[i], x[i]) for i < count.
  static void Atan2(const double* y, const double* x, double* angle, int count);

  // sine[i] = sin(angle[i]) and cosine[i] = cos(angle[i]) for i < count.
  static void SinCos(const double* angle, double* sine, double* cosine, int count);
};
