#include <cstring>
#include <sys/stat.h>

#include "document/SkinSettings.h"
#include "platform/Endian.h"
#include "platform/SafeFile.h"

// The skin file: a fixed header and tagged blocks. Reading walks the
// blocks by their lengths, clamped to the bytes really in the file, and
// stages the colours so that a refused file changes nothing.

namespace {

constexpr char kMagic[] = "QUORVANESKIN";
constexpr size_t kMagicSize = 12;
constexpr size_t kReservedWords = 5;
constexpr size_t kHeaderSize = kMagicSize + 4 * kReservedWords;
constexpr int kFirstBlockColors = 52;
constexpr int kSecondBlockColors = CSkinSettings::kColorCount - kFirstBlockColors;

bool WriteU32(FILE* file, uint32_t value)
{
  uint8_t bytes[4];
  platform::StoreLE(bytes, value);
  return std::fwrite(bytes, 1, 4, file) == 4;
}

bool WriteTag(FILE* file, const char* tag)
{
  return std::fwrite(tag, 1, 4, file) == 4;
}

// A skin stream being walked: its size is known, so every block length is
// clamped to what is left.
class CSkinReader {
public:
  explicit CSkinReader(FILE* file) : m_pFile(file)
  {
    if (std::fseek(file, 0, SEEK_END) == 0) {
      const long size = std::ftell(file);
      m_nSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    std::rewind(file);
  }

  // The header "QUORVANE" "SKIN" and the reserved words.
  bool ReadHeader()
  {
    uint8_t header[kHeaderSize];
    if (!Read(header, sizeof header))
      return false;
    return std::memcmp(header, kMagic, kMagicSize) == 0;
  }

  // The next block's tag and length, the length clamped to the file; false
  // at the end (or inside a block header).
  bool NextBlock(char tag[4], uint32_t& length)
  {
    uint8_t bytes[8];
    if (!Read(bytes, sizeof bytes))
      return false;
    std::memcpy(tag, bytes, 4);
    const uint64_t declared = platform::LoadLE<uint32_t>(bytes + 4);
    length = static_cast<uint32_t>(declared < Left() ? declared : Left());
    return true;
  }

  // Reads up to count colours of a block of length bytes, then moves past
  // the block; the colours read go to colours[first...].
  void ReadColors(std::array<COLORREF, CSkinSettings::kColorCount>& colors, int first, int count,
                  uint32_t length)
  {
    const uint64_t end = m_nPos + length;
    for (int i = 0; i < count && m_nPos + 4 <= end; ++i) {
      uint8_t bytes[4];
      if (!Read(bytes, 4))
        return;
      colors[static_cast<size_t>(first + i)] = platform::LoadLE<uint32_t>(bytes);
    }
    Seek(end);
  }

  bool ReadBytes(std::vector<uint8_t>& out, uint32_t length)
  {
    out.resize(length);
    return length == 0 || Read(out.data(), length);
  }

  void Skip(uint32_t length) { Seek(m_nPos + length); }

private:
  uint64_t Left() const { return m_nSize > m_nPos ? m_nSize - m_nPos : 0; }

  bool Read(void* out, size_t count)
  {
    if (count > Left() || std::fread(out, 1, count, m_pFile) != count)
      return false;
    m_nPos += count;
    return true;
  }

  void Seek(uint64_t pos)
  {
    m_nPos = pos < m_nSize ? pos : m_nSize;
    std::fseek(m_pFile, static_cast<long>(m_nPos), SEEK_SET);
  }

  FILE* m_pFile;
  uint64_t m_nSize = 0;
  uint64_t m_nPos = 0;
};

// A regular file opened "rb", or null.
FILE* OpenRegular(const std::string& path)
{
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return nullptr;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return nullptr;
  // The path may have been replaced between the two looks.
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

} // namespace

bool CSkinSettings::WriteSkin(FILE* file) const
{
  bool ok = std::fwrite(kMagic, 1, kMagicSize, file) == kMagicSize;
  for (size_t i = 0; i < kReservedWords; ++i)
    ok = ok && WriteU32(file, 0);
  ok = ok && WriteTag(file, "SKV1") && WriteU32(file, 4 * kFirstBlockColors);
  for (int i = 0; i < kFirstBlockColors; ++i)
    ok = ok && WriteU32(file, m_Colors[static_cast<size_t>(i)]);
  ok = ok && WriteTag(file, "SKV2") && WriteU32(file, 4 * kSecondBlockColors);
  for (int i = kFirstBlockColors; i < kColorCount; ++i)
    ok = ok && WriteU32(file, m_Colors[static_cast<size_t>(i)]);
  return ok;
}

bool CSkinSettings::WriteSkin(const std::string& path) const
{
  platform::CSafeFileWriter writer;
  if (!writer.Open(path))
    return false;
  if (!WriteSkin(writer.GetFile())) {
    writer.Abort();
    return false;
  }
  return writer.Commit();
}

bool CSkinSettings::ReadSkin(FILE* file)
{
  CSkinReader reader(file);
  if (!reader.ReadHeader())
    return false;
  CSkinSettings defaults;
  std::array<COLORREF, kColorCount> colors = defaults.m_Colors;
  char tag[4];
  uint32_t length = 0;
  while (reader.NextBlock(tag, length)) {
    if (std::memcmp(tag, "SKV1", 4) == 0)
      reader.ReadColors(colors, 0, kFirstBlockColors, length);
    else if (std::memcmp(tag, "SKV2", 4) == 0)
      reader.ReadColors(colors, kFirstBlockColors, kSecondBlockColors, length);
    else
      reader.Skip(length);
  }
  m_Colors = colors;
  FillNames();
  TakeTextBackgrounds();
  DeleteObjects();
  return true;
}

bool CSkinSettings::ReadSkin(const std::string& path)
{
  FILE* file = OpenRegular(path);
  if (!file)
    return false;
  const bool ok = ReadSkin(file);
  std::fclose(file);
  return ok;
}

bool CSkinSettings::ExtractBitmap(FILE* file, std::vector<uint8_t>& bitmap)
{
  CSkinReader reader(file);
  if (!reader.ReadHeader())
    return false;
  bool found = false;
  char tag[4];
  uint32_t length = 0;
  while (reader.NextBlock(tag, length)) {
    if (std::memcmp(tag, "BMP ", 4) != 0 || length > kMaxBitmapSize) {
      reader.Skip(length);
      continue;
    }
    std::vector<uint8_t> bytes;
    if (!reader.ReadBytes(bytes, length))
      break;
    bitmap = std::move(bytes);
    found = true;
  }
  return found;
}

bool CSkinSettings::ExtractBitmap(const std::string& skinPath, std::vector<uint8_t>& bitmap)
{
  FILE* file = OpenRegular(skinPath);
  if (!file)
    return false;
  const bool ok = ExtractBitmap(file, bitmap);
  std::fclose(file);
  return ok;
}
