#pragma once

// The body of the fuzz targets for the readers that open a file by name
// (the decoders behind a codec library): the input is the whole file,
// held in the memory file; a sound read must pass CheckSound. For the
// containers with checksums, MutateThenRepair is the custom mutator's
// body, so that a mutation is not simply refused by the library.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ReaderChecks.h"
#include "wave/Wave.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzzsupport {

template <typename Read>
int RunPathReader(const uint8_t* data, size_t size, Read read)
{
  CMemoryFile& file = CMemoryFile::Instance();
  if (!file.Set(data, size))
    return 0;
  CWave wave;
  if (read(wave, file.Path()))
    CheckSound(wave);
  return 0;
}

// libFuzzer's own mutation, then repair(data, size) on the result.
template <typename Repair>
size_t MutateThenRepair(uint8_t* data, size_t size, size_t maxSize, Repair repair)
{
  size = LLVMFuzzerMutate(data, size, maxSize);
  repair(data, size);
  return size;
}

}  // namespace fuzzsupport
