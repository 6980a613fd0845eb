/*
 * Keeps a volume envelope per audio channel, edits it along with the audio, applies it to samples
 * and stores it in an "otom" chunk. A channel owns a malloc'd array of points; a stored value of 0
 * to 1 means a gain of 0 to 2, so 0.5 leaves the sound unchanged. Lookups and edits rely on points
 * ascending by position, the first at frame 0 and the last at m_nLength - 1, and Normalize
 * restores strict order after positions have been moved. Edits that change the audio length also
 * have to bring m_nLength in step, since the last point is placed from it.
 */
#include "wave/VolumeAutomation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <numbers>

#include "platform/Endian.h"
#include "wave/ChunkIo.h"

namespace {

// Bytes between the chunk's size field and the first channel record: a zero word, two
// four-character ids and three more zero words, 4 + 8 + 12 = 24. These three sizes have to match
// the fields ReadOtom and WriteOtom handle, because the chunk size and the limit on point counts
// are computed from them.
constexpr uint32_t kOtomHeaderBytes = 24;
constexpr uint32_t kChannelRecordBytes = 14;
constexpr uint32_t kPointBytes = 10;

void FreeChannel(AutomationChannel& channel)
{
  std::free(channel.pPoints);
  channel.pPoints = nullptr;
  channel.nCount = 0;
}

// Allocates the new array before freeing the old one, so a failed allocation returns false with
// the destination unchanged. The destination's pointer must be null or an owned block, as it is
// passed to free.
bool CopyChannelData(AutomationChannel& destination, const AutomationChannel& source)
{
  AutomationPoint* points = nullptr;
  if (source.nCount > 0) {
    points = static_cast<AutomationPoint*>(
        std::malloc(static_cast<size_t>(source.nCount) * sizeof(AutomationPoint)));
    if (!points)
      return false;
    std::memcpy(points, source.pPoints, static_cast<size_t>(source.nCount) * sizeof(AutomationPoint));
  }
  std::free(destination.pPoints);
  destination.pPoints = points;
  destination.nCount = source.nCount;
  destination.nFlag = source.nFlag;
  return true;
}

}  // namespace

CVolumeAutomation::~CVolumeAutomation()
{
  Clear();
}

void CVolumeAutomation::Clear()
{
  for (int c = 0; c < m_nChannels; ++c)
    FreeChannel(m_pChannels[c]);
  std::free(m_pChannels);
  m_pChannels = nullptr;
  m_nChannels = 0;
}

// Channel 0 alone decides whether the envelope counts as present; inactive means a gain of 1
// throughout, nothing written by WriteOtom and an empty result from CopyTo.
bool CVolumeAutomation::IsActive() const
{
  return m_pChannels && m_nChannels >= 1 && m_pChannels[0].pPoints;
}

AutomationChannel* CVolumeAutomation::Channel(int channel) const
{
  if (channel < 0 || channel >= m_nChannels)
    return nullptr;
  return &m_pChannels[channel];
}

// Resizes the array and keeps the points that still fit. Added entries are uninitialized, so the
// caller fills them before anything reads them. When realloc fails, the old array and count stay
// valid.
bool CVolumeAutomation::SetPoints(AutomationChannel& channel, int count)
{
  if (count <= 0) {
    FreeChannel(channel);
    return true;
  }
  void* grown = std::realloc(channel.pPoints, static_cast<size_t>(count) * sizeof(AutomationPoint));
  if (!grown)
    return false;
  channel.pPoints = static_cast<AutomationPoint*>(grown);
  channel.nCount = count;
  return true;
}

