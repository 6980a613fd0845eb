// Mouse editing in the waveform, the editor's half: hit tests, the drag
// state between a press and its release, and the edits a drag makes
// (selection edges, loop 0's ends, markers, automation points, horizontal
// markers, the pencil, grab scroll, zero-crossing snap). The view captures
// the mouse, saves the undo records, holds the sample-data lock around the
// edits that the render routine can see and writes the History labels.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

// Both bounds are exclusive: target 100 with tolerance 4 accepts 97 to 103, and a tolerance of 0
// accepts nothing. The 64-bit arguments keep the sum and difference from overflowing for int
// coordinates near their limits.
bool Near(int64_t value, int64_t target, int64_t tolerance)
{
  return target - tolerance < value && value < target + tolerance;
}

// The same exclusive test in floating point, for rows computed from a sample or gain value, which
// seldom fall on a whole pixel.
bool NearF(double value, double target, double tolerance)
{
  return target - tolerance < value && value < target + tolerance;
}

} // namespace

// --- Options ------------------------------------------------------------------

bool CSampleEditor::LoopPointsLocked() const
{
  return m_pSkin && m_pSkin->m_bLoopPointsLocked;
}

bool CSampleEditor::MarkerPointsLocked() const
{
  return m_pSkin && m_pSkin->m_bMarkerPointsLocked;
}

bool CSampleEditor::AutomPointsLocked() const
{
  return m_pSkin && m_pSkin->m_bAutomPointsLocked;
}

// Without a skin the sample data counts as locked, the reverse of the three options above, so the
// pencil can't start before a skin is set.
bool CSampleEditor::WavPointsLocked() const
{
  return !m_pSkin || m_pSkin->m_bWavPointsLocked;
}

bool CSampleEditor::HasLoop() const
{
  return m_pWave && m_pWave->m_Loops.HasLoops();
}

// Covers drags of markers, loop ends and automation points only; selection edges, horizontal
// markers, the pencil and grab scroll don't count.
bool CSampleEditor::IsItemDragActive() const
{
  return m_bDragMarker || m_bDragLoopStart || m_bDragLoopEnd || m_bDragAutomPoint;
}

// --- Hit tests --------------------------------------------------------------------

int CSampleEditor::ChannelFromY(int y) const
{
  // Lanes beyond kMaxLanes have no entry to test, so a sound with more channels is searched only
  // up to that limit.
  const int channels = std::min(ChannelCount(), static_cast<int>(kMaxLanes));
  for (int c = 0; c < channels; ++c) {
    const LaneInfo& lane = m_lanes[c];
    if (lane.nTop <= y && static_cast<int64_t>(y) < static_cast<int64_t>(lane.nTop) + lane.nHeight)
      return c;
  }
  // ChannelCount() stands for "no lane". Callers compare the result with the smaller of
  // ChannelCount() and kMaxLanes, so a miss is rejected before it can index m_lanes.
  return ChannelCount();
}

// Returns the first point of the lane under y that lies within the tolerance in both directions.
// channel and point are written only on a hit.
bool CSampleEditor::HitTestAutomationPoint(int x, int y, int& channel, int& point) const
{
  if (!m_pWave || !m_pWave->m_Automation.IsActive())
    return false;
  const int c = ChannelFromY(y);
  if (c >= std::min(ChannelCount(), static_cast<int>(kMaxLanes)))
    return false;
  const CVolumeAutomation& automation = m_pWave->m_Automation;
  // The automation is checked for its own channel count, separately from the sound's.
  if (c >= automation.GetChannelCount())
    return false;
  const LaneInfo& lane = m_lanes[c];
  const int count = automation.GetPointCount(c);
  for (int k = 0; k < count; ++k) {
    const int px = SampleToX(automation.GetPointPosition(k, c));
    // Value 1 is the lane's top and 0 its bottom: with top 10 and height 100, a value of 0.5 lies
    // at row 60. The automation drag in OnMouseMove uses the inverse.
    const double py = lane.nTop + (1.0 - automation.GetPointValue(k, c)) * lane.nHeight;
    if (Near(x, px, m_nHitTolerance) && NearF(y, py, m_nHitTolerance)) {
      channel = c;
      point = k;
      return true;
    }
  }
  return false;
}

