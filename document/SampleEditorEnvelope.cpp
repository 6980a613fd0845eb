// The envelope's share of the editor's picture, kept between paints.
//
// Painting the envelope is slow when zoomed out: its 2-pixel round-capped
// pen goes through the painter's stroker for every segment, and a curved
// segment is one line per column. Most repaints leave the envelope as it
// was (a selection dragged, a marker moved, the window shown again), so its
// pixels are painted once into a transparent layer the size of the target
// and composited onto the picture until anything they were painted from
// changes.
//
// What the painting reads, and so what the layer is kept for: the target's
// size and pixel ratio, the view's width, and per channel its lane, its pen
// and each point's column, value (as stored, bit for bit) and curve. The
// column of every point is worked out at each paint, so a zoom, a scroll or
// a resize that moves any point is seen as a change, as is an edit of the
// envelope or of the skin's colours.
//
// The layer gives the same pixels only where painting the envelope writes
// opaque colours and nothing else: opaque solid pens (the points' squares
// take the pen colour and its lit and shaded edges, all opaque), no
// antialiasing, full opacity, the usual composition and a painter that
// neither moves nor turns nor scales beyond the image's pixel ratio, on an
// image of the raster engine's usual 32-bit kinds. Every pixel of the layer
// is then either left untouched or holds the last colour written to it,
// which compositing puts on the picture; the painter's clip limits the
// compositing as it would have limited the painting. Anything else, and the
// dragged point's value label (text is blended), is painted directly every
// time.

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/DrawContext.h"
#include "document/SampleEditor.h"
#include "document/SkinObjects.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

struct CEnvelopeLayer {
  struct Point {
    int x = 0;
    uint32_t value = 0;
    int curve = 0;
    bool operator==(const Point&) const = default;
  };
  struct Channel {
    int top = 0;
    int height = 0;
    QPen pen;
    std::vector<Point> points;
    bool operator==(const Channel&) const = default;
  };
  struct Source {
    QSize device;
    qreal ratio = 1.0;
    int width = 0;
    std::vector<Channel> channels;
    bool operator==(const Source&) const = default;
  };

  bool valid = false;
  Source source;
  QImage image;
  uint64_t paints = 0;
};

namespace {

bool OpaqueSolid(const QPen& pen)
{
  return pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern &&
         pen.color().alpha() == 255;
}

// The target is one on which compositing an opaque-or-untouched layer
// gives painting's pixels.
bool LayerFits(const QPainter& painter)
{
  const QPaintDevice* device = painter.device();
  const QPaintEngine* engine = painter.paintEngine();
  if (!device || !engine || device->devType() != QInternal::Image || engine->type() != QPaintEngine::Raster)
    return false;
  const QImage& image = *static_cast<const QImage*>(device);
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  // The image's own pixel ratio is the only scale allowed: the layer has
  // it too, so compositing is pixel for pixel.
  const qreal ratio = image.devicePixelRatio();
  return painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
         painter.combinedTransform() == QTransform::fromScale(ratio, ratio) &&
         !painter.testRenderHint(QPainter::Antialiasing);
}

} // namespace

uint64_t CSampleEditor::GetEnvelopeLayerPaints() const
{
  return m_pEnvelopeLayer ? m_pEnvelopeLayer->paints : 0;
}

void CSampleEditor::DrawVolumeAutomation(CDrawContext& dc) const
{
  if (!m_pWave || !m_pSkin)
    return;
  const CVolumeAutomation& automation = m_pWave->m_Automation;
  if (!automation.IsActive())
    return;
  QPainter& painter = dc.Painter();
  if (m_bDragAutomPoint || !LayerFits(painter)) {
    PaintVolumeAutomation(dc);
    return;
  }

  const CSkinObjects& skin = CSkinObjects::Of(*m_pSkin);
  const int channels = std::min({ChannelCount(), automation.GetChannelCount(), static_cast<int>(kMaxLanes)});
  const QImage& target = *static_cast<const QImage*>(painter.device());
  CEnvelopeLayer::Source source;
  source.device = target.size();
  source.ratio = target.devicePixelRatio();
  source.width = m_nWidth;
  source.channels.resize(static_cast<size_t>(std::max(channels, 0)));
  for (int c = 0; c < channels; ++c) {
    CEnvelopeLayer::Channel& channel = source.channels[static_cast<size_t>(c)];
    channel.top = m_lanes[c].nTop;
    channel.height = m_lanes[c].nHeight;
    channel.pen = skin.m_penVolumeAutomation[c];
    if (!OpaqueSolid(channel.pen)) {
      PaintVolumeAutomation(dc);
      return;
    }
    const int count = automation.GetPointCount(c);
    channel.points.resize(static_cast<size_t>(std::max(count, 0)));
    for (int k = 0; k < count; ++k) {
      CEnvelopeLayer::Point& point = channel.points[static_cast<size_t>(k)];
      point.x = SampleToXClamped(automation.GetPointPosition(k, c));
      point.value = std::bit_cast<uint32_t>(automation.GetPointValue(k, c));
      point.curve = automation.GetPointCurve(k, c);
    }
  }

  if (!m_pEnvelopeLayer)
    m_pEnvelopeLayer = std::make_shared<CEnvelopeLayer>();
  CEnvelopeLayer& layer = *m_pEnvelopeLayer;
  if (!layer.valid || !(layer.source == source)) {
    layer.valid = false;
    if (layer.image.size() != source.device || layer.image.format() != QImage::Format_ARGB32_Premultiplied)
      layer.image = QImage(source.device, QImage::Format_ARGB32_Premultiplied);
    if (layer.image.isNull()) {
      PaintVolumeAutomation(dc);
      return;
    }
    layer.image.setDevicePixelRatio(source.ratio);
    layer.image.fill(Qt::transparent);
    {
      QPainter layerPainter(&layer.image);
      CDrawContext layerDc(layerPainter);
      layerDc.SelectFont(dc.GetFont());
      PaintVolumeAutomation(layerDc);
    }
    layer.source = std::move(source);
    layer.valid = true;
    ++layer.paints;
  }
  painter.drawImage(QPoint(0, 0), layer.image);
}
