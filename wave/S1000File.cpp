// S1000 samples: a fixed 150-byte little-endian header, then mono signed
// 16-bit samples.

#include <algorithm>

#include "platform/Endian.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

namespace {

constexpr size_t kHeaderBytes = 150;
constexpr size_t kFrameCountOffset = 26;
constexpr size_t kMarkOffset = 134;
constexpr size_t kRateOffset = 138;

} // namespace

bool CWave::IsS1000(const char* path)
{
  // The four mark bytes end at 138, where the rate begins, so the probe reads no further.
  uint8_t head[kRateOffset];
  return waveio::ReadHead(path, head, sizeof head) && head[0] == 3 && (head[1] == 0 || head[1] == 1) &&
         head[15] == 0x80 && platform::LoadLE<uint32_t>(head + kMarkOffset) == 0xFFFF0000u;
}

bool CWave::ReadS1000(const char* path)
{
  waveio::FilePtr fp = waveio::OpenForReading(path);
  if (!fp || !ReadS1000(fp.get()))
    return false;
  // The name is set only once the read has succeeded.
  SetFileName(path);
  return true;
}

bool CWave::ReadS1000(FILE* fp)
{
  std::rewind(fp);
  uint8_t header[kHeaderBytes];
  if (std::fread(header, 1, sizeof header, fp) != sizeof header)
    return false;
  const uint32_t declared = platform::LoadLE<uint32_t>(header + kFrameCountOffset);
  const int64_t left = platform::BytesLeft(fp);
  // At 16 bits a mono frame, 1000 declared frames with 1501 bytes left give 751; a negative byte
  // count is taken as 0 and gives none.
  const int64_t frames = waveio::FramesPresent(declared, std::max<int64_t>(left, 0), 16);

  // The sound is built in a separate object, so a failed Alloc returns before TakeSound has handed
  // anything over.
  CWave staged;
  staged.BeginStaging(*this);
  staged.m_nFormatTag = CFmtChunk::kTagPcm;
  staged.m_nChannels = 1;
  staged.m_nBitsPerSample = 16;
  staged.m_nSampleRate = platform::LoadLE<uint16_t>(header + kRateOffset);
  if (!staged.Alloc(frames, 1))
    return false;
  staged.m_nFrames = static_cast<int32_t>(frames);
  if (frames > 0) {
    // Constructed before decoding so that its threads run beside it; the end of this scope joins
    // them before TakeSound passes the block on.
    waveio::CPagePopulator populate(staged.m_pSamples, static_cast<size_t>(frames) * sizeof(float));
    staged.ReadPcm16(fp, kSigned, kLittleEndian);
  }
  TakeSound(staged);
  return true;
}
