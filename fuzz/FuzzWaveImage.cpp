// Fuzz target: the parser of the clipboard's wave data on the fuzzer's
// bytes as the clipboard image.

#include "fuzz/ReaderChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CWave wave;
  if (wave.ReadWaveImage(data, size))
    fuzzsupport::CheckSound(wave);
  return 0;
}