// Evaluates the curve at the pointer's own frame, so only the vertical distance needs testing. On
// a hit, value is on the points' 0 to 1 scale, not the gain itself.
bool CSampleEditor::HitTestAutomationLine(int x, int y, int& channel, int& frame, float& value) const
{
  if (!m_pWave || !m_pWave->m_Automation.IsActive())
    return false;
  const int c = ChannelFromY(y);
  if (c >= std::min(ChannelCount(), static_cast<int>(kMaxLanes)) ||
      c >= m_pWave->m_Automation.GetChannelCount())
    return false;
  const LaneInfo& lane = m_lanes[c];
  const int f = XToSample(x);
  // Halving turns a gain into a point value: unity gain 1.0 becomes 0.5, the middle of the lane.
  const float v = m_pWave->m_Automation.GainAt(f, c) / 2.0f;
  if (!NearF(y, lane.nTop + lane.nHeight * (1.0 - v), 8.0))
    return false;
  channel = c;
  frame = f;
  value = v;
  return true;
}

// Works only at negative zoom, and returns the first frame in view whose drawn position is near
// the pointer.
bool CSampleEditor::HitTestSample(int x, int y, int& channel, int& frame) const
{
  if (!m_pWave || Zoom() >= 0)
    return false;
  const int c = ChannelFromY(y);
  if (c >= std::min(ChannelCount(), static_cast<int>(kMaxLanes)))
    return false;
  const LaneInfo& lane = m_lanes[c];
  const int64_t first = m_nFirstFrame;
  // The visible range is cut at the sound's end. If the view starts at or past the end, n is 0 or
  // less and the loop doesn't run.
  const int64_t n = std::min<int64_t>(GetVisibleFrameCount(), static_cast<int64_t>(FrameCount()) - first);
  for (int64_t f = first; f < first + n; ++f) {
    if (!Near(x, std::abs(static_cast<int64_t>(SampleToX(f))), m_nHitTolerance))
      continue;
    // Sample 0 is the lane's middle and 1.0 its top: with top 0 and height 200, a sample of 0.5
    // lies at row 50.
    const double py = lane.nTop + lane.nHeight / 2.0 - m_pWave->GetSample(f, c) * lane.nHeight / 2.0;
    if (NearF(y, py, m_nHitTolerance)) {
      channel = c;
      frame = static_cast<int>(f);
      return true;
    }
  }
  return false;
}

// When several markers are within reach, the lowest index wins, whichever is closest. index is
// left alone on a miss.
bool CSampleEditor::HitTestMarker(int x, int& index) const
{
  if (!m_pWave)
    return false;
  const CMarkerList& markers = m_pWave->m_Markers;
  for (int i = 0; i < markers.GetCount(); ++i)
    if (Near(x, SampleToX(markers.GetPosition(i)), m_nHitTolerance)) {
      index = i;
      return true;
    }
  return false;
}

// Tells only that one end of loop 0 is near, not which; OnLButtonDown tests the two ends
// separately to choose.
bool CSampleEditor::HitTestLoopPoint(int x) const
{
  if (!HasLoop())
    return false;
  const CLoopChunk& loops = m_pWave->m_Loops;
  return Near(x, SampleToX(loops.GetLoopStart(0)), m_nHitTolerance) ||
         Near(x, SampleToX(loops.GetLoopEnd(0)), m_nHitTolerance);
}

// Only the row matters, so a horizontal marker can be grabbed anywhere along its line. Returns the
// lane's index, or -1 for none or when these markers are hidden.
int CSampleEditor::HitTestHorizontalMarker(int y) const
{
  if (!m_bShowHMarkers)
    return -1;
  const int channels = std::min(ChannelCount(), static_cast<int>(kMaxLanes));
  for (int c = 0; c < channels; ++c) {
    const LaneInfo& lane = m_lanes[c];
    // Level 1 is the lane's top, 0 its middle and -1 its bottom: with top 10 and height 100, a
    // level of 0.5 gives row 35.
    const int line = static_cast<int>(lane.nTop + (lane.nHeight / 2.0) * (1.0 - lane.fLevel));
    if (Near(y, line, m_nHitTolerance))
      return c;
  }
  return -1;
}

// --- Left button ---------------------------------------------------------------------

