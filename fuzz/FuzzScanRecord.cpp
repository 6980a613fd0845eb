// Fuzz target: the record the scan program sends the editor, decoded from
// the fuzzer's bytes. An accepted record encodes and decodes back to the
// same values.

#include <cstdio>
#include <cstdlib>

#include "vst/VstScan.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: scan record rule broken: %s\n", what);
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  VstListEntry entry;
  if (!vstscan::DecodeRecord(data, size, entry))
    return 0;
  const std::vector<uint8_t> again = vstscan::EncodeRecord(entry);
  VstListEntry back;
  if (!vstscan::DecodeRecord(again.data(), again.size(), back))
    Fail("an encoded record does not decode");
  if (back.effectName != entry.effectName || back.vendor != entry.vendor || back.product != entry.product ||
      back.uniqueId != entry.uniqueId || back.parameters != entry.parameters || back.synth != entry.synth ||
      back.inputs != entry.inputs || back.outputs != entry.outputs || back.programs != entry.programs)
    Fail("a record decodes differently after encoding");
  return 0;
}
