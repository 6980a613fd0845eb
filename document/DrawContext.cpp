#include "document/DrawContext.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <cmath>

namespace {

// Lines whose ends stay within this many pixels of the device are handed to
// the painter as they are; anything further out is clipped first.
constexpr int kClipMargin = 4096;

// Liang-Barsky: clips the segment to [xmin, xmax] x [ymin, ymax]; false
// when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin, double xmax,
                 double ymax)
{
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  double t0 = 0.0;
  double t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0)
        return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1)
      return false;
  }
  const double sx = x0;
  const double sy = y0;
  x0 = sx + t0 * dx;
  y0 = sy + t0 * dy;
  x1 = sx + t1 * dx;
  y1 = sy + t1 * dy;
  return true;
}

} // namespace

CDrawContext::CDrawContext(QPainter& painter)
    : m_Painter(painter), m_Pen(SolidPen(Qt::black)), m_Font(painter.font()),
      m_Metrics(painter.font(), painter.device())
{
  m_Painter.setRenderHint(QPainter::Antialiasing, false);
  if (const QPaintDevice* device = painter.device()) {
    m_nDeviceWidth = device->width();
    m_nDeviceHeight = device->height();
  }
}

QColor CDrawContext::Color(uint32_t colorref)
{
  return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                static_cast<int>((colorref >> 16) & 0xFF));
}

QPen CDrawContext::SolidPen(const QColor& color, int width)
{
  QPen pen(color);
  if (width <= 1) {
    // A cosmetic flat-capped pen leaves out a line's last pixel.
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
  } else {
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

QPen CDrawContext::DottedPen(const QColor& color)
{
  QPen pen = SolidPen(color, 1);
  pen.setDashPattern({3.0, 3.0});
  return pen;
}

void CDrawContext::SelectPen(const QPen& pen)
{
  m_Pen = pen;
  m_bPenApplied = false;
}

void CDrawContext::SelectFont(const QFont& font)
{
  m_Font = font;
  m_Metrics = QFontMetrics(font, m_Painter.device());
}

void CDrawContext::SetBkColor(const QColor& color)
{
  m_BkColor = color;
  m_bBackgroundApplied = false;
}

void CDrawContext::SetBkMode(BkMode mode)
{
  m_BkMode = mode;
  m_bBackgroundApplied = false;
}

void CDrawContext::ApplyPen()
{
  if (!m_bPenApplied) {
    m_Painter.setPen(m_Pen);
    m_bPenApplied = true;
  }
}

void CDrawContext::ApplyBackground()
{
  if (!m_bBackgroundApplied) {
    m_Painter.setBackgroundMode(m_BkMode == kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_Painter.setBackground(QBrush(m_BkColor));
    m_bBackgroundApplied = true;
  }
}

bool CDrawContext::ClipToDevice(QPoint& a, QPoint& b) const
{
  const auto far = [this](const QPoint& p) {
    return p.x() < -kClipMargin || p.y() < -kClipMargin || p.x() > m_nDeviceWidth + kClipMargin ||
           p.y() > m_nDeviceHeight + kClipMargin;
  };
  if (!far(a) && !far(b))
    return true;
  double x0 = a.x();
  double y0 = a.y();
  double x1 = b.x();
  double y1 = b.y();
  // One pixel beyond each edge, so that the excluded end pixel of a
  // clipped line is never a visible one.
  if (!ClipSegment(x0, y0, x1, y1, -1.0, -1.0, m_nDeviceWidth, m_nDeviceHeight))
    return false;
  a = QPoint(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)));
  b = QPoint(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
  return a != b;
}

void CDrawContext::LineTo(int x, int y)
{
  const QPoint from = m_Current;
  m_Current = QPoint(x, y);
  if (m_Pen.style() == Qt::NoPen || from == m_Current)
    return;
  QPoint a = from;
  QPoint b = m_Current;
  if (!ClipToDevice(a, b))
    return;
  if (m_Pen.width() > 1) {
    // A wide pen is drawn by the painter; its ends are round, so the
    // end-pixel rule does not apply.
    ApplyPen();
    ApplyBackground();
    m_Painter.drawLine(a, b);
    return;
  }
  RasterizeLine(a, b);
}

void CDrawContext::VerticalLines(std::span<const int> columns, int y0, int y1)
{
  size_t i = 0;
  while (i < columns.size()) {
    size_t j = i + 1;
    while (j < columns.size() && columns[j] == columns[j - 1] + 1)
      ++j;
    const int first = columns[i];
    const int last = columns[j - 1];
    // Inside the device every column of the block clips alike (only its
    // rows can be far out), and a thin pen's pixels are the same in each.
    if (j - i > 1 && first >= 0 && last < m_nDeviceWidth && m_Pen.width() <= 1) {
      m_Current = QPoint(last, y1);
      QPoint a(first, y0);
      QPoint b(first, y1);
      if (m_Pen.style() != Qt::NoPen && a != b && ClipToDevice(a, b))
        RasterizeLine(a, b, static_cast<int>(j - i));
    } else {
      for (size_t k = i; k < j; ++k) {
        MoveTo(columns[k], y0);
        LineTo(columns[k], y1);
      }
    }
    i = j;
  }
}

void CDrawContext::RasterizeLine(const QPoint& a, const QPoint& b, int columns)
{
  // Bresenham from a towards b, b itself left out, whatever the direction
  // (the painter's own thin lines leave out the lower end instead). Pixels
  // are gathered into runs along the major axis, each filled at once; a
  // dashed pen switches between its colour and, when the background is
  // opaque, the background colour in the gaps.
  const QList<qreal> dashes = m_Pen.style() == Qt::SolidLine ? QList<qreal>() : m_Pen.dashPattern();
  qsizetype dash = 0;
  int dashLeft = dashes.isEmpty() ? 0 : std::max(1, static_cast<int>(dashes[0]));
  const bool opaque = m_BkMode == kOpaque;
  const QColor ink = m_Pen.color();

  const int dx = std::abs(b.x() - a.x());
  const int dy = std::abs(b.y() - a.y());
  const int sx = b.x() > a.x() ? 1 : -1;
  const int sy = b.y() > a.y() ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int steps = xMajor ? dx : dy;

  // The run being gathered: its first pixel, length and colour (-1 none).
  int runX = 0;
  int runY = 0;
  int runLength = 0;
  int runColor = -1;
  const auto flush = [&] {
    if (runLength > 0 && runColor >= 0) {
      const QColor& color = runColor == 1 ? ink : m_BkColor;
      const int left = xMajor && sx < 0 ? runX - runLength + 1 : runX;
      const int top = !xMajor && sy < 0 ? runY - runLength + 1 : runY;
      m_Painter.fillRect(QRect(left, top, xMajor ? runLength : columns, xMajor ? 1 : runLength), color);
    }
    runLength = 0;
  };

  int px = a.x();
  int py = a.y();
  int error = (xMajor ? dx : dy) / 2;
  for (int i = 0; i < steps; ++i) {
    int color = 1;
    if (!dashes.isEmpty()) {
      const bool on = dash % 2 == 0;
      color = on ? 1 : (opaque ? 0 : -1);
      if (--dashLeft == 0) {
        dash = (dash + 1) % dashes.size();
        dashLeft = std::max(1, static_cast<int>(dashes[dash]));
      }
    }
    const bool continues =
        runLength > 0 && color == runColor &&
        (xMajor ? py == runY && px == runX + sx * runLength : px == runX && py == runY + sy * runLength);
    if (!continues) {
      flush();
      runX = px;
      runY = py;
      runColor = color;
    }
    ++runLength;
    // Step along the major axis, and along the minor one when the error
    // says so.
    if (xMajor) {
      px += sx;
      error -= dy;
      if (error < 0) {
        py += sy;
        error += dx;
      }
    } else {
      py += sy;
      error -= dx;
      if (error < 0) {
        px += sx;
        error += dy;
      }
    }
  }
  flush();
}

void CDrawContext::FillRect(int left, int top, int right, int bottom, const QBrush& brush)
{
  if (right <= left || bottom <= top || brush.style() == Qt::NoBrush)
    return;
  // Clamp to the device (plus a margin) so that widths stay in range.
  const int64_t l = std::max<int64_t>(left, -1);
  const int64_t t = std::max<int64_t>(top, -1);
  const int64_t r = std::min<int64_t>(right, static_cast<int64_t>(m_nDeviceWidth) + 1);
  const int64_t b = std::min<int64_t>(bottom, static_cast<int64_t>(m_nDeviceHeight) + 1);
  if (r <= l || b <= t)
    return;
  m_Painter.fillRect(
      QRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)),
      brush);
}

