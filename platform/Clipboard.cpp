/*
 * Holds the process-wide pointer to the installed clipboard, which must be replaced or removed
 * before that object is destroyed, and implements the in-memory clipboard.
 */
#include "platform/Clipboard.h"

#include <atomic>
#include <new>

namespace platform {

namespace {

std::atomic<CClipboard*> g_pClipboard{nullptr};

} // namespace

void InstallClipboard(CClipboard* clipboard)
{
  g_pClipboard.store(clipboard);
}

CClipboard* GetClipboard()
{
  return g_pClipboard.load();
}

bool CMemoryClipboard::SetWaveData(const uint8_t* data, size_t size)
{
  try {
    m_Data.assign(data, data + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Kept apart from the size, so an empty block still counts as data.
  m_bHasData = true;
  return true;
}

bool CMemoryClipboard::GetWaveData(std::vector<uint8_t>& data) const
{
  if (!m_bHasData)
    return false;
  try {
    data = m_Data;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CMemoryClipboard::Clear()
{
  m_Data.clear();
  m_bHasData = false;
}

} // namespace platform
