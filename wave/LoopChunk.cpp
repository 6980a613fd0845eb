/*
 * Keeps a sound's loops in step with edits and converts them from and to the WAV "smpl" chunk.
 * Slots 0 to m_nLoopCount - 1 each own one heap record and the slots above are null; methods that
 * add a loop store the record before they raise the count, so a failed allocation leaves a shorter
 * but consistent list. Positions are stored unsigned, as in the file, while most of the editing
 * arithmetic treats them as signed 32-bit frames.
 */
#include "wave/LoopChunk.h"

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <new>

#include "platform/Endian.h"
#include "wave/ChunkIo.h"

namespace {

// Nine 4-byte fields come before the loop records; each record has six.
constexpr uint32_t kSmplHeaderBytes = 36;
constexpr uint32_t kLoopRecordBytes = 24;

// The value is taken as signed, and the detour through int64_t keeps the conversion of a negative
// result to unsigned well defined. With ratio 2, frame 1001 becomes 500. ratio must not be zero.
uint32_t Truncated(uint32_t value, double ratio)
{
  return static_cast<uint32_t>(static_cast<int64_t>(static_cast<int32_t>(value) / ratio));
}

}  // namespace

CLoopChunk::~CLoopChunk()
{
  Clear();
}

void CLoopChunk::Clear()
{
  if (m_nLoopCount < 1)
    return;
  // Goes over all ten slots; deleting the null ones does nothing.
  for (SampleLoop*& loop : m_pLoops) {
    delete loop;
    loop = nullptr;
  }
  m_nLoopCount = 0;
}

void CLoopChunk::SetLoopStart(int i, int frame)
{
  if (i >= 0 && i < m_nLoopCount)
    m_pLoops[i]->dwStart = static_cast<uint32_t>(frame);
}

void CLoopChunk::SetLoopEnd(int i, int frame)
{
  if (i >= 0 && i < m_nLoopCount)
    m_pLoops[i]->dwEnd = static_cast<uint32_t>(frame);
}

// The identifier and the fraction of the record stay as they are. Start and end are stored as
// given, without being put in order.
void CLoopChunk::SetLoop(int i, int start, int end, int type, int playCount)
{
  if (i < 0 || i >= m_nLoopCount)
    return;
  m_pLoops[i]->dwStart = static_cast<uint32_t>(start);
  m_pLoops[i]->dwEnd = static_cast<uint32_t>(end);
  m_pLoops[i]->dwType = static_cast<uint32_t>(type);
  m_pLoops[i]->dwPlayCount = static_cast<uint32_t>(playCount);
}

// A bad index leaves start and end untouched, so callers can preset them to detect that there is
// no such loop.
void CLoopChunk::GetLoopRange(int i, int& start, int& end) const
{
  if (i < 0 || i >= m_nLoopCount)
    return;
  start = static_cast<int>(m_pLoops[i]->dwStart);
  end = static_cast<int>(m_pLoops[i]->dwEnd);
}

void CLoopChunk::GetFirstLoop(int& start, int& end) const
{
  GetLoopRange(0, start, end);
}

void CLoopChunk::GetLoop(int i, int& start, int& end, int& type, int& playCount) const
{
  if (i < 0 || i >= m_nLoopCount)
    return;
  start = static_cast<int>(m_pLoops[i]->dwStart);
  end = static_cast<int>(m_pLoops[i]->dwEnd);
  type = static_cast<int>(m_pLoops[i]->dwType);
  playCount = static_cast<int>(m_pLoops[i]->dwPlayCount);
}

// Called with (500, 100) it stores 100..500. On an existing loop only the two positions change:
// its type, play count and the unity note stay, and so do any further loops.
bool CLoopChunk::SetSingleLoop(int a, int b)
{
  if (m_nLoopCount < 1) {
    SampleLoop* loop = new (std::nothrow) SampleLoop;
    if (!loop)
      return false;
    m_pLoops[0] = loop;
    m_nLoopCount = 1;
    m_dwUnityNote = 60;
  }
  m_pLoops[0]->dwStart = static_cast<uint32_t>(std::min(a, b));
  m_pLoops[0]->dwEnd = static_cast<uint32_t>(std::max(a, b));
  return true;
}

