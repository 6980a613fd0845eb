#pragma once

// CWideEncoders: the 24- and 32-bit sample encoders (float to stored
// integer codes, either byte order) in the fastest form the processor
// runs: eight samples at a time with AVX2 where it has it (chosen once,
// at load), else the portable block forms of wave/SampleBlocks.h. Every
// form gives the same bytes as samplecodec::EncodeS32 one sample at a
// time: the same clipping, the same NaN as silence, the same byte order.
//
// Each encoder writes n samples of 3 or 4 bytes from in to out and touches
// no byte past them. A call allocates nothing and takes no lock.
// Thread: any (audio included: no locks, no allocation)

#include <cstddef>
#include <cstdint>

#include "wave/SampleBlocks.h"

class CWideEncoders {
public:
  using Function = void (*)(const float* in, uint8_t* out, size_t n);

  struct Table {
    Function s24Little;
    Function s24Big;
    Function s32Little;
    Function s32Big;
  };

  // The forms chosen at load for this processor.
  static Function S24(samplecodec::Order order);
  static Function S32(samplecodec::Order order);

  // Each form on its own, so that the tests can compare them whatever the
  // choice: the portable one always, the AVX2 one only where the processor
  // runs it (nullptr elsewhere).
  static const Table& Portable();
  static const Table* Avx2();
};
