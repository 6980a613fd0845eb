#pragma once

// The block forms of the sample codecs: each converts a run of samples four
// at a time with GCC/Clang vector extensions (SSE2 on x86-64, NEON on ARM,
// plain code elsewhere), then the remainder one at a time through the
// scalar forms in SampleCodec.h. Both give the exact results of the same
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
  return (v << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

// Vector selects compile to single min and max instructions (minps and
// maxps take the second operand when the first is NaN).
inline F4 Clip4(F4 x)
{
  F4 v = x == x ? x : 0.0f;  // NaN becomes 0
  v = v < 1.0f ? v : 1.0f;
  return v > -1.0f ? v : -1.0f;
}

// |x| clipped to [0, 1], NaN as 0.
inline F4 ClippedMagnitude4(F4 x)
{
  F4 m = reinterpret_cast<F4>(reinterpret_cast<I4>(x) & 0x7FFFFFFF);
  m = m > 0.0f ? m : 0.0f;
  return m < 1.0f ? m : 1.0f;
}

// magnitude with the sign bit of x (-0 and NaN give 0 as magnitude 0).
inline I4 WithSignOf4(F4 x, I4 magnitude)
{
  const I4 negative = reinterpret_cast<I4>(x) >> 31;  // 0 or -1
  return (magnitude ^ negative) - negative;
}

// FloorScaled of four samples, offset by +Power. The estimate is biased
// down by more than its rounding error and by less than a step, so it is
// the result or one below it, and a single exact comparison decides.
template <int Power, int HNum, int HDen>
I4 FloorScaledOffset4(F4 x)
{
  constexpr float kH = static_cast<float>(HNum) / static_cast<float>(HDen);
  constexpr float kPower = static_cast<float>(Power);
  constexpr float kBias = Power > 256 ? 1.0f / 128.0f : 0.25f;
  // Positive, so truncation is floor; the estimate plus Power.
  const I4 k = __builtin_convertvector(x * (kPower - 1.0f) + (kPower + kH - kBias), I4);
  // (estimate + 1 - H) in float, exact: the next code's threshold.
  const F4 next = __builtin_convertvector(k, F4) - (kPower - 1.0f + kH);
  return k - (x * kPower - next >= x);  // a true comparison is -1
}

inline I4 EncodeS32x4(F4 x)
{
  const F4 y = Clip4(x) * 2147483648.0f;
  const I4 v = __builtin_convertvector(y < 2147483520.0f ? y : 2147483520.0f, I4);
  return v - 127 * (y >= 2147483648.0f) - (y <= -2147483648.0f);
}

// The low 16 bits of each 32-bit lane of a and then of b.
inline I16x8 Narrow(I4 a, I4 b)
{
  return __builtin_shufflevector(reinterpret_cast<I16x8>(a), reinterpret_cast<I16x8>(b), 0, 2, 4, 6, 8, 10, 12,
                                 14);
}

}  // namespace detail

template <Order O>
void DecodeS16Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    U16x4 bits = LoadVector<U16x4>(in + 2 * i);
    if constexpr (!kNative<O>)
      bits = Swap(bits);
    const I4 v = __builtin_convertvector(reinterpret_cast<I16x4>(bits), I4);
    StoreVector(out + i, __builtin_convertvector(v, F4) / 32767.0f);
  }
  for (; i < n; ++i) {
    uint16_t bits;
    std::memcpy(&bits, in + 2 * i, 2);
    if constexpr (!kNative<O>)
      bits = static_cast<uint16_t>((bits << 8) | (bits >> 8));
    out[i] = DecodeS16(static_cast<int16_t>(bits));
  }
}

template <Order O>
void DecodeU16Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    U16x4 bits = LoadVector<U16x4>(in + 2 * i);
    if constexpr (!kNative<O>)
      bits = Swap(bits);
    const I4 v = __builtin_convertvector(bits, I4) - 32768;
    StoreVector(out + i, __builtin_convertvector(v, F4) / 32767.0f);
  }
  for (; i < n; ++i) {
    uint16_t bits;
    std::memcpy(&bits, in + 2 * i, 2);
    if constexpr (!kNative<O>)
      bits = static_cast<uint16_t>((bits << 8) | (bits >> 8));
    out[i] = DecodeU16(bits);
  }
}

template <Order O>
void EncodeS16Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const F4 x0 = LoadVector<F4>(in + i);
    const F4 x1 = LoadVector<F4>(in + i + 4);
    const I4 v0 = WithSignOf4(x0, FloorScaledOffset4<32768, 1, 256>(ClippedMagnitude4(x0)) - 32768);
    const I4 v1 = WithSignOf4(x1, FloorScaledOffset4<32768, 1, 256>(ClippedMagnitude4(x1)) - 32768);
    U16x8 bits = reinterpret_cast<U16x8>(Narrow(v0, v1));
    if constexpr (!kNative<O>)
      bits = Swap(bits);
    StoreVector(out + 2 * i, bits);
  }
  for (; i < n; ++i) {
    auto bits = static_cast<uint16_t>(EncodeS16(in[i]));
    if constexpr (!kNative<O>)
      bits = static_cast<uint16_t>((bits << 8) | (bits >> 8));
    std::memcpy(out + 2 * i, &bits, 2);
  }
}

