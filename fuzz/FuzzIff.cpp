// Fuzz target: the IFF 8SVX and 16SV reader on a stream of the fuzzer's bytes.

#include "fuzz/StreamReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return fuzzsupport::RunStreamReader(data, size, [](CWave& w, FILE* fp) { return w.ReadIff(fp); });
}
