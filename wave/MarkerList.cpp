/*
 * Holds a sound's markers in one growing array, adjusts them to edits and converts them from and
 * to the WAV "cue " chunk. Items stay in the order they were added, not sorted by position, so the
 * searches scan the whole list. Each item owns its name, allocated with strdup and released with
 * free. Reserve may move the array, so no pointer or reference to an item may be kept across a
 * call that adds markers.
 */
#include "wave/MarkerList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Endian.h"
#include "wave/ChunkIo.h"

namespace {

// Six 4-byte fields for each cue point.
constexpr uint32_t kCuePointBytes = 24;

char* CopyName(const char* name)
{
  return name ? strdup(name) : nullptr;
}

}  // namespace

CMarkerList::~CMarkerList()
{
  RemoveAll();
}

// Gives back the array as well, so the next Add starts from a capacity of zero.
void CMarkerList::RemoveAll()
{
  for (int i = 0; i < m_nCount; ++i)
    std::free(m_pItems[i].pszName);
  std::free(m_pItems);
  m_pItems = nullptr;
  m_nCount = 0;
  m_nCapacity = 0;
}

// From a capacity of 16, asking for 17 gives 32, and a larger request is met exactly. Growing with
// realloc moves items as raw bytes, so MarkerItem must stay trivially copyable.
bool CMarkerList::Reserve(int count)
{
  if (count <= m_nCapacity)
    return true;
  // Geometric growth: the marker generators add thousands of markers.
  int64_t capacity = std::max<int64_t>(16, static_cast<int64_t>(m_nCapacity) * 2);
  capacity = std::max<int64_t>(capacity, count);
  capacity = std::min<int64_t>(capacity, INT32_MAX);
  if (capacity < count)
    return false;
  void* grown = std::realloc(m_pItems, static_cast<size_t>(capacity) * sizeof(MarkerItem));
  // The old array is still valid after a failed realloc, so the list stays usable.
  if (!grown)
    return false;
  m_pItems = static_cast<MarkerItem*>(grown);
  m_nCapacity = static_cast<int32_t>(capacity);
  return true;
}

// Both allocations are done before the item is stored and counted, so a failure leaves the markers
// unchanged. The first marker gets identifier 1.
bool CMarkerList::Add(int position, const char* name)
{
  if (position < 0 || m_nCount == INT32_MAX || !Reserve(m_nCount + 1))
    return false;
  char* copy = CopyName(name);
  if (name && !copy)
    return false;
  m_pItems[m_nCount] = {static_cast<uint32_t>(m_nCount) + 1, position, copy};
  ++m_nCount;
  return true;
}

void CMarkerList::SetName(int i, const char* name)
{
  if (i < 0 || i >= m_nCount)
    return;
  if (!name) {
    std::free(m_pItems[i].pszName);
    m_pItems[i].pszName = nullptr;
    return;
  }
  // Copied before the old name is freed: a failure keeps the old name, and name may even point to
  // it.
  char* copy = CopyName(name);
  if (!copy)
    return;
  std::free(m_pItems[i].pszName);
  m_pItems[i].pszName = copy;
}

const char* CMarkerList::GetName(int i) const
{
  if (i < 0 || i >= m_nCount)
    return nullptr;
  return m_pItems[i].pszName;
}

// Returns -1 for an empty list only; otherwise i must be a valid index. SetPosition has the same
// precondition.
int CMarkerList::GetPosition(int i) const
{
  if (m_nCount == 0)
    return -1;
  return m_pItems[i].nPosition;
}

void CMarkerList::SetPosition(int i, int position)
{
  if (m_nCount != 0)
    m_pItems[i].nPosition = position;
}

void CMarkerList::RemoveAt(int i)
{
  if (i < 0 || i >= m_nCount)
    return;
  std::free(m_pItems[i].pszName);
  // The name pointers move along with their items, so only the removed item's name is freed.
  std::memmove(m_pItems + i, m_pItems + i + 1,
               static_cast<size_t>(m_nCount - i - 1) * sizeof(MarkerItem));
  --m_nCount;
  if (m_nCount == 0)
    RemoveAll();
}

// Goes through Add, so the copies get fresh identifiers counted from 1 and names of their own.
void CMarkerList::CopyTo(CMarkerList& destination) const
{
  if (&destination == this)
    return;
  destination.RemoveAll();
  destination.AddOffset(*this, 0);
}

// Exchanges ownership of the arrays without allocating, so it cannot fail.
void CMarkerList::Swap(CMarkerList& other) noexcept
{
  std::swap(m_nCount, other.m_nCount);
  std::swap(m_pItems, other.m_pItems);
  std::swap(m_nCapacity, other.m_nCapacity);
}

// For the range 100..500, markers at 100 and 500 both count as inside and arrive at 0 and 400.
void CMarkerList::CopyRangeTo(CMarkerList& destination, int a, int b) const
{
  if (&destination == this)
    return;
  destination.RemoveAll();
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  for (int i = 0; i < m_nCount; ++i) {
    const MarkerItem& item = m_pItems[i];
    if (item.nPosition >= lo && item.nPosition <= hi)
      destination.Add(item.nPosition - lo, item.pszName);
  }
}

void CMarkerList::AddOffset(const CMarkerList& source, int offset)
{
  // Copying from itself would read items that the adding moves.
  const int count = source.m_nCount;
  for (int i = 0; i < count; ++i) {
    // Summed in 64 bits so that a position outside the int range is recognised and dropped instead
    // of wrapping.
    const int64_t position = static_cast<int64_t>(source.m_pItems[i].nPosition) + offset;
    if (position >= 0 && position <= INT32_MAX)
      Add(static_cast<int>(position), source.m_pItems[i].pszName);
  }
}

