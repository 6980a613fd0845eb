// Requantization and dither: lowering the resolution of the samples in
// memory to 8 or 16 bits so that the sound is heard as it will be saved.

#include <algorithm>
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

template <typename PerSample>
bool CWave::ForEachSampleInBlocks(PerSample perSample)
{
  m_bCancelled = false;
  const int64_t frames = m_nFrames;
  const int64_t channels = m_nChannels;
  const platform::CBlockProgress progress(m_Progress, frames);
  for (int64_t f = 0; f < frames; f += platform::kBlockFrames) {
    const int64_t end = std::min(f + platform::kBlockFrames, frames);
    for (int64_t i = f * channels; i < end * channels; ++i)
      perSample(m_pSamples[i]);
    if (end < frames && !progress.Step(end)) {
      m_bCancelled = true;
      return false;
    }
  }
  return true;
}

bool CWave::Dither(int bits, int type, uint32_t seed)
{
  m_bCancelled = false;
  if (bits != 8 && bits != 16)
    return true;
  // One random number per sample, spread evenly over about -1 to 1:
  // (6 q u - 32766) / 32767 with u in [0, 1).
  const float q = static_cast<float>(static_cast<int>(32767 / 3.0) + 1);
  const float g = static_cast<float>(1 / 32767.0);
  const double divisor = DitherDivisor(bits, type);
  platform::SeedRandom15(seed);
  return ForEachSampleInBlocks([&](float& sample) {
    const double u = platform::Random15() / 32768.0;
    const double d = (2 * (u * q + u * q + u * q) - 3 * (q - 1)) * g;
    if (divisor > 0.0)
      sample = static_cast<float>(sample + d / divisor);
  });
}

bool CWave::Requantize(int bits)
{
  m_bCancelled = false;
  if (bits == 8)
    return ForEachSampleInBlocks(
        [](float& sample) { sample = samplecodec::DecodeU8(samplecodec::EncodeU8(sample)); });
  if (bits == 16)
    return ForEachSampleInBlocks(
        [](float& sample) { sample = samplecodec::DecodeS16(samplecodec::EncodeS16(sample)); });
  return true;
}
