// IFF 8SVX and 16SV ("FORM" .... "8SVX" or "16SV", big-endian chunks): the
// rate from "VHDR", the mono samples from "BODY", decoded after the walk
// so that the chunks may come in any order.

#include <algorithm>

#include "platform/Endian.h"
#include "wave/ChunkIo.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

using waveio::IsId;

namespace {

// Four 4-byte counts, a 2-byte rate and two single bytes: 16 + 2 + 2 = 20.
constexpr uint32_t kVhdrBytes = 20;

// used must not exceed size: the subtraction is unsigned and would wrap to a huge skip. The pad
// depends on the full chunk size, not on the remainder, since IFF pads odd-sized chunks to an even
// length.
bool SkipRest(FILE* fp, uint32_t size, uint32_t used)
{
  return platform::SkipForward(fp, size - used) && SkipPad(fp, size);
}

} // namespace

// Twelve bytes are enough: the form id at 0, its size at 4 and the type at 8.
bool CWave::IsIff(const char* path)
{
  uint8_t head[12];
  if (!waveio::ReadHead(path, head, sizeof head))
    return false;
  const char* type = reinterpret_cast<const char*>(head + 8);
  return IsId(reinterpret_cast<const char*>(head), "FORM") && (IsId(type, "8SVX") || IsId(type, "16SV"));
}

bool CWave::ReadIff(const char* path)
{
  waveio::FilePtr fp = waveio::OpenForReading(path);
  if (!fp || !ReadIff(fp.get()))
    return false;
  // Set only after the samples are in, so a failed load does not change the name.
  SetFileName(path);
  return true;
}

// Loads into staged and hands the result over through TakeSound as the last step, so every failing
// return comes before this sound is replaced.
bool CWave::ReadIff(FILE* fp)
{
  std::rewind(fp);
  char form[4], type[4];
  uint32_t formSize = 0;
  if (!platform::ReadId(fp, form) || !ReadBigEndian32(fp, formSize) || !platform::ReadId(fp, type) ||
      !IsId(form, "FORM"))
    return false;
  uint16_t bits;
  if (IsId(type, "8SVX"))
    bits = 8;
  else if (IsId(type, "16SV"))
    bits = 16;
  else
    return false;

  CWave staged;
  staged.BeginStaging(*this);
  bool haveBody = false;
  int64_t bodyStart = 0;
  uint32_t bodySize = 0;
  char id[4];
  while (platform::ReadId(fp, id)) {
    uint32_t size = 0;
    // A chunk cut off here or further down ends the walk instead of failing the load: a BODY
    // already found can still be decoded.
    if (!ReadBigEndian32(fp, size))
      break;
    if (IsId(id, "VHDR")) {
      if (size < kVhdrBytes)
        return false;
      uint32_t oneShot = 0, repeat = 0, perCycle = 0, volume = 0;
      uint16_t rate = 0;
      uint8_t octaves = 0, compression = 0;
      if (!ReadBigEndian32(fp, oneShot) || !ReadBigEndian32(fp, repeat) || !ReadBigEndian32(fp, perCycle) ||
          !ReadBigEndian16(fp, rate) || !platform::ReadBE(fp, octaves) ||
          !platform::ReadBE(fp, compression) || !ReadBigEndian32(fp, volume))
        break;
      // Fibonacci-delta compressed bodies would load as noise.
      if (compression != 0)
        return false;
      staged.m_nSampleRate = rate;
      if (!SkipRest(fp, size, kVhdrBytes))
        break;
    } else if (IsId(id, "BODY")) {
      bodyStart = ftello(fp);
      bodySize = size;
      haveBody = bodyStart >= 0;
      if (!SkipRest(fp, size, 0))
        break;
    } else if (!SkipRest(fp, size, 0)) {
      break;
    }
  }
  if (!haveBody || fseeko(fp, bodyStart, SEEK_SET) != 0)
    return false;

  // A truncated file holds less than bodySize claims, so both the claim and the bytes present go
  // into the frame count. The claim is computed in 64 bits because bodySize * 8 can overflow 32:
  // 1000 bytes of 16-bit samples claim 500 frames.
  const int64_t left = platform::BytesLeft(fp);
  const int64_t available = std::min<int64_t>(bodySize, left < 0 ? 0 : left);
  const int64_t frames = waveio::FramesPresent(static_cast<int64_t>(bodySize) * 8 / bits, available, bits);
  staged.m_nFormatTag = CFmtChunk::kTagPcm;
  staged.m_nChannels = 1;
  staged.m_nBitsPerSample = bits;
  if (!staged.Alloc(frames, 1))
    return false;
  staged.m_nFrames = static_cast<int32_t>(frames);
  // 16SV bodies are read least significant byte first.
  if (frames > 0) {
    waveio::CPagePopulator populate(staged.m_pSamples, static_cast<size_t>(frames) * sizeof(float));
    if (bits == 8)
      staged.ReadPcm8(fp, kSigned);
    else
      staged.ReadPcm16(fp, kSigned, kLittleEndian);
  }
  TakeSound(staged);
  return true;
}
