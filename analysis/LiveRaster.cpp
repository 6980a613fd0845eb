#include "analysis/LiveRaster.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace live {

namespace {

// Coordinates far outside any image are pulled in first so that the
// line's arithmetic stays in range; the slope changes only for lines that
// are clipped away anyway.
int Coordinate(double v)
{
  if (!std::isfinite(v))
    return 0;
  return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

// Cohen-Sutherland against [-1, w] × [-1, h] on doubles: a pixel of the
// line lies within half a pixel of the exact line, so the part of the exact
// line inside this wider box holds every visible pixel.
int Outcode(double x, double y, int w, int h)
{
  int code = 0;
  if (x < -1)
    code |= 1;
  else if (x > w)
    code |= 2;
  if (y < -1)
    code |= 4;
  else if (y > h)
    code |= 8;
  return code;
}

} // namespace

uint32_t ImagePixel(uint32_t colorref)
{
  return 0xFF000000u | ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

void SetPixel(QImage& image, int x, int y, uint32_t colorref)
{
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
    return;
  reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = ImagePixel(colorref);
}

void Fill(QImage& image, uint32_t colorref)
{
  const uint32_t v = ImagePixel(colorref);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    std::fill(row, row + image.width(), v);
  }
}

void DrawLine(QImage& image, int x0, int y0, int x1, int y1, uint32_t colorref)
{
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0 || (x0 == x1 && y0 == y1))
    return;
  const uint32_t value = ImagePixel(colorref);
  uchar* bits = image.bits();
  const qsizetype pitch = image.bytesPerLine();
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  const bool xMajor = dx >= dy;
  int steps = xMajor ? dx : dy;
  int x = x0, y = y0;
  int error = (xMajor ? dx : dy) / 2;
  // A line that starts outside is walked to its first pixel inside by
  // whole steps (the same pixels as drawing it whole); one that never
  // enters is skipped.
  double cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
  int c0 = Outcode(cx0, cy0, w, h), c1 = Outcode(cx1, cy1, w, h);
  while (c0 | c1) {
    if (c0 & c1)
      return;
    const int c = c0 ? c0 : c1;
    double nx = 0, ny = 0;
    if (c & 8) {
      nx = cx0 + (cx1 - cx0) * (h - cy0) / (cy1 - cy0);
      ny = h;
    } else if (c & 4) {
      nx = cx0 + (cx1 - cx0) * (-1 - cy0) / (cy1 - cy0);
      ny = -1;
    } else if (c & 2) {
      ny = cy0 + (cy1 - cy0) * (w - cx0) / (cx1 - cx0);
      nx = w;
    } else {
      ny = cy0 + (cy1 - cy0) * (-1 - cx0) / (cx1 - cx0);
      nx = -1;
    }
    if (c == c0) {
      cx0 = nx;
      cy0 = ny;
      c0 = Outcode(cx0, cy0, w, h);
    } else {
      cx1 = nx;
      cy1 = ny;
      c1 = Outcode(cx1, cy1, w, h);
    }
  }
  // Steps along the major axis from the start to the first and past the
  // last visible point (with a pixel of margin for the rounding).
  const double major0 = xMajor ? std::abs(cx0 - x0) : std::abs(cy0 - y0);
  const double major1 = xMajor ? std::abs(cx1 - x0) : std::abs(cy1 - y0);
  const int first = std::max(0, static_cast<int>(std::min(major0, major1)) - 1);
  const int last = std::min(steps, static_cast<int>(std::max(major0, major1)) + 2);
  if (first > 0) {
    // Advance the error term by first steps at once.
    const long long minor = xMajor ? dy : dx;
    const long long major = xMajor ? dx : dy;
    const long long total = static_cast<long long>(error) - minor * first;
    // Number of minor steps taken: how many times error went below 0.
    long long minorSteps = 0;
    if (total < 0)
      minorSteps = (-total + major - 1) / major;
    error = static_cast<int>(total + minorSteps * major);
    if (xMajor) {
      x += sx * first;
      y += sy * static_cast<int>(minorSteps);
    } else {
      y += sy * first;
      x += sx * static_cast<int>(minorSteps);
    }
  }
  steps = last;
  for (int i = first; i < steps; ++i) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(w) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(h))
      reinterpret_cast<uint32_t*>(bits + y * pitch)[x] = value;
    if (xMajor) {
      x += sx;
      error -= dy;
      if (error < 0) {
        y += sy;
        error += dx;
      }
    } else {
      y += sy;
      error -= dx;
      if (error < 0) {
        x += sx;
        error += dy;
      }
    }
  }
}

void DrawPicture(QImage& image, const LivePicture& picture)
{
  for (const LiveLine& line : picture.lines)
    DrawLine(image, Coordinate(line.from.x), Coordinate(line.from.y), Coordinate(line.to.x),
             Coordinate(line.to.y), line.colour);
  for (const LivePolyline& poly : picture.polylines)
    for (size_t i = 1; i < poly.points.size(); ++i)
      DrawLine(image, Coordinate(poly.points[i - 1].x), Coordinate(poly.points[i - 1].y),
               Coordinate(poly.points[i].x), Coordinate(poly.points[i].y), poly.colour);
  for (const LivePixel& pixel : picture.pixels)
    SetPixel(image, pixel.x, pixel.y, pixel.colour);
}

} // namespace live
