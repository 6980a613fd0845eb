// Requantization and dither: lowering the resolution of the samples in
// memory to 8 or 16 bits so that the sound is heard as it will be saved.

#include <ctime>

#include "platform/Random15.h"
#include "wave/SampleCodec.h"
#include "wave/Wave.h"

namespace {

// The noise level divisor of a dither type at a width; 0 adds nothing.
double DitherDivisor(int bits, int type)
{
  const double oneBit = bits == 8 ? 256.0 : 65536.0;
  if (type == 0)
    return oneBit;
  if (type == 1)
    return oneBit / 2.0;
  return 0.0;
}

}  // namespace

bool CWave::Dither(int bits, int type)
{
  return Dither(bits, type, static_cast<uint32_t>(std::time(nullptr)));
}

bool CWave::Dither(int bits, int type, uint32_t seed)
{
  if (bits != 8 && bits != 16)
    return true;
  // One random number per sample, spread evenly over about -1 to 1:
  // (6 q u - 32766) / 32767 with u in [0, 1).
  const float q = static_cast<float>(static_cast<int>(32767 / 3.0) + 1);
  const float g = static_cast<float>(1 / 32767.0);
  const double divisor = DitherDivisor(bits, type);
  platform::SeedRandom15(seed);
  const int64_t count = GetSampleCount();
  for (int64_t i = 0; i < count; ++i) {
    const double u = platform::Random15() / 32768.0;
    const double d = (2 * (u * q + u * q + u * q) - 3 * (q - 1)) * g;
    if (divisor > 0.0)
      m_pSamples[i] = static_cast<float>(m_pSamples[i] + d / divisor);
  }
  return true;
}

bool CWave::Requantize(int bits)
{
  const int64_t count = GetSampleCount();
  if (bits == 8) {
    for (int64_t i = 0; i < count; ++i)
      m_pSamples[i] = samplecodec::DecodeU8(samplecodec::EncodeU8(m_pSamples[i]));
  } else if (bits == 16) {
    for (int64_t i = 0; i < count; ++i)
      m_pSamples[i] = samplecodec::DecodeS16(samplecodec::EncodeS16(m_pSamples[i]));
  }
  return true;
}
