#pragma once

// The body of the fuzz targets for the readers that take a FILE*: the
// input is the whole file; a sound read must pass CheckSound.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ReaderChecks.h"
#include "wave/Wave.h"

namespace fuzzsupport {

template <typename Read>
int RunStreamReader(const uint8_t* data, size_t size, Read read)
{
  FILE* fp = OpenBytes(data, size);
  if (!fp)
    return 0;
  CWave wave;
  if (read(wave, fp))
    CheckSound(wave);
  std::fclose(fp);
  return 0;
}

}  // namespace fuzzsupport