// The destination loses its loops even when there are none to copy, but its header fields are then
// left alone. The records are duplicated, so each list frees its own.
void CLoopChunk::CopyTo(CLoopChunk& destination) const
{
  if (&destination == this)
    return;
  destination.Clear();
  if (!HasLoops())
    return;
  destination.m_dwManufacturer = m_dwManufacturer;
  destination.m_dwProduct = m_dwProduct;
  destination.m_dwSamplePeriod = m_dwSamplePeriod;
  destination.m_dwPitchFraction = m_dwPitchFraction;
  destination.m_dwSmpteFormat = m_dwSmpteFormat;
  destination.m_dwSmpteOffset = m_dwSmpteOffset;
  destination.m_dwSamplerData = m_dwSamplerData;
  destination.m_dwUnityNote = m_dwUnityNote;
  for (int i = 0; i < m_nLoopCount; ++i) {
    SampleLoop* loop = new (std::nothrow) SampleLoop(*m_pLoops[i]);
    if (!loop)
      break;
    destination.m_pLoops[destination.m_nLoopCount++] = loop;
  }
}

// For the range 100..500, a loop at 150..300 arrives as 50..200, while one at 50..300 is left out
// because its start lies outside.
void CLoopChunk::CopyRangeTo(CLoopChunk& destination, int a, int b) const
{
  if (!HasLoops() || &destination == this)
    return;
  destination.Clear();
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  // Loops lying wholly in the range go, in their order, into consecutive
  // slots of the destination, relative to the range's start: a range that
  // holds only loop 0 gives the destination exactly that loop as loop 0.
  for (int i = 0; i < m_nLoopCount; ++i) {
    const SampleLoop& loop = *m_pLoops[i];
    const int64_t start = static_cast<int32_t>(loop.dwStart);
    const int64_t end = static_cast<int32_t>(loop.dwEnd);
    if (start < lo || start > hi || end < lo || end > hi)
      continue;
    SampleLoop* copy = new (std::nothrow) SampleLoop(loop);
    if (!copy)
      break;
    // min and max put a reversed loop in order while it is moved.
    copy->dwStart = static_cast<uint32_t>(std::min(start, end) - lo);
    copy->dwEnd = static_cast<uint32_t>(std::max(start, end) - lo);
    destination.m_pLoops[destination.m_nLoopCount++] = copy;
    destination.m_dwUnityNote = m_dwUnityNote;
  }
}

// Removing 100..199 takes out n = 100 frames: a loop at 300..400 moves to 200..300, and one at
// 50..400 that spans the cut shrinks to 50..300. A loop with either end inside the cut has lost
// that end, and the list is cleared.
void CLoopChunk::AdjustForDelete(int a, int b)
{
  if (!HasLoops())
    return;
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  const int64_t n = hi - lo + 1;
  SampleLoop& loop = *m_pLoops[0];
  int64_t start = static_cast<int32_t>(loop.dwStart);
  int64_t end = static_cast<int32_t>(loop.dwEnd);
  if (start >= lo && start <= hi) {
    // Clear frees the record that loop refers to, so the method has to return at once.
    Clear();
    return;
  }
  if (start > hi)
    start -= n;
  if (end >= lo && end <= hi) {
    Clear();
    return;
  }
  if (end > hi)
    end -= n;
  loop.dwStart = static_cast<uint32_t>(start);
  loop.dwEnd = static_cast<uint32_t>(end);
}

void CLoopChunk::Scale(double ratio)
{
  for (int i = 0; i < m_nLoopCount; ++i) {
    m_pLoops[i]->dwStart = Truncated(m_pLoops[i]->dwStart, ratio);
    m_pLoops[i]->dwEnd = Truncated(m_pLoops[i]->dwEnd, ratio);
  }
}

// A negative last, as an empty sound would give, counts as frame 0.
void CLoopChunk::ClampToFrame(int last)
{
  // Positions are unsigned in the file, so a huge value from a damaged file
  // is "above last" too and lands on the last frame.
  const uint32_t limit = static_cast<uint32_t>(std::max(last, 0));
  for (int i = 0; i < m_nLoopCount; ++i) {
    m_pLoops[i]->dwStart = std::min(m_pLoops[i]->dwStart, limit);
    m_pLoops[i]->dwEnd = std::min(m_pLoops[i]->dwEnd, limit);
  }
}