// Drops inner points that do not lie strictly between the last kept point and the final one; the
// two end points stay. Positions 0, 5, 5, 3, 9 become 0, 5, 9. It compacts in place, which works
// because kept never overtakes i, and lowers the count without shrinking the block.
void CVolumeAutomation::Normalize(AutomationChannel& channel)
{
  if (channel.nCount <= 2)
    return;
  const int last = channel.nCount - 1;
  int kept = 1;
  for (int i = 1; i < last; ++i) {
    const AutomationPoint& p = channel.pPoints[i];
    if (p.nPosition > channel.pPoints[kept - 1].nPosition &&
        p.nPosition < channel.pPoints[last].nPosition)
      channel.pPoints[kept++] = p;
  }
  channel.pPoints[kept++] = channel.pPoints[last];
  channel.nCount = kept;
}

void CVolumeAutomation::FitToLength(int frames)
{
  for (int c = 0; c < m_nChannels; ++c) {
    AutomationChannel& channel = m_pChannels[c];
    if (channel.nCount == 0)
      continue;
    for (int i = 0; i < channel.nCount; ++i)
      if (channel.pPoints[i].nPosition >= frames)
        channel.pPoints[i].nPosition = frames - 1;
    // The final point moves to the new end even when the audio grew. With frames = 50, positions
    // 0, 40, 70, 99 become 0, 40, 49, 49, and Normalize then drops the third, so the end keeps the
    // value of the old last point.
    channel.pPoints[channel.nCount - 1].nPosition = frames - 1;
    Normalize(channel);
  }
  m_nLength = frames;
}

void CVolumeAutomation::ResetChannel(int channel)
{
  AutomationChannel* ch = Channel(channel);
  if (!ch)
    return;
  // The replacement is built completely before the old points are freed, so running out of memory
  // leaves the channel as it was. The final assignment hands the new array over to the channel.
  AutomationChannel reset{nullptr, 0, 1};
  if (!SetPoints(reset, 2))
    return;
  reset.pPoints[0] = {0, 0.5f, Linear};
  reset.pPoints[1] = {m_nLength - 1, 0.5f, Linear};
  FreeChannel(*ch);
  *ch = reset;
}

void CVolumeAutomation::ResetAll()
{
  for (int c = 0; c < m_nChannels; ++c)
    ResetChannel(c);
}

bool CVolumeAutomation::AddChannel()
{
  void* grown = std::realloc(m_pChannels, static_cast<size_t>(m_nChannels + 1) * sizeof(AutomationChannel));
  if (!grown)
    return false;
  m_pChannels = static_cast<AutomationChannel*>(grown);
  // The slot must hold a null pointer and be counted before ResetChannel runs: that call reaches
  // it through the bounds check in Channel and frees its old points. A null pointer afterwards
  // means the allocation failed, and the count is taken back; the enlarged array remains for Clear
  // or the next realloc.
  m_pChannels[m_nChannels] = {nullptr, 0, 1};
  ++m_nChannels;
  ResetChannel(m_nChannels - 1);
  if (!m_pChannels[m_nChannels - 1].pPoints) {
    --m_nChannels;
    return false;
  }
  return true;
}

void CVolumeAutomation::RemoveChannel(int channel)
{
  if (!Channel(channel))
    return;
  FreeChannel(m_pChannels[channel]);
  // The array pointers move along with their records, so ownership shifts down by one slot and no
  // points are copied.
  std::memmove(m_pChannels + channel, m_pChannels + channel + 1,
               static_cast<size_t>(m_nChannels - channel - 1) * sizeof(AutomationChannel));
  --m_nChannels;
  if (m_nChannels == 0) {
    std::free(m_pChannels);
    m_pChannels = nullptr;
  }
}

void CVolumeAutomation::SwapChannels(int a, int b)
{
  if (Channel(a) && Channel(b))
    std::swap(m_pChannels[a], m_pChannels[b]);
}

void CVolumeAutomation::CopyChannel(int destination, int source)
{
  AutomationChannel* to = Channel(destination);
  const AutomationChannel* from = Channel(source);
  if (to && from && to != from)
    CopyChannelData(*to, *from);
}

bool CVolumeAutomation::CopyChannelToAll(int channel)
{
  if (!Channel(channel) || !IsActive())
    return false;
  for (int c = 0; c < m_nChannels; ++c)
    if (c != channel && !CopyChannelData(m_pChannels[c], m_pChannels[channel]))
      return false;
  return true;
}

