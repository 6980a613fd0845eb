// Fuzz target: the MP3 decoder (frame scan, ID3v2 skip and libmad) on the
// fuzzer's bytes as a file.

#include "fuzz/FuzzSupport.h"
#include "fuzz/ReaderChecks.h"
#include "wave/Mp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzsupport::CMemoryFile& file = fuzzsupport::CMemoryFile::Instance();
  if (!file.Set(data, size))
    return 0;
  CWave wave;
  CMP3Decoder decoder;
  if (decoder.Decode(file.Path(), &wave) == 0)
    fuzzsupport::CheckSound(wave);
  return 0;
}