MouseCursor CSampleEditor::OnLButtonDown(unsigned flags, int x, int y)
{
  if (x < 0)
    return MouseCursor::kUnchanged;
  m_bRedraw = 1;
  m_nLastMouseX = x;
  const int f = XToSample(x);
  if (flags & kMouseShift) {
    // The distances compared below make sense only with the edges in order.
    NormalizeSelection();
    const int64_t start = m_nSelStart;
    const int64_t stop = m_nSelStop;
    // Moves the edge nearer to the click, the stop on a tie. With 100 to 200 selected, a click at
    // 160 sets the stop (60 >= 40) and one at 120 sets the start. No drag flag is set, so this is
    // a single step.
    if (f - start >= stop - f)
      m_nSelStop = f;
    else
      m_nSelStart = f;
    SetCursorPosition(f);
    return MouseCursor::kUnchanged;
  }

  int channel = 0;
  int item = 0;
  // From here the order of the tests is the priority among overlapping items, and the first hit
  // returns. The press itself writes no sample; the moves that follow do.
  if (Zoom() < 0 && !WavPointsLocked() && HitTestSample(x, y, channel, item)) {
    m_bPencil = 1;
    m_nPencilFrame = item;
    m_nPencilChannel = channel;
    return MouseCursor::kCross;
  }
  if (!AutomPointsLocked() && HitTestAutomationPoint(x, y, channel, item)) {
    m_bDragAutomPoint = 1;
    m_nAutomPoint = item;
    m_nAutomChannel = channel;
    return MouseCursor::kCross;
  }
  const int start = m_nSelStart;
  const int stop = m_nSelStop;
  // An empty selection is dragged as a cursor: with both flags set, MoveDraggedEdge keeps the two
  // edges on the same frame and SnapSelection leaves them alone.
  if (start == stop) {
    if (Near(x, SampleToX(stop), m_nHitTolerance)) {
      m_bDragSelStart = 1;
      m_bDragSelStop = 1;
      return MouseCursor::kSizeWE;
    }
  } else if (Near(x, SampleToX(stop), m_nHitTolerance)) {
    // The anchor keeps the edge's frame from before the drag; SnapSelection compares against it to
    // choose its search direction. As the stop is tested first, it wins when both edges are within
    // reach.
    m_nSelStopAnchor = stop;
    m_bDragSelStop = 1;
    return MouseCursor::kSizeWE;
  } else if (Near(x, SampleToX(start), m_nHitTolerance)) {
    m_nSelStartAnchor = start;
    m_bDragSelStart = 1;
    return MouseCursor::kSizeWE;
  }
  if (const int c = HitTestHorizontalMarker(y); c >= 0) {
    m_bDragHMarker = 1;
    m_nHMarkerChannel = c;
    return MouseCursor::kSizeNS;
  }
  if (m_pWave && m_pWave->m_Markers.GetCount() > 0 && !MarkerPointsLocked() && HitTestMarker(x, item)) {
    m_bDragMarker = 1;
    m_nDragMarker = item;
    return MouseCursor::kSizeWE;
  }
  if (HasLoop() && !LoopPointsLocked()) {
    // Both flags are cleared first, so at most one end is dragged; the start wins if the two are
    // close together.
    m_bDragLoopStart = 0;
    m_bDragLoopEnd = 0;
    const CLoopChunk& loops = m_pWave->m_Loops;
    if (Near(x, SampleToX(loops.GetLoopStart(0)), m_nHitTolerance))
      m_bDragLoopStart = 1;
    else if (Near(x, SampleToX(loops.GetLoopEnd(0)), m_nHitTolerance))
      m_bDragLoopEnd = 1;
    if (m_bDragLoopStart || m_bDragLoopEnd)
      return MouseCursor::kSizeWE;
  }
  // Nothing was hit, so an empty selection starts here. Only the stop follows the pointer, while
  // m_bNewSelection lets the release snap the start as well.
  m_nSelStart = f;
  m_nSelStop = f;
  m_nSelStopAnchor = f;
  m_bDragSelStop = 1;
  m_bNewSelection = 1;
  SetCursorPosition(f);
  return MouseCursor::kUnchanged;
}

