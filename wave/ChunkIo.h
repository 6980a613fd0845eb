#pragma once

// Helpers shared by the chunk classes: walking a chunk body of known size
// without ever reading past it.

#include <cstdint>
#include <cstdio>

#include "platform/Endian.h"

// Reads fields from one chunk body, counting what is consumed so that the
// reader can never run past the body's end, then skips what is left of the
// body and the pad byte of an odd size.
class CChunkBodyReader {
public:
  CChunkBodyReader(FILE* fp, uint32_t size) : m_pFile(fp), m_nSize(size) {}

  uint32_t GetSize() const { return m_nSize; }
  uint32_t GetLeft() const { return m_nSize - m_nUsed; }
  // What is left of the body and really present in the stream: the bound
  // for any count found inside the body.
  uint32_t GetAvailable() const;
  // False once a field did not fit in the body or the stream ended.
  bool IsOk() const { return m_bOk; }

  // Reads one little-endian field when it fits in the body; otherwise the
  // value is 0, nothing is consumed and the reader is no longer ok.
  template <platform::EndianValue T>
  bool Read(T& value)
  {
    if (!m_bOk || GetLeft() < sizeof(T)) {
      value = T{};
      m_bOk = false;
      return false;
    }
    if (!platform::ReadLE(m_pFile, value)) {
      m_bOk = false;
      m_bTruncated = true;
      return false;
    }
    m_nUsed += sizeof(T);
    return true;
  }

  // Drops n bytes of the body (fewer when fewer are left).
  bool Skip(uint32_t n);

  // Skips the rest of the body and the pad byte. True when the stream now
  // stands at the next chunk; false when the file ended inside this one.
  bool Finish();

private:
  FILE* m_pFile;
  uint32_t m_nSize;
  uint32_t m_nUsed = 0;
  bool m_bOk = true;
  bool m_bTruncated = false;
};

// Reads one byte when size is odd (the pad after an odd-sized body).
bool SkipPad(FILE* fp, uint64_t size);
// Writes one zero byte when size is odd; returns the bytes written.
int WritePad(FILE* fp, uint64_t size);
