// Raw binary import and export and the sample text export of CWave.

#include <charconv>
#include <cstdio>
#include <string>

#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "wave/Wave.h"

namespace {

// The (bits, format) pairs the raw codecs can decode and encode.
bool IsRawEncoding(int bits, int format)
{
  // Each width accepted here is a whole number of bytes and has its own case in ReadRaw and
  // WriteRaw, so a new pair needs a branch in both.
  switch (bits) {
  case 8:
  case 16:
  case 24:
    return format == CFmtChunk::kTagPcm;
  case 32:
    return format == CFmtChunk::kTagPcm || format == CFmtChunk::kTagFloat;
  case 64:
    return format == CFmtChunk::kTagFloat;
  default:
    return false;
  }
}

// Measures by seeking to the end on a handle of its own. A failed open, seek or tell all give -1,
// so one test for a negative size covers them.
int64_t FileSize(const char* path)
{
  FILE* fp = platform::OpenRegularFile(path);
  if (!fp)
    return -1;
  int64_t size = -1;
  if (fseeko(fp, 0, SEEK_END) == 0)
    size = ftello(fp);
  std::fclose(fp);
  return size;
}

}  // namespace

bool CWave::ReadRaw(const char* path, int channels, int rate, int bits, int sign, int order,
                    int64_t offset, int format)
{
  // Everything is checked before the sound is touched. sign and order must be valid even for
  // encodings that ignore them.
  if ((sign != kSigned && sign != kUnsigned) || (order != kLittleEndian && order != kBigEndian) ||
      channels < 1 || channels > kMaxChannels || !IsRawEncoding(bits, format) || rate <= 0 ||
      offset < 0)
    return false;
  const int64_t size = FileSize(path);
  if (size < 0)
    return false;
  // An offset at or past the end falls back to the start of the file: offset 44 in a 40-byte file
  // reads from byte 0. An empty file is then refused below for having no frame.
  if (offset >= size)
    offset = 0;
  // Both divisions round down, so a trailing partial frame is ignored: 1003 bytes of 16-bit stereo
  // give 501, then 250 frames, leaving 3 bytes unread.
  const int64_t frames = (size - offset) / channels / (bits / 8);
  if (frames < 1 || frames > kMaxFrames)
    return false;
  FILE* fp = platform::OpenRegularFile(path);
  if (!fp)
    return false;
  if (fseeko(fp, offset, SEEK_SET) != 0 || !Alloc(frames, channels)) {
    std::fclose(fp);
    return false;
  }
  // The readers below take the frame and channel counts from these members, so they must be set
  // first, and only once the block is large enough.
  m_nChannels = static_cast<uint16_t>(channels);
  m_nFrames = static_cast<int32_t>(frames);
  m_nBitsPerSample = static_cast<uint16_t>(bits);
  m_nFormatTag = static_cast<uint16_t>(format);
  m_nSampleRate = rate;
  bool complete = false;
  switch (bits) {
  case 8:
    complete = ReadPcm8(fp, sign);
    break;
  case 16:
    complete = ReadPcm16(fp, sign, order);
    break;
  case 24:
    complete = ReadPcm24(fp, order);
    break;
  case 32:
    // The byte order reaches the integer readers only; ReadFloat32 takes its data as
    // little-endian.
    complete = format == CFmtChunk::kTagFloat ? ReadFloat32(fp) : ReadPcm32(fp, order);
    break;
  case 64:
    complete = ReadFloat64(fp);
    break;
  }
  std::fclose(fp);
  // The frame count came from the file's size, so a short read means the
  // file shrank meanwhile: what was read stays, the rest is silence.
  return complete;
}

bool CWave::WriteRaw(const char* path, int bits, int sign, int order, int format) const
{
  if (!IsRawEncoding(bits, format))
    return false;
  platform::CSafeFileWriter writer;
  if (!writer.Open(path))
    return false;
  FILE* fp = writer.GetFile();
  bool ok = false;
  switch (bits) {
  case 8:
    ok = WritePcm8(fp, m_pSamples, m_nFrames, sign);
    break;
  case 16:
    ok = WritePcm16(fp, m_pSamples, m_nFrames, sign, order);
    break;
  case 24:
    ok = WritePcm24(fp, m_pSamples, m_nFrames, order);
    break;
  case 32:
    ok = format == CFmtChunk::kTagFloat ? WriteFloat32(fp, m_pSamples, m_nFrames)
                                        : WritePcm32(fp, m_pSamples, m_nFrames, order);
    break;
  case 64:
    ok = WriteFloat64(fp, m_pSamples, m_nFrames);
    break;
  }
  // A short write skips Commit and returns false.
  return ok && writer.Commit();
}

bool CWave::WriteText(const char* path, int mode) const
{
  if (mode < 0)
    return false;
  platform::CSafeFileWriter writer;
  if (!writer.Open(path))
    return false;
  FILE* fp = writer.GetFile();
  if (mode == 0) {
    // "%f" in the C locale, whatever the user's locale: fixed notation with
    // six decimals, correctly rounded, exactly as printf writes it.
    std::string line;
    // The largest float takes 39 digits; with sign, point and six decimals that is 47 characters,
    // so the conversion cannot run out of room.
    char number[64];
    for (int64_t f = 0; f < m_nFrames; ++f) {
      line.clear();
      for (int c = 0; c < m_nChannels; ++c) {
        const auto result = std::to_chars(number, number + sizeof number,
                                          static_cast<double>(GetSample(f, c)), std::chars_format::fixed, 6);
        line.append(number, result.ptr);
        // The tab follows every value, the last one included, so each line ends in a tab and a
        // newline.
        line += '\t';
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), fp);
    }
  }
  return writer.Commit();
}
