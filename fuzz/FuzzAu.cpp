// Fuzz target: the AU reader on a stream of the fuzzer's bytes.

#include "fuzz/StreamReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return fuzzsupport::RunStreamReader(data, size, [](CWave& w, FILE* fp) { return w.ReadAu(fp); });
}
