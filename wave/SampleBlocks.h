#pragma once

// The block forms of the sample codecs: each converts a run of samples four
// (or more) at a time with GCC/Clang vector extensions (SSE2 on x86-64, NEON
// on ARM, plain code elsewhere) and, on x86-64, the few SSE2 instructions
// the compilers do not pick by themselves (min, max, packs, shuffles); then
// the remainder one at a time through the scalar forms in SampleCodec.h. Both give the exact results of the same
// formulas, so a sample's code does not depend on where in a block it falls.
// Integer data is read and written in the given byte order.
//
// Written out by hand because GCC 12 does not vectorize the clip-and-round
// of the encoders on its own (its jump threading leaves control flow in the
// loop), and a file's every sample goes through these loops.
// Thread: any.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wave/SampleCodec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace samplecodec {

enum class Order { Little, Big };

namespace detail {

using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using U4 = uint32_t __attribute__((vector_size(16)));
using I16x4 = int16_t __attribute__((vector_size(8)));
using I16x8 = int16_t __attribute__((vector_size(16)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U16x4 = uint16_t __attribute__((vector_size(8)));
using U8x4 = uint8_t __attribute__((vector_size(4)));

template <Order O>
constexpr bool kNative = (O == Order::Little) == (std::endian::native == std::endian::little);

template <typename V>
V LoadVector(const void* p)
{
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename V>
void StoreVector(void* p, V v)
{
  std::memcpy(p, &v, sizeof v);
}

inline uint16_t Swap(uint16_t v)
{
  return __builtin_bswap16(v);
}

inline uint32_t Swap(uint32_t v)
{
  return __builtin_bswap32(v);
}

inline uint64_t Swap(uint64_t v)
{
  return __builtin_bswap64(v);
}

inline U16x4 Swap(U16x4 v)
{
  return (v << 8) | (v >> 8);
}

inline U16x8 Swap(U16x8 v)
{
  return (v << 8) | (v >> 8);
}

inline U4 Swap(U4 v)
{
#if defined(__SSE2__)
  // The 16-bit halves of each lane exchanged, then the bytes of each half.
  __m128i x = reinterpret_cast<__m128i>(v);
  x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  return reinterpret_cast<U4>(_mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8)));
#else
  return (v << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
#endif
}

// a < b ? a : b and a > b ? a : b, as single instructions where there are
// some (they take b when a is NaN). GCC leaves the selects of constants as
// four mask operations.
inline F4 Min4(F4 a, F4 b)
{
#if defined(__SSE2__)
  return _mm_min_ps(a, b);
#else
  return a < b ? a : b;
#endif
}

inline F4 Max4(F4 a, F4 b)
{
#if defined(__SSE2__)
  return _mm_max_ps(a, b);
#else
  return a > b ? a : b;
#endif
}

constexpr F4 kOne4 = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr F4 kZero4 = {0.0f, 0.0f, 0.0f, 0.0f};

inline F4 Clip4(F4 x)
{
  const F4 v = reinterpret_cast<F4>(reinterpret_cast<I4>(x) & (x == x));  // NaN becomes 0
  return Max4(Min4(v, kOne4), -kOne4);
}

// |x| clipped to [0, 1], NaN as 0.
inline F4 ClippedMagnitude4(F4 x)
{
  const F4 m = reinterpret_cast<F4>(reinterpret_cast<I4>(x) & 0x7FFFFFFF);
  return Min4(Max4(m, kZero4), kOne4);
}

// magnitude with the sign bit of x (-0 and NaN give 0 as magnitude 0).
inline I4 WithSignOf4(F4 x, I4 magnitude)
{
  const I4 negative = reinterpret_cast<I4>(x) >> 31;  // 0 or -1
  return (magnitude ^ negative) - negative;
}

// FloorScaled of four samples. The estimate is biased down by more than
// its rounding error and by less than a step, so it is the result or one
// below it, and a single exact comparison decides. For x in [-1, 1] the
// estimate is offset by +Power so that truncation is floor (the result
// is offset too); for x in [0, 1] no offset is needed, as the result is
// never negative and truncation of the estimate never passes it.
template <int Power, int HNum, int HDen, bool Signed>
I4 FloorScaled4(F4 x)
{
  constexpr float kH = static_cast<float>(HNum) / static_cast<float>(HDen);
  constexpr float kPower = static_cast<float>(Power);
  constexpr float kBias = Power > 256 ? 1.0f / 128.0f : 0.25f;
  constexpr float kOffset = Signed ? kPower : 0.0f;
  const I4 k = __builtin_convertvector(x * (kPower - 1.0f) + (kOffset + kH - kBias), I4);
  // (estimate + 1 - H) in float, exact: the next code's threshold.
  const F4 next = __builtin_convertvector(k, F4) + (1.0f - kH - kOffset);
  return k - (x * kPower - next >= x);  // a true comparison is -1
}

inline I4 EncodeS32x4(F4 x)
{
  const F4 y = Clip4(x) * 2147483648.0f;
  constexpr F4 kTop = {2147483520.0f, 2147483520.0f, 2147483520.0f, 2147483520.0f};
  const I4 v = __builtin_convertvector(Min4(y, kTop), I4);
  // A true comparison is -1: the masks add 127 at 2^31 and 1 at -2^31
  // (a mask, not a multiplication, which SSE2 lacks for 32 bits).
  return v + ((y >= 2147483648.0f) & 127) - (y <= -2147483648.0f);
}

// The 32-bit lanes of a and then of b as 16 bits, all within -32768..32767.
inline I16x8 Narrow(I4 a, I4 b)
{
#if defined(__SSE2__)
  return reinterpret_cast<I16x8>(_mm_packs_epi32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#else
  return __builtin_shufflevector(reinterpret_cast<I16x8>(a), reinterpret_cast<I16x8>(b), 0, 2, 4, 6, 8, 10, 12,
                                 14);
#endif
}

// block(i) for i = 0, Step, 2 Step, ... while Step samples and Spare more
// remain, then one(i) for each sample left.
template <size_t Step, size_t Spare = 0, typename Block, typename One>
void InBlocks(size_t n, Block block, One one)
{
  const size_t whole = n > Spare ? (n - Spare) - (n - Spare) % Step : 0;
  size_t i = 0;
  for (; i < whole; i += Step)
    block(i);
  for (; i < n; ++i)
    one(i);
}

// A vector or a single code read or written in byte order O.
template <Order O, typename V>
V LoadOrdered(const uint8_t* p)
{
  V v = LoadVector<V>(p);
  if constexpr (!kNative<O>)
    v = Swap(v);
  return v;
}

template <Order O, typename V>
void StoreOrdered(uint8_t* p, V v)
{
  if constexpr (!kNative<O>)
    v = Swap(v);
  StoreVector(p, v);
}

}  // namespace detail

template <Order O>
void DecodeS16Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  InBlocks<4>(
      n,
      [&](size_t i) {
        const U16x4 bits = LoadOrdered<O, U16x4>(in + 2 * i);
        const I4 v = __builtin_convertvector(reinterpret_cast<I16x4>(bits), I4);
        StoreVector(out + i, __builtin_convertvector(v, F4) / 32767.0f);
      },
      [&](size_t i) { out[i] = DecodeS16(static_cast<int16_t>(LoadOrdered<O, uint16_t>(in + 2 * i))); });
}

template <Order O>
void DecodeU16Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  InBlocks<4>(
      n,
      [&](size_t i) {
        const I4 v = __builtin_convertvector(LoadOrdered<O, U16x4>(in + 2 * i), I4) - 32768;
        StoreVector(out + i, __builtin_convertvector(v, F4) / 32767.0f);
      },
      [&](size_t i) { out[i] = DecodeU16(LoadOrdered<O, uint16_t>(in + 2 * i)); });
}

template <Order O>
void EncodeS16Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  auto four = [&](size_t at) {
    const F4 x = LoadVector<F4>(in + at);
    return WithSignOf4(x, FloorScaled4<32768, 1, 256, false>(ClippedMagnitude4(x)));
  };
  InBlocks<8>(
      n, [&](size_t i) { StoreOrdered<O>(out + 2 * i, reinterpret_cast<U16x8>(Narrow(four(i), four(i + 4)))); },
      [&](size_t i) { StoreOrdered<O>(out + 2 * i, static_cast<uint16_t>(EncodeS16(in[i]))); });
}

