#pragma once

// One sample's integer encodings and their way back to float, shared by the
// block codecs and by the requantizer (which sends every sample through an
// encoding and back so the sound is heard as it will be saved).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace samplecodec {

// Encoders clip to [-1, 1] first; NaN, which has no place in the range,
// becomes silence rather than an undefined integer conversion. Written
// without branches, so that noisy material costs no mispredictions.
inline double Clip(float x)
{
  const double value = x == x ? x : 0.0;
  return std::min(1.0, std::max(-1.0, value));
}

// A sample read and written again must keep its code: loading and saving
// a file changes nothing. The 16-bit decoders give v / 32767 rounded to
// float, which can lie a hair below v, and truncation alone would then
// write v - 1 on every save (for about half of all codes, again at each
// save). A nudge of 1/256 of a step, away from zero, absorbs that float
// rounding and moves no other value by more than the nudge itself.
constexpr double kNudge = 1.0 / 256.0;

inline uint8_t EncodeU8(float x)
{
  return static_cast<uint8_t>(static_cast<int>(Clip(x) * 127.0 + 128.5));
}
inline int8_t EncodeS8(float x)
{
  return static_cast<int8_t>(static_cast<int>(Clip(x) * 127.0));
}
inline int16_t EncodeS16(float x)
{
  const double y = Clip(x) * 32767.0;
  return static_cast<int16_t>(static_cast<int>(y + std::copysign(kNudge, y)));
}
inline uint16_t EncodeU16(float x)
{
  return static_cast<uint16_t>(static_cast<int>(Clip(x) * 32767.0 + 32768.0 + kNudge));
}
// The 24- and 32-bit decoders divide by 2^31, so the encoder multiplies by
// 2^31: with 2^31 - 1 every positive 24-bit sample would lose one step at
// each save. The range stays symmetric, +-(2^31 - 1), as with 16 bits.
inline int32_t EncodeS32(float x)
{
  const double y = Clip(x) * 2147483648.0;
  return static_cast<int32_t>(std::clamp(y, -2147483647.0, 2147483647.0));
}

// value / 32767.0 rounded to float equals value x (1 / 32767.0) rounded to
// float for every 16-bit value (the codec test checks all of them), and the
// multiplication vectorizes.
constexpr double kInv32767 = 1.0 / 32767.0;
constexpr double kInv2p31 = 1.0 / 2147483648.0;

inline float DecodeU8(uint8_t b)
{
  return static_cast<float>((b - 128.0) / 127.0);
}
inline float DecodeS16(int16_t v)
{
  return static_cast<float>(v * kInv32767);
}
inline float DecodeU16(uint16_t v)
{
  return static_cast<float>((v - 32768.0) * kInv32767);
}

}  // namespace samplecodec
