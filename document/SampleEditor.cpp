/*
 * Maps frames to pixel columns and back, and moves the cursor, the selection and the first visible
 * frame within the bound sound. Steps and widths are scaled through Zoom(), with one branch for
 * several frames per column and one for several columns per frame. A fast cursor step moves the
 * cursor, lets an empty selection follow, then scrolls if the cursor left the view.
 * UpdateDisplayPeaks has to come after the last change to the view, since it builds the columns
 * from it. Without a sound the frame count reads 0 and positions are limited to 0.
 */
#include "document/SampleEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

int32_t ClampToInt32(int64_t value)
{
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t ClampCoordinate(int64_t x)
{
  return static_cast<int32_t>(
      std::clamp<int64_t>(x, -CSampleEditor::kMaxCoordinate, CSampleEditor::kMaxCoordinate));
}

} // namespace

CSampleEditor::CSampleEditor() = default;

CSampleEditor::~CSampleEditor()
{
  // The tables come from malloc, so they need free and not delete[]; null is accepted when none
  // was built. The wave and the skin are not owned and stay alone.
  std::free(m_pPeak1);
  std::free(m_pPeak2);
  std::free(m_pDisplayPeaks);
  m_pPeak1 = nullptr;
  m_pPeak2 = nullptr;
  m_pDisplayPeaks = nullptr;
  m_nPeak1Size = 0;
  m_nPeak2Size = 0;
  m_nDisplayPeakCount = 0;
}

// Stores the size only. The lanes and display peaks still fit the old size until
// UpdateDisplayPeaks runs.
void CSampleEditor::SetClientRect(const EditorRect& rect)
{
  m_nWidth = std::max(rect.right, 0);
  m_nHeight = std::max(rect.bottom, 0);
}

int CSampleEditor::FrameCount() const
{
  return m_pWave ? m_pWave->GetFrameCount() : 0;
}

int CSampleEditor::ChannelCount() const
{
  return m_pWave ? m_pWave->GetChannelCount() : 0;
}

int CSampleEditor::BlockSize1() const
{
  return m_pSkin && m_pSkin->m_nPeakBlockSize1 > 0 ? m_pSkin->m_nPeakBlockSize1
                                                   : CSkinSettings::kPeakBlockSize;
}

int CSampleEditor::BlockSize2() const
{
  return m_pSkin && m_pSkin->m_nPeakBlockSize2 > 0 ? m_pSkin->m_nPeakBlockSize2
                                                   : CSkinSettings::kPeakBlockSize;
}

// --- Coordinates -------------------------------------------------------------

int CSampleEditor::SampleToX(int64_t frame) const
{
  const int64_t offset = frame - m_nFirstFrame;
  // The division truncates toward zero: at zoom 4 with first frame 100, frame 110 gives 10 / 4 =
  // 2, and frame 98 gives -2 / 4 = 0, the same column as frame 100.
  if (Zoom() >= 1)
    return ClampCoordinate(offset / Zoom());
  // Zoomed in every frame is at least one column wide, so an offset beyond
  // the coordinate range stays beyond it; clamping first keeps the product
  // inside 64 bits.
  return ClampCoordinate(std::clamp<int64_t>(offset, -kMaxCoordinate, kMaxCoordinate) *
                         -static_cast<int64_t>(Zoom()));
}

int CSampleEditor::SampleToXClamped(int64_t frame) const
{
  if (Zoom() < 1) {
    const int64_t offset = frame - m_nFirstFrame;
    if (offset > kClampedSpan)
      return kClampedSpan;
    if (offset < -kClampedSpan)
      return -kClampedSpan;
  }
  return SampleToX(frame);
}

int CSampleEditor::XToSample(int64_t x) const
{
  // Limited first, so the product below stays small enough: 2^30 columns times the largest zoom
  // 2^22 is 2^52.
  x = std::clamp<int64_t>(x, -kMaxCoordinate, kMaxCoordinate);
  // Zoomed in, the half added before truncation rounds to the nearest frame: at zoom -4, column 9
  // gives 2.25 + 0.5, so 2, and column 10 gives 2.5 + 0.5, so 3.
  int64_t offset;
  if (Zoom() >= 1)
    offset = x * Zoom();
  else
    offset = static_cast<int64_t>(static_cast<double>(x) / Zoom() * -1.0 + 0.5);
  // The lower limit must come last: without frames the upper limit is -1, and only the final max
  // brings the result back to 0.
  int64_t frame = offset + m_nFirstFrame;
  frame = std::min<int64_t>(frame, static_cast<int64_t>(FrameCount()) - 1);
  return static_cast<int>(std::max<int64_t>(frame, 0));
}

