// WAV files, the program's own format: the probe, the reader's chunk walk
// and the whole-sound and range writers. The bodies of "fmt ", "smpl",
// "cue ", "otom" and the extra chunks belong to their chunk classes; this
// file dispatches and handles "data".

#include <algorithm>

#include "platform/Endian.h"
#include "platform/SafeFile.h"
#include "wave/ChunkIo.h"
#include "wave/PeakBlocks.h"
#include "wave/ReadSupport.h"
#include "wave/Wave.h"

using waveio::IsId;

namespace {

constexpr int64_t kRiffLimit = UINT32_MAX;
// Stream buffer of the WAV files: large enough that an hour of audio is
// moved in a few thousand system calls rather than a few hundred thousand.
constexpr size_t kFileBuffer = size_t{1} << 20;

// Room kept below the RIFF limit for the header and fmt chunks, so that a
// data chunk that fits leaves a file whose sizes all fit in 32 bits.
constexpr int64_t kHeaderRoom = 64;

// Bytes a WAV writer needs for frames of the given width.
int64_t DataBytes(int bits, int channels, int64_t frames)
{
  return static_cast<int64_t>(bits / 8) * channels * frames;
}

// Skips a chunk this reader does not keep; false when the file ends inside
// it (the walk then stops: a truncated file keeps what was read).
bool SkipChunk(FILE* fp)
{
  uint32_t size = 0;
  return platform::ReadLE(fp, size) && platform::SkipForward(fp, size) && SkipPad(fp, size);
}

} // namespace

bool CWave::IsWav(const char* path)
{
  uint8_t head[12];
  return waveio::ReadHead(path, head, sizeof head) && IsId(reinterpret_cast<char*>(head), "RIFF") &&
         IsId(reinterpret_cast<char*>(head + 8), "WAVE");
}

bool CWave::CheckRiffWave(FILE* fp)
{
  std::rewind(fp);
  char riff[4], size[4], wave[4];
  const bool ok = platform::ReadId(fp, riff) && platform::ReadId(fp, size) && platform::ReadId(fp, wave) &&
                  IsId(riff, "RIFF") && IsId(wave, "WAVE");
  if (ok)
    std::rewind(fp);
  return ok;
}

bool CWave::SkipPadByte(FILE* fp, uint64_t size)
{
  return SkipPad(fp, size);
}

int CWave::ReadWav(const char* path)
{
  waveio::FilePtr fp = waveio::OpenForReading(path);
  if (!fp)
    return -1;
  std::setvbuf(fp.get(), nullptr, _IOFBF, kFileBuffer);
  const int result = ReadWav(fp.get());
  if (result == 0)
    SetFileName(path);
  return result;
}

int CWave::ReadWav(FILE* fp)
{
  if (!CheckRiffWave(fp))
    return -1;
  if (m_pDecodePeaks)
    m_pDecodePeaks->Reset();
  CWave staged;
  staged.BeginStaging(*this);
  const int result = staged.ReadWavChunks(fp, nullptr);
  if (result == 0)
    TakeSound(staged);
  else if (m_pDecodePeaks)
    // The samples the tables were folded from are not the sound's.
    m_pDecodePeaks->Reset();
  return result;
}

int CWave::ReadWavChunks(FILE* fp, bool* sawFormat)
{
  if (!platform::SkipForward(fp, 12))
    return -1;
  bool haveFormat = false;
  bool haveData = false;
  bool walking = true;
  int64_t pendingOtom = -1;  // where an "otom" seen before the samples starts
  char id[4];
  while (walking && platform::ReadId(fp, id)) {
    if (IsId(id, "fmt ")) {
      // Samples already read keep the format they were decoded with: a
      // later "fmt " cannot describe them again.
      if (haveData) {
        walking = SkipChunk(fp);
        continue;
      }
      const int result = m_FmtChunk.Read(fp, m_nFormatTag, m_nChannels, m_nSampleRate, m_nBitsPerSample);
      if (result != CFmtChunk::Ok)
        return result;
      haveFormat = true;
    } else if (IsId(id, "data")) {
      if (!ReadDataChunk(fp))
        return -1;
      haveData = true;
    } else if (IsId(id, "cue ")) {
      walking = m_Markers.ReadCue(fp);
    } else if (IsId(id, "smpl")) {
      walking = m_Loops.ReadSmpl(fp);
    } else if (IsId(id, "otom")) {
      if (haveData) {
        walking = m_Automation.ReadOtom(fp, m_nChannels, m_nFrames);
        pendingOtom = -1;
      } else {
        // The points are fitted to the sound's length, which the samples
        // give: the chunk is read again once they are in. A later "otom"
        // replaces this one, as always.
        m_Automation.Clear();
        pendingOtom = ftello(fp);
        walking = pendingOtom >= 0 && SkipChunk(fp);
      }
    } else {
      walking = SkipChunk(fp);
    }
  }
  if (sawFormat)
    *sawFormat = haveFormat;
  // A file without samples is no sound: reporting success would leave the
  // old samples under the new format.
  if (!haveData)
    return -1;
  if (pendingOtom >= 0 && fseeko(fp, pendingOtom, SEEK_SET) == 0)
    m_Automation.ReadOtom(fp, m_nChannels, m_nFrames);

  const int last = m_nFrames - 1;
  m_Loops.ClampToFrame(last);
  m_Markers.ClampToFrame(last);
  // An envelope read before the samples spans the wrong length or channel
  // count; it is fitted to the sound or dropped.
  if (m_Automation.IsActive()) {
    if (m_Automation.GetChannelCount() != m_nChannels || m_nFrames < 2)
      m_Automation.Clear();
    else if (m_Automation.GetLength() != m_nFrames)
      m_Automation.FitToLength(m_nFrames);
  }
  return 0;
}