template <Order O>
void EncodeU16Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  // The offset code is the unsigned code; packed as signed values, with
  // the top bit flipped back.
  auto four = [&](size_t at) { return FloorScaled4<32768, 1, 256, true>(Clip4(LoadVector<F4>(in + at))) - 32768; };
  InBlocks<8>(
      n,
      [&](size_t i) {
        StoreOrdered<O>(out + 2 * i, reinterpret_cast<U16x8>(Narrow(four(i), four(i + 4))) ^ 0x8000);
      },
      [&](size_t i) { StoreOrdered<O>(out + 2 * i, EncodeU16(in[i])); });
}

template <Order O>
void DecodeS32Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  InBlocks<4>(
      n,
      [&](size_t i) {
        const U4 bits = LoadOrdered<O, U4>(in + 4 * i);
        StoreVector(out + i, __builtin_convertvector(reinterpret_cast<I4>(bits), F4) * kInv2p31);
      },
      [&](size_t i) { out[i] = DecodeS32(static_cast<int32_t>(LoadOrdered<O, uint32_t>(in + 4 * i))); });
}

// The portable forms of the 32- and 24-bit encoders; CWave's writers reach
// them through wave/WideEncoders.h, which runs an AVX2 form in their place
// where the processor has it (with the same bytes).
template <Order O>
void EncodeS32Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  InBlocks<4>(
      n, [&](size_t i) { StoreOrdered<O>(out + 4 * i, reinterpret_cast<U4>(EncodeS32x4(LoadVector<F4>(in + i)))); },
      [&](size_t i) { StoreOrdered<O>(out + 4 * i, static_cast<uint32_t>(EncodeS32(in[i]))); });
}