// Zoomed in, a partly visible frame is not counted: width 800 at zoom -64 gives 12.
int64_t CSampleEditor::GetVisibleFrameCount() const
{
  if (Zoom() >= 1)
    return static_cast<int64_t>(m_nWidth) * Zoom();
  return m_nWidth / -static_cast<int64_t>(Zoom());
}

// --- Cursor ------------------------------------------------------------------

int CSampleEditor::SetCursorPosition(int64_t frame)
{
  frame = std::min<int64_t>(frame, static_cast<int64_t>(FrameCount()) - 1);
  const int32_t cursor = static_cast<int32_t>(std::max<int64_t>(frame, 0));
  // Stored once, already limited, so the other thread does not read an intermediate value.
  m_nCursor = cursor;
  return cursor;
}

// Equal ends mean a mere caret, which goes along; a real selection keeps its ends. Call it after
// the cursor has moved. The load() is needed because one atomic cannot be assigned from another.
void CSampleEditor::CaretFollowsCursor()
{
  if (m_nSelStart == m_nSelStop) {
    m_nSelStart = m_nCursor.load();
    m_nSelStop = m_nCursor.load();
  }
}

void CSampleEditor::CursorLeft()
{
  const int64_t cursor = m_nCursor;
  // A step that would pass frame 0 is dropped, not shortened: at zoom 256 a cursor at 100 stays
  // there. CursorLeftFast goes to 0 instead.
  if (Zoom() >= 1) {
    if (cursor - Zoom() >= 0)
      m_nCursor = static_cast<int32_t>(cursor - Zoom());
  } else if (cursor > 0) {
    m_nCursor = static_cast<int32_t>(cursor - 1);
  }
  CaretFollowsCursor();
}

void CSampleEditor::CursorRight()
{
  const int64_t target = static_cast<int64_t>(m_nCursor) + (Zoom() >= 1 ? Zoom() : 1);
  if (target < FrameCount())
    m_nCursor = static_cast<int32_t>(target);
  CaretFollowsCursor();
}

void CSampleEditor::CursorLeftFast()
{
  const int64_t cursor = m_nCursor;
  if (Zoom() >= 1) {
    const int64_t step = static_cast<int64_t>(Zoom()) * 20;
    if (cursor - step >= 0)
      m_nCursor = static_cast<int32_t>(cursor - step);
    else
      SetCursorPosition(0);
  } else if (cursor < 21) {
    SetCursorPosition(0);
  } else {
    m_nCursor = static_cast<int32_t>(cursor - 20);
  }
  CaretFollowsCursor();
  if (m_nCursor < m_nFirstFrame) {
    // Leaves the cursor 19 steps inside the view unless frame 0 is nearer: at zoom 4 a cursor at
    // 920 gives 920 - 76 = 844 and appears in column 19.
    const int64_t back = Zoom() >= 1 ? static_cast<int64_t>(Zoom()) * 19 : 19;
    m_nFirstFrame = ClampToInt32(std::max<int64_t>(static_cast<int64_t>(m_nCursor) - back, 0));
    UpdateDisplayPeaks();
  }
}

void CSampleEditor::CursorRightFast()
{
  // At zoom 16 this is 320 frames; zoomed in it is 20 frames, however many columns each one takes.
  const int64_t step = Zoom() >= 1 ? static_cast<int64_t>(Zoom()) * 20 : 20;
  const int64_t frames = FrameCount();
  if (m_nCursor + step >= frames)
    SetCursorPosition(frames - 1);
  else
    m_nCursor = static_cast<int32_t>(m_nCursor + step);
  CaretFollowsCursor();
  if (SampleToX(m_nCursor) > m_nWidth) {
    m_nFirstFrame = ClampToInt32(m_nFirstFrame + step);
    UpdateDisplayPeaks();
  }
}

