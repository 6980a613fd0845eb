// Dialogic VOX: no header, the whole file is 4-bit ADPCM at 8000 Hz, mono,
// two samples per byte.

#include "platform/Endian.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

bool CWave::ReadVox(const char* path)
{
  waveio::FilePtr fp = waveio::OpenForReading(path);
  if (!fp || !ReadVox(fp.get()))
    return false;
  SetFileName(path);
  return true;
}

bool CWave::ReadVox(FILE* fp)
{
  std::rewind(fp);
  const int64_t size = platform::BytesLeft(fp);
  if (size < 0)
    return false;
  // Two frames per byte, as many whole bytes as a container can hold (a
  // stream may report any size: compare before doubling).
  const int64_t frames = size > kMaxFrames / 2 ? kMaxFrames - kMaxFrames % 2 : 2 * size;

  CWave staged;
  staged.BeginStaging(*this);
  staged.m_nFormatTag = CFmtChunk::kTagPcm;
  staged.m_nChannels = 1;
  staged.m_nBitsPerSample = 16;
  staged.m_nSampleRate = 8000;
  if (!staged.Alloc(frames, 1))
    return false;
  staged.m_nFrames = static_cast<int32_t>(frames);
  if (frames > 0) {
    waveio::CPagePopulator populate(staged.m_pSamples, static_cast<size_t>(frames) * sizeof(float));
    staged.DecodeAdpcm(fp);
  }
  TakeSound(staged);
  return true;
}