void CDrawContext::FillSolidRect(int x, int y, int cx, int cy, const QColor& color)
{
  FillRect(x, y, static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(x) + cx, INT32_MIN, INT32_MAX)),
           static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(y) + cy, INT32_MIN, INT32_MAX)),
           QBrush(color));
}

void CDrawContext::Rectangle(int left, int top, int right, int bottom)
{
  if (right <= left || bottom <= top)
    return;
  if (m_Pen.style() != Qt::NoPen) {
    const QBrush edge(m_Pen.color());
    FillRect(left, top, right, top + 1, edge);
    FillRect(left, bottom - 1, right, bottom, edge);
    FillRect(left, top, left + 1, bottom, edge);
    FillRect(right - 1, top, right, bottom, edge);
    FillRect(left + 1, top + 1, right - 1, bottom - 1, m_Brush);
  } else {
    FillRect(left, top, right, bottom, m_Brush);
  }
}

void CDrawContext::SetPixel(int x, int y, const QColor& color)
{
  FillRect(x, y, x + 1, y + 1, QBrush(color));
}

void CDrawContext::Draw3dRect(int x, int y, int cx, int cy, const QColor& topLeft, const QColor& bottomRight)
{
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
  FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

QSize CDrawContext::GetTextExtent(const QString& text) const
{
  return QSize(m_Metrics.horizontalAdvance(text), m_Metrics.height());
}

void CDrawContext::TextOut(int x, int y, const QString& text)
{
  if (text.isEmpty())
    return;
  PrepareText(x, y, m_BkMode == kOpaque ? GetTextExtent(text) : QSize());
  m_Painter.drawText(x, y + m_Metrics.ascent(), text);
}

void CDrawContext::PrepareText(int x, int y, const QSize& extent)
{
  if (m_BkMode == kOpaque)
    FillSolidRect(x, y, extent.width(), extent.height(), m_BkColor);
  m_Painter.setFont(m_Font);
  m_Painter.setPen(m_TextColor);
  m_Painter.setBackgroundMode(Qt::TransparentMode);
  m_bPenApplied = false;
  m_bBackgroundApplied = false;
}

void CDrawContext::TextOut(int x, int y, const QStaticText& text, const QSize& extent)
{
  if (text.text().isEmpty())
    return;
  PrepareText(x, y, extent);
  // The painter puts a laid-out line's baseline at its top plus the font's
  // unrounded ascent; drawText's baseline is at the rounded one.
  const qreal ascent = QFontMetricsF(m_Font, m_Painter.device()).ascent();
  m_Painter.drawStaticText(QPointF(x, y + m_Metrics.ascent() - ascent), text);
}