void CVolumeAutomation::CopyTo(CVolumeAutomation& destination) const
{
  if (&destination == this)
    return;
  destination.Clear();
  if (!IsActive())
    return;
  auto* channels = static_cast<AutomationChannel*>(
      std::calloc(static_cast<size_t>(m_nChannels), sizeof(AutomationChannel)));
  if (!channels)
    return;
  destination.m_pChannels = channels;
  for (int c = 0; c < m_nChannels; ++c) {
    if (!CopyChannelData(channels[c], m_pChannels[c])) {
      // Only the c channels copied so far are counted, which is what Clear then frees. The
      // destination ends up empty rather than partly filled.
      destination.m_nChannels = c;
      destination.Clear();
      return;
    }
    destination.m_nChannels = c + 1;
  }
  destination.m_nLength = m_nLength;
}

void CVolumeAutomation::Swap(CVolumeAutomation& other) noexcept
{
  std::swap(m_pChannels, other.m_pChannels);
  std::swap(m_nChannels, other.m_nChannels);
  std::swap(m_nLength, other.m_nLength);
}

bool CVolumeAutomation::InsertPoint(int position, float value, int channel, int curve)
{
  if (position < 0 || position >= m_nLength || !Channel(channel) || curve < 0 || curve > 3)
    return false;
  // An envelope without points is first given flat ones at 0.5, so that the new point has
  // neighbours on both sides.
  if (!IsActive())
    ResetAll();
  AutomationChannel& ch = m_pChannels[channel];
  if (!ch.pPoints)
    return false;
  int index = 0;
  while (index < ch.nCount && ch.pPoints[index].nPosition <= position)
    ++index;
  // index is now the first point beyond position. A position that already has a point is refused,
  // which keeps positions strictly ascending.
  if (index == 0 || ch.pPoints[index - 1].nPosition == position)
    return false;
  if (!SetPoints(ch, ch.nCount + 1))
    return false;
  // SetPoints has already raised nCount, hence the extra - 1. Inserting at index 1 of 3 points
  // makes nCount 4 and moves 4 - 1 - 1 = 2 points up.
  std::memmove(ch.pPoints + index + 1, ch.pPoints + index,
               static_cast<size_t>(ch.nCount - 1 - index) * sizeof(AutomationPoint));
  ch.pPoints[index] = {position, value, static_cast<uint8_t>(curve)};
  return true;
}

// Refuses the first and last points, which anchor the envelope to both ends of the audio.
// AdjustForDelete depends on this refusal when its range covers frame 0.
bool CVolumeAutomation::DeletePoint(int point, int channel)
{
  AutomationChannel* ch = Channel(channel);
  if (!ch || point <= 0 || point >= ch->nCount - 1)
    return false;
  std::memmove(ch->pPoints + point, ch->pPoints + point + 1,
               static_cast<size_t>(ch->nCount - point - 1) * sizeof(AutomationPoint));
  // Shrinking a block cannot fail in a way that loses it; keep the larger
  // block when realloc declines.
  --ch->nCount;
  return true;
}

// Mirrors values around 0.5: 0.25 becomes 0.75, so a gain of 0.5 turns into 1.5.
void CVolumeAutomation::InvertChannel(int channel)
{
  if (AutomationChannel* ch = Channel(channel))
    for (int i = 0; i < ch->nCount; ++i)
      ch->pPoints[i].fValue = 1.0f - ch->pPoints[i].fValue;
}

int CVolumeAutomation::GetPointCount(int channel) const
{
  const AutomationChannel* ch = Channel(channel);
  return ch ? ch->nCount : 0;
}

// Returns 0 for an index out of range, which is also a valid position; GetPointCount tells the two
// apart.
int CVolumeAutomation::GetPointPosition(int point, int channel) const
{
  const AutomationChannel* ch = Channel(channel);
  return ch && point >= 0 && point < ch->nCount ? ch->pPoints[point].nPosition : 0;
}

