// Fuzz target: the Ogg Vorbis reader through the real libvorbisfile. The
// mutator repairs every page's CRC after each mutation: a page with a bad
// CRC is dropped by libogg, so without it few mutations get past the pages.

#include "fuzz/ContainerChecksums.h"
#include "fuzz/PathReaderTarget.h"
#include "wave/OggVorbisReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzzsupport::KeepLibraryLoaded(COggVorbisReader::kLibraryName);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
  return fuzzsupport::MutateThenRepair(data, size, maxSize, fuzzsupport::RepairOggPages);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return fuzzsupport::RunPathReader(data, size, [](CWave& wave, const char* path) {
    COggVorbisReader reader;
    return reader.Read(path, &wave) == COggVorbisReader::kOk;
  });
}
