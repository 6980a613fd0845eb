#pragma once

// The master volume slider's arithmetic: a slider of 0..100 whose position
// 0 is the top (full gain) and 100 silence, both directions rounded to the
// nearest step so that a position survives the trip through the gain
// (57 -> 0.43 -> 57), and the two readouts of the bar.
//
// Thread: any.

#include <string>

namespace engine {

constexpr int kMasterVolumeMin = 0;
constexpr int kMasterVolumeMax = 100;

// 1 - position / 100.
float MasterVolumeGain(int position);
// (1 - gain) x 100 rounded, within 0..100; NaN counts as full gain.
int MasterVolumePosition(float gain);
// "-2.5 dB", or "-inf dB" at or below 0.01.
std::string MasterVolumeDbText(float gain);
// "75.0%", or "0%" at or below 0.01.
std::string MasterVolumePercentText(float gain);

} // namespace engine