void CSampleEditor::CursorToStart()
{
  m_nCursor = 0;
  m_nFirstFrame = 0;
  m_nSelStart = 0;
  m_nSelStop = 0;
  UpdateDisplayPeaks();
}

void CSampleEditor::CursorToEnd()
{
  const int64_t frames = FrameCount();
  // A sound without frames has its end at 0 too: no position goes below it.
  const int32_t last = static_cast<int32_t>(std::max<int64_t>(frames - 1, 0));
  m_nCursor = last;
  m_nSelStart = last;
  m_nSelStop = last;
  const int64_t halfColumns = m_nWidth / 2;
  // Half the view in frames, which puts the sound's end mid-view: 48000 frames at width 800 and
  // zoom 16 give 400 x 16 = 6400 and a first frame of 41600. When half the view holds the whole
  // sound, the first frame is left alone.
  const int64_t half = Zoom() >= 1 ? halfColumns * Zoom() : halfColumns / -static_cast<int64_t>(Zoom());
  if (half < frames) {
    m_nFirstFrame = static_cast<int32_t>(frames - half);
    UpdateDisplayPeaks();
  }
}

bool CSampleEditor::CursorToNextMarker()
{
  int position = 0;
  int index = 0;
  if (!m_pWave || !m_pWave->m_Markers.FindNext(m_nCursor, position, index))
    return false;
  SetCursorPosition(position);
  CenterOnCursor();
  return true;
}

bool CSampleEditor::CursorToPreviousMarker()
{
  int position = 0;
  int index = 0;
  if (!m_pWave || !m_pWave->m_Markers.FindPrevious(m_nCursor, position, index))
    return false;
  SetCursorPosition(position);
  CenterOnCursor();
  return true;
}

bool CSampleEditor::CursorToLoopStart()
{
  if (!m_pWave || !m_pWave->m_Loops.HasLoops())
    return false;
  SetCursorPosition(m_pWave->m_Loops.GetLoopStart(0));
  CenterOnCursor();
  return true;
}

bool CSampleEditor::CursorToLoopEnd()
{
  if (!m_pWave || !m_pWave->m_Loops.HasLoops())
    return false;
  SetCursorPosition(m_pWave->m_Loops.GetLoopEnd(0));
  CenterOnCursor();
  return true;
}

void CSampleEditor::CenterOnCursor()
{
  const int32_t before = m_nFirstFrame;
  const int64_t halfColumns = m_nWidth / 2;
  const int64_t cursor = m_nCursor;
  if (Zoom() < 1) {
    const int64_t first = cursor - halfColumns / -static_cast<int64_t>(Zoom());
    m_nFirstFrame = first >= 0 ? static_cast<int32_t>(first) : 0;
  } else {
    const int64_t first = cursor - halfColumns * Zoom();
    // Dividing and multiplying back rounds down to a multiple of the zoom: cursor 10005 at width
    // 800 and zoom 16 gives 3605, then 225 x 16 = 3600.
    m_nFirstFrame = first >= 0 ? static_cast<int32_t>(first / Zoom() * Zoom()) : 0;
  }
  if (m_nFirstFrame != before)
    UpdateDisplayPeaks();
}

// --- Selection ---------------------------------------------------------------

void CSampleEditor::NormalizeSelection()
{
  // Both ends are read before either is written, or the second store would copy the end just
  // overwritten.
  const int32_t start = m_nSelStart;
  const int32_t stop = m_nSelStop;
  if (start > stop) {
    m_nSelStart = stop;
    m_nSelStop = start;
  }
}

void CSampleEditor::SelectAll()
{
  m_nSelStart = 0;
  m_nSelStop = std::max(FrameCount() - 1, 0);
  m_bRedraw = 1;
}