MouseCursor CSampleEditor::OnMouseMove(unsigned flags, int x, int y)
{
  // An exact comparison: a move with a further flag set, such as Shift, is treated as hovering and
  // not as a drag.
  const bool left = flags == kMouseLeft;
  const int f = XToSample(x);
  const int64_t frames = FrameCount();
  int channel = 0;
  int item = 0;

  if (flags == kMouseRight || flags == kMouseMiddle) {
    // A grab can also begin with a move, when no press has recorded the grabbed frame.
    if (!m_bGrabScroll) {
      m_bGrabScroll = 1;
      m_nGrabFrame = f;
    }
    // Shifts the view so that the grabbed frame returns under the pointer: with first frame 1000,
    // grabbed frame 1500 and the pointer now over 1400, the view starts at 1100.
    int64_t first = static_cast<int64_t>(m_nFirstFrame) + m_nGrabFrame - f;
    first = std::max<int64_t>(first, 0);
    first = std::min<int64_t>(first, frames - 1);
    // For an empty sound the upper limit above is -1, so the result is raised to 0 again.
    m_nFirstFrame = static_cast<int32_t>(std::max<int64_t>(first, 0));
    UpdateDisplayPeaks();
    return MouseCursor::kCross;
  }
  if (!left && !AutomPointsLocked() && HitTestAutomationPoint(x, y, channel, item))
    return MouseCursor::kCross;
  if (left && m_bPencil && !WavPointsLocked()) {
    // The frame and channel stored at the press are checked against the current sound before
    // writing. The pencil stays on that frame, so moving sideways doesn't draw over its
    // neighbours.
    if (m_pWave && m_nPencilChannel < std::min(ChannelCount(), static_cast<int>(kMaxLanes)) &&
        m_nPencilFrame >= 0 && m_nPencilFrame < frames) {
      const LaneInfo& lane = m_lanes[m_nPencilChannel];
      if (lane.nHeight > 0) {
        // The inverse of HitTestSample's row: with top 10 and height 100, row 35 gives 2 x 25 /
        // 100 = 0.5. Rows outside the lane are clamped below.
        const float value =
            2.0f * static_cast<float>(lane.nHeight / 2 - (y - lane.nTop)) / static_cast<float>(lane.nHeight);
        m_pWave->SetSample(m_nPencilFrame, m_nPencilChannel, std::clamp(value, -1.0f, 1.0f));
      }
    }
    m_bRedraw = 1;
    return MouseCursor::kCross;
  }
  if (left && m_bDragAutomPoint) {
    if (m_pWave && m_nAutomChannel < m_pWave->m_Automation.GetChannelCount() &&
        m_nAutomChannel < std::min(ChannelCount(), static_cast<int>(kMaxLanes))) {
      CVolumeAutomation& automation = m_pWave->m_Automation;
      const int k = m_nAutomPoint;
      const int c = m_nAutomChannel;
      const int count = automation.GetPointCount(c);
      // The first and last points keep their positions and change only in value; points between
      // them may move sideways too.
      if (k > 0 && k < count - 1) {
        int64_t p = f;
        const int64_t previous = automation.GetPointPosition(k - 1, c);
        const int64_t next = automation.GetPointPosition(k + 1, c);
        // A point stays strictly between its neighbours, which keeps the positions in order:
        // between 100 and 200, a pointer at frame 250 gives 199.
        if (p <= previous)
          p = previous + 1;
        if (p >= next)
          p = next - 1;
        if (p > 0 && p < frames - 1)
          automation.SetPointPosition(k, c, static_cast<int>(p));
      }
      const LaneInfo& lane = m_lanes[c];
      if (k >= 0 && k < count && lane.nHeight > 0) {
        const float value =
            static_cast<float>(lane.nHeight - y + lane.nTop) / static_cast<float>(lane.nHeight);
        automation.SetPointValue(k, c, std::clamp(value, 0.0f, 1.0f));
      }
    }
    m_bRedraw = 1;
    return MouseCursor::kCross;
  }
  if (!left && Zoom() < 0 && !WavPointsLocked() && HitTestSample(x, y, channel, item))
    return MouseCursor::kCross;
  if (!left &&
      (Near(x, SampleToX(m_nSelStop), m_nHitTolerance) || Near(x, SampleToX(m_nSelStart), m_nHitTolerance)))
    return MouseCursor::kSizeWE;
  if (left && (m_bDragSelStart || m_bDragSelStop)) {
    // The pointer's column is kept so that DraggedEdgeFollowsPointer can place the edge again
    // after a scroll without a new mouse move.
    m_nLastMouseX = x;
    MoveDraggedEdge(f);
    m_bScrollRight = x > m_nWidth;
    m_bScrollLeft = x < 0;
    m_bRedraw = 1;
    return MouseCursor::kSizeWE;
  }
  if (!left && HitTestHorizontalMarker(y) >= 0)
    return MouseCursor::kSizeNS;
  if (left && m_bShowHMarkers && m_bDragHMarker) {
    if (m_nHMarkerChannel >= 0 && m_nHMarkerChannel < kMaxLanes) {
      LaneInfo& lane = m_lanes[m_nHMarkerChannel];
      if (lane.nHeight > 0) {
        // The inverse of the row in HitTestHorizontalMarker: with top 10 and height 100, row 35
        // gives 1 - 2 x 25 / 100 = 0.5.
        const float level =
            1.0f - 2.0f * static_cast<float>(y - lane.nTop) / static_cast<float>(lane.nHeight);
        lane.fLevel = std::clamp(level, -1.0f, 1.0f);
      }
    }
    m_bRedraw = 1;
    return MouseCursor::kSizeNS;
  }
  const bool markers = m_pWave && m_pWave->m_Markers.GetCount() > 0;
  if (!left && markers && !MarkerPointsLocked() && HitTestMarker(x, item))
    return MouseCursor::kSizeWE;
  // Markers and loop points stay on frames of the sound.
  const int last = static_cast<int>(std::max<int64_t>(frames - 1, 0));
  if (left && m_bDragMarker && !MarkerPointsLocked()) {
    if (markers && m_nDragMarker >= 0 && m_nDragMarker < m_pWave->m_Markers.GetCount())
      m_pWave->m_Markers.SetPosition(m_nDragMarker, std::clamp(f, 0, last));
    m_bRedraw = 1;
    return MouseCursor::kSizeWE;
  }
  if (!left) {
    if (HasLoop() && !LoopPointsLocked() && HitTestLoopPoint(x))
      return MouseCursor::kSizeWE;
    return MouseCursor::kArrow;
  }
  // The ends may cross during the drag; OnLButtonUp puts them in order.
  if (!LoopPointsLocked() && (m_bDragLoopStart || m_bDragLoopEnd) && HasLoop()) {
    const int to = std::clamp(f, 0, last);
    if (m_bDragLoopStart)
      m_pWave->m_Loops.SetLoopStart(0, to);
    if (m_bDragLoopEnd)
      m_pWave->m_Loops.SetLoopEnd(0, to);
    m_bRedraw = 1;
    return MouseCursor::kSizeWE;
  }
  return MouseCursor::kUnchanged;
}

