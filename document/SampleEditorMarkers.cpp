// The markers' painting of CSampleEditor: for each marker a dotted line
// across the view and its label ("M<index>" and the name) right of it.
//
// Thousands of markers make the zoomed-out picture a pile of lines and
// labels, nearly all of them painted over by later lines. The picture is
// the one the plain way gives (for each marker in list order, a line across
// the view and then its label right of it), but what later lines paint over
// completely is left out, lines are filled a block of neighbouring columns
// at a time, and each label is measured and laid out once rather than at
// every paint.
//
// What may be left out is worked out backwards from the last marker, per
// pixel column: a column is "full" once a later line covers it from row 0
// to the view's bottom (a marker's line is opaque: the dotted pen fills its
// gaps with the label background). A line is left out when its column is
// already full; a label when every pixel its box and its glyphs may touch
// lies in full columns. Each pixel left out is painted with an opaque
// colour later on, after anything blended onto it in between, so both ways
// end with the same pixels. A line that no later label drawn can touch
// changes nothing by going last, where all such lines are filled together.
// That needs opaque pens and label background, a thin pen and a painter
// that only scales and moves, at full opacity and the usual composition;
// with anything else every marker is drawn in turn.
//
// Where a label's glyphs may reach: right of its box, and above and below
// it, the font's ink bound of the text widened by a pixel (for rounding and
// smoothing); left of it, for a label without a name ("M" and digits),
// what drawing "M" and each digit on an image of the target's kind shows,
// and otherwise the widened ink bound too.

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/DrawContext.h"
#include "document/SampleEditor.h"
#include "document/SampleEditorLabels.h"
#include "document/SkinObjects.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

struct CMarkerLabelCache {
  // One marker's label as last measured: valid while the marker at that
  // index has the same name (the label holds the index, so it is the same
  // text) and the font is the same.
  struct Label {
    bool measured = false;
    // Left-to-right scripts only, without control or format characters:
    // laid out once, it gives drawText's pixels.
    bool plain = false;
    std::string name;
    int advance = 0;
    // Pixels the label may touch, from its box's top-left: [x0, x1) by
    // [y0, y1), the box included.
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    std::unique_ptr<QStaticText> layout;
  };

  // Measurements for dc's font on painter's device; everything is dropped
  // when either has changed.
  void Prepare(const CDrawContext& dc, QPainter& painter, int count);
  Label& Measure(int index, const char* name);
  // The label of marker index at (x, y), as CDrawContext::TextOut draws it.
  void Draw(CDrawContext& dc, QPainter& painter, int index, const char* name, int x, int y);
  bool LayoutMatchesDrawText(QPainter& painter);

  QFont font;
  int dpiX = 0;
  int dpiY = 0;
  bool valid = false;
  std::unique_ptr<QFontMetrics> metrics;
  int height = 0;
  int ascent = 0;
  // The reach of any label without a name from its box: left edge and
  // rows.
  int numberX0 = 0;
  int numberY0 = 0;
  int numberY1 = 0;
  // The target the probes were made for: an image's format and ratio, and
  // the painter's hints.
  bool probedImage = false;
  QImage::Format probedFormat = QImage::Format_Invalid;
  qreal probedRatio = 0.0;
  QPainter::RenderHints probedHints;
  // Whether laid-out text gives drawText's pixels there: tried once, by
  // drawing both, when first needed.
  bool layoutProbed = false;
  bool layoutMatches = false;
  std::vector<Label> labels;
  // Scratch of the backward pass: the full columns, what is left to draw.
  std::vector<uint8_t> coverage;
  struct Step {
    int index;
    int x;
    bool label;
  };
  std::vector<Step> steps;
  std::vector<int> columns;
  std::vector<int> lastColumns;
};

