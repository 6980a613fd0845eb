/*
 * Recomputes checksums in place inside Ogg pages and WavPack blocks found in a byte buffer. Both
 * repairers scan for a four-byte tag, move on one byte where the total length found does not fit,
 * and otherwise jump over the whole unit, so tags inside its body are not taken for new units. The
 * Ogg side uses a table-driven CRC, while the WavPack side walks the sub-blocks up to the checksum
 * and sums what comes before it.
 */
#include "fuzz/ContainerChecksums.h"

#include <array>
#include <cstring>

namespace fuzzsupport {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    // The byte enters at the top because the CRC is not reflected; entry 1 shifts up to the top
    // bit, which then leaves as 0x04C11DB7.
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit)
      r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr size_t kOggHeaderBytes = 27;
constexpr size_t kOggCrcOffset = 22;

uint32_t Le32(const uint8_t* p)
{
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void PutLe32(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// WavPack's block header is 32 bytes; its size field counts the bytes
// after the first 8. Metadata sub-blocks follow: an id byte, a size in
// 16-bit words (one byte, or three with the large flag), the body.
constexpr size_t kWvHeaderBytes = 32;
constexpr uint8_t kIdUnique = 0x3F;
constexpr uint8_t kIdOddSize = 0x40;
constexpr uint8_t kIdLarge = 0x80;
constexpr uint8_t kIdBlockChecksum = 0x2F;

// The checksum of the block's words before the checksum sub-block.
uint32_t WavPackChecksum(const uint8_t* block, size_t bytes)
{
  uint32_t sum = 0xFFFFFFFFu;
  // Little-endian words, modulo 2^32: a single word 1 gives 0xFFFFFFFD + 1 = 0xFFFFFFFE.
  for (size_t i = 0; i + 1 < bytes; i += 2)
    sum = sum * 3 + (uint32_t{block[i]} | (uint32_t{block[i + 1]} << 8));
  return sum;
}

// Repairs the one block at data (blockBytes long, header included).
bool RepairWavPackBlock(uint8_t* block, size_t blockBytes)
{
  size_t pos = kWvHeaderBytes;
  while (pos + 2 <= blockBytes) {
    const size_t idAt = pos;
    const uint8_t id = block[pos];
    size_t bodyBytes = size_t{block[pos + 1]} << 1;
    pos += 2;
    if (id & kIdLarge) {
      if (pos + 2 > blockBytes)
        return false;
      // The two extra bytes extend the word count and are doubled as well: size bytes 1, 2, 0 mean
      // 2 + 1024 = 1026 bytes.
      bodyBytes += (size_t{block[pos]} << 9) + (size_t{block[pos + 1]} << 17);
      pos += 2;
    }
    // pos cannot exceed blockBytes here, so the subtraction does not wrap.
    if (bodyBytes > blockBytes - pos)
      return false;
    if ((id & kIdUnique) == kIdBlockChecksum) {
      if ((id & kIdOddSize) || (bodyBytes != 2 && bodyBytes != 4) || (id & kIdLarge))
        return false;
      uint32_t sum = WavPackChecksum(block, idAt);
      if (bodyBytes == 2) {
        // The short form folds the high half in: 0x12345678 is stored as 0x444C.
        sum ^= sum >> 16;
        block[pos] = static_cast<uint8_t>(sum);
        block[pos + 1] = static_cast<uint8_t>(sum >> 8);
      } else {
        PutLe32(block + pos, sum);
      }
      return true;
    }
    pos += bodyBytes;
  }
  return false;
}

}  // namespace

uint32_t OggCrc(const uint8_t* data, size_t size)
{
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i)
    crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ data[i]) & 0xFF];
  return crc;
}

int RepairOggPages(uint8_t* data, size_t size)
{
  int repaired = 0;
  size_t pos = 0;
  while (pos + kOggHeaderBytes <= size) {
    if (std::memcmp(data + pos, "OggS", 4) != 0 || data[pos + 4] != 0) {
      ++pos;
      continue;
    }
    const size_t segments = data[pos + 26];
    if (pos + kOggHeaderBytes + segments > size)
      break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
      body += data[pos + kOggHeaderBytes + i];
    const size_t pageBytes = kOggHeaderBytes + segments + body;
    if (pageBytes > size - pos) {
      ++pos;
      continue;
    }
    // The CRC is defined over the page with its own field zeroed, so the old value must go first.
    PutLe32(data + pos + kOggCrcOffset, 0);
    PutLe32(data + pos + kOggCrcOffset, OggCrc(data + pos, pageBytes));
    ++repaired;
    pos += pageBytes;
  }
  return repaired;
}

int RepairWavPackBlocks(uint8_t* data, size_t size)
{
  int repaired = 0;
  size_t pos = 0;
  while (pos + kWvHeaderBytes <= size) {
    if (std::memcmp(data + pos, "wvpk", 4) != 0) {
      ++pos;
      continue;
    }
    // A field of 24 gives 32, the smallest block accepted.
    const size_t blockBytes = size_t{Le32(data + pos + 4)} + 8;
    if (blockBytes < kWvHeaderBytes || blockBytes > size - pos) {
      ++pos;
      continue;
    }
    if (RepairWavPackBlock(data + pos, blockBytes))
      ++repaired;
    pos += blockBytes;
  }
  return repaired;
}

}  // namespace fuzzsupport
