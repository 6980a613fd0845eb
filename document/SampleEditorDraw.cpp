// The waveform painting of CSampleEditor: the whole picture of one document
// into the view's off-screen image, and the play cursor over it.
//
// The picture, in order: the sound's area and the area right of its last
// frame, the selection rectangle per channel lane, the grid (separators,
// centre and quarter lines), the waveform (per-column display peaks when
// zoomed out, joined samples when zoomed in), then the overlays: selection
// subdivisions, the first loop, the markers, the horizontal markers and the
// volume automation. Every colour comes from the skin.
//
// Positions are computed in 64 bits or in floating point and clamped before
// they become pixel coordinates; a NaN or infinite sample is drawn clipped
// (NaN at the lane top, an infinity at the edge of its sign).

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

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

// --- Markers ----------------------------------------------------------------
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

void CSampleEditor::DrawVolumeAutomation(CDrawContext& dc) const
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
