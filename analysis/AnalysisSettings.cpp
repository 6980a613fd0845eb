#include "analysis/AnalysisSettings.h"

#include "platform/Numbers.h"

namespace analysis {

int FftSizeEntry(int fftSize) {
  for (int k = 0; k < kFftSizeEntries; ++k)
    if ((8 << k) == fftSize) return k;
  return -1;
}

int FftSizeOfEntry(int entry) {
  if (entry < 0 || entry >= kFftSizeEntries) return 0;
  return 8 << entry;
}

bool IsValidFftSize(int fftSize) { return FftSizeEntry(fftSize) >= 0; }

bool IsValidWindow(int window) { return window >= 0 && window <= 9; }

bool AcceptConfig(ConfigValues& values, const std::string& lengthText, int fftEntry, int windowEntry,
                  std::string& error) {
  long long length = 0;
  if (!platform::ParseInt(lengthText, length) || length <= 0 || length > kMaxLength) {
    error = kLengthError;
    return false;
  }
  values.length = static_cast<int>(length);
  if (FftSizeOfEntry(fftEntry) > 0) values.fftSize = FftSizeOfEntry(fftEntry);
  if (IsValidWindow(windowEntry)) values.window = windowEntry;
  error.clear();
  return true;
}

}  // namespace analysis
