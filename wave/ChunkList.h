#pragma once

// Raw chunks written after the known chunks of every WAV file, such as the
// 32-byte version chunk "VANE".

#include <cstdint>
#include <cstdio>

struct ChunkItem {
  char id[4];      // not NUL-terminated
  uint8_t* pData;  // owned
  uint32_t dwSize;
};

class CChunkList {
public:
  CChunkList() = default;
  ~CChunkList();
  CChunkList(const CChunkList&) = delete;
  CChunkList& operator=(const CChunkList&) = delete;

  // Appends a copy; returns its index, or -1 (list unchanged) when memory
  // runs out.
  int Add(const char id[4], const void* data, uint32_t size);
  int GetCount() const { return m_nCount; }
  uint32_t GetSize(int i) const;
  const ChunkItem* GetAt(int i) const;
  void RemoveAll();
  // Writes every chunk in order with its pad byte; returns the bytes written.
  int64_t WriteAll(FILE* fp) const;

private:
  ChunkItem** m_ppItems = nullptr;
  int32_t m_nCount = 0;
};

// The version chunk every document carries: "1.3.0.0" padded with zeros to
// 32 bytes.
constexpr char kVersionChunkId[4] = {'V', 'A', 'N', 'E'};
constexpr uint32_t kVersionChunkSize = 32;
constexpr char kProgramVersion[] = "1.3.0.0";
