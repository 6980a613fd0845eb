/*
 * Places a dB level on a ramp of whole steps and computes red and green from that step, with blue
 * left at 0.
 */
#include "analysis/LevelToColour.h"

#include <algorithm>

SonoRgb LevelToColour(int db) {
  constexpr double kRange = 120.0;
  constexpr double kKnee = 0.95;
  // x runs from 1 (quiet) to 119 (loud).
  int x = static_cast<int>(std::clamp(-static_cast<long long>(db), 0LL, 119LL));
  x = std::min(static_cast<int>(kRange) - x, 119);
  const double red = x * 255.0 / 119.0;
  double green;
  // Green is full from x = 61, then falls from about 214 at x = 114 to 0 at 119.
  if (x / kRange < kKnee)
    green = x * 500.0 / 119.0;
  else
    green = 255.0 + (255.0 / (kKnee - 1.0) / 119.0) * (x - 119.0 * kKnee);
  green = std::clamp(green, 0.0, 255.0);
  SonoRgb c;
  c.r = static_cast<uint8_t>(red);
  c.g = static_cast<uint8_t>(green);
  c.b = 0;
  return c;
}
