/*
 * Holds each chunk as its own heap block behind an array of pointers, so growing the array never
 * moves a chunk, and a pointer from GetAt stays good until RemoveAll.
 */
#include "wave/ChunkList.h"

#include <cstdlib>
#include <cstring>

#include "platform/Endian.h"
#include "wave/ChunkIo.h"

CChunkList::~CChunkList()
{
  RemoveAll();
}

int CChunkList::Add(const char id[4], const void* data, uint32_t size)
{
  auto* item = static_cast<ChunkItem*>(std::malloc(sizeof(ChunkItem)));
  if (!item)
    return -1;
  // malloc(0) may return null, which would pass for exhausted memory, so an empty chunk still gets
  // one byte.
  item->pData = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  if (!item->pData) {
    std::free(item);
    return -1;
  }
  std::memcpy(item->id, id, 4);
  if (size > 0)
    std::memcpy(item->pData, data, size);
  item->dwSize = size;
  // Growing comes last: a failed realloc leaves the old array valid, and only the new item needs
  // freeing.
  void* grown = std::realloc(m_ppItems, static_cast<size_t>(m_nCount + 1) * sizeof(ChunkItem*));
  if (!grown) {
    std::free(item->pData);
    std::free(item);
    return -1;
  }
  m_ppItems = static_cast<ChunkItem**>(grown);
  m_ppItems[m_nCount] = item;
  return m_nCount++;
}

uint32_t CChunkList::GetSize(int i) const
{
  const ChunkItem* item = GetAt(i);
  return item ? item->dwSize : 0;
}

const ChunkItem* CChunkList::GetAt(int i) const
{
  return i >= 0 && i < m_nCount ? m_ppItems[i] : nullptr;
}

void CChunkList::RemoveAll()
{
  for (int i = 0; i < m_nCount; ++i) {
    std::free(m_ppItems[i]->pData);
    std::free(m_ppItems[i]);
  }
  std::free(m_ppItems);
  m_ppItems = nullptr;
  m_nCount = 0;
}

int64_t CChunkList::WriteAll(FILE* fp) const
{
  int64_t written = 0;
  for (int i = 0; i < m_nCount; ++i) {
    const ChunkItem& item = *m_ppItems[i];
    std::fwrite(item.id, 1, 4, fp);
    platform::WriteLE(fp, item.dwSize);
    std::fwrite(item.pData, 1, item.dwSize, fp);
    // The stored size leaves out header and pad: a 5-byte body adds 8 + 5 + 1 = 14.
    written += 8 + static_cast<int64_t>(item.dwSize) + WritePad(fp, item.dwSize);
  }
  return written;
}
