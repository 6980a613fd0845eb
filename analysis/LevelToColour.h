#pragma once

// LevelToColour: the colour ramp of the time-frequency pictures. A level in
// dB relative to the saturation point maps to a colour that runs from near
// black (120 dB below) through green and yellow to pure red (within 1 dB of
// saturation and above). Shared by the sonogram and the oscilloscope.
// Thread: any (pure function)

#include <cstdint>

struct SonoRgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const SonoRgb&) const = default;
};

SonoRgb LevelToColour(int db);
