#include "wave/ChunkIo.h"

#include <algorithm>

uint32_t CChunkBodyReader::GetAvailable() const
{
  const int64_t inStream = platform::BytesLeft(m_pFile);
  if (inStream < 0)
    return 0;
  return static_cast<uint32_t>(std::min<int64_t>(GetLeft(), inStream));
}

bool CChunkBodyReader::Skip(uint32_t n)
{
  if (n > GetLeft())
    n = GetLeft();
  if (!platform::SkipForward(m_pFile, n)) {
    m_bOk = false;
    m_bTruncated = true;
    return false;
  }
  m_nUsed += n;
  return true;
}

bool CChunkBodyReader::Finish()
{
  if (m_bTruncated)
    return false;
  // A field that did not fit (a body too short for what it claims) was not
  // read, so the rest of the body is skipped from where the reading stopped.
  return Skip(GetLeft()) && SkipPad(m_pFile, m_nSize);
}

bool SkipPad(FILE* fp, uint64_t size)
{
  if (size % 2 == 0)
    return true;
  return std::fgetc(fp) != EOF;
}

int WritePad(FILE* fp, uint64_t size)
{
  if (size % 2 == 0)
    return 0;
  std::fputc(0, fp);
  return 1;
}
