// Fuzz target: the WavPack reader through the real libwavpack. The mutator
// repairs every block's checksum after each mutation: libwavpack refuses a
// block whose checksum fails, so without it few mutations get past it.

#include "fuzz/ContainerChecksums.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReaderChecks.h"
#include "wave/WavPackReader.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzzsupport::KeepLibraryLoaded(CWavPackReader::kLibraryName);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
  size = LLVMFuzzerMutate(data, size, maxSize);
  fuzzsupport::RepairWavPackBlocks(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzsupport::CMemoryFile& file = fuzzsupport::CMemoryFile::Instance();
  if (!file.Set(data, size))
    return 0;
  CWave wave;
  CWavPackReader reader;
  if (reader.Load(file.Path(), &wave) == CWavPackReader::kOk)
    fuzzsupport::CheckSound(wave);
  return 0;
}
