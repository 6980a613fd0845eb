#pragma once

// The block forms of the sample codecs: each converts a run of samples four
// at a time with GCC/Clang vector extensions (SSE2 on x86-64, NEON on ARM,
// plain code elsewhere), then the remainder one at a time through the
// scalar forms in SampleCodec.h. Both compute the same formulas in the same
// float operations, so a sample's code does not depend on where it falls.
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

inline U4 Swap(U4 v)
{
  return (v << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

// Bits of a where mask is set, else of b.
inline F4 Select(I4 mask, F4 a, F4 b)
{
  return reinterpret_cast<F4>((reinterpret_cast<I4>(a) & mask) | (reinterpret_cast<I4>(b) & ~mask));
}

inline F4 Clip4(F4 x)
{
  const F4 one = {1.0f, 1.0f, 1.0f, 1.0f};
  F4 v = reinterpret_cast<F4>(reinterpret_cast<I4>(x) & (x == x));  // NaN becomes 0
  v = Select(v > 1.0f, one, v);
  return Select(v < -1.0f, -one, v);
}

inline F4 Abs4(F4 x)
{
  return reinterpret_cast<F4>(reinterpret_cast<I4>(x) & 0x7FFFFFFF);
}

inline I4 WithSignOf4(F4 x, I4 magnitude)
{
  const I4 negative = x < 0.0f;  // 0 or -1
  return (magnitude ^ negative) - negative;
}

// FloorScaled of four samples (a comparison gives -1 for true).
template <int Power, int HNum, int HDen>
I4 FloorScaled4(F4 x)
{
  constexpr float kH = static_cast<float>(HNum) / static_cast<float>(HDen);
  constexpr float kPower = static_cast<float>(Power);
  const I4 k0 = __builtin_convertvector(x * (kPower - 1.0f) + (kPower + kH), I4) - Power;
  const F4 a = x * kPower;
  const F4 k = __builtin_convertvector(k0, F4);
  const F4 below = a - (k - kH);
  const F4 above = a - (k + (1.0f - kH));
  return k0 + (below < x) - (above >= x);
}

inline I4 EncodeS32x4(F4 x)
{
  const F4 y = Clip4(x) * 2147483648.0f;
  const F4 top = {2147483520.0f, 2147483520.0f, 2147483520.0f, 2147483520.0f};
  const I4 v = __builtin_convertvector(Select(y < top, y, top), I4);
  return v - 127 * (y >= 2147483648.0f) - (y <= -2147483648.0f);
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
  for (; i + 4 <= n; i += 4) {
    const F4 c = Clip4(LoadVector<F4>(in + i));
    const I4 v = WithSignOf4(c, FloorScaled4<32768, 1, 256>(Abs4(c)));
    U16x4 bits = reinterpret_cast<U16x4>(__builtin_convertvector(v, I16x4));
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
  for (; i + 4 <= n; i += 4) {
    const I4 v = FloorScaled4<32768, 1, 256>(Clip4(LoadVector<F4>(in + i))) + 32768;
    U16x4 bits = __builtin_convertvector(v, U16x4);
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
    const I4 v = FloorScaled4<128, 1, 2>(Clip4(LoadVector<F4>(in + i))) + 128;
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
    const F4 c = Clip4(LoadVector<F4>(in + i));
    const I4 v = WithSignOf4(c, FloorScaled4<128, 0, 1>(Abs4(c)));
    StoreVector(out + i, __builtin_convertvector(v, U8x4));
  }
  for (; i < n; ++i)
    out[i] = static_cast<uint8_t>(EncodeS8(in[i]));
}

}  // namespace samplecodec