// 24 bits: the top three bytes of the 32-bit code.
template <Order O>
void Decode24Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  // One 4-byte load a sample (little-endian on any host), the top three
  // bytes kept; four such codes are converted at once while a sample
  // follows the four. The last sample's bytes are read one by one, so
  // nothing past the input is touched.
  auto word = [in](size_t i) { return LoadOrdered<Order::Little, uint32_t>(in + 3 * i); };
  InBlocks<4, 1>(
      n,
      [&](size_t i) {
        const U4 w = {word(i), word(i + 1), word(i + 2), word(i + 3)};
        const U4 bits = O == Order::Little ? w << 8 : Swap(w) & 0xFFFFFF00u;
        StoreVector(out + i, __builtin_convertvector(reinterpret_cast<I4>(bits), F4) * kInv2p31);
      },
      [&](size_t i) {
        const uint8_t* p = in + 3 * i;
        const size_t low = O == Order::Little ? 0 : 2;
        const uint32_t bits = (uint32_t{p[2 - low]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[low]} << 8);
        out[i] = DecodeS32(static_cast<int32_t>(bits));
      });
}

template <Order O>
void Encode24Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  using U64x2 = uint64_t __attribute__((vector_size(16)));
  auto one = [&](size_t i) {
    const auto v = static_cast<uint32_t>(EncodeS32(in[i]));
    uint8_t* p = out + 3 * i;
    const size_t low = O == Order::Little ? 0 : 2;
    p[low] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2 - low] = static_cast<uint8_t>(v >> 24);
  };
  // Four codes at a time: the three wanted bytes of each lane in its low
  // bytes, then each pair of lanes joined into six bytes of a 64-bit
  // lane, and the two halves stored 8 bytes each, 6 apart (the two spare
  // bytes are written again by the next store). While a sample follows
  // the four, so that no store passes the output.
  auto four = [&](size_t i) {
    const U4 v = reinterpret_cast<U4>(EncodeS32x4(LoadVector<F4>(in + i)));
    // Big-endian: the swapped code's first three bytes (its fourth is
    // masked off below).
    const U4 low3 = O == Order::Little ? v >> 8 : Swap(v);
    const U64x2 q = reinterpret_cast<U64x2>(low3);
    const U64x2 pair = (q & 0xFFFFFFu) | ((q >> 8) & 0xFFFFFF000000u);
    const uint64_t first = pair[0];
    const uint64_t second = pair[1];
    std::memcpy(out + 3 * i, &first, 8);
    std::memcpy(out + 3 * i + 6, &second, 8);
  };
  if constexpr (std::endian::native == std::endian::little)
    InBlocks<4, 1>(n, four, one);
  else
    InBlocks<1>(n, one, one);
}