void CSampleEditor::ScaleSelection(int mode, float factor)
{
  // A factor of 0, a negative or a non-finite one has no sensible result
  // and would make the length conversion undefined.
  if ((mode != 0 && mode != 1) || !std::isfinite(factor) || factor <= 0.0f)
    return;
  NormalizeSelection();
  const int64_t start = m_nSelStart;
  const int64_t length = static_cast<int64_t>(m_nSelStop) - start;
  int64_t stop;
  // Both modes keep the start and move the stop. From 100 to 300, mode 0 with factor 1.5 turns
  // length 200 into 300 and the stop into 400; mode 1 with factor 2 gives length 100 and stop 200.
  // An empty selection gets length 1 in mode 0 and is left alone in mode 1.
  if (mode == 0) {
    const double scaled = length == 0 ? 1.0 : std::trunc(static_cast<double>(length) * factor);
    // Capped while still a double, because converting a value too large for the integer type is
    // undefined.
    stop = start + static_cast<int64_t>(std::min(scaled, static_cast<double>(INT32_MAX)));
    stop = std::min<int64_t>(stop, static_cast<int64_t>(FrameCount()) - 1);
  } else {
    if (length == 0)
      return;
    const double scaled = std::trunc(static_cast<double>(length) / factor);
    stop = start + static_cast<int64_t>(std::min(scaled, static_cast<double>(INT32_MAX)));
  }
  // A divisor below 1 lengthens the selection: it stops at the last frame
  // as a lengthening does.
  stop = std::max<int64_t>(std::min<int64_t>(stop, static_cast<int64_t>(FrameCount()) - 1), 0);
  m_nSelStop = ClampToInt32(stop);
  SetCursorPosition(m_nSelStop);
  UpdateDisplayPeaks();
}

void CSampleEditor::SelectToEdge(int mode)
{
  NormalizeSelection();
  // The cursor marks the moving edge and the other one stays. For 100 to 300 with the cursor on
  // 300, the stop drops to 100 and the result is 0 to 100; with the cursor on 100 it is 0 to 300.
  // A cursor on neither edge counts as on the start here, on the stop in mode 1.
  if (mode == 0) {
    if (m_nCursor != m_nSelStart && m_nCursor != m_nSelStop)
      m_nCursor = m_nSelStart.load();
    if (m_nCursor == m_nSelStop)
      m_nSelStop = m_nSelStart.load();
    m_nSelStart = 0;
    m_nCursor = 0;
  } else if (mode == 1) {
    if (m_nCursor != m_nSelStart && m_nCursor != m_nSelStop)
      m_nCursor = m_nSelStop.load();
    if (m_nCursor == m_nSelStart)
      m_nSelStart = m_nSelStop.load();
    m_nSelStop = std::max(FrameCount() - 1, 0);
    m_nCursor = m_nSelStop.load();
  }
  UpdateDisplayPeaks();
}

void CSampleEditor::ExtendSelectionRight()
{
  m_bRedraw = 1;
  const int64_t last = static_cast<int64_t>(FrameCount()) - 1;
  if (last < 0)
    return;
  const int64_t cursor = m_nCursor;
  int64_t target;
  if (Zoom() >= 1) {
    target = std::min<int64_t>(cursor + Zoom(), last);
  } else {
    if (cursor >= last)
      return;
    target = cursor + 1;
  }
  const int32_t to = static_cast<int32_t>(target);
  // The empty case comes first, as both edges would match the cursor. Otherwise the edge under the
  // cursor moves and may pass the other: 100 to 103 with the cursor on 100 at zoom 16 becomes
  // start 116, stop 103, until NormalizeSelection swaps them.
  if (m_nSelStart == m_nSelStop) {
    m_nSelStop = to;
    m_nCursor = to;
  } else if (m_nSelStart != cursor && m_nSelStop == cursor) {
    m_nSelStop = to;
    m_nCursor = to;
  } else if (m_nSelStart == cursor) {
    m_nSelStart = to;
    m_nCursor = to;
  }
}

void CSampleEditor::ExtendSelectionLeft()
{
  m_bRedraw = 1;
  const int64_t cursor = m_nCursor;
  const int64_t target = cursor - (Zoom() >= 1 ? Zoom() : 1);
  // A step past frame 0 is dropped, not shortened: a cursor at 10 stays there at zoom 16.
  if (target < 0)
    return;
  const int32_t to = static_cast<int32_t>(target);
  if (m_nSelStart == m_nSelStop) {
    m_nSelStart = to;
    m_nCursor = to;
  } else if (m_nSelStart != cursor && m_nSelStop == cursor) {
    m_nSelStop = to;
    m_nCursor = to;
  } else if (m_nSelStart == cursor) {
    m_nSelStart = to;
    m_nCursor = to;
  }
}