bool CWave::ReadDataChunk(FILE* fp)
{
  uint32_t size = 0;
  if (!platform::ReadLE(fp, size))
    return false;
  const int64_t start = ftello(fp);
  const int64_t left = platform::BytesLeft(fp);
  if (start < 0 || left < 0)
    return false;
  const bool truncated = size > left;
  // The stream goes on after the body and its pad byte whatever the
  // decoder consumed; a chunk that runs past the end leaves it at the end.
  auto leaveChunk = [&] {
    if (truncated)
      fseeko(fp, 0, SEEK_END);
    else if (fseeko(fp, start + size, SEEK_SET) == 0)
      SkipPad(fp, size);
  };
  if (!CanDecode(m_nBitsPerSample, m_nFormatTag)) {
    leaveChunk();
    return false;
  }
  const int64_t frameBits = static_cast<int64_t>(m_nBitsPerSample) * m_nChannels;
  const int64_t declared = static_cast<int64_t>(size) * 8 / frameBits;
  const int64_t frames = waveio::FramesPresent(declared, std::min<int64_t>(size, left), frameBits);
  Alloc(0, m_nChannels);
  m_nFrames = 0;
  if (!Alloc(frames, m_nChannels)) {
    leaveChunk();
    return false;
  }
  m_nFrames = static_cast<int32_t>(frames);
  if (m_pDecodePeaks)
    m_pDecodePeaks->Begin(m_pSamples, m_nChannels, frames);
  if (frames > 0) {
    waveio::CPagePopulator populate(m_pSamples, static_cast<size_t>(GetSampleCount()) * sizeof(float));
    m_pDecodingPeaks = m_pDecodePeaks;
    DecodeSamples(fp);
    m_pDecodingPeaks = nullptr;
  }
  if (m_pDecodePeaks)
    m_pDecodePeaks->Finish();
  leaveChunk();
  if (m_nFormatTag == CFmtChunk::kTagExtensible)
    m_nFormatTag = CFmtChunk::kTagPcm;
  return true;
}

void CWave::GetWrittenFormat(uint16_t& tag, uint16_t& bits) const
{
  tag = CFmtChunk::kTagPcm;
  switch (m_nBitsPerSample) {
  case 8:
    // G.711 has no encoder here: 8-bit PCM would throw away most of its
    // dynamic range, 16 bits keep every value.
    bits = m_nFormatTag == CFmtChunk::kTagALaw || m_nFormatTag == CFmtChunk::kTagMuLaw ? 16 : 8;
    break;
  case 16:
  case 24:
    bits = m_nBitsPerSample;
    break;
  case 32:
    bits = 32;
    if (m_nFormatTag == CFmtChunk::kTagFloat)
      tag = CFmtChunk::kTagFloat;
    break;
  case 64:
    bits = 64;
    tag = CFmtChunk::kTagFloat;
    break;
  default:
    // 4-bit ADPCM and widths without an encoder.
    bits = 16;
    break;
  }
}

bool CWave::WriteFrames(FILE* fp, const float* samples, int64_t frames) const
{
  if (frames <= 0)
    return true;
  uint16_t tag, bits;
  GetWrittenFormat(tag, bits);
  switch (bits) {
  case 8:
    return WritePcm8(fp, samples, frames, kUnsigned);
  case 16:
    return WritePcm16(fp, samples, frames, kSigned, kLittleEndian);
  case 24:
    return WritePcm24(fp, samples, frames, kLittleEndian);
  case 32:
    return tag == CFmtChunk::kTagFloat ? WriteFloat32(fp, samples, frames)
                                       : WritePcm32(fp, samples, frames, kLittleEndian);
  case 64:
    return WriteFloat64(fp, samples, frames);
  }
  return false;
}