// A position equal to at stays. With at 100 and n 50, a loop at 80..120 spans the insertion and
// grows to 80..170.
void CLoopChunk::ShiftAfter(int at, int n)
{
  for (int i = 0; i < m_nLoopCount; ++i) {
    if (static_cast<int32_t>(m_pLoops[i]->dwStart) > at)
      m_pLoops[i]->dwStart += static_cast<uint32_t>(n);
    if (static_cast<int32_t>(m_pLoops[i]->dwEnd) > at)
      m_pLoops[i]->dwEnd += static_cast<uint32_t>(n);
  }
}

// The unsigned addition wraps, so a negative offset works too: 100 with offset -10 gives 90.
// Nothing stops a position from passing below frame 0; callers choose the offset accordingly.
void CLoopChunk::Offset(int offset)
{
  for (int i = 0; i < m_nLoopCount; ++i) {
    m_pLoops[i]->dwStart += static_cast<uint32_t>(offset);
    m_pLoops[i]->dwEnd += static_cast<uint32_t>(offset);
  }
}

// Loops are added behind those already held, and the limit of ten applies to the total. The header
// fields are overwritten.
bool CLoopChunk::ReadSmpl(FILE* fp)
{
  uint32_t size = 0;
  if (!platform::ReadLE(fp, size))
    return false;
  CChunkBodyReader body(fp, size);
  uint32_t loops = 0;
  // These reads follow the field order of the file, which differs from the order of the members.
  body.Read(m_dwManufacturer);
  body.Read(m_dwProduct);
  body.Read(m_dwSamplePeriod);
  body.Read(m_dwUnityNote);
  body.Read(m_dwPitchFraction);
  body.Read(m_dwSmpteFormat);
  body.Read(m_dwSmpteOffset);
  body.Read(loops);
  body.Read(m_dwSamplerData);
  // The count is capped by the records the body can hold; records past the
  // tenth are skipped with the rest of the body.
  const uint32_t fit = body.GetAvailable() / kLoopRecordBytes;
  // When 48 bytes are left for records, fit is 2, and a count field of 1000 still yields two
  // loops.
  const uint32_t wanted = std::min({loops, fit, static_cast<uint32_t>(kMaxLoops)});
  for (uint32_t r = 0; r < wanted && m_nLoopCount < kMaxLoops; ++r) {
    SampleLoop record;
    body.Read(record.dwIdentifier);
    body.Read(record.dwType);
    body.Read(record.dwStart);
    body.Read(record.dwEnd);
    body.Read(record.dwFraction);
    // A record whose last field cannot be read is incomplete and is dropped whole.
    if (!body.Read(record.dwPlayCount))
      break;
    // A loop ends at or after its start; a damaged record is taken with
    // its ends in order rather than as a loop running backwards.
    if (record.dwEnd < record.dwStart)
      std::swap(record.dwStart, record.dwEnd);
    SampleLoop* loop = new (std::nothrow) SampleLoop(record);
    if (!loop)
      continue;  // skipped and not counted
    m_pLoops[m_nLoopCount++] = loop;
  }
  return body.Finish();
}

// Two loops give a size field of 36 + 2 * 24 = 84 and a return value of 92, which includes the 8
// bytes of id and size. The size is always a multiple of four, so no pad byte is needed.
int CLoopChunk::WriteSmpl(FILE* fp) const
{
  if (!HasLoops())
    return 0;
  using platform::WriteLE;
  const uint32_t size = kSmplHeaderBytes + kLoopRecordBytes * static_cast<uint32_t>(m_nLoopCount);
  platform::WriteId(fp, "smpl");
  WriteLE(fp, size);
  WriteLE(fp, m_dwManufacturer);
  WriteLE(fp, m_dwProduct);
  WriteLE(fp, m_dwSamplePeriod);
  WriteLE(fp, m_dwUnityNote);
  WriteLE(fp, m_dwPitchFraction);
  WriteLE(fp, m_dwSmpteFormat);
  WriteLE(fp, m_dwSmpteOffset);
  WriteLE(fp, static_cast<uint32_t>(m_nLoopCount));
  WriteLE(fp, m_dwSamplerData);
  for (int i = 0; i < m_nLoopCount; ++i) {
    const SampleLoop& loop = *m_pLoops[i];
    WriteLE(fp, loop.dwIdentifier);
    WriteLE(fp, loop.dwType);
    WriteLE(fp, loop.dwStart);
    WriteLE(fp, loop.dwEnd);
    WriteLE(fp, loop.dwFraction);
    WriteLE(fp, loop.dwPlayCount);
  }
  return static_cast<int>(size) + 8;
}