template <Order O>
void EncodeU16Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // The offset code is the unsigned code.
    const I4 v0 = FloorScaledOffset4<32768, 1, 256>(Clip4(LoadVector<F4>(in + i)));
    const I4 v1 = FloorScaledOffset4<32768, 1, 256>(Clip4(LoadVector<F4>(in + i + 4)));
    U16x8 bits = reinterpret_cast<U16x8>(Narrow(v0, v1));
    if constexpr (!kNative<O>)
      bits = Swap(bits);
    StoreVector(out + 2 * i, bits);
  }
  for (; i < n; ++i) {
    uint16_t bits = EncodeU16(in[i]);
    if constexpr (!kNative<O>)
      bits = static_cast<uint16_t>((bits << 8) | (bits >> 8));
    std::memcpy(out + 2 * i, &bits, 2);
  }
}

template <Order O>
void DecodeS32Block(const uint8_t* in, float* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    U4 bits = LoadVector<U4>(in + 4 * i);
    if constexpr (!kNative<O>)
      bits = Swap(bits);
    StoreVector(out + i, __builtin_convertvector(reinterpret_cast<I4>(bits), F4) * kInv2p31);
  }
  for (; i < n; ++i) {
    uint32_t bits;
    std::memcpy(&bits, in + 4 * i, 4);
    if constexpr (!kNative<O>)
      bits = __builtin_bswap32(bits);
    out[i] = DecodeS32(static_cast<int32_t>(bits));
  }
}

template <Order O>
void EncodeS32Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    U4 bits = reinterpret_cast<U4>(EncodeS32x4(LoadVector<F4>(in + i)));
    if constexpr (!kNative<O>)
      bits = Swap(bits);
    StoreVector(out + 4 * i, bits);
  }
  for (; i < n; ++i) {
    auto bits = static_cast<uint32_t>(EncodeS32(in[i]));
    if constexpr (!kNative<O>)
      bits = __builtin_bswap32(bits);
    std::memcpy(out + 4 * i, &bits, 4);
  }
}

// 24 bits: the top three bytes of the 32-bit code. Encoded four at a time
// into 32-bit codes, then packed; decoded by one 4-byte load per sample
// (the last sample's three bytes are read one by one, so nothing past the
// input is touched).
template <Order O>
void Decode24Block(const uint8_t* in, float* out, size_t n)
{
  size_t i = 0;
  for (; i + 1 < n; ++i) {
    uint32_t word;
    std::memcpy(&word, in + 3 * i, 4);
    if constexpr (std::endian::native == std::endian::big)
      word = __builtin_bswap32(word);  // as a little-endian load
    const uint32_t bits = O == Order::Little ? word << 8 : __builtin_bswap32(word) & 0xFFFFFF00u;
    out[i] = DecodeS32(static_cast<int32_t>(bits));
  }
  for (; i < n; ++i) {
    const uint8_t* p = in + 3 * i;
    const size_t low = O == Order::Little ? 0 : 2;
    const uint32_t bits = (uint32_t{p[2 - low]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[low]} << 8);
    out[i] = DecodeS32(static_cast<int32_t>(bits));
  }
}

template <Order O>
void Encode24Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  constexpr size_t kRun = 256;
  int32_t codes[kRun];
  for (size_t start = 0; start < n; start += kRun) {
    const size_t count = n - start < kRun ? n - start : kRun;
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
      StoreVector(codes + i, EncodeS32x4(LoadVector<F4>(in + start + i)));
    for (; i < count; ++i)
      codes[i] = EncodeS32(in[start + i]);
    uint8_t* p = out + 3 * start;
    for (i = 0; i < count; ++i, p += 3) {
      const auto v = static_cast<uint32_t>(codes[i]);
      const size_t low = O == Order::Little ? 0 : 2;
      p[low] = static_cast<uint8_t>(v >> 8);
      p[1] = static_cast<uint8_t>(v >> 16);
      p[2 - low] = static_cast<uint8_t>(v >> 24);
    }
  }
}

inline void EncodeU8Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const I4 v = FloorScaledOffset4<128, 1, 2>(Clip4(LoadVector<F4>(in + i)));
    StoreVector(out + i, __builtin_convertvector(v, U8x4));
  }
  for (; i < n; ++i)
    out[i] = EncodeU8(in[i]);
}

inline void EncodeS8Block(const float* in, uint8_t* out, size_t n)
{
  using namespace detail;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const F4 x = LoadVector<F4>(in + i);
    const I4 v = WithSignOf4(x, FloorScaledOffset4<128, 0, 1>(ClippedMagnitude4(x)) - 128);
    StoreVector(out + i, __builtin_convertvector(v, U8x4));
  }
  for (; i < n; ++i)
    out[i] = static_cast<uint8_t>(EncodeS8(in[i]));
}

}  // namespace samplecodec