namespace {

QString MarkerText(int index, const char* name)
{
  // Names are the bytes the file or the marker dialog gave; shown as UTF-8,
  // which ASCII names are too.
  const std::string label = editorlabels::MarkerLabel(index, name);
  return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

// The pixels [x0, x1) by [y0, y1) from a text's box that drawing it may
// touch: its box (advance by height) and its ink bound, one pixel wider all
// round.
void Reach(const QFontMetrics& metrics, const QString& text, int advance, int& x0, int& x1, int& y0, int& y1)
{
  const QRect ink = metrics.boundingRect(text);
  const int ascent = metrics.ascent();
  x0 = std::min(0, ink.x() - 1);
  x1 = std::max(advance, ink.x() + ink.width() + 1);
  y0 = std::min(0, ink.y() + ascent - 1);
  y1 = std::max(metrics.height(), ink.y() + ink.height() + ascent + 1);
}

// An image of format and ratio holding w by h pixels of the editor's
// coordinates, filled with white.
QImage ProbeImage(QImage::Format format, qreal ratio, int w, int h)
{
  QImage image(QSize(w, h) * std::max<qreal>(ratio, 1.0), format);
  if (!image.isNull()) {
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
  }
  return image;
}

// The leftmost column, from the pen position, whose pixels drawing text
// alone (black on white, no box) changes on such an image; 0 when it
// changes none, a large negative value when it may reach beyond the probe.
int LeftmostInk(const QFont& font, int height, QImage::Format format, qreal ratio,
                QPainter::RenderHints hints, const QString& text)
{
  const int margin = 16 + 2 * height;
  constexpr int kBeyond = -(1 << 20);
  QImage image = ProbeImage(format, ratio, 2 * margin + 2 * height, 3 * height);
  if (image.isNull())
    return kBeyond;
  const QImage blank = image;
  {
    QPainter painter(&image);
    painter.setRenderHints(hints);
    CDrawContext dc(painter);
    dc.SelectFont(font);
    dc.SetBkMode(CDrawContext::kTransparent);
    dc.TextOut(margin, height, text);
  }
  for (int c = 0; c < image.width(); ++c) {
    for (int r = 0; r < image.height(); ++r) {
      if (image.pixel(c, r) != blank.pixel(c, r)) {
        if (c == 0)
          return kBeyond;
        return static_cast<int>(std::floor(c / ratio)) - margin;
      }
    }
  }
  return 0;
}

} // namespace

void CMarkerLabelCache::Prepare(const CDrawContext& dc, QPainter& painter, int count)
{
  QPaintDevice* device = painter.device();
  const int x = device ? device->logicalDpiX() : 0;
  const int y = device ? device->logicalDpiY() : 0;
  const bool fontChanged = !valid || dc.GetFont() != font || x != dpiX || y != dpiY;
  if (fontChanged) {
    font = dc.GetFont();
    dpiX = x;
    dpiY = y;
    metrics = std::make_unique<QFontMetrics>(font, device);
    height = metrics->height();
    ascent = metrics->ascent();
    labels.clear();
    valid = true;
  }
  const QImage* image =
      device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
  const bool sameTarget = image ? probedImage && probedFormat == image->format() &&
                                      probedRatio == image->devicePixelRatio() &&
                                      probedHints == painter.renderHints()
                                : !probedImage;
  if (fontChanged || !sameTarget) {
    probedImage = image != nullptr;
    probedFormat = image ? image->format() : QImage::Format_Invalid;
    probedRatio = image ? image->devicePixelRatio() : 0.0;
    probedHints = painter.renderHints();
    layoutProbed = false;
    int unused = 0;
    Reach(*metrics, QStringLiteral("M0123456789"), 0, numberX0, unused, numberY0, numberY1);
    if (image) {
      // "M" comes first at the pen position; the digits follow at least its
      // advance on, less a little kerning.
      int digits = 0;
      for (char d = '0'; d <= '9'; ++d)
        digits = std::min(
            digits, LeftmostInk(font, height, probedFormat, probedRatio, probedHints, QString(QChar(d))));
      const int m = LeftmostInk(font, height, probedFormat, probedRatio, probedHints, QStringLiteral("M"));
      numberX0 = std::min({0, m, metrics->horizontalAdvance(QChar('M')) + digits - 2});
    }
  }
  labels.resize(static_cast<size_t>(count));
}

CMarkerLabelCache::Label& CMarkerLabelCache::Measure(int index, const char* name)
{
  Label& label = labels[static_cast<size_t>(index)];
  const char* text = name ? name : "";
  if (label.measured && label.name == text)
    return label;
  const QString shown = MarkerText(index, name);
  label.measured = true;
  label.name = text;
  label.advance = metrics->horizontalAdvance(shown);
  Reach(*metrics, shown, label.advance, label.x0, label.x1, label.y0, label.y1);
  // Left-to-right scripts only, and nothing that breaks or steers the line:
  // there a laid-out text and drawText are the same.
  label.plain = std::all_of(shown.begin(), shown.end(), [](QChar c) {
    return c.unicode() < 0x0590 && c.category() != QChar::Other_Control &&
           c.category() != QChar::Other_Format;
  });
  label.layout.reset();
  return label;
}

bool CMarkerLabelCache::LayoutMatchesDrawText(QPainter& painter)
{
  if (!probedImage || !painter.worldTransform().isIdentity() || painter.layoutDirection() == Qt::RightToLeft)
    return false;
  if (layoutProbed)
    return layoutMatches;
  layoutProbed = true;
  QImage drawn = ProbeImage(probedFormat, probedRatio, 240, 3 * height + 4);
  QImage laidOut = drawn;
  if (drawn.isNull())
    return layoutMatches = false;
  const QString samples[] = {QStringLiteral("M0"), QStringLiteral("M1234: Ag_fj"),
                             QString::fromUtf8("M56: \xc3\x84\xc3\x9f\xc3\xa9 Wy")};
  {
    QPainter p(&drawn);
    p.setRenderHints(probedHints);
    CDrawContext dc(p);
    dc.SelectFont(font);
    for (int k = 0; k < 3; ++k)
      dc.TextOut(3, 1 + k * height, samples[k]);
  }
  {
    QPainter p(&laidOut);
    p.setRenderHints(probedHints);
    CDrawContext dc(p);
    dc.SelectFont(font);
    for (int k = 0; k < 3; ++k) {
      QStaticText text(samples[k]);
      text.setTextFormat(Qt::PlainText);
      dc.TextOut(3, 1 + k * height, text, dc.GetTextExtent(samples[k]));
    }
  }
  layoutMatches = drawn == laidOut;
  return layoutMatches;
}

void CMarkerLabelCache::Draw(CDrawContext& dc, QPainter& painter, int index, const char* name, int x, int y)
{
  Label& label = Measure(index, name);
  if (label.plain && LayoutMatchesDrawText(painter)) {
    if (!label.layout) {
      label.layout = std::make_unique<QStaticText>(MarkerText(index, name));
      label.layout->setTextFormat(Qt::PlainText);
      label.layout->prepare(QTransform(), font);
    }
    dc.TextOut(x, y, *label.layout, QSize(label.advance, height));
  } else {
    dc.TextOut(x, y, MarkerText(index, name));
  }
}

void CSampleEditor::DrawMarkers(CDrawContext& dc) const
{
  if (!m_pWave || !m_pSkin)
    return;
  const CMarkerList& markers = m_pWave->m_Markers;
  const int count = markers.GetCount();
  if (count < 1)
    return;
  dc.SelectPen(CSkinObjects::Of(*m_pSkin).m_penMarker);
  dc.SetBkColor(CDrawContext::Color(m_pSkin->m_crMarkerTextBack));
  QPainter& painter = dc.Painter();
  if (!m_pMarkerLabels)
    m_pMarkerLabels = std::make_shared<CMarkerLabelCache>();
  CMarkerLabelCache& cache = *m_pMarkerLabels;
  cache.Prepare(dc, painter, count);

  // The markers drawn are those with 0 <= x <= width. Positions in
  // ascending order (as markers usually are) find them by two binary
  // searches; otherwise every marker is tried.
  int lo = 0;
  int hi = count;
  bool ascending = true;
  for (int i = 1; i < count && ascending; ++i)
    ascending = markers.GetPosition(i - 1) <= markers.GetPosition(i);
  if (ascending) {
    // The first index in [from, count) whose x is not before.
    const auto firstNot = [&](int from, auto before) {
      int a = from;
      int b = count;
      while (a < b) {
        const int m = a + (b - a) / 2;
        if (before(SampleToX(markers.GetPosition(m))))
          a = m + 1;
        else
          b = m;
      }
      return a;
    };
    lo = firstNot(0, [](int x) { return x < 0; });
    hi = firstNot(lo, [this](int x) { return x <= m_nWidth; });
  }
  const auto inView = [&](int i, int& x) {
    x = SampleToX(markers.GetPosition(i));
    return x >= 0 && x <= m_nWidth;
  };

  // The area the painter can change, in the editor's coordinates: columns
  // [colLo, colHi) by rows [rowLo, rowHi).
  const QPen& pen = dc.GetPen();
  const QTransform& toDevice = painter.deviceTransform();
  const QPaintDevice* device = painter.device();
  bool simple = device && painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                painter.opacity() == 1.0 && toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 &&
                toDevice.m22() > 0 && pen.style() != Qt::NoPen && pen.width() <= 1 &&
                pen.color().alpha() == 255 && dc.GetBkMode() == CDrawContext::kOpaque &&
                dc.GetBkColor().alpha() == 255;
  int colLo = 0;
  int colHi = 0;
  int rowLo = 0;
  int rowHi = 0;
  if (simple) {
    // Pixels of the device: a QImage counts in pixels, other devices in
    // units of their ratio; taking the larger only widens the area.
    const qreal ratio = std::max<qreal>(device->devicePixelRatio(), 1.0);
    QRectF area =
        toDevice.inverted().mapRect(QRectF(0, 0, device->width() * ratio, device->height() * ratio));
    if (painter.hasClipping())
      area &= painter.clipBoundingRect();
    const double limit = kMaxCoordinate;
    colLo = static_cast<int>(std::clamp(std::floor(area.left()), -limit, limit));
    colHi = static_cast<int>(std::clamp(std::ceil(area.right()), -limit, limit));
    rowLo = static_cast<int>(std::clamp(std::floor(area.top()), -limit, limit));
    rowHi = static_cast<int>(std::clamp(std::ceil(area.bottom()), -limit, limit));
    colHi = std::max(colHi, colLo);
    rowHi = std::max(rowHi, rowLo);
    simple = static_cast<int64_t>(colHi) - colLo <= (1 << 20);
  }
  // Rows a line covers.
  const int lineTop = std::max(0, rowLo);
  const int lineBottom = std::min(m_nHeight, rowHi);

  if (!simple) {
    for (int i = lo; i < hi; ++i) {
      int x = 0;
      if (!inView(i, x))
        continue;
      dc.MoveTo(x, 0);
      dc.LineTo(x, m_nHeight);
      dc.TextOut(x + 1, 1, MarkerText(i, markers.GetName(i)));
    }
    return;
  }

  // Per column: full (a later line covers it), touched (a later label that
  // is drawn may change a pixel in it).
  constexpr uint8_t kFull = 1;
  constexpr uint8_t kTouched = 2;
  std::vector<uint8_t>& coverage = cache.coverage;
  coverage.assign(static_cast<size_t>(colHi - colLo), 0);
  const auto at = [&](int c) -> uint8_t& { return coverage[static_cast<size_t>(c - colLo)]; };
  // Every column from full on is full.
  int full = colHi;
  // Rows a label without a name may touch lie within the lines.
  const int numberTop = std::max(1 + cache.numberY0, rowLo);
  const int numberBottom = std::min(1 + cache.numberY1, rowHi);
  const bool numbersInLines =
      numberTop >= numberBottom || (numberTop >= lineTop && numberBottom <= lineBottom);
  // The labels and lines left, last first; lines no later label touches go
  // to the end, where they are filled as one.
  std::vector<CMarkerLabelCache::Step>& steps = cache.steps;
  std::vector<int>& last = cache.lastColumns;
  steps.clear();
  last.clear();
  for (int i = hi - 1; i >= lo; --i) {
    int x = 0;
    if (!inView(i, x))
      continue;
    const int left = x + 1;
    const char* name = markers.GetName(i);
    const bool unnamed = !name || !*name;
    if (!(unnamed && numbersInLines && static_cast<int64_t>(left) + cache.numberX0 >= full)) {
      // (Otherwise everything right of its left edge is full: no need to
      // measure it.)
      const CMarkerLabelCache::Label& label = cache.Measure(i, name);
      const int reach = unnamed ? cache.numberX0 : label.x0;
      const int x0 = static_cast<int>(std::max<int64_t>(static_cast<int64_t>(left) + reach, colLo));
      const int x1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(left) + label.x1, colHi));
      const int y0 = std::max(1 + label.y0, rowLo);
      const int y1 = std::min(1 + label.y1, rowHi);
      bool hidden = x0 >= x1 || y0 >= y1;
      if (!hidden && y0 >= lineTop && y1 <= lineBottom) {
        hidden = true;
        for (int c = x0; c < x1 && c < full; ++c) {
          if (!(at(c) & kFull)) {
            hidden = false;
            break;
          }
        }
      }
      if (!hidden) {
        steps.push_back({i, left, true});
        for (int c = x0; c < x1; ++c)
          at(c) |= kTouched;
      }
    }
    if (x >= colLo && x < colHi && !(at(x) & kFull)) {
      if (at(x) & kTouched)
        steps.push_back({i, x, false});
      else
        last.push_back(x);
      at(x) |= kFull;
      while (full > colLo && (at(full - 1) & kFull))
        --full;
    }
  }

  // In list order; lines between two labels go as one batch.
  std::vector<int>& columns = cache.columns;
  columns.clear();
  const auto flush = [&](std::vector<int>& batch) {
    std::sort(batch.begin(), batch.end());
    dc.VerticalLines(batch, 0, m_nHeight);
    batch.clear();
  };
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if (!step->label) {
      columns.push_back(step->x);
      continue;
    }
    flush(columns);
    cache.Draw(dc, painter, step->index, markers.GetName(step->index), step->x, 1);
  }
  flush(columns);
  flush(last);
}