float CVolumeAutomation::GetPointValue(int point, int channel) const
{
  const AutomationChannel* ch = Channel(channel);
  return ch && point >= 0 && point < ch->nCount ? ch->pPoints[point].fValue : 0.0f;
}

int CVolumeAutomation::GetPointCurve(int point, int channel) const
{
  const AutomationChannel* ch = Channel(channel);
  return ch && point >= 0 && point < ch->nCount ? ch->pPoints[point].nCurve : 0;
}

// Stores the position as given. The caller keeps it between its neighbours, since GainAt's binary
// search needs ascending positions.
void CVolumeAutomation::SetPointPosition(int point, int channel, int position)
{
  AutomationChannel* ch = Channel(channel);
  if (ch && point >= 0 && point < ch->nCount)
    ch->pPoints[point].nPosition = position;
}

void CVolumeAutomation::SetPointValue(int point, int channel, float value)
{
  AutomationChannel* ch = Channel(channel);
  if (ch && point >= 0 && point < ch->nCount)
    ch->pPoints[point].fValue = value;
}

void CVolumeAutomation::SetPointCurve(int point, int channel, int curve)
{
  AutomationChannel* ch = Channel(channel);
  if (ch && point >= 0 && point < ch->nCount)
    ch->pPoints[point].nCurve = static_cast<uint8_t>(curve);
}

// Follows the removal of frames a to b, both inclusive and in either order. With length 100 and
// points at 0, 10, 20, 99, deleting 10 to 19 gives n = 10: the point at 10 goes, 20 becomes 10,
// the last becomes 89 and the length 90.
void CVolumeAutomation::AdjustForDelete(int a, int b)
{
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  const int64_t n = hi - lo + 1;
  for (int c = 0; c < m_nChannels; ++c) {
    AutomationChannel& ch = m_pChannels[c];
    if (ch.nCount == 0)
      continue;
    for (int i = 0; i < ch.nCount - 1;) {
      const int64_t p = ch.pPoints[i].nPosition;
      // After a deletion the next point has slid into slot i, so i must not advance.
      if (p >= lo && p <= hi && DeletePoint(i, c))
        continue;
      if (p > hi)
        ch.pPoints[i].nPosition = static_cast<int32_t>(p - n);
      ++i;
    }
    ch.pPoints[ch.nCount - 1].nPosition = static_cast<int32_t>(m_nLength - 1 - n);
    Normalize(ch);
  }
  m_nLength = static_cast<int32_t>(m_nLength - n);
}

// Makes room for n frames inserted after at, without touching m_nLength. The length must already
// include them, or points shifted to the old end or beyond are dropped by Normalize.
void CVolumeAutomation::ShiftAfter(int at, int n)
{
  for (int c = 0; c < m_nChannels; ++c) {
    AutomationChannel& ch = m_pChannels[c];
    for (int i = 0; i < ch.nCount; ++i)
      if (ch.pPoints[i].nPosition > at)
        ch.pPoints[i].nPosition += n;
  }
  MoveLastPointsToEnd();
}

void CVolumeAutomation::MoveLastPointsToEnd()
{
  for (int c = 0; c < m_nChannels; ++c) {
    AutomationChannel& ch = m_pChannels[c];
    if (ch.nCount > 0) {
      ch.pPoints[ch.nCount - 1].nPosition = m_nLength - 1;
      Normalize(ch);
    }
  }
}

// ratio is old length over new: with 2.0 a point at 300 moves to 150. The last point is skipped
// and placed from m_nLength, which must already be the new length; points that truncation puts on
// the same frame are merged by Normalize.
void CVolumeAutomation::Scale(double ratio)
{
  for (int c = 0; c < m_nChannels; ++c) {
    AutomationChannel& ch = m_pChannels[c];
    for (int i = 0; i + 1 < ch.nCount; ++i)
      ch.pPoints[i].nPosition = static_cast<int32_t>(ch.pPoints[i].nPosition / ratio);
  }
  MoveLastPointsToEnd();
}

