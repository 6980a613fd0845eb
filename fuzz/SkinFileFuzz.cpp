// libFuzzer target: skin files (CSkinSettings::ReadSkin, ExtractBitmap).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/SkinSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file)
    return 0;
  CSkinSettings skin;
  const bool read = skin.ReadSkin(file);
  // Only the header decides whether a file is a skin.
  const bool header = size >= 32 && std::memcmp(data, "QUORVANESKIN", 12) == 0;
  if (read != header)
    std::abort();
  std::vector<uint8_t> bitmap;
  if (CSkinSettings::ExtractBitmap(file, bitmap) && bitmap.size() > size)
    std::abort();
  std::fclose(file);
  return 0;
}
