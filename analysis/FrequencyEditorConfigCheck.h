#pragma once

// The checks of the spectrum configuration dialog's OK, on the texts of
// its edits, in their fixed order; the first failure's message stops them.
// Texts are converted in the C locale (text that is not a number reads as
// 0, integers saturate).
//
// Thread: any.

#include <string>

#include "analysis/FrequencyEditorState.h"

struct FrequencyEditorConfigTexts {
  std::string dataSize, dftSize, dftStart, dftStop, viewStart, viewStop;
  int fftEntry = 0;  // combo entry: FFT size 8 << entry
};

// Empty on success, with config filled; otherwise the message, with the
// fields converted before the failing one already in config.
std::string CheckFrequencyEditorConfig(const FrequencyEditorConfigTexts& texts, FrequencyEditorConfig& config);