// Looks strictly after position, so repeated calls with the found position move on. Of several
// markers at the same frame, the one with the lowest index is reported. The outputs are not
// touched when false is returned.
bool CMarkerList::FindNext(int position, int& foundPosition, int& foundIndex) const
{
  int best = -1;
  for (int i = 0; i < m_nCount; ++i) {
    const int p = m_pItems[i].nPosition;
    if (p > position && (best < 0 || p < m_pItems[best].nPosition))
      best = i;
  }
  if (best < 0)
    return false;
  foundPosition = m_pItems[best].nPosition;
  foundIndex = best;
  return true;
}

// The mirror of FindNext: the largest position strictly before the given one.
bool CMarkerList::FindPrevious(int position, int& foundPosition, int& foundIndex) const
{
  int best = -1;
  for (int i = 0; i < m_nCount; ++i) {
    const int p = m_pItems[i].nPosition;
    if (p < position && (best < 0 || p > m_pItems[best].nPosition))
      best = i;
  }
  if (best < 0)
    return false;
  foundPosition = m_pItems[best].nPosition;
  foundIndex = best;
  return true;
}

// Removing 100..199 deletes a marker at 150, moves one at 250 to 150 and leaves one at 50.
void CMarkerList::AdjustForDelete(int a, int b)
{
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  const int64_t n = hi - lo + 1;
  for (int i = 0; i < m_nCount;) {
    const int64_t p = m_pItems[i].nPosition;
    if (p >= lo && p <= hi) {
      RemoveAt(i);
      // The next item has moved into slot i, so the index must not advance.
      continue;
    }
    if (p > hi)
      m_pItems[i].nPosition = static_cast<int32_t>(p - n);
    ++i;
  }
}

// The division truncates toward zero: with ratio 2, frame 101 becomes 50. ratio must not be zero.
void CMarkerList::Scale(double ratio)
{
  for (int i = 0; i < m_nCount; ++i)
    m_pItems[i].nPosition = static_cast<int32_t>(m_pItems[i].nPosition / ratio);
}

void CMarkerList::ClampToFrame(int last)
{
  // Positions come from unsigned file fields: negative ones were huge there
  // and land on the last frame as well.
  const int limit = std::max(last, 0);
  for (int i = 0; i < m_nCount; ++i)
    if (m_pItems[i].nPosition > limit || m_pItems[i].nPosition < 0)
      m_pItems[i].nPosition = limit;
}

// A marker exactly at the insertion point stays where it is.
void CMarkerList::ShiftAfter(int at, int n)
{
  for (int i = 0; i < m_nCount; ++i)
    if (m_pItems[i].nPosition > at)
      m_pItems[i].nPosition += n;
}

// A count of zero empties the list; otherwise the points are added behind the markers already
// held.
bool CMarkerList::ReadCue(FILE* fp)
{
  uint32_t size = 0;
  if (!platform::ReadLE(fp, size))
    return false;
  CChunkBodyReader body(fp, size);
  uint32_t points = 0;
  body.Read(points);
  if (points == 0) {
    RemoveAll();
    return body.Finish();
  }
  // The count is capped by what the body can hold.
  const uint32_t fit = body.GetAvailable() / kCuePointBytes;
  const uint32_t wanted = std::min(points, fit);
  // Reserving once up front lets the loop below store items without further checks. If memory runs
  // out, the chunk is still consumed, so the reader can go on with the next one.
  if (wanted > 0 && !Reserve(static_cast<int>(std::min<int64_t>(
                        static_cast<int64_t>(m_nCount) + wanted, INT32_MAX))))
    return body.Finish();
  for (uint32_t r = 0; r < wanted && m_nCount < INT32_MAX; ++r) {
    uint32_t identifier = 0, position = 0, chunkId = 0, chunkStart = 0, blockStart = 0,
             sampleOffset = 0;
    body.Read(identifier);
    body.Read(position);
    body.Read(chunkId);
    body.Read(chunkStart);
    body.Read(blockStart);
    if (!body.Read(sampleOffset))
      break;
    // The identifier is kept as read. The remaining fields are read only to reach the next record,
    // and a position above INT32_MAX turns negative, which ClampToFrame handles.
    m_pItems[m_nCount++] = {identifier, static_cast<int32_t>(position), nullptr};
  }
  return body.Finish();
}

// Three markers give a size of 4 + 3 * 24 = 76 and a return value of 84 with the id and size
// fields.
int CMarkerList::WriteCue(FILE* fp) const
{
  if (m_nCount == 0)
    return 0;
  using platform::WriteLE;
  const uint32_t size = 4 + kCuePointBytes * static_cast<uint32_t>(m_nCount);
  platform::WriteId(fp, "cue ");
  WriteLE(fp, size);
  WriteLE(fp, static_cast<uint32_t>(m_nCount));
  for (int i = 0; i < m_nCount; ++i) {
    const MarkerItem& item = m_pItems[i];
    WriteLE(fp, item.dwIdentifier);
    WriteLE(fp, static_cast<uint32_t>(item.nPosition));
    platform::WriteId(fp, "data");
    WriteLE(fp, uint32_t{0});
    WriteLE(fp, uint32_t{0});
    // The same frame as in the second field: with chunk and block start at 0, the offset counts
    // from the beginning of the data chunk.
    WriteLE(fp, static_cast<uint32_t>(item.nPosition));
  }
  return static_cast<int>(size) + 8;
}
