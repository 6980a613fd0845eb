#pragma once

// CWindowFunction: the ten window shapes of the spectral parts and the FIR
// designer, with their display names. Stateless.
// Thread: any

class CWindowFunction {
public:
  static constexpr int kRectangular = 0;
  static constexpr int kBartlett = 1;
  static constexpr int kHamming = 2;
  static constexpr int kBlackmann = 3;
  static constexpr int kHanning = 4;
  static constexpr int kBlackmannHarris = 5;
  static constexpr int kGaussian25 = 6;
  static constexpr int kGaussian5 = 7;
  static constexpr int kGaussian10 = 8;
  static constexpr int kPapoulis = 9;

  // n coefficients of the type into out (nothing when n <= 0 or out is
  // null); an unknown type gives zeros, a window of length 1 is 1.0.
  static void Generate(double* out, int n, int type);
  static int GetCount() { return 10; }
  // The type's name, "Unknown" for any other value.
  static const char* GetName(int type);
};
