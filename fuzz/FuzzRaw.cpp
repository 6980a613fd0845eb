// Fuzz target: the raw binary import. The first four bytes choose the
// import's settings (channels, bits and format, sign and byte order, the
// offset) the way the dialog's fields would; the rest is the file.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ReaderChecks.h"

namespace {

struct Encoding {
  int bits;
  int format;
};

// The pairs the dialog offers, and two it does not (which must be refused).
constexpr Encoding kEncodings[] = {{8, 1}, {16, 1}, {24, 1}, {32, 1}, {32, 3}, {64, 3}, {12, 1}, {64, 1}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 4)
    return 0;
  const int channels = data[0] % 18;  // 0 and 17 are out of range
  const Encoding encoding = kEncodings[data[1] % (sizeof kEncodings / sizeof kEncodings[0])];
  const int sign = (data[2] & 1) ? CWave::kUnsigned : CWave::kSigned;
  const int order = (data[2] & 2) ? CWave::kBigEndian : CWave::kLittleEndian;
  const int64_t offset = static_cast<int8_t>(data[3]);  // negative offsets are refused
  fuzzsupport::CMemoryFile& file = fuzzsupport::CMemoryFile::Instance();
  if (!file.Set(data + 4, size - 4))
    return 0;
  CWave wave;
  if (wave.ReadRaw(file.Path(), channels, 44100, encoding.bits, sign, order, offset, encoding.format))
    fuzzsupport::CheckSound(wave);
  return 0;
}