// The curve of the left point shapes the whole segment. Halfway from 0 to 1, Smooth and linear
// give 0.5, Power gives 0.25 and Hold stays at 0 until the next point. A segment of zero length
// yields the left value instead of dividing by zero.
double CVolumeAutomation::SegmentValue(const AutomationPoint& from, const AutomationPoint& to,
                                       double frame)
{
  const double span = static_cast<double>(to.nPosition) - from.nPosition;
  const double t = span > 0.0 ? (frame - from.nPosition) / span : 0.0;
  const double y0 = from.fValue;
  const double y1 = to.fValue;
  switch (from.nCurve) {
  case Smooth:
    return y0 + (y1 - y0) / 2.0 * (1.0 - std::cos(t * std::numbers::pi));
  case Hold:
    return y0;
  case Power:
    return y0 + (y1 - y0) * t * t;
  default:  // linear, and any unknown curve from a file
    return y0 + (y1 - y0) * t;
  }
}

float CVolumeAutomation::GainAt(int frame, int channel) const
{
  if (!IsActive())
    return 1.0f;
  if (frame >= m_nLength)
    return 0.0f;
  const AutomationChannel* ch = Channel(channel);
  if (!ch || ch->nCount == 0)
    return 1.0f;
  const AutomationPoint* begin = ch->pPoints;
  const AutomationPoint* end = ch->pPoints + ch->nCount;
  // Finds the first point at or after frame. Between points at 0 with value 0.5 and at 100 with
  // value 1.0, linear, frame 50 interpolates to 0.75 and returns a gain of 1.5.
  const AutomationPoint* next = std::lower_bound(
      begin, end, frame, [](const AutomationPoint& p, int f) { return p.nPosition < f; });
  if (next == end)  // past the last point: hold its value
    return static_cast<float>(2.0 * end[-1].fValue);
  if (next->nPosition == frame || next == begin)
    return static_cast<float>(2.0 * next->fValue);
  return static_cast<float>(2.0 * SegmentValue(next[-1], *next, frame));
}

// Scales interleaved samples in place; the buffer must hold m_nLength frames of m_nChannels
// floats.
bool CVolumeAutomation::ApplyToBuffer(float* samples) const
{
  if (!IsActive())
    return false;
  const int64_t stride = m_nChannels;
  for (int c = 0; c < m_nChannels; ++c) {
    const AutomationChannel& ch = m_pChannels[c];
    for (int i = 0; i + 1 < ch.nCount; ++i) {
      const AutomationPoint& from = ch.pPoints[i];
      const AutomationPoint& to = ch.pPoints[i + 1];
      const int end = std::min(to.nPosition, m_nLength);
      // The segment stops before its right point, so a frame shared by two segments is scaled
      // once. Points at 0, 50 and 99 cover frames 0 to 49 and 50 to 98, and the statement after
      // the loop scales frame 99.
      for (int f = std::max(from.nPosition, 0); f < end; ++f)
        samples[f * stride + c] *= static_cast<float>(2.0 * SegmentValue(from, to, f));
    }
    if (ch.nCount > 0 && m_nLength > 0)
      samples[(m_nLength - 1) * stride + c] *= 2.0f * ch.pPoints[ch.nCount - 1].fValue;
  }
  return true;
}

