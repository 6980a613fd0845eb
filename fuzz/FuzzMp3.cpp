// Fuzz target: the MP3 decoder (frame scan, ID3v2 skip and libmad) on the
// fuzzer's bytes as a file.

#include "fuzz/PathReaderTarget.h"
#include "wave/Mp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return fuzzsupport::RunPathReader(data, size, [](CWave& wave, const char* path) {
    CMP3Decoder decoder;
    return decoder.Decode(path, &wave) == 0;
  });
}
