#pragma once

// The settings the 3D spectrum and the sonogram share with their
// configuration dialog: FFT size, length (slices or columns) and window
// type, checked the same way wherever they come from (the profile or the
// dialog). The FFT size is one of sixteen powers of two, 8 to 262144, entry
// k of the dialog's list meaning 8 x 2^k.
// Thread: any (pure functions)

#include <string>

class CProfile;

namespace analysis {

constexpr int kFftSizeEntries = 16;
constexpr int kMaxLength = 1 << 24;
constexpr const char* kLengthError = "Lenght error";
constexpr const char* kMemoryError = "Memory allocation error";
// Buffers above this size are refused before they are allocated.
constexpr long long kMaxBufferBytes = 512LL * 1024 * 1024;

// The list entry of an FFT size, -1 when it is none of the sixteen.
int FftSizeEntry(int fftSize);
// The FFT size of an entry; 0 for an entry outside the list.
int FftSizeOfEntry(int entry);
bool IsValidFftSize(int fftSize);
bool IsValidWindow(int window);

// The configuration dialog's values: what OK accepts.
struct ConfigValues {
  int fftSize = 512;
  int length = 256;
  int window = 5;
};

// OK of the configuration dialog: lengthText is the edit's text, the
// entries the combos' selections (-1 when none is selected). A length that
// is not above 0 (or not a number) fails with "Lenght error" in error and
// values untouched. An unselected combo keeps the value it had.
bool AcceptConfig(ConfigValues& values, const std::string& lengthText, int fftEntry, int windowEntry,
                  std::string& error);

// The four values both windows keep in their profile section: "Black and
// white", "FFT data size", "FFT data lenght" and "Window". A size, length
// or window read that is out of range takes its value in defaults.
struct ProfileSettings {
  bool blackWhite = false;
  ConfigValues values;
};
ProfileSettings LoadProfileSettings(const CProfile& profile, const char* section, const ConfigValues& defaults);
void SaveProfileSettings(const CProfile& profile, const char* section, const ProfileSettings& settings);

}  // namespace analysis
