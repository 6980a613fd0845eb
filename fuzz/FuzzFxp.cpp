// Fuzz target: the preset (.fxp) parser on the fuzzer's bytes as a whole
// file, for a plug-in whose id is the one in the file (so the parse goes
// past the id check). Whatever it accepts stays inside the bytes, and a
// parameter preset it accepts, written again, parses back the same.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Endian.h"
#include "vst/PresetFile.h"
#include "vst/VstEffect.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: preset rule broken: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const uint32_t id = size >= 20 ? platform::LoadBE<uint32_t>(data + 16) : 0;
  vstfile::Program program;
  if (vstfile::ParseProgram(data, size, id, program) != kVstFileOk)
    return 0;
  if (program.name[vstfile::kNameSize] != '\0')
    Fail("name not terminated");
  if (size < vstfile::kProgramHeaderSize ||
      program.parameters.size() > (size - vstfile::kProgramHeaderSize) / 4)
    Fail("more parameters than bytes");
  if (program.chunk.size() > size)
    Fail("chunk larger than the file");
  if (program.kind == vstfile::Program::Kind::Parameters) {
    vstfile::Header header;
    header.uniqueId = id;
    header.count = static_cast<int32_t>(program.parameters.size());
    const std::vector<uint8_t> again =
        vstfile::BuildParameterProgram(header, program.name, program.parameters);
    vstfile::Program back;
    if (vstfile::ParseProgram(again.data(), again.size(), id, back) != kVstFileOk)
      Fail("a written preset does not parse");
    if (back.parameters.size() != program.parameters.size() ||
        (!program.parameters.empty() && std::memcmp(back.parameters.data(), program.parameters.data(),
                                                    4 * program.parameters.size()) != 0) ||
        std::strcmp(back.name, program.name) != 0)
      Fail("a written preset parses differently");
  }
  return 0;
}