// (b - 128) / 127, four at a time.
inline void DecodeU8Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  InBlocks<4>(
      n,
      [&](size_t i) {
        const I4 v = __builtin_convertvector(LoadVector<U8x4>(in + i), I4) - 128;
        StoreVector(out + i, __builtin_convertvector(v, F4) / 127.0f);
      },
      [&](size_t i) { out[i] = DecodeU8(in[i]); });
}

// v / 127.5 for signed bytes (the float division rounds as the division of
// the formula does for all 256 values).
inline void DecodeS8Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  using I8x4 = int8_t __attribute__((vector_size(4)));
  InBlocks<4>(
      n,
      [&](size_t i) {
        const I4 v = __builtin_convertvector(LoadVector<I8x4>(in + i), I4);
        StoreVector(out + i, __builtin_convertvector(v, F4) / 127.5f);
      },
      [&](size_t i) { out[i] = static_cast<float>(static_cast<int8_t>(in[i])) / 127.5f; });
}

// 64-bit floats (little-endian on disk) rounded to float, and back exactly;
// two at a time on a little-endian host.
inline void DecodeF64Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  using D2 = double __attribute__((vector_size(16)));
  using F2 = float __attribute__((vector_size(8)));
  auto one = [&](size_t i) {
    out[i] = static_cast<float>(std::bit_cast<double>(LoadOrdered<Order::Little, uint64_t>(in + 8 * i)));
  };
  auto two = [&](size_t i) { StoreVector(out + i, __builtin_convertvector(LoadVector<D2>(in + 8 * i), F2)); };
  if constexpr (std::endian::native == std::endian::little)
    InBlocks<2>(n, two, one);
  else
    InBlocks<1>(n, one, one);
}

inline void EncodeF64Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  using D2 = double __attribute__((vector_size(16)));
  using F2 = float __attribute__((vector_size(8)));
  auto one = [&](size_t i) {
    StoreOrdered<Order::Little>(out + 8 * i, std::bit_cast<uint64_t>(static_cast<double>(in[i])));
  };
  auto two = [&](size_t i) { StoreVector(out + 8 * i, __builtin_convertvector(LoadVector<F2>(in + i), D2)); };
  if constexpr (std::endian::native == std::endian::little)
    InBlocks<2>(n, two, one);
  else
    InBlocks<1>(n, one, one);
}

namespace detail {

// Sixteen 32-bit lanes, all within 0..255 (Unsigned) or -128..127, as bytes.
template <bool Unsigned>
void StoreBytes16(uint8_t* out, I4 a, I4 b, I4 c, I4 d)
{
#if defined(__SSE2__)
  const __m128i low = _mm_packs_epi32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b));
  const __m128i high = _mm_packs_epi32(reinterpret_cast<__m128i>(c), reinterpret_cast<__m128i>(d));
  StoreVector(out, Unsigned ? _mm_packus_epi16(low, high) : _mm_packs_epi16(low, high));
#else
  StoreVector(out, __builtin_convertvector(a, U8x4));
  StoreVector(out + 4, __builtin_convertvector(b, U8x4));
  StoreVector(out + 8, __builtin_convertvector(c, U8x4));
  StoreVector(out + 12, __builtin_convertvector(d, U8x4));
#endif
}

}  // namespace detail

inline void EncodeU8Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  auto four = [&](size_t at) { return FloorScaled4<128, 1, 2, true>(Clip4(LoadVector<F4>(in + at))); };
  InBlocks<16>(
      n, [&](size_t i) { StoreBytes16<true>(out + i, four(i), four(i + 4), four(i + 8), four(i + 12)); },
      [&](size_t i) { out[i] = EncodeU8(in[i]); });
}

inline void EncodeS8Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  auto four = [&](size_t at) {
    const F4 x = LoadVector<F4>(in + at);
    return WithSignOf4(x, FloorScaled4<128, 0, 1, false>(ClippedMagnitude4(x)));
  };
  InBlocks<16>(
      n, [&](size_t i) { StoreBytes16<false>(out + i, four(i), four(i + 4), four(i + 8), four(i + 12)); },
      [&](size_t i) { out[i] = static_cast<uint8_t>(EncodeS8(in[i])); });
}

}  // namespace samplecodec
