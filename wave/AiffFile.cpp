// AIFF ("FORM" .... "AIFF", big-endian): channel count, frame count, width
// and rate from "COMM", the samples from "SSND". The chunks may come in any
// order: the walk only notes where they are, the samples are decoded after
// it.

#include <algorithm>

#include "platform/Endian.h"
#include "wave/ChunkIo.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

using waveio::IsId;

namespace {

constexpr uint32_t kCommBytes = 18;

// The integer part of an 80-bit IEEE extended value (sign bit, 15-bit
// exponent biased by 16383, 64-bit mantissa with an explicit leading bit),
// in plain integer arithmetic; -1 for a negative value or one of 2^63 or
// more (also infinity and NaN).
int64_t ExtendedToInteger(uint16_t signExponent, uint64_t mantissa)
{
  const int exponent = (signExponent & 0x7FFF) - 16383;
  if (exponent < 0 || mantissa == 0)
    return 0;
  if ((signExponent & 0x8000) != 0 || exponent > 62)
    return -1;
  return static_cast<int64_t>(mantissa >> (63 - exponent));
}

bool SkipRest(FILE* fp, uint32_t size, uint32_t used)
{
  return platform::SkipForward(fp, size - used) && SkipPad(fp, size);
}

} // namespace

bool CWave::ReadBigEndian32(FILE* fp, uint32_t& value)
{
  return platform::ReadBE(fp, value);
}

bool CWave::ReadBigEndian16(FILE* fp, uint16_t& value)
{
  return platform::ReadBE(fp, value);
}

bool CWave::IsAiff(const char* path)
{
  uint8_t head[12];
  return waveio::ReadHead(path, head, sizeof head) && IsId(reinterpret_cast<char*>(head), "FORM") &&
         IsId(reinterpret_cast<char*>(head + 8), "AIFF");
}

bool CWave::ReadAiff(const char* path)
{
  waveio::FilePtr fp = waveio::OpenForReading(path);
  if (!fp || !ReadAiff(fp.get()))
    return false;
  SetFileName(path);
  return true;
}

bool CWave::ReadAiff(FILE* fp)
{
  std::rewind(fp);
  char form[4], type[4];
  uint32_t formSize = 0;
  if (!platform::ReadId(fp, form) || !ReadBigEndian32(fp, formSize) || !platform::ReadId(fp, type) ||
      !IsId(form, "FORM") || !IsId(type, "AIFF"))
    return false;

  bool haveCommon = false, haveSound = false;
  uint16_t channels = 0, bits = 0;
  uint32_t declaredFrames = 0;
  int64_t rate = 0;
  int64_t soundStart = 0;
  uint32_t soundSize = 0;
  char id[4];
  while (platform::ReadId(fp, id)) {
    uint32_t size = 0;
    if (!ReadBigEndian32(fp, size))
      break;
    if (IsId(id, "COMM")) {
      // A body too short for its fields is no format description.
      if (size < kCommBytes)
        return false;
      uint16_t exponent = 0;
      uint64_t mantissa = 0;
      if (!ReadBigEndian16(fp, channels) || !ReadBigEndian32(fp, declaredFrames) ||
          !ReadBigEndian16(fp, bits) || !ReadBigEndian16(fp, exponent) || !platform::ReadBE(fp, mantissa))
        break;
      rate = ExtendedToInteger(exponent, mantissa);
      haveCommon = true;
      if (!SkipRest(fp, size, kCommBytes))
        break;
    } else if (IsId(id, "SSND")) {
      soundStart = ftello(fp);
      soundSize = size;
      haveSound = soundStart >= 0;
      if (!SkipRest(fp, size, 0))
        break;
    } else if (!SkipRest(fp, size, 0)) {
      break;
    }
  }
  // Without both chunks there is no sound; widths without a decoder are
  // refused rather than loaded as silence.
  if (!haveCommon || !haveSound || channels < 1 || channels > kMaxChannels || rate < 0 || rate > INT32_MAX ||
      (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return false;

  // "SSND": u32 offset (bytes before the first sample), u32 block size.
  uint32_t offset = 0, blockSize = 0;
  if (fseeko(fp, soundStart, SEEK_SET) != 0)
    return false;
  int64_t available = 0;
  if (soundSize >= 8 && ReadBigEndian32(fp, offset) && ReadBigEndian32(fp, blockSize) &&
      offset <= soundSize - 8 && platform::SkipForward(fp, offset)) {
    const int64_t left = platform::BytesLeft(fp);
    available = std::min<int64_t>(soundSize - 8 - offset, left < 0 ? 0 : left);
  }
  const int64_t frameBits = static_cast<int64_t>(bits) * channels;
  const int64_t frames = waveio::FramesPresent(declaredFrames, available, frameBits);

  CWave staged;
  staged.BeginStaging(*this);
  staged.m_nFormatTag = CFmtChunk::kTagPcm;
  staged.m_nChannels = channels;
  staged.m_nBitsPerSample = bits;
  staged.m_nSampleRate = static_cast<int32_t>(rate);
  if (!staged.Alloc(frames, channels))
    return false;
  staged.m_nFrames = static_cast<int32_t>(frames);
  if (frames > 0) {
    waveio::CPagePopulator populate(staged.m_pSamples,
                                    static_cast<size_t>(staged.GetSampleCount()) * sizeof(float));
    switch (bits) {
    case 8:
      staged.ReadPcm8(fp, kSigned);
      break;
    case 16:
      staged.ReadPcm16(fp, kSigned, kBigEndian);
      break;
    case 24:
      staged.ReadPcm24(fp, kBigEndian);
      break;
    case 32:
      staged.ReadPcm32(fp, kBigEndian);
      break;
    }
  }
  TakeSound(staged);
  return true;
}
