// Fuzz target: the profile's typed readers on the fuzzer's bytes as the
// profile file: every key of the file through the integer, boolean, float
// and string readers, and the readers of File > New, the binary import,
// the documents of the previous run, the window placement and the
// settings file, whose results must be values their users can take.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/NewFileProfile.h"
#include "app/WindowPlacement.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Ini.h"
#include "state/LastOpened.h"
#include "state/MainFrameState.h"
#include "state/Profile.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: profile rule broken: %s\n", what);
  std::abort();
}

constexpr size_t kMaxKeysRead = 256;

bool IsSampleWidth(int bits)
{
  return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzsupport::CMemoryFile& file = fuzzsupport::CMemoryFile::Instance();
  if (!file.Set(data, size))
    return 0;
  const CProfile profile(file.Path());

  platform::CIniDocument document;
  if (document.Load(file.Path()) != platform::CIniDocument::LoadResult::Loaded)
    return 0;
  size_t read = 0;
  for (const std::string& section : document.Sections()) {
    for (const auto& [key, value] : document.Keys(section)) {
      if (++read > kMaxKeysRead)
        break;
      profile.GetProfileInt(section, key, 7);
      profile.GetProfileBool(section, key, true);
      profile.GetProfileFloat(section, key, 0.5f);
      profile.GetProfileString(section, key, "default");
    }
  }

  const CNewFileSettings settings = ReadNewFileSettings(profile);
  if (settings.nFrequency <= 0 || settings.nChannels < 1 || settings.nChannels > 16 ||
      !IsSampleWidth(settings.nBitsPerSample) || (settings.nFormat != 1 && settings.nFormat != 3) ||
      (settings.nFormat == 3 && settings.nBitsPerSample < 32) || !(settings.fDuration > 0.0f) ||
      !std::isfinite(settings.fDuration))
    Fail("File > New settings a dialog cannot take");
  int frames = 0;
  if (NewFileFrames(settings, frames) && frames < 0)
    Fail("a new sound of a negative length");

  const CImportBinarySettings import = ReadImportBinarySettings(profile);
  if (import.nFrequency <= 0 || import.nChannels < 1 || import.nChannels > 16 ||
      !IsSampleWidth(import.nBitsPerSample) || (import.nFormat != 1 && import.nFormat != 3) ||
      (import.nSign != 0 && import.nSign != 1) || (import.nByteOrder != 2 && import.nByteOrder != 3) ||
      import.nFileOffset < 0)
    Fail("binary import settings the dialog cannot take");

  if (ReadLastOpenedOk(profile)) {
    const int count = ReadLastOpenedCount(profile);
    if (count < 0 || count > kMaxLastOpened)
      Fail("a count of previous documents out of bounds");
    for (int i = 0; i < count; ++i)
      ReadLastOpenedEntry(profile, i);
  }
  ReadSavedPlacement(profile);

  CMainFrameState state;
  state.ReadSettingsFile(file.Path());
  return 0;
}