// Moves whichever edges are flagged, and the cursor with them. With no edge flagged the cursor
// stays too.
void CSampleEditor::MoveDraggedEdge(int frame)
{
  if (m_bDragSelStart && m_bDragSelStop) {
    m_nSelStart = frame;
    m_nSelStop = frame;
  } else if (m_bDragSelStop) {
    m_nSelStop = frame;
  } else if (m_bDragSelStart) {
    m_nSelStart = frame;
  } else {
    return;
  }
  SetCursorPosition(frame);
}

// Converts the last pointer column with the current scroll position, so the selection keeps
// growing while the pointer rests outside the view.
void CSampleEditor::DraggedEdgeFollowsPointer()
{
  if ((m_bScrollLeft || m_bScrollRight) && (m_bDragSelStart || m_bDragSelStop))
    MoveDraggedEdge(XToSample(m_nLastMouseX));
}

void CSampleEditor::OnLButtonUp(unsigned, int, int)
{
  // Snapping and the loop's reordering must come before the flags are cleared below, since both
  // depend on which drag was under way.
  const bool edge = m_bDragSelStart || m_bDragSelStop;
  if (m_pSkin && m_pSkin->m_bSnapToZeroCrossing && edge && m_nSelStart != m_nSelStop)
    SnapSelection();
  // A loop dragged inside out plays and saves as the loop between the two
  // points.
  if ((m_bDragLoopStart || m_bDragLoopEnd) && HasLoop()) {
    CLoopChunk& loops = m_pWave->m_Loops;
    const int start = loops.GetLoopStart(0);
    const int end = loops.GetLoopEnd(0);
    // A start of 900 and an end of 300 become a loop from 300 to 900.
    if (start > end) {
      loops.SetLoopStart(0, end);
      loops.SetLoopEnd(0, start);
    }
  }
  m_bDragUndoSaved = 0;
  m_bNewSelection = 0;
  m_bDragMarker = 0;
  m_bDragLoopEnd = 0;
  m_bDragLoopStart = 0;
  m_bDragAutomPoint = 0;
  m_bDragHMarker = 0;
  m_bDragSelStart = 0;
  m_bDragSelStop = 0;
  m_bScrollRight = 0;
  m_bScrollLeft = 0;
  m_bPencil = 0;
  m_bRedraw = 1;
}

