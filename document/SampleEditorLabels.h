#pragma once

// The label texts of the waveform's overlays, apart from their drawing.
// Numbers are formatted in the C locale.

#include <string>

namespace editorlabels {

// "M%d: %s" with the marker's index and name, or "M%d" without a name.
std::string MarkerLabel(int index, const char* name);
// A horizontal marker at level (-1..1 of the lane) under the amplitude
// zoom: "%2.2f" with its dB relative to the zoomed full scale, or "-inf".
std::string HorizontalMarkerLabel(double level, int ampZoom);
// The dragged automation point's gain: "%2.2fdB" with 20 x log10(2 x value)
// (0.5 is unity), or "-inf" for a value of 0 or less.
std::string AutomationLabel(double value);

} // namespace editorlabels
