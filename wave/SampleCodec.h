#pragma once

// One sample's integer encodings and their way back to float, shared by the
// block codecs and by the requantizer (which sends every sample through an
// encoding and back so the sound is heard as it will be saved).
//
// Everything here is float and integer arithmetic without branches or
// calls, so that the block loops over it vectorize. The results are those
// of the exact real-number formulas written beside each function (a test
// checks the boundaries of every 16-bit code, and every float was checked
// when the float forms were written).

#include <cstdint>

namespace samplecodec {

// Encoders clip to [-1, 1] first; NaN, which has no place in the range,
// becomes silence rather than an undefined integer conversion.
// (Selects of values, not std::min and std::max, which pick a reference:
// GCC vectorizes the former only.)
inline float Clip(float x)
{
  float value = x == x ? x : 0.0f;
  value = value > 1.0f ? 1.0f : value;
  return value < -1.0f ? -1.0f : value;
}

inline float Abs(float x)
{
  return x < 0.0f ? -x : x;
}

// magnitude with the sign of x. (An integer select on a float comparison
// keeps GCC from vectorizing; a bool converted to an integer does not.)
inline int32_t WithSignOf(float x, int32_t magnitude)
{
  const int32_t negative = -static_cast<int32_t>(x < 0.0f);  // 0 or -1
  return (magnitude ^ negative) - negative;
}

// floor(x * (Power - 1) + H) for x in [-1, 1], Power a power of two up to
// 2^16 and H = HNum / HDen with HDen a power of two of at most 2^8, without
// the rounding error of the float product x * (Power - 1).
//
// A float estimate k0 lies within one step of the exact result; then
// x * (Power - 1) + H >= k holds exactly when Power * x - (k - H) >= x,
// where Power * x and k - H are exact floats and so is their difference
// whenever it is near x (the two are then close, Sterbenz's lemma); where
// it is not exact it is far from x, and rounding cannot move it past x.
template <int Power, int HNum, int HDen>
inline int32_t FloorScaled(float x)
{
  constexpr float kH = static_cast<float>(HNum) / static_cast<float>(HDen);
  constexpr float kPower = static_cast<float>(Power);
  // The sum is positive, so truncation is floor.
  const int32_t k0 = static_cast<int32_t>(x * (kPower - 1.0f) + (kPower + kH)) - Power;
  const float a = x * kPower;
  const float k = static_cast<float>(k0);
  const float below = a - (k - kH);          // >= x when the result is at least k0
  const float above = a - (k + (1.0f - kH));  // >= x when it is at least k0 + 1
  return k0 - static_cast<int32_t>(below < x) + static_cast<int32_t>(above >= x);
}

// A sample read and written again must keep its code: loading and saving
// a file changes nothing. The 16-bit decoders give v / 32767 rounded to
// float, which can lie a hair below v, and truncation alone would then
// write v - 1 on every save (for about half of all codes, again at each
// save). A nudge of 1/256 of a step, away from zero, absorbs that float
// rounding and moves no other value by more than the nudge itself.

// 128 + floor(127 x + 1/2)
inline uint8_t EncodeU8(float x)
{
  return static_cast<uint8_t>(128 + FloorScaled<128, 1, 2>(Clip(x)));
}
// trunc(127 x)
inline int8_t EncodeS8(float x)
{
  const float c = Clip(x);
  return static_cast<int8_t>(WithSignOf(c, FloorScaled<128, 0, 1>(Abs(c))));
}
// trunc(32767 x + 1/256 toward the sign of x)
inline int16_t EncodeS16(float x)
{
  const float c = Clip(x);
  return static_cast<int16_t>(WithSignOf(c, FloorScaled<32768, 1, 256>(Abs(c))));
}
// 32768 + floor(32767 x + 1/256)
inline uint16_t EncodeU16(float x)
{
  return static_cast<uint16_t>(32768 + FloorScaled<32768, 1, 256>(Clip(x)));
}
// The 24- and 32-bit decoders divide by 2^31, so the encoder multiplies by
// 2^31: with 2^31 - 1 every positive 24-bit sample would lose one step at
// each save. The range stays symmetric, +-(2^31 - 1), as with 16 bits.
// x 2^31 is exact in float and only +-1 reach +-2^31: the largest float
// below 2^31 (2^31 - 128) is converted, then +-1 are moved to +-(2^31 - 1).
inline int32_t EncodeS32(float x)
{
  const float y = Clip(x) * 2147483648.0f;
  return static_cast<int32_t>(y < 2147483520.0f ? y : 2147483520.0f) +
         127 * static_cast<int32_t>(y >= 2147483648.0f) + static_cast<int32_t>(y <= -2147483648.0f);
}

constexpr float kInv2p31 = 1.0f / 2147483648.0f;

// v / 127 (unsigned: v - 128), rounded to float.
inline float DecodeU8(uint8_t b)
{
  return static_cast<float>(b - 128) / 127.0f;
}
// v / 32767 rounded to float: the float division is correctly rounded, and
// int16 values are exact floats.
inline float DecodeS16(int16_t v)
{
  return static_cast<float>(v) / 32767.0f;
}
inline float DecodeU16(uint16_t v)
{
  return static_cast<float>(v - 32768) / 32767.0f;
}
// v / 2^31 rounded to float; 24-bit values arrive left-justified.
inline float DecodeS32(int32_t v)
{
  return static_cast<float>(v) * kInv2p31;
}

}  // namespace samplecodec
