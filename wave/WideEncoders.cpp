#include "wave/WideEncoders.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using samplecodec::Order;

#if defined(__x86_64__)
// EncodeS32 of eight samples, mostly in integer operations (the processor
// has more units for them than for float compares). x 2^31 is exact, and
// its truncation is the code wherever it lies within the int32 range; the
// conversion gives INT32_MIN everywhere else: at and past +-1 (-1 included,
// which converts to INT32_MIN exactly), at the infinities and for NaN. Those
// become +-(2^31 - 1) by the sign of x, and NaN becomes 0.
__attribute__((target("avx2"))) inline __m256i EncodeS32x8(__m256 x)
{
  const __m256i code = _mm256_cvttps_epi32(_mm256_mul_ps(x, _mm256_set1_ps(2147483648.0f)));
  const __m256i outside = _mm256_cmpeq_epi32(code, _mm256_set1_epi32(INT32_MIN));
  // blendv picks by the sign bit alone: x's own sign.
  const __m256i limit = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_set1_epi32(INT32_MAX)),
                                                             _mm256_castsi256_ps(_mm256_set1_epi32(-INT32_MAX)), x));
  const __m256i clipped = _mm256_blendv_epi8(code, limit, outside);
  // NaN: the magnitude's bits above those of infinity.
  const __m256i magnitude = _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(INT32_MAX));
  const __m256i nan = _mm256_cmpgt_epi32(magnitude, _mm256_set1_epi32(0x7F800000));
  return _mm256_andnot_si256(nan, clipped);
}

// The bytes of each 128-bit lane's four codes in file order: the whole
// code (32 bits) or its top three bytes (24 bits, the lane's first twelve
// bytes; the last four are zero). -1 picks a zero.
template <Order O, int Width>
__attribute__((target("avx2"))) inline __m256i FileBytes()
{
  if constexpr (Width == 4 && O == Order::Big)
    return _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9,
                            8, 15, 14, 13, 12);
  else if constexpr (O == Order::Big)
    return _mm256_setr_epi8(3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13, -1, -1, -1, -1, 3, 2, 1, 7, 6, 5, 11, 10, 9, 15,
                            14, 13, -1, -1, -1, -1);
  else
    return _mm256_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13,
                            14, 15, -1, -1, -1, -1);
}

template <Order O>
__attribute__((target("avx2"))) void Encode32Avx2(const float* in, uint8_t* out, size_t n)
{
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i code = EncodeS32x8(_mm256_loadu_ps(in + i));
    if constexpr (O == Order::Big)
      code = _mm256_shuffle_epi8(code, FileBytes<O, 4>());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), code);
  }
  samplecodec::EncodeS32Block<O>(in + i, out + 4 * i, n - i);
}

// Eight codes give 24 bytes: each lane's twelve picked, the two lanes'
// joined, and all 32 bytes stored; the last eight are written again by the
// next store. While three samples (9 bytes) follow the eight, so that no
// store passes the output; the rest go through the portable form.
template <Order O>
__attribute__((target("avx2"))) void Encode24Avx2(const float* in, uint8_t* out, size_t n)
{
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  size_t i = 0;
  for (; i + 11 <= n; i += 8) {
    const __m256i picked = _mm256_shuffle_epi8(EncodeS32x8(_mm256_loadu_ps(in + i)), FileBytes<O, 3>());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * i), _mm256_permutevar8x32_epi32(picked, join));
  }
  samplecodec::Encode24Block<O>(in + i, out + 3 * i, n - i);
}

const CWideEncoders::Table kAvx2 = {&Encode24Avx2<Order::Little>, &Encode24Avx2<Order::Big>,
                                    &Encode32Avx2<Order::Little>, &Encode32Avx2<Order::Big>};
#endif

const CWideEncoders::Table kPortable = {&samplecodec::Encode24Block<Order::Little>,
                                        &samplecodec::Encode24Block<Order::Big>,
                                        &samplecodec::EncodeS32Block<Order::Little>,
                                        &samplecodec::EncodeS32Block<Order::Big>};

// The processor is asked once, while the program loads.
const CWideEncoders::Table* ChooseAvx2()
{
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2"))
    return &kAvx2;
#endif
  return nullptr;
}

const CWideEncoders::Table* const g_pAvx2 = ChooseAvx2();

// The portable table is in place from the start (constant), so a writer
// called from another file's static initializer, before the choice,
// still gets the same bytes.
const CWideEncoders::Table& Chosen()
{
  return g_pAvx2 ? *g_pAvx2 : kPortable;
}

}  // namespace

CWideEncoders::Function CWideEncoders::S24(samplecodec::Order order)
{
  return order == Order::Big ? Chosen().s24Big : Chosen().s24Little;
}

CWideEncoders::Function CWideEncoders::S32(samplecodec::Order order)
{
  return order == Order::Big ? Chosen().s32Big : Chosen().s32Little;
}

const CWideEncoders::Table& CWideEncoders::Portable()
{
  return kPortable;
}

const CWideEncoders::Table* CWideEncoders::Avx2()
{
  return g_pAvx2;
}
