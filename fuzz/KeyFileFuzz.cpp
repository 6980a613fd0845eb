// libFuzzer target: the shortcut file quorvane.keys applied to the main
// frame's accelerator table (CAccelerator::ApplyKeys).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/Accelerator.h"
#include "platform/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  platform::CIniDocument file;
  file.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto defaults = res::MainFrameAccelerators();
  std::vector<res::ACCEL> table(defaults.begin(), defaults.end());
  CAccelerator::ApplyKeys(file, table, [](int code) { return code > 0 && code < 0xFF; });
  // Whatever the file says, no two entries end on one key and no entry
  // is added or lost.
  if (table.size() != defaults.size() ||
      CAccelerator::HasDuplicates(table.data(), static_cast<int>(table.size())))
    std::abort();
  return 0;
}
