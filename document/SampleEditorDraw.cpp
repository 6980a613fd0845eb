// The waveform painting of CSampleEditor: the whole picture of one document
// into the view's off-screen image, and the play cursor over it.
//
// The picture, in order: the sound's area and the area right of its last
// frame, the selection rectangle per channel lane, the grid (separators,
// centre and quarter lines), the waveform (per-column display peaks when
// zoomed out, joined samples when zoomed in), then the overlays: selection
// subdivisions, the first loop, the markers (SampleEditorMarkers.cpp), the
// horizontal markers and the volume automation (kept between paints as a
// layer, SampleEditorEnvelope.cpp). Every colour comes from the skin.
//
// Positions are computed in 64 bits or in floating point and clamped before
// they become pixel coordinates; a NaN or infinite sample is drawn clipped
// (NaN at the lane top, an infinity at the edge of its sign).

#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/DrawContext.h"
#include "document/SampleEditor.h"
#include "document/SampleEditorLabels.h"
#include "document/SkinObjects.h"
#include "document/SkinSettings.h"
#include "platform/Numbers.h"
#include "wave/Wave.h"

namespace {

// Pixel coordinate of a floating-point position: truncated toward zero and
// clamped; NaN reads as 0.
int ToPixel(double value)
{
  if (std::isnan(value))
    return 0;
  const double limit = CSampleEditor::kMaxCoordinate;
  return static_cast<int>(std::clamp(value, -limit, limit));
}

int ToPixel(int64_t value)
{
  return static_cast<int>(
      std::clamp<int64_t>(value, -CSampleEditor::kMaxCoordinate, CSampleEditor::kMaxCoordinate));
}

QString Latin(const std::string& text)
{
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A colour's components times 1.5, limited to 255 (the lit edge of an
// automation point) and that halved (its shaded edge).
QColor Lighter(const QColor& c)
{
  const auto up = [](int v) { return std::min(v * 3 / 2, 255); };
  return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

QColor Darker(const QColor& light)
{
  return QColor(light.red() / 2, light.green() / 2, light.blue() / 2);
}

} // namespace

namespace editorlabels {

std::string MarkerLabel(int index, const char* name)
{
  if (name && *name)
    return platform::FormatC("M%d: %s", index, name);
  return platform::FormatC("M%d", index);
}

std::string HorizontalMarkerLabel(double level, int ampZoom)
{
  const double relative = std::fabs(level) / std::max(ampZoom, 1);
  if (relative == 0.0 || std::isnan(relative))
    return "-inf";
  return platform::FormatC("%2.2f", 20.0 * std::log10(relative));
}

std::string AutomationLabel(double value)
{
  if (!(value > 0.0))
    return "-inf";
  return platform::FormatC("%2.2fdB", 20.0 * std::log10(2.0 * value));
}

} // namespace editorlabels

void CSampleEditor::Draw(QPainter& painter)
{
  if (!m_bRedraw)
    return;
  m_bRedraw = 0;
  if (!m_pWave || !m_pSkin)
    return;
  const CSkinObjects& skin = CSkinObjects::Of(*m_pSkin);
  CDrawContext dc(painter);
  dc.SelectFont(skin.m_Font);

  const int64_t frames = std::max(FrameCount(), 0);
  const int channels = std::min(ChannelCount(), static_cast<int>(kMaxLanes));
  const int width = std::max(m_nWidth, 0);
  const int height = std::max(m_nHeight, 0);
  const int64_t zoom = Zoom();

  // Auto-scroll while a drag holds the pointer beyond the view; every
  // repaint scrolls one more step, as UpdateDisplayPeaks sets the redraw
  // flag again.
  const int64_t scrollStep = zoom >= 1 ? static_cast<int64_t>(m_pSkin->m_nOutOfWaveSpeed) * zoom : int64_t{1};
  if (m_bScrollRight && m_nFirstFrame + GetVisibleFrameCount() < frames) {
    m_nFirstFrame = static_cast<int32_t>(std::clamp<int64_t>(m_nFirstFrame + scrollStep, 0, INT32_MAX));
    UpdateDisplayPeaks();
  }
  if (m_bScrollLeft) {
    m_nFirstFrame = static_cast<int32_t>(std::clamp<int64_t>(m_nFirstFrame - scrollStep, 0, INT32_MAX));
    UpdateDisplayPeaks();
  }
  DraggedEdgeFollowsPointer();
  const int64_t first = m_nFirstFrame;

  // The sound's area ends at its last frame when that is in view.
  int xEnd = width;
  if (first <= frames && frames <= first + GetVisibleFrameCount() + 1)
    xEnd = SampleToX(frames - 1);
  dc.FillRect(0, 0, xEnd, height, skin.m_brBackGroundSample);
  if (xEnd < width)
    dc.FillRect(std::max(xEnd, 0), 0, width, height, skin.m_brBackGround);

  LayoutLanes();

  const int64_t selLow = std::min(m_nSelStart.load(), m_nSelStop.load());
  const int64_t selHigh = std::max(m_nSelStart.load(), m_nSelStop.load());
  const int xs = std::clamp(SampleToX(selLow), 0, width);
  const int xe = std::clamp(SampleToX(selHigh), 0, width);

  for (int c = 0; c < channels; ++c) {
    const int t = m_lanes[c].nTop;
    const int h = m_lanes[c].nHeight;
    dc.FillRect(xs, t, xe, t + h,
                m_pWave->IsChannelEnabled(c) ? skin.m_brSelectionActive : skin.m_brSelectionInactive);
  }

  for (int c = 0; c < channels; ++c) {
    const int t = m_lanes[c].nTop;
    const int h = m_lanes[c].nHeight;
    const int centre = t + (2 * h) / 4;
    const int upper = t + h / 4;
    const int lower = t + (3 * h) / 4;
    const auto line = [&dc](int x0, int x1, int y) {
      dc.MoveTo(x0, y);
      dc.LineTo(x1, y);
    };
    if (xEnd > 0) {
      dc.SelectPen(skin.m_penGrid);
      if (c > 0)
        line(0, xEnd, t);
      line(0, xEnd, centre);
      dc.SelectPen(skin.m_penSubGrid);
      line(0, xEnd, upper);
      line(0, xEnd, lower);
    }
    if (xs != xe && m_pWave->IsChannelEnabled(c)) {
      dc.SelectPen(skin.m_penSelectedGrid);
      line(xs, xe, centre);
      line(xs, xe, upper);
      line(xs, xe, lower);
    }
    if (xEnd < width) {
      const int from = std::max(xEnd, 0);
      dc.SelectPen(skin.m_penGridBackGd);
      if (c > 0)
        line(from, width, t);
      line(from, width, centre);
      dc.SelectPen(skin.m_penSubGridBackGd);
      line(from, width, upper);
      line(from, width, lower);
    }
  }

  if (zoom < 0) {
    // Zoomed in: p pixels per frame, every sample joined to the next by a
    // line with a 3 by 3 square at each; a sample beyond the lane runs
    // along the lane's edge row.
    const int64_t p = -zoom;
    const float* samples = m_pWave->m_pSamples;
    // The stock white brush of a fresh device context fills the squares.
    dc.SelectBrush(QBrush(Qt::white));
    for (int c = 0; c < channels; ++c) {
      const int t = m_lanes[c].nTop;
      const int h = m_lanes[c].nHeight;
      const int half = h / 2;
      const int bottomRow = t + std::max(h - 1, 0);
      const double scale = h / 2.0 * m_nAmpZoom;
      const bool enabled = m_pWave->IsChannelEnabled(c);
      // The row of a sample: its offset v above the centre, truncated
      // toward zero, or the edge row when |v| reaches half the lane.
      const auto row = [&](float sample, bool& clipped) {
        const double v = std::isnan(sample) ? INFINITY : std::trunc(static_cast<double>(sample) * scale);
        clipped = true;
        if (v >= half)
          return t;
        if (v <= -half)
          return bottomRow;
        clipped = false;
        return t + half - static_cast<int>(v);
      };
      if (first < frames && first >= 0) {
        bool clipped = false;
        dc.MoveTo(0, row(samples[first * m_pWave->GetChannelCount() + c], clipped));
      }
      const int64_t columns = width / p + 2;
      int selectedPen = -1;
      for (int64_t k = 0; k < columns; ++k) {
        const int64_t X = k * p;
        const bool selected = enabled && xs < X && X <= xe;
        if (static_cast<int>(selected) != selectedPen) {
          dc.SelectPen(selected ? skin.m_penSampleSelected[c] : skin.m_penSample[c]);
          selectedPen = selected;
        }
        const int64_t f = first + k;
        if (f >= frames)
          break;
        if (f < 0)
          continue;
        bool clipped = false;
        const int y = row(samples[f * m_pWave->GetChannelCount() + c], clipped);
        const int x = ToPixel(X);
        if (!clipped)
          dc.Rectangle(x - 1, y - 1, x + 2, y + 2);
        dc.LineTo(x, y);
      }
    }
  } else if (m_pDisplayPeaks && m_nDisplayPeakCount > 0 && channels > 0) {
    // Zoomed out: one vertical line per column from the display peaks. The
    // peaks may have been built for another width or height; only the
    // columns they hold are read, and each is kept inside its lane.
    const int64_t held = m_nDisplayPeakCount / (2 * static_cast<int64_t>(channels));
    const int64_t columns = std::min<int64_t>(width, held);
    for (int c = 0; c < channels; ++c) {
      const int t = m_lanes[c].nTop;
      const int half = m_lanes[c].nHeight / 2;
      const int centre = t + half;
      const bool enabled = m_pWave->IsChannelEnabled(c);
      int selectedPen = -1;
      for (int64_t x = 0; x < columns && first + x * zoom < frames; ++x) {
        const bool selected = enabled && xs <= x && x < xe;
        if (static_cast<int>(selected) != selectedPen) {
          dc.SelectPen(selected ? skin.m_penSampleSelected[c] : skin.m_penSample[c]);
          selectedPen = selected;
        }
        const int16_t* pair = m_pDisplayPeaks + (x * channels + c) * 2;
        const int top = std::clamp<int>(pair[0], -half, half);
        const int bottom = std::clamp<int>(pair[1], -half, half);
        const int column = static_cast<int>(x);
        if (top == bottom) {
          dc.SetPixel(column, centre - top, dc.GetPen().color());
        } else {
          dc.MoveTo(column, centre - top);
          dc.LineTo(column, centre - bottom);
        }
      }
    }
  }

  DrawSelectionGridLines(dc);
  DrawLoopPoints(dc);
  DrawMarkers(dc);
  DrawHorizontalMarkers(dc);
  DrawVolumeAutomation(dc);
}

void CSampleEditor::DrawPlayCursor(QPainter& painter, int64_t frame) const
{
  if (!m_pSkin)
    return;
  CDrawContext dc(painter);
  dc.SelectPen(CSkinObjects::Of(*m_pSkin).m_penPlaybar);
  const int x = SampleToX(frame);
  if (x >= 0 && x <= m_nWidth) {
    dc.MoveTo(x, 0);
    dc.LineTo(x, m_nHeight);
  }
}

void CSampleEditor::DrawSelectionGridLines(CDrawContext& dc) const
{
  if (!m_pSkin || !m_pSkin->m_bSelectionGridLine || m_nSelStart == m_nSelStop)
    return;
  const int64_t n = std::clamp(m_pSkin->m_nSelectionGridLineNumber, 1, 1024);
  const int64_t start = m_nSelStart;
  const int64_t stop = m_nSelStop;
  const int64_t step = std::llabs(stop - start) / n;
  const int64_t base = std::min(start, stop);
  if (std::llabs(static_cast<int64_t>(SampleToX(start)) - SampleToX(stop)) <= 2 * n)
    return;
  dc.SelectPen(CSkinObjects::Of(*m_pSkin).m_penSelectedGrid);
  for (int64_t k = 1; k < n; ++k) {
    const int x = SampleToX(base + k * step);
    if (x >= 0 && x <= m_nWidth) {
      dc.MoveTo(x, 10);
      dc.LineTo(x, m_nHeight - 10);
    }
  }
}

void CSampleEditor::DrawLoopPoints(CDrawContext& dc) const
{
  if (!m_pWave || !m_pSkin || !m_pWave->m_Loops.HasLoops())
    return;
  dc.SelectPen(CSkinObjects::Of(*m_pSkin).m_penLoop);
  dc.SetBkColor(CDrawContext::Color(m_pSkin->m_crLoopTextBack));
  const struct {
    int64_t position;
    const char* label;
  } ends[] = {{static_cast<int64_t>(m_pWave->m_Loops.m_pLoops[0]->dwStart), "Loop start"},
              {static_cast<int64_t>(m_pWave->m_Loops.m_pLoops[0]->dwEnd), "Loop end"}};
  for (const auto& end : ends) {
    const int x = SampleToX(end.position);
    if (x >= 0 && x <= m_nWidth) {
      dc.MoveTo(x, 0);
      dc.LineTo(x, m_nHeight);
      dc.TextOut(x + 1, 1, QString::fromLatin1(end.label));
    }
  }
}

void CSampleEditor::DrawHorizontalMarkers(CDrawContext& dc) const
{
  if (!m_bShowHMarkers || !m_pWave || !m_pSkin)
    return;
  dc.SelectPen(CSkinObjects::Of(*m_pSkin).m_penMarker);
  dc.SetBkColor(CDrawContext::Color(m_pSkin->m_crMarkerTextBack));
  const int channels = std::min(ChannelCount(), static_cast<int>(kMaxLanes));
  for (int c = 0; c < channels; ++c) {
    const LaneInfo& lane = m_lanes[c];
    const double level = lane.fLevel;
    const int y = ToPixel(lane.nTop + (lane.nHeight / 2.0) * (1.0 - level));
    dc.MoveTo(0, y);
    dc.LineTo(m_nWidth, y);
    dc.TextOut(3, y + 1, Latin(editorlabels::HorizontalMarkerLabel(level, m_nAmpZoom)));
  }
}

void CSampleEditor::PaintVolumeAutomation(CDrawContext& dc) const
{
  if (!m_pWave || !m_pSkin)
    return;
  const CVolumeAutomation& automation = m_pWave->m_Automation;
  if (!automation.IsActive())
    return;
  const CSkinObjects& skin = CSkinObjects::Of(*m_pSkin);
  const int channels = std::min({ChannelCount(), automation.GetChannelCount(), static_cast<int>(kMaxLanes)});
  for (int c = 0; c < channels; ++c) {
    const int t = m_lanes[c].nTop;
    const int h = m_lanes[c].nHeight;
    const int count = automation.GetPointCount(c);
    const auto valueOf = [&](int k) {
      const float a = automation.GetPointValue(k, c);
      return std::isfinite(a) ? static_cast<double>(a) : 0.0;
    };
    const auto rowOf = [&](int k) { return ToPixel((1.0 - valueOf(k)) * h + t); };

    dc.SelectPen(skin.m_penVolumeAutomation[c]);
    for (int k = 0; k < count; ++k) {
      const int X = SampleToXClamped(automation.GetPointPosition(k, c));
      const int Y = rowOf(k);
      if (k == 0) {
        dc.MoveTo(X, Y);
        continue;
      }
      switch (automation.GetPointCurve(k - 1, c)) {
      case CVolumeAutomation::Linear:
        dc.LineTo(X, Y);
        break;
      case CVolumeAutomation::Smooth:
        SmoothLineTo(dc, X, Y);
        break;
      case CVolumeAutomation::Hold:
        dc.LineTo(X, rowOf(k - 1));
        dc.LineTo(X, Y);
        break;
      case CVolumeAutomation::Power:
        CurveLineTo(dc, X, Y);
        break;
      default:
        break;
      }
    }

    const QColor color = skin.m_penVolumeAutomation[c].color();
    const QColor light = Lighter(color);
    const QColor dark = Darker(light);
    for (int k = 0; k < count; ++k) {
      const int X = SampleToXClamped(automation.GetPointPosition(k, c));
      if (X < 0 || X > m_nWidth)
        continue;
      const double y = t + (1.0 - valueOf(k)) * h;
      const int top = ToPixel(y - 4.0);
      dc.FillSolidRect(X - 4, top, 8, 8, color);
      dc.Draw3dRect(X - 4, top, 8, 8, light, dark);
      if (m_bDragAutomPoint && c == m_nAutomChannel && k == m_nAutomPoint) {
        dc.SetBkColor(CDrawContext::Color(m_pSkin->m_crMarkerTextBack));
        dc.TextOut(X + 5, ToPixel(y + 5.0), Latin(editorlabels::AutomationLabel(valueOf(k))));
      }
    }
  }
}

namespace {

// The eased segments: one line per column from the current point (x0, y0)
// to (x1, y1), the height at each column given by ease(s) for s in 0..1.
// Columns left of the view are skipped; the loop ends at the right edge.
template <typename Ease> void EasedLineTo(CDrawContext& dc, int x1, int y1, int width, Ease ease)
{
  const QPoint from = dc.GetCurrentPosition();
  const int64_t x0 = from.x();
  const int64_t y0 = from.y();
  if (x0 < 0 && x1 < 0) {
    dc.MoveTo(x1, y1);
    return;
  }
  if (x0 == x1) {
    dc.LineTo(x1, y1);
    return;
  }
  const double span = static_cast<double>(x1 - x0);
  for (int64_t X = std::max<int64_t>(x0, 0); X <= x1 && X <= width; ++X) {
    const double s = static_cast<double>(X - x0) / span;
    dc.LineTo(static_cast<int>(X), ToPixel(y0 + ease(s) * static_cast<double>(y1 - y0)));
  }
}

} // namespace

void CSampleEditor::SmoothLineTo(CDrawContext& dc, int x, int y) const
{
  EasedLineTo(dc, x, y, m_nWidth, [](double s) { return (1.0 - std::cos(std::numbers::pi * s)) / 2.0; });
}

void CSampleEditor::CurveLineTo(CDrawContext& dc, int x, int y) const
{
  EasedLineTo(dc, x, y, m_nWidth, [](double s) { return s * s; });
}
