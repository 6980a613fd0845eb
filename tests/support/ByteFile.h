#pragma once

// Test fixtures built in code: a byte builder for chunk images and a
// temporary stream that can be filled from it and read back.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Endian.h"

namespace test {

class Bytes {
public:
  Bytes& Id(const char* id) { return Put(id, 4); }
  Bytes& U8(uint8_t v) { return Put(&v, 1); }
  Bytes& U16(uint16_t v) { return Le(v); }
  Bytes& U32(uint32_t v) { return Le(v); }
  Bytes& I16(int16_t v) { return Le(v); }
  Bytes& I32(int32_t v) { return Le(v); }
  Bytes& F32(float v) { return Le(v); }
  Bytes& F64(double v) { return Le(v); }
  Bytes& U16Be(uint16_t v) { return Be(v); }
  Bytes& U32Be(uint32_t v) { return Be(v); }
  Bytes& Raw(std::initializer_list<uint8_t> bytes) { return Put(bytes.begin(), bytes.size()); }
  Bytes& Append(const Bytes& other) { return Put(other.m_Data.data(), other.m_Data.size()); }
  [[gnu::noinline]] Bytes& Zeros(size_t n)
  {
    m_Data.resize(m_Data.size() + n, 0);
    return *this;
  }
  const std::vector<uint8_t>& Data() const { return m_Data; }
  size_t Size() const { return m_Data.size(); }

private:
  // Not inlined, and resize and copy rather than insert: inlined into
  // callers with a few constant bytes, GCC 12 at -O2 and -O3 reports false
  // overflows (-Wstringop-overflow, -Warray-bounds) in the vector's growth.
  [[gnu::noinline]] Bytes& Put(const void* p, size_t n)
  {
    const size_t at = m_Data.size();
    m_Data.resize(at + n);
    if (n > 0)
      std::memcpy(m_Data.data() + at, p, n);
    return *this;
  }
  template <typename T>
  Bytes& Le(T v)
  {
    uint8_t b[sizeof(T)];
    platform::StoreLE(b, v);
    return Put(b, sizeof b);
  }
  template <typename T>
  Bytes& Be(T v)
  {
    uint8_t b[sizeof(T)];
    platform::StoreBE(b, v);
    return Put(b, sizeof b);
  }
  std::vector<uint8_t> m_Data;
};

// A temporary read-write stream.
class TempStream {
public:
  TempStream() : m_pFile(std::tmpfile()) {}
  explicit TempStream(const Bytes& bytes) : TempStream(bytes.Data()) {}
  explicit TempStream(const std::vector<uint8_t>& bytes) : TempStream()
  {
    if (!bytes.empty())
      std::fwrite(bytes.data(), 1, bytes.size(), m_pFile);
    std::rewind(m_pFile);
  }
  ~TempStream() { std::fclose(m_pFile); }
  TempStream(const TempStream&) = delete;
  TempStream& operator=(const TempStream&) = delete;

  FILE* Get() const { return m_pFile; }
  long Tell() const { return std::ftell(m_pFile); }
  // Everything written so far; the position is kept.
  std::vector<uint8_t> Contents() const
  {
    std::fflush(m_pFile);
    const long here = std::ftell(m_pFile);
    std::fseek(m_pFile, 0, SEEK_END);
    std::vector<uint8_t> out(static_cast<size_t>(std::ftell(m_pFile)));
    std::rewind(m_pFile);
    if (!out.empty() && std::fread(out.data(), 1, out.size(), m_pFile) != out.size())
      out.clear();
    std::fseek(m_pFile, here, SEEK_SET);
    return out;
  }

private:
  FILE* m_pFile;
};

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end of the test.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_strPath; }
  std::string File(const std::string& name) const { return m_strPath + "/" + name; }

private:
  std::string m_strPath;
};

std::vector<uint8_t> ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace test
