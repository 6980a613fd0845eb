// Fuzz target: a chain file (.sor) read whole, as "Load chain" reads it,
// into a host that loads no library (every path is refused, so the records
// are walked for their sizes only). A refused file leaves the rack as it
// was; an accepted one names no position past the last slot.

#include <cstdio>
#include <cstdlib>

#include "vst/RackChain.h"
#include "vst/VstHost.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: chain rule broken: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static CVstHost host;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file)
    return 0;
  CVstRackChain rack;
  rack.SetChainSlot(3, 7);
  const int result = rack.LoadChainStream(file, host, [](const std::string&) { return false; });
  std::fclose(file);
  if (result == CVstRackChain::kChainDamaged && rack.GetChainSlot(3) != 7)
    Fail("a refused file changed the rack");
  for (int p = 0; p < CVstRackChain::kPositions; ++p) {
    const int slot = rack.GetChainSlot(p);
    if (slot < -1 || slot >= CVstHost::kSlotCount)
      Fail("a position names no slot");
  }
  for (int slot = 0; slot < CVstHost::kSlotCount; ++slot) {
    if (host.GetEffect(slot))
      Fail("a library was loaded");
  }
  return 0;
}
