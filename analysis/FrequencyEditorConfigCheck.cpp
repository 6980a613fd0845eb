/*
 * Converts the dialog's texts field by field and returns at the first value out of range. Each
 * field is stored before it is tested, so a caller that must not end up with a half-changed config
 * passes a copy.
 */
#include "analysis/FrequencyEditorConfigCheck.h"

#include <cmath>

#include "platform/Numbers.h"

namespace {

constexpr int kMaxDftDataSize = 1 << 24;
constexpr int kMaxDftSize = 1 << 20;

}  // namespace

std::string CheckFrequencyEditorConfig(const FrequencyEditorConfigTexts& texts, FrequencyEditorConfig& config)
{
  config.dftDataSize = platform::ToInt(texts.dataSize);
  if (config.dftDataSize < 1 || config.dftDataSize > kMaxDftDataSize)
    return "Data size error";
  config.dftSize = platform::ToInt(texts.dftSize);
  if (config.dftSize < 1 || config.dftSize > kMaxDftSize)
    return "DFT size error";
  config.dftStart = platform::ToInt(texts.dftStart);
  if (config.dftStart <= 0)
    return "Start frequency error";
  config.dftStop = platform::ToInt(texts.dftStop);
  if (config.dftStop < 0)
    return "Stop frequency error";
  config.viewStart = platform::ToDouble(texts.viewStart);
  // NaN is not below 0, so the comparison alone would let it through; isfinite stops it and
  // infinity.
  if (config.viewStart < 0.0 || !std::isfinite(config.viewStart))
    return "Start view frequency error";
  config.viewStop = platform::ToDouble(texts.viewStop);
  if (config.viewStop < 0.0 || !std::isfinite(config.viewStop))
    return "Stop view frequency error";
  if (!(config.viewStop > config.viewStart))
    return "Stop view frequency must be > start";
  // Entry 7 gives 8 << 7 = 1024. An entry outside the list, such as -1 for no selection, leaves
  // fftSize as it was.
  if (texts.fftEntry >= 0 && texts.fftEntry <= 15)
    config.fftSize = 8 << texts.fftEntry;
  return {};
}
