#pragma once

// One sample's integer encodings and their way back to float, shared by the
// block codecs and by the requantizer (which sends every sample through an
// encoding and back so the sound is heard as it will be saved).

#include <cstdint>

namespace samplecodec {

// Encoders clip to [-1, 1] first; NaN, which has no place in the range,
// becomes silence rather than an undefined integer conversion.
inline double Clip(float x)
{
  if (x >= -1.0f)
    return x <= 1.0f ? x : 1.0;
  return x < -1.0f ? -1.0 : 0.0;
}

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
  return static_cast<int16_t>(static_cast<int>(Clip(x) * 32767.0));
}
inline uint16_t EncodeU16(float x)
{
  return static_cast<uint16_t>(static_cast<int>(Clip(x) * 32767.0 + 32768.0));
}
inline int32_t EncodeS32(float x)
{
  return static_cast<int32_t>(Clip(x) * 2147483647.0);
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