void CSampleEditor::SnapSelection()
{
  if (m_bDragSelStart && m_bDragSelStop)
    return;
  // An existing edge is snapped onward in the direction it was dragged: forward if it is at or
  // after its anchor, backward if before.
  if (m_bDragSelStart) {
    int start = m_nSelStart;
    SnapToZeroCrossing(start, start >= m_nSelStartAnchor ? 1 : 0);
    m_nSelStart = start;
    SetCursorPosition(start);
  } else if (m_bDragSelStop) {
    int start = m_nSelStart;
    int stop = m_nSelStop;
    // Both ends of a new selection snap outward. Dragged from 500 to 800, the start searches
    // backward and the stop, whose anchor is the press at 500, forward.
    if (m_bNewSelection) {
      SnapToZeroCrossing(start, start >= stop ? 1 : 0);
      m_nSelStart = start;
    }
    SnapToZeroCrossing(stop, stop >= m_nSelStopAnchor ? 1 : 0);
    m_nSelStop = stop;
    SetCursorPosition(stop);
  }
}

// Moves frame to the nearest sample of opposite sign in the given direction (0 is backward,
// otherwise forward), judged by channel 0 alone. If there is none, or frame is outside the sound,
// it stays unchanged.
void CSampleEditor::SnapToZeroCrossing(int& frame, int direction) const
{
  const int64_t frames = FrameCount();
  if (!m_pWave || frame < 0 || frame >= frames || ChannelCount() < 1)
    return;
  const float s = m_pWave->GetSample(frame, 0);
  // A sample of exactly zero is already a crossing. Zeros met during the search don't end it: from
  // 0.2 through 0 to -0.1, the frame of -0.1 is chosen.
  if (s == 0.0f)
    return;
  auto opposite = [s](float v) { return s > 0.0f ? v < 0.0f : v > 0.0f; };
  if (direction == 0) {
    for (int64_t f = frame; f >= 0; --f)
      if (opposite(m_pWave->GetSample(f, 0))) {
        frame = static_cast<int>(f);
        return;
      }
  } else {
    for (int64_t f = frame; f < frames; ++f)
      if (opposite(m_pWave->GetSample(f, 0))) {
        frame = static_cast<int>(f);
        return;
      }
  }
}

// Selects the stretch around x between the closest boundaries: the sound's ends, loop 0's points
// and the markers. With a loop from 1000 to 5000 and markers at 2000 and 4000, frame 3000 gives
// 2000 to 4000.
void CSampleEditor::SelectAroundPoint(int x)
{
  if (x < 0)
    return;
  const int f = XToSample(x);
  const int last = std::max(FrameCount() - 1, 0);
  int start = 0;
  int stop = last;
  if (HasLoop()) {
    const int s = m_pWave->m_Loops.GetLoopStart(0);
    const int e = m_pWave->m_Loops.GetLoopEnd(0);
    if (f <= s) {
      start = 0;
      stop = s;
    } else if (f <= e) {
      start = s;
      stop = e;
    } else {
      start = e;
      stop = last;
    }
  }
  if (m_pWave) {
    const CMarkerList& markers = m_pWave->m_Markers;
    // Markers can only narrow the range. Looking at all of them makes their list order irrelevant,
    // and a marker exactly at f bounds neither side.
    for (int i = 0; i < markers.GetCount(); ++i) {
      const int m = markers.GetPosition(i);
      if (start < m && m < f)
        start = m;
    }
    for (int i = 0; i < markers.GetCount(); ++i) {
      const int m = markers.GetPosition(i);
      if (f < m && m < stop)
        stop = m;
    }
  }
  m_nSelStart = start;
  m_nSelStop = stop;
  SetCursorPosition(start);
  m_bRedraw = 1;
}

// --- Right and middle buttons: grab scroll -------------------------------------------------

MouseCursor CSampleEditor::OnRButtonDown(unsigned, int x, int)
{
  m_bGrabScroll = 1;
  // Records the frame under the pointer; OnMouseMove scrolls to keep it there.
  m_nGrabFrame = XToSample(x);
  return MouseCursor::kCross;
}

void CSampleEditor::OnRButtonUp(unsigned, int, int)
{
  m_bGrabScroll = 0;
  m_nGrabFrame = 0;
}

// The middle button shares the right button's grab state, so releasing either one ends the grab.
MouseCursor CSampleEditor::OnMButtonDown(unsigned flags, int x, int y)
{
  return OnRButtonDown(flags, x, y);
}

void CSampleEditor::OnMButtonUp(unsigned flags, int x, int y)
{
  OnRButtonUp(flags, x, y);
}
