// Fuzz target: the Ogg Vorbis reader through the real libvorbisfile. The
// mutator repairs every page's CRC after each mutation: a page with a bad
// CRC is dropped by libogg, so without it few mutations get past the pages.

#include "fuzz/ContainerChecksums.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ReaderChecks.h"
#include "wave/OggVorbisReader.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzzsupport::KeepLibraryLoaded(COggVorbisReader::kLibraryName);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
  size = LLVMFuzzerMutate(data, size, maxSize);
  fuzzsupport::RepairOggPages(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzsupport::CMemoryFile& file = fuzzsupport::CMemoryFile::Instance();
  if (!file.Set(data, size))
    return 0;
  CWave wave;
  COggVorbisReader reader;
  if (reader.Read(file.Path(), &wave) == COggVorbisReader::kOk)
    fuzzsupport::CheckSound(wave);
  return 0;
}
