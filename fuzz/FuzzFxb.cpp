// Fuzz target: the bank (.fxb) parser on the fuzzer's bytes as a whole
// file, for a plug-in with the file's own id and program count (so the
// parse reaches the programs). Whatever it accepts stays inside the bytes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/Endian.h"
#include "vst/PresetFile.h"
#include "vst/VstEffect.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: bank rule broken: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const uint32_t id = size >= 20 ? platform::LoadBE<uint32_t>(data + 16) : 0;
  const int32_t count = size >= 28 ? platform::LoadBE<int32_t>(data + 24) : 0;
  const int programs = std::clamp(count, 0, CVstEffect::kMaxPrograms);
  vstfile::Bank bank;
  if (vstfile::ParseBank(data, size, id, programs, bank) != kVstFileOk)
    return 0;
  if (bank.programs.size() > static_cast<size_t>(programs))
    Fail("more programs than the plug-in has");
  if (bank.chunk.size() > size)
    Fail("chunk larger than the file");
  size_t values = 0;
  for (const vstfile::Program& program : bank.programs) {
    if (program.name[vstfile::kNameSize] != '\0')
      Fail("name not terminated");
    values += program.parameters.size() * 4 + program.chunk.size();
  }
  if (values > size)
    Fail("the programs hold more than the file");
  return 0;
}