bool CVolumeAutomation::ReadOtom(FILE* fp, int channels, int frames)
{
  // The chunk defines the whole envelope; a second "otom" replaces the first.
  Clear();
  // Must be set before AddChannel, whose default points are placed from m_nLength.
  m_nLength = frames;
  uint32_t size = 0;
  if (!platform::ReadLE(fp, size))
    return false;
  CChunkBodyReader body(fp, size);
  body.Skip(kOtomHeaderBytes);
  bool valid = frames >= 2 && channels >= 1 && body.IsOk();
  for (int c = 0; valid && c < channels; ++c) {
    uint16_t tag = 0, index = 0;
    int32_t count = 0;
    uint8_t flag = 0, spare = 0;
    uint32_t reserved = 0;
    body.Read(tag);
    body.Read(index);
    body.Read(count);
    body.Read(flag);
    body.Read(spare);
    body.Read(reserved);
    // A count is bounded by the points the rest of the body can hold.
    const uint32_t fit = body.GetAvailable() / kPointBytes;
    // Testing count < 2 first keeps a negative count from turning into a huge unsigned one. With
    // 36 bytes left fit is 3, so a count of 4 is rejected before memory is allocated for it.
    if (!body.IsOk() || count < 2 || static_cast<uint32_t>(count) > fit || !AddChannel()) {
      valid = false;
      break;
    }
    AutomationChannel& ch = m_pChannels[m_nChannels - 1];
    if (!SetPoints(ch, count)) {
      valid = false;
      break;
    }
    ch.nFlag = flag;
    for (int i = 0; i < count; ++i) {
      AutomationPoint& p = ch.pPoints[i];
      uint8_t pad = 0;
      body.Read(p.nPosition);
      body.Read(p.fValue);
      body.Read(p.nCurve);
      body.Read(pad);
      // The negated comparison also catches NaN, which fails both tests and becomes 0.
      if (p.fValue > 1.0f)
        p.fValue = 1.0f;
      else if (!(p.fValue >= 0.0f))
        p.fValue = 0.0f;
      if (p.nCurve > Power)
        p.nCurve = Linear;
      p.nPosition = std::clamp(p.nPosition, 0, frames - 1);
    }
    // Points on the same frame keep their file order, so Normalize retains the earliest of them.
    // Sorting has to come before the ends are pinned to 0 and frames - 1, as only then are the
    // outermost points in the outer slots.
    std::stable_sort(ch.pPoints, ch.pPoints + count,
                     [](const AutomationPoint& x, const AutomationPoint& y) {
                       return x.nPosition < y.nPosition;
                     });
    ch.pPoints[0].nPosition = 0;
    ch.pPoints[count - 1].nPosition = frames - 1;
    Normalize(ch);
    valid = body.IsOk();
  }
  // A malformed body discards the channels read so far as well. The return value is what Finish
  // reports, not valid.
  if (!valid)
    Clear();
  return body.Finish();
}

// Returns the bytes the chunk takes, including 8 for its id and size field, or 0 when inactive.
// Two channels of two points give 24 + 2 * (14 + 20) = 92 and a result of 100.
int CVolumeAutomation::WriteOtom(FILE* fp) const
{
  if (!IsActive())
    return 0;
  using platform::WriteLE;
  uint32_t size = kOtomHeaderBytes;
  for (int c = 0; c < m_nChannels; ++c)
    size += kChannelRecordBytes + kPointBytes * static_cast<uint32_t>(m_pChannels[c].nCount);
  platform::WriteId(fp, "otom");
  WriteLE(fp, size);
  WriteLE(fp, uint32_t{0});
  platform::WriteId(fp, "QUOR");
  platform::WriteId(fp, "VANE");
  for (int i = 0; i < 3; ++i)
    WriteLE(fp, uint32_t{0});
  for (int c = 0; c < m_nChannels; ++c) {
    const AutomationChannel& ch = m_pChannels[c];
    std::fputc('C', fp);
    std::fputc('H', fp);
    WriteLE(fp, static_cast<uint16_t>(c));
    WriteLE(fp, ch.nCount);
    WriteLE(fp, ch.nFlag);
    WriteLE(fp, uint8_t{0});
    WriteLE(fp, uint32_t{0});
    for (int i = 0; i < ch.nCount; ++i) {
      WriteLE(fp, ch.pPoints[i].nPosition);
      WriteLE(fp, ch.pPoints[i].fValue);
      WriteLE(fp, ch.pPoints[i].nCurve);
      WriteLE(fp, uint8_t{0});
    }
  }
  return static_cast<int>(size) + 8;
}
