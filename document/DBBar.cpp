/*
 * Paints a dB scale for each channel lane and remembers where the last right click hit. The
 * setters store what the next paint uses and request it; paintEvent has DrawBar draw the whole bar
 * into a back buffer, then copies that to the screen. A right click is stored before its signal
 * goes out, so a receiver can ask GetClickedChannel for the lane at once.
 */
#include "document/DBBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "document/DrawContext.h"
#include "platform/Numbers.h"

namespace {

// Where a lane's labels sit, as fractions of its height, and which level
// each one shows: 0 for the centre's "-dB", else the dB below the zoomed
// full scale.
struct ScaleLabel {
  double fraction;
  int below;
};

constexpr ScaleLabel kScale[] = {
    {1.0 / 8, 3}, {1.0 / 4, 6}, {3.0 / 8, 12}, {1.0 / 2, 0}, {5.0 / 8, 12}, {3.0 / 4, 6}, {7.0 / 8, 3},
};

} // namespace

CDBBar::CDBBar(QWidget* parent)
    : QWidget(parent), m_crBack(240, 248, 252), m_penSeparator(CDrawContext::SolidPen(QColor(200, 200, 215)))
{
  std::fill(std::begin(m_bChannelOn), std::end(m_bChannelOn), uint8_t{1});
  m_BackBrush = QBrush(m_crBack);
  m_Font = QFont(QStringLiteral("Tahoma"));
  m_Font.setStyleHint(QFont::SansSerif);
  m_Font.setPixelSize(kFontPixels);
  // A paint copies a picture of the whole bar, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize CDBBar::sizeHint() const
{
  return QSize(kBarWidth, 200);
}

void CDBBar::SetInfo(int channels, int viewHeight, int ampZoom)
{
  m_nChannels = channels;
  m_nViewHeight = viewHeight;
  m_nAmpZoom = ampZoom;
  update();
}

void CDBBar::SetChannelOn(int channel, bool on)
{
  if (channel < 0 || channel >= kMaxChannels)
    return;
  m_bChannelOn[channel] = on ? 1 : 0;
  update();
}

int CDBBar::GetClickedChannel(int count) const
{
  if (m_nClickHeight < 1 || m_nClickY < 0)
    return -1;
  // With a height of 400 and 2 lanes, y = 250 gives 500 / 400 = 1, the second lane; y = 400 gives
  // 2, which is outside.
  const int64_t c = static_cast<int64_t>(m_nClickY) * count / m_nClickHeight;
  return c >= 0 && c < count ? static_cast<int>(c) : -1;
}

int CDBBar::ScaleBase(int ampZoom)
{
  // An amplitude zoom below 1 never occurs; read as 1 it has a logarithm.
  return static_cast<int>(std::trunc(-20.0 * std::log10(std::max(ampZoom, 1))));
}

void CDBBar::DrawBar(QPainter& painter, const QRect& client)
{
  CDrawContext dc(painter);
  const int right = client.left() + client.width();
  dc.FillRect(client.left(), client.top(), right, client.top() + client.height(), m_BackBrush);
  dc.SelectFont(m_Font);
  dc.SetBkColor(m_crBack);

  const int channels = std::min<int>(m_nChannels, kMaxChannels);
  if (channels < 1)
    return;
  // The lane height stays fractional so that truncation does not add up: 200 over 3 channels
  // starts the third lane at 133, not at 2 * 66 = 132.
  const double lane = static_cast<double>(m_nViewHeight) / channels;
  const int base = ScaleBase(m_nAmpZoom);
  for (int c = 0; c < channels; ++c) {
    dc.SetTextColor(m_bChannelOn[c] ? QColor(0, 0, 20) : QColor(190, 190, 200));
    for (const ScaleLabel& label : kScale) {
      const int y = static_cast<int>(std::trunc(c * lane + label.fraction * lane - 4.0));
      // At zoom 2 the base is -6, so the labels read -9, -12 and -18.
      const std::string text =
          label.below == 0 ? std::string("-dB") : platform::FormatC("%d", base - label.below);
      dc.TextOut(3, y, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
  }
  dc.SelectPen(m_penSeparator);
  for (int c = 1; c < channels; ++c) {
    const int y = static_cast<int>(std::trunc(c * lane)) + 2;
    dc.MoveTo(0, y);
    dc.LineTo(right, y);
  }
}

void CDBBar::paintEvent(QPaintEvent*)
{
  if (rect() != m_rcLast) {
    m_BackBuffer = QImage();
    m_rcLast = rect();
  }
  // The picture has the screen's pixels; the bar draws in its own units.
  const qreal ratio = devicePixelRatioF();
  if (m_BackBuffer.isNull() || m_BackBuffer.devicePixelRatio() != ratio) {
    // The image is sized in device pixels: a 30 x 400 bar at ratio 1.5 gets 45 x 600, while
    // drawing still uses 30 x 400.
    m_BackBuffer = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
    m_BackBuffer.setDevicePixelRatio(ratio);
  }
  // Still null when the bar has no area; a painter cannot start on such an image.
  if (m_BackBuffer.isNull())
    return;
  {
    // This painter's scope ends before the image is drawn to the screen.
    QPainter buffer(&m_BackBuffer);
    DrawBar(buffer, rect());
  }
  QPainter screen(this);
  screen.drawImage(0, 0, m_BackBuffer);
}

void CDBBar::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::RightButton) {
    m_nClickHeight = height();
    m_nClickY = static_cast<int32_t>(event->position().y());
    emit ChannelMenuRequested(event->globalPosition().toPoint());
  }
  QWidget::mousePressEvent(event);
}
