/*
 * Checks the FFT size, length and window type and moves them to and from the profile. Both ways in
 * use the same ranges but treat a bad value differently: the dialog path refuses a bad length and
 * skips a bad combo entry, while loading puts the default in place of each bad value.
 */
#include "analysis/AnalysisSettings.h"

#include "platform/Numbers.h"
#include "state/Profile.h"

namespace analysis {

// Tries 8 << k for each entry: 512 is 8 << 6 and gives 6, while 500 matches none and gives -1.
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
  // Parsed into 64 bits and compared with kMaxLength before the cast to int, so a huge number is
  // refused rather than cut.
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

ProfileSettings LoadProfileSettings(const CProfile& profile, const char* section, const ConfigValues& defaults) {
  ProfileSettings settings;
  settings.blackWhite = profile.GetProfileBool(section, "Black and white", false);
  ConfigValues& v = settings.values;
  v.fftSize = profile.GetProfileInt(section, "FFT data size", defaults.fftSize);
  // Each value is checked on its own, so one bad entry does not cost the others; the defaults are
  // taken unchecked.
  if (!IsValidFftSize(v.fftSize)) v.fftSize = defaults.fftSize;
  // The key must be spelled as in SaveProfileSettings, or saved lengths are no longer found.
  v.length = profile.GetProfileInt(section, "FFT data lenght", defaults.length);
  if (v.length < 1 || v.length > kMaxLength) v.length = defaults.length;
  v.window = profile.GetProfileInt(section, "Window", defaults.window);
  if (!IsValidWindow(v.window)) v.window = defaults.window;
  return settings;
}

void SaveProfileSettings(const CProfile& profile, const char* section, const ProfileSettings& settings) {
  profile.WriteProfileBool(section, "Black and white", settings.blackWhite);
  profile.WriteProfileInt(section, "FFT data size", settings.values.fftSize);
  profile.WriteProfileInt(section, "FFT data lenght", settings.values.length);
  profile.WriteProfileInt(section, "Window", settings.values.window);
}

}  // namespace analysis
