// Sun/NeXT sound files (".snd", big-endian): a 24-byte header (magic, data
// offset, data size, encoding, rate, channels), then the samples.

#include <algorithm>

#include "platform/Endian.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

namespace {

constexpr uint32_t kHeaderBytes = 24;
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;

enum Encoding : uint32_t { MuLaw = 1, Linear8 = 2, Linear16 = 3 };

} // namespace

bool CWave::IsAu(const char* path)
{
  uint8_t head[4];
  return waveio::ReadHead(path, head, sizeof head) && waveio::IsId(reinterpret_cast<char*>(head), ".snd");
}

bool CWave::ReadAu(const char* path)
{
  waveio::FilePtr fp = waveio::OpenForReading(path);
  if (!fp || !ReadAu(fp.get()))
    return false;
  SetFileName(path);
  return true;
}

bool CWave::ReadAu(FILE* fp)
{
  std::rewind(fp);
  uint32_t magic = 0, offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
  if (!ReadBigEndian32(fp, magic) || !ReadBigEndian32(fp, offset) || !ReadBigEndian32(fp, size) ||
      !ReadBigEndian32(fp, encoding) || !ReadBigEndian32(fp, rate) || !ReadBigEndian32(fp, channels))
    return false;
  // Encodings without a decoder would load as silence.
  if (offset < kHeaderBytes || channels < 1 || channels > kMaxChannels || rate > INT32_MAX ||
      (encoding != MuLaw && encoding != Linear8 && encoding != Linear16))
    return false;
  if (!platform::SkipForward(fp, offset - kHeaderBytes))
    return false;
  const int64_t left = std::max<int64_t>(platform::BytesLeft(fp), 0);
  // An unknown size means "to the end of the file".
  const int64_t declaredBytes = size == kUnknownSize ? left : size;
  const int64_t sampleBytes = encoding == Linear16 ? 2 : 1;
  const int64_t frames = waveio::FramesPresent(declaredBytes / sampleBytes / channels,
                                               std::min(declaredBytes, left), sampleBytes * 8 * channels);

  CWave staged;
  staged.BeginStaging(*this);
  staged.m_nChannels = static_cast<uint16_t>(channels);
  staged.m_nSampleRate = static_cast<int32_t>(rate);
  staged.m_nBitsPerSample = static_cast<uint16_t>(sampleBytes * 8);
  // mu-law keeps its tag, so that saving writes 16-bit PCM rather than
  // squeezing its dynamic range into 8 bits.
  staged.m_nFormatTag = encoding == MuLaw ? CFmtChunk::kTagMuLaw : CFmtChunk::kTagPcm;
  if (!staged.Alloc(frames, static_cast<int>(channels)))
    return false;
  staged.m_nFrames = static_cast<int32_t>(frames);
  if (frames > 0) {
    waveio::CPagePopulator populate(staged.m_pSamples,
                                    static_cast<size_t>(staged.GetSampleCount()) * sizeof(float));
    if (encoding == MuLaw)
      staged.ReadMuLaw(fp);
    else if (encoding == Linear8)
      staged.ReadPcm8(fp, kSigned);
    else
      staged.ReadPcm16(fp, kSigned, kBigEndian);
  }
  TakeSound(staged);
  return true;
}