void CWave::PadOddFrame()
{
  uint16_t tag, bits;
  GetWrittenFormat(tag, bits);
  if (m_nChannels % 2 == 0 || m_nFrames % 2 == 0 || (bits != 8 && bits != 24))
    return;
  // Without the memory the file gets a pad byte instead.
  if (!Extend(1))
    return;
  for (int c = 0; c < m_nChannels; ++c)
    SetSample(m_nFrames - 1, c, 0.0f);
  m_Automation.FitToLength(m_nFrames);
}

int64_t CWave::WriteDataChunk(FILE* fp) const
{
  uint16_t tag, bits;
  GetWrittenFormat(tag, bits);
  const int64_t size = DataBytes(bits, m_nChannels, m_nFrames);
  if (size > kRiffLimit - kHeaderRoom)
    return 0;
  platform::WriteId(fp, "data");
  platform::WriteLE(fp, static_cast<uint32_t>(size));
  WriteFrames(fp, m_pSamples, m_nFrames);
  return 8 + size + WritePad(fp, static_cast<uint64_t>(size));
}

bool CWave::PatchRiffSize(FILE* fp, uint32_t size)
{
  const int64_t here = ftello(fp);
  return here >= 0 && fseeko(fp, 4, SEEK_SET) == 0 && platform::WriteLE(fp, size) &&
         fseeko(fp, here, SEEK_SET) == 0;
}

bool CWave::WriteWav(FILE* fp) const
{
  uint16_t tag, bits;
  GetWrittenFormat(tag, bits);
  platform::WriteId(fp, "RIFF");
  platform::WriteLE(fp, uint32_t{0});
  platform::WriteId(fp, "WAVE");
  int64_t size = 4;
  size += m_FmtChunk.Write(fp, tag, m_nChannels, m_nSampleRate, bits);
  const int64_t data = WriteDataChunk(fp);
  if (data == 0)
    return false;
  size += data;
  size += m_Loops.WriteSmpl(fp);
  size += m_Markers.WriteCue(fp);
  size += m_Automation.WriteOtom(fp);
  size += m_Chunks.WriteAll(fp);
  return size <= kRiffLimit && PatchRiffSize(fp, static_cast<uint32_t>(size)) && !std::ferror(fp);
}

int CWave::WriteWav(const char* path)
{
  PadOddFrame();
  platform::CSafeFileWriter writer;
  if (!path || !writer.Open(path))
    return -1;
  std::setvbuf(writer.GetFile(), nullptr, _IOFBF, kFileBuffer);
  if (!WriteWav(writer.GetFile()))
    return -1;
  return writer.Commit() ? 0 : -1;
}

bool CWave::WriteRangeWav(const char* path, int a, int b) const
{
  if (!path || a < 0 || b < 0 || a >= m_nFrames || b >= m_nFrames)
    return false;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  int64_t count = static_cast<int64_t>(hi) - lo + 1;
  uint16_t tag, bits;
  GetWrittenFormat(tag, bits);
  // An even frame count keeps the data size even, so no pad byte is needed.
  if (m_nChannels % 2 == 1 && count % 2 == 1 && (bits == 8 || bits == 24))
    count += hi < m_nFrames - 1 ? 1 : -1;
  const int64_t dataSize = DataBytes(bits, m_nChannels, count);
  if (dataSize > kRiffLimit - kHeaderRoom)
    return false;

  platform::CSafeFileWriter writer;
  if (!writer.Open(path))
    return false;
  FILE* fp = writer.GetFile();
  std::setvbuf(fp, nullptr, _IOFBF, kFileBuffer);
  platform::WriteId(fp, "RIFF");
  platform::WriteLE(fp, uint32_t{0});
  platform::WriteId(fp, "WAVE");
  int64_t size = 4;
  size += m_FmtChunk.Write(fp, tag, m_nChannels, m_nSampleRate, bits);
  platform::WriteId(fp, "data");
  platform::WriteLE(fp, static_cast<uint32_t>(dataSize));
  WriteFrames(fp, m_pSamples + static_cast<int64_t>(lo) * m_nChannels, count);
  size += 8 + dataSize + WritePad(fp, static_cast<uint64_t>(dataSize));

  CMarkerList markers;
  m_Markers.CopyRangeTo(markers, lo, hi);
  size += markers.WriteCue(fp);
  CLoopChunk loops;
  m_Loops.CopyRangeTo(loops, lo, hi);
  size += loops.WriteSmpl(fp);
  size += m_Chunks.WriteAll(fp);
  if (size > kRiffLimit || !PatchRiffSize(fp, static_cast<uint32_t>(size)))
    return false;
  return writer.Commit();
}
