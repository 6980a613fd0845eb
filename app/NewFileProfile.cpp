/*
 * Stores two groups of dialog settings in the application profile, reads them back with unusable
 * values replaced, and works out the length of a new sound. Each read function starts from a
 * default-constructed struct, which supplies both the value for an absent key and the substitute
 * for a bad one. The write functions store what they get without checks, so the rules are enforced
 * on reading. A key's name must be the same in a read function and its write partner.
 */
#include "app/NewFileProfile.h"

#include <cfloat>

#include "platform/Numbers.h"
#include "state/Profile.h"

namespace {

// These names are part of the stored profile: after a change here, values saved under the former
// name are no longer found.
constexpr const char* kNewFileSection = "New File";
constexpr const char* kImportBinarySection = "Import Binary";

bool IsSampleBits(int bits)
{
  return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

// Bits and format as the dialogs' buttons can show them: unknown bits read
// as 16, an unknown format and float below 32 bits as integer PCM.
void ValidFormat(int& bits, int& format)
{
  // The bits are settled first because the format test depends on them. 20 bits with format 3
  // becomes 16 bits, and then format 1, as float needs at least 32; 24 bits with format 3 keeps
  // its bits and becomes format 1.
  if (!IsSampleBits(bits))
    bits = 16;
  if ((format != 1 && format != 3) || (format == 3 && bits < 32))
    format = 1;
}

// A count out of range becomes 1 and is not moved to the nearest limit: 20 gives 1, not 16.
int Channels(int channels)
{
  return channels >= 1 && channels <= 16 ? channels : 1;
}

int Positive(int value, int defaultValue)
{
  return value > 0 ? value : defaultValue;
}

} // namespace

CNewFileSettings ReadNewFileSettings(const CProfile& profile)
{
  const CNewFileSettings defaults;
  CNewFileSettings settings;
  // The default is passed twice: to GetProfileInt as its fallback, and to Positive for a stored
  // rate of 0 or less.
  settings.nFrequency =
      Positive(profile.GetProfileInt(kNewFileSection, "Frequency", defaults.nFrequency), defaults.nFrequency);
  settings.nBitsPerSample =
      profile.GetProfileInt(kNewFileSection, "Bits per sample", defaults.nBitsPerSample);
  settings.nChannels = Channels(profile.GetProfileInt(kNewFileSection, "Channel number", defaults.nChannels));
  settings.nFormat = profile.GetProfileInt(kNewFileSection, "Format", defaults.nFormat);
  ValidFormat(settings.nBitsPerSample, settings.nFormat);
  double duration = 0.0;
  // The order of the tests matters: the range is checked before the cast, which is undefined
  // beyond FLT_MAX. The last test refuses a positive number too small for a float, which would
  // turn into 0. NaN fails the first comparison. On any failure fDuration keeps its initial 1
  // second.
  if (platform::ParseDouble(profile.GetProfileString(kNewFileSection, "Size duration", "1.0000"), duration) &&
      duration > 0.0 && duration <= FLT_MAX && static_cast<float>(duration) > 0.0f)
    settings.fDuration = static_cast<float>(duration);
  settings.nSampleCount = Positive(
      profile.GetProfileInt(kNewFileSection, "Size sample", defaults.nSampleCount), defaults.nSampleCount);
  settings.bSizeDuration = profile.GetProfileBool(kNewFileSection, "Size type", defaults.bSizeDuration);
  return settings;
}

void WriteNewFileSettings(const CProfile& profile, const CNewFileSettings& settings)
{
  profile.WriteProfileInt(kNewFileSection, "Frequency", settings.nFrequency);
  profile.WriteProfileInt(kNewFileSection, "Bits per sample", settings.nBitsPerSample);
  profile.WriteProfileInt(kNewFileSection, "Channel number", settings.nChannels);
  profile.WriteProfileInt(kNewFileSection, "Format", settings.nFormat);
  // "%f" keeps six decimals, so 1.5 is stored as "1.500000".
  profile.WriteProfileString(kNewFileSection, "Size duration",
                             platform::FormatC("%f", static_cast<double>(settings.fDuration)));
  profile.WriteProfileInt(kNewFileSection, "Size sample", settings.nSampleCount);
  profile.WriteProfileBool(kNewFileSection, "Size type", settings.bSizeDuration);
}

CImportBinarySettings ReadImportBinarySettings(const CProfile& profile)
{
  const CImportBinarySettings defaults;
  CImportBinarySettings settings;
  // The name is handed on as stored; nothing here looks at whether the file exists.
  settings.strFileName = profile.GetProfileString(kImportBinarySection, "File name", "");
  const int sign = profile.GetProfileInt(kImportBinarySection, "Sign type", defaults.nSign);
  settings.nSign = sign == 0 || sign == 1 ? sign : defaults.nSign;
  const int order = profile.GetProfileInt(kImportBinarySection, "Byte order", defaults.nByteOrder);
  // Only 2 and 3 are byte orders here, so a stored 0 or 1 gives the default 2.
  settings.nByteOrder = order == 2 || order == 3 ? order : defaults.nByteOrder;
  settings.nBitsPerSample =
      profile.GetProfileInt(kImportBinarySection, "Bits per sample", defaults.nBitsPerSample);
  settings.nFormat = profile.GetProfileInt(kImportBinarySection, "Format", defaults.nFormat);
  ValidFormat(settings.nBitsPerSample, settings.nFormat);
  settings.nChannels =
      Channels(profile.GetProfileInt(kImportBinarySection, "Channel number", defaults.nChannels));
  const int offset = profile.GetProfileInt(kImportBinarySection, "File offset", defaults.nFileOffset);
  // Positive does not fit here, because 0 is a valid offset: it means the start of the file.
  settings.nFileOffset = offset >= 0 ? offset : defaults.nFileOffset;
  settings.nFrequency = Positive(
      profile.GetProfileInt(kImportBinarySection, "Frequency", defaults.nFrequency), defaults.nFrequency);
  return settings;
}

void WriteImportBinarySettings(const CProfile& profile, const CImportBinarySettings& settings)
{
  profile.WriteProfileString(kImportBinarySection, "File name", settings.strFileName);
  profile.WriteProfileInt(kImportBinarySection, "Sign type", settings.nSign);
  profile.WriteProfileInt(kImportBinarySection, "Byte order", settings.nByteOrder);
  profile.WriteProfileInt(kImportBinarySection, "Bits per sample", settings.nBitsPerSample);
  profile.WriteProfileInt(kImportBinarySection, "Format", settings.nFormat);
  profile.WriteProfileInt(kImportBinarySection, "Channel number", settings.nChannels);
  profile.WriteProfileInt(kImportBinarySection, "File offset", settings.nFileOffset);
  profile.WriteProfileInt(kImportBinarySection, "Frequency", settings.nFrequency);
}

// When it returns false, frames is left untouched. A count of 0 is accepted and returned as 0
// frames.
bool NewFileFrames(const CNewFileSettings& settings, int& frames)
{
  if (!settings.bSizeDuration) {
    if (settings.nSampleCount < 0)
      return false;
    frames = settings.nSampleCount;
    return true;
  }
  // In float, as the duration is kept: 0.7 s at 44100 Hz is 30870 frames,
  // not one fewer.
  const float product = static_cast<float>(settings.nFrequency) * settings.fDuration;
  // 2^31: the first value an int cannot hold. NaN fails both tests.
  if (!(product >= 0.0f && product < 2147483648.0f))
    return false;
  // The range test above makes this cast defined. It drops the fraction, so 0.00001 s at 44100 Hz
  // gives 0 frames and still succeeds. Above 16777216 a float cannot hold every integer, so long
  // durations give counts in steps of 2 or more.
  frames = static_cast<int>(product);
  return true;
}
