#pragma once

// Byte-order helpers. On-disk layouts are read and written field by field,
// never as structs, so they are byte-exact whatever the host.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace platform {

enum class ByteOrder { Little, Big };

template <typename T>
concept EndianValue = std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> ||
                      std::is_same_v<T, uint16_t> || std::is_same_v<T, int16_t> ||
                      std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t> ||
                      std::is_same_v<T, uint64_t> || std::is_same_v<T, int64_t> ||
                      std::is_same_v<T, float> || std::is_same_v<T, double>;

// Reads a T stored at p in the given byte order.
template <ByteOrder Order, EndianValue T>
T Load(const uint8_t* p)
{
  using U = std::make_unsigned_t<
      std::conditional_t<std::is_floating_point_v<T>,
                         std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
  U bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    const size_t shift = Order == ByteOrder::Little ? 8 * i : 8 * (sizeof(T) - 1 - i);
    bits |= static_cast<U>(static_cast<U>(p[i]) << shift);
  }
  T value;
  std::memcpy(&value, &bits, sizeof(T));
  return value;
}

// Stores value at p in the given byte order.
template <ByteOrder Order, EndianValue T>
void Store(uint8_t* p, T value)
{
  using U = std::make_unsigned_t<
      std::conditional_t<std::is_floating_point_v<T>,
                         std::conditional_t<sizeof(T) == 4, int32_t, int64_t>, T>>;
  U bits;
  std::memcpy(&bits, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) {
    const size_t shift = Order == ByteOrder::Little ? 8 * i : 8 * (sizeof(T) - 1 - i);
    p[i] = static_cast<uint8_t>(bits >> shift);
  }
}

// Reads one value; false on a short read, and the value is then 0.
template <ByteOrder Order, EndianValue T>
bool Read(FILE* fp, T& value)
{
  uint8_t bytes[sizeof(T)];
  if (std::fread(bytes, 1, sizeof(T), fp) != sizeof(T)) {
    value = T{};
    return false;
  }
  value = Load<Order, T>(bytes);
  return true;
}

// Writes one value; false when the stream refused it.
template <ByteOrder Order, EndianValue T>
bool Write(FILE* fp, T value)
{
  uint8_t bytes[sizeof(T)];
  Store<Order, T>(bytes, value);
  return std::fwrite(bytes, 1, sizeof(T), fp) == sizeof(T);
}

template <EndianValue T> bool ReadLE(FILE* fp, T& value) { return Read<ByteOrder::Little>(fp, value); }
template <EndianValue T> bool ReadBE(FILE* fp, T& value) { return Read<ByteOrder::Big>(fp, value); }
template <EndianValue T> bool WriteLE(FILE* fp, T value) { return Write<ByteOrder::Little>(fp, value); }
template <EndianValue T> bool WriteBE(FILE* fp, T value) { return Write<ByteOrder::Big>(fp, value); }
template <EndianValue T> T LoadLE(const uint8_t* p) { return Load<ByteOrder::Little, T>(p); }
template <EndianValue T> T LoadBE(const uint8_t* p) { return Load<ByteOrder::Big, T>(p); }
template <EndianValue T> void StoreLE(uint8_t* p, T value) { Store<ByteOrder::Little>(p, value); }
template <EndianValue T> void StoreBE(uint8_t* p, T value) { Store<ByteOrder::Big>(p, value); }

// Reads exactly four bytes (a chunk id); false on a short read.
bool ReadId(FILE* fp, char id[4]);
// Writes a four-character id such as "RIFF".
bool WriteId(FILE* fp, const char* id);

// Bytes from the current position to the end of the stream, or -1 when the
// stream cannot tell (not seekable). Works on fmemopen() streams too.
int64_t BytesLeft(FILE* fp);

// Moves forward by size bytes. Refuses (returns false, position unchanged)
// when that would pass the end of the file or the stream cannot seek.
bool SkipForward(FILE* fp, uint64_t size);

}  // namespace platform
