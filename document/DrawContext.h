#pragma once

// CDrawContext: a device context of our own over a QPainter. It keeps the
// state the painting code is written against: a current point for MoveTo
// and LineTo, a selected pen, brush and font, a background colour and mode
// (used behind text and in the gaps of dotted pens) and a text colour; and
// it draws by the pixel rules that code relies on:
// - a line covers its start pixel and not its end pixel (width-1 pens);
// - a filled rectangle covers [left, right) x [top, bottom);
// - Rectangle outlines [left, right) x [top, bottom) with the pen and fills
//   the inside with the brush;
// - text is placed by its top-left corner, and in opaque mode its whole cell
//   (advance x line height) is first filled with the background colour.
// Antialiasing is off. A fresh context holds what a fresh memory device
// context holds: a black pen of width 1, a white brush, a white opaque
// background and black text.
//
// Coordinates are ints; a line whose ends lie far outside the device is
// clipped to it first, so that huge positions (frames far outside the view)
// cannot overflow the painter's fixed-point rasterizer.
//
// Thread: UI only.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <span>

class QPainter;
class QStaticText;

class CDrawContext {
public:
  enum BkMode { kTransparent = 1, kOpaque = 2 };

  explicit CDrawContext(QPainter& painter);
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  QPainter& Painter() { return m_Painter; }

  // A colour given as 0x00BBGGRR.
  static QColor Color(uint32_t colorref);
  // The pens of the painting code: a solid pen (width 1 keeps the
  // end-exclusive rule; wider pens have round ends) and the dotted pen,
  // three pixels on and three off.
  static QPen SolidPen(const QColor& color, int width = 1);
  static QPen DottedPen(const QColor& color);

  // --- Selected objects and state -----------------------------------------
  void SelectPen(const QPen& pen);
  const QPen& GetPen() const { return m_Pen; }
  void SelectBrush(const QBrush& brush) { m_Brush = brush; }
  void SelectFont(const QFont& font);
  const QFont& GetFont() const { return m_Font; }
  void SetBkColor(const QColor& color);
  void SetBkMode(BkMode mode);
  void SetTextColor(const QColor& color) { m_TextColor = color; }
  const QColor& GetBkColor() const { return m_BkColor; }
  BkMode GetBkMode() const { return m_BkMode; }

  // --- Lines --------------------------------------------------------------
  void MoveTo(int x, int y) { m_Current = QPoint(x, y); }
  // From the current point to (x, y) with the selected pen, end pixel
  // excluded; (x, y) becomes the current point.
  void LineTo(int x, int y);
  QPoint GetCurrentPosition() const { return m_Current; }
  // The same pixels as MoveTo(x, y0) and LineTo(x, y1) for each x of
  // columns (ascending, no repeats), in that order; the current point ends
  // at the last one's (x, y1). A block of neighbouring columns inside the
  // device is filled as one: one rectangle per dash instead of one per
  // dash and column.
  void VerticalLines(std::span<const int> columns, int y0, int y1);

  // --- Areas ----------------------------------------------------------------
  // [left, right) x [top, bottom); nothing when empty or inverted.
  void FillRect(int left, int top, int right, int bottom, const QBrush& brush);
  void FillSolidRect(int x, int y, int cx, int cy, const QColor& color);
  void Rectangle(int left, int top, int right, int bottom);
  void SetPixel(int x, int y, const QColor& color);
  // A one-pixel frame inside (x, y, cx, cy): top and left rows in topLeft,
  // right and bottom rows in bottomRight.
  void Draw3dRect(int x, int y, int cx, int cy, const QColor& topLeft, const QColor& bottomRight);

  // --- Text -------------------------------------------------------------------
  void TextOut(int x, int y, const QString& text);
  // The same as TextOut(x, y, text) for a text laid out beforehand in the
  // selected font, whose GetTextExtent is extent: neither is worked out
  // again. The caller makes sure the two give the same pixels on its device
  // (they do wherever the painter places a laid-out line at the font's
  // ascent, which is checked by drawing both once).
  void TextOut(int x, int y, const QStaticText& text, const QSize& extent);
  // Width and height of text's cell in the selected font.
  QSize GetTextExtent(const QString& text) const;

private:
  // Clips a line whose ends lie far outside the device; false when none of
  // it is left.
  bool ClipToDevice(QPoint& a, QPoint& b) const;
  // The opaque background (extent at x, y), the font and the text colour
  // of a text draw.
  void PrepareText(int x, int y, const QSize& extent);
  // columns > 1 only for a vertical line: the same pixels in that many
  // neighbouring columns from a's.
  void RasterizeLine(const QPoint& a, const QPoint& b, int columns = 1);
  void ApplyPen();
  void ApplyBackground();

  QPainter& m_Painter;
  QPen m_Pen;
  QBrush m_Brush{Qt::white};
  QFont m_Font;
  QFontMetrics m_Metrics;
  QColor m_BkColor{Qt::white};
  BkMode m_BkMode = kOpaque;
  QColor m_TextColor{Qt::black};
  QPoint m_Current;
  int m_nDeviceWidth = 0;
  int m_nDeviceHeight = 0;
  bool m_bPenApplied = false;
  bool m_bBackgroundApplied = false;
};
