// Fuzz target: the WavPack reader through the real libwavpack. The mutator
// repairs every block's checksum after each mutation: libwavpack refuses a
// block whose checksum fails, so without it few mutations get past it.

#include "fuzz/ContainerChecksums.h"
#include "fuzz/PathReaderTarget.h"
#include "wave/WavPackReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzzsupport::KeepLibraryLoaded(CWavPackReader::kLibraryName);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
  return fuzzsupport::MutateThenRepair(data, size, maxSize, fuzzsupport::RepairWavPackBlocks);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return fuzzsupport::RunPathReader(data, size, [](CWave& wave, const char* path) {
    CWavPackReader reader;
    return reader.Load(path, &wave) == CWavPackReader::kOk;
  });
}
