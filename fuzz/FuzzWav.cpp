// Fuzz target: the WAV reader on a stream of the fuzzer's bytes; its chunk
// walk reaches every chunk reader ("fmt ", "data" in every codec, "cue ",
// "smpl", "otom").

#include "fuzz/StreamReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return fuzzsupport::RunStreamReader(data, size, [](CWave& w, FILE* fp) { return w.ReadWav(fp) == 0; });
}
