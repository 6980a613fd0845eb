/*
 * Converts between slider position and linear gain, and formats a gain for display; the functions
 * hold no state.
 */
#include "engine/MasterVolume.h"

#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"

namespace engine {

namespace {

constexpr float kSilent = 0.01f;

} // namespace

float MasterVolumeGain(int position)
{
  const int range = kMasterVolumeMax - kMasterVolumeMin;
  const int clamped = std::clamp(position, kMasterVolumeMin, kMasterVolumeMax);
  return static_cast<float>(1.0 - static_cast<double>(clamped - kMasterVolumeMin) / range);
}

int MasterVolumePosition(float gain)
{
  // NaN would pass through clamp unchanged and give lround no valid result.
  if (std::isnan(gain))
    gain = 1.0f;
  const int range = kMasterVolumeMax - kMasterVolumeMin;
  const double position = kMasterVolumeMin + (1.0 - static_cast<double>(gain)) * range;
  return static_cast<int>(
      std::lround(std::clamp(position, double{kMasterVolumeMin}, double{kMasterVolumeMax})));
}

std::string MasterVolumeDbText(float gain)
{
  // The negated test also sends NaN here. Position 99 gives a gain of 0.01 and reads "-inf dB";
  // position 98 gives 0.02 and reads "-34.0 dB".
  if (!(gain > kSilent))
    return "-inf dB";
  return platform::FormatC("%2.1f dB", 20.0 * std::log10(static_cast<double>(gain)));
}

std::string MasterVolumePercentText(float gain)
{
  if (!(gain > kSilent))
    return "0%";
  return platform::FormatC("%2.1f%%", static_cast<double>(gain) * 100.0);
}

} // namespace engine
