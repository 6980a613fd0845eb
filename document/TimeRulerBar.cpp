/*
 * Paints a strip that maps the whole sound onto the bar's width, with the selection and visible
 * range drawn over it and time labels below. SetRange stores the view's state and asks for a
 * repaint; paintEvent then has DrawBar fill an off-screen picture and copies it to the screen. The
 * label texts come from GetLabelFrame and FormatTime. The time format is shared by all bars: it is
 * read through the installed host, or from a file-level variable when there is none, and the
 * right-button menu changes it by the same route.
 */
#include "document/TimeRulerBar.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "document/DrawContext.h"
#include "platform/Numbers.h"
#include "res/Commands.h"
#include "res/Menus.h"
#include "res/Resource.h"

namespace {

// Not owned. Whoever installs a host must set it back to null before the host is destroyed,
// because GetTimeFormat and OnTimeCommand call through this pointer whenever it is set.
CTimeFormatHost* g_pTimeFormatHost = nullptr;
// The format used while no host is installed.
int g_nOwnTimeFormat = CTimeRulerBar::kDefaultTimeFormat;

int32_t ClampToInt32(int64_t value)
{
  // Callers do their sums in 64 bits and narrow the result here, so a range past the 32-bit limits
  // sticks at the limit instead of wrapping to the other sign.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A strip position: truncated toward zero, clamped, NaN as 0.
int ToPixel(double value)
{
  // std::clamp passes NaN through, and converting NaN to int is undefined, so it has to be caught
  // first. The limit of 1e9 fits an int and leaves room for the small offsets added afterwards.
  if (std::isnan(value))
    return 0;
  return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

} // namespace

CTimeRulerBar::CTimeRulerBar(QWidget* parent)
    : QWidget(parent), m_crBack(240, 248, 252), m_BackBrush(m_crBack), m_StripBrush(QColor(200, 200, 200)),
      m_SelBrush(QColor(0, 0, 100))
{
  m_Font = QFont(QStringLiteral("Tahoma"));
  // Steers Qt to another sans-serif face where Tahoma is not installed.
  m_Font.setStyleHint(QFont::SansSerif);
  m_Font.setPixelSize(kFontPixels);
  // The bar paints every pixel from its own picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  SetLabelCount(kDefaultLabels);
}

CTimeRulerBar::~CTimeRulerBar()
{
  SetLabelCount(0);
}

QSize CTimeRulerBar::sizeHint() const
{
  return QSize(400, kBarHeight);
}

// --- Time texts ----------------------------------------------------------------

std::string CTimeRulerBar::FormatTime(int64_t frames, int rate, int format)
{
  // Frame counts need no rate, so this case comes before the rate check and works even with a rate
  // of 0.
  if (format == 0)
    return platform::FormatC("%lld", static_cast<long long>(frames));
  if (format < 1 || format > 3 || rate < 1)
    return " ";
  if (format == 1)
    return platform::FormatC("%f", static_cast<double>(frames) / rate);
  // Whole milliseconds in integers: the parts come out exact where the
  // quotient in floating point could fall an ulp short of a whole value.
  constexpr int64_t kLimit = INT64_MAX / 1000;
  // The clamp keeps the multiplication by 1000 inside 64 bits. At 44100, 5430000 frames give
  // 123129 ms, which splits into 129 ms, 3 s and 2 min: "02:03:129" in format 2 and "00:02:03:129"
  // in format 3.
  const int64_t ms = std::clamp<int64_t>(frames, -kLimit, kLimit) * 1000 / rate;
  const long long milli = ms % 1000;
  const long long seconds = ms / 1000 % 60;
  if (format == 2)
    return platform::FormatC("%2.2lld:%2.2lld:%3.3lld", static_cast<long long>(ms / 60000), seconds, milli);
  const long long minutes = ms / 60000 % 60;
  return platform::FormatC("%2.2lld:%2.2lld:%2.2lld:%3.3lld", static_cast<long long>(ms / 3600000), minutes,
                           seconds, milli);
}

std::string CTimeRulerBar::FormatTime(int64_t frames, int rate)
{
  return FormatTime(frames, rate, GetTimeFormat());
}

void CTimeRulerBar::SetTimeFormatHost(CTimeFormatHost* host)
{
  g_pTimeFormatHost = host;
}

int CTimeRulerBar::GetTimeFormat()
{
  return g_pTimeFormatHost ? g_pTimeFormatHost->GetChildTimeFormat() : g_nOwnTimeFormat;
}

unsigned CTimeRulerBar::CommandForFormat(int format)
{
  return format >= 0 && format < 4 ? kFormatCommands[format] : 0;
}

int CTimeRulerBar::FormatForCommand(unsigned commandId)
{
  for (int format = 0; format < 4; ++format)
    if (kFormatCommands[format] == commandId)
      return format;
  return -1;
}

// --- State ---------------------------------------------------------------------

void CTimeRulerBar::SetRange(int selStart, int selStop, int frames, int firstFrame, int zoom, int viewWidth,
                             int rate)
{
  m_nSelStart = selStart;
  m_nSelStop = selStop;
  m_nFrames = frames;
  m_nFirstFrame = firstFrame;
  m_nZoom = zoom;
  m_nViewWidth = viewWidth;
  m_nSampleRate = rate;
  // Zoom 0 never occurs; read as 1 it cannot divide by zero.
  const int64_t z = zoom != 0 ? zoom : 1;
  // A positive zoom multiplies and a negative one divides: a view 800 pixels wide spans 3200
  // frames at zoom 4 and 200 frames at zoom -4. With z in 64 bits, neither the product nor the
  // negation can overflow.
  m_nLastFrame = z >= 1 ? ClampToInt32(firstFrame + static_cast<int64_t>(viewWidth) * z)
                        : ClampToInt32(firstFrame + viewWidth / -z);
  update();
}

void CTimeRulerBar::SetLabelCount(int count)
{
  if (count != m_nLabels)
    m_nLabels = count;
}

// --- Paint -----------------------------------------------------------------------

void CTimeRulerBar::DrawBar(QPainter& painter, const QRect& client)
{
  CDrawContext dc(painter);
  const int L = client.left();
  const int T = client.top();
  // Left plus width, because QRect::right() is one less than that.
  const int R = client.left() + client.width();
  const int B = client.top() + client.height();
  dc.FillRect(L, T, R, B, m_BackBrush);

  // The same 26 pixels as kMargin in GetLabelFrame. Change both together, or the labels will name
  // frames that do not match their positions.
  const int SL = L + 26;
  const int ST = T + 3;
  const int SR = R - 5;
  const int SB = T + 11;
  dc.FillRect(SL, ST, SR, SB, m_StripBrush);

  if (m_nFrames >= 1) {
    // Pixels per frame over the whole sound. In a bar 430 wide the strip runs from 26 to 425, so
    // 1000 frames give k = 0.4 and a selection of 250 to 500 is drawn from 126 to 226.
    const double k = static_cast<double>(SR - SL + 1) / m_nFrames;
    if (m_nSelStart > m_nSelStop)
      std::swap(m_nSelStart, m_nSelStop);
    const int xs = ToPixel(m_nSelStart * k + SL);
    int xe = ToPixel(m_nSelStop * k + SL);
    if (xe == xs)
      xe = xs + 1;
    dc.FillRect(xs, ST, xe, SB, m_SelBrush);

    // The visible range, with the context's own black pen.
    const int x1 = ToPixel(SL + m_nFirstFrame * k);
    int x2 = ToPixel(SL + m_nLastFrame * k);
    // The view can reach past the end of the sound, so the bracket's right leg is held inside the
    // strip.
    if (x2 > SR)
      x2 = SR - 1;
    dc.MoveTo(x1, ST);
    dc.LineTo(x2, ST);
    dc.MoveTo(x1, ST);
    dc.LineTo(x1, ST + 3);
    dc.MoveTo(x2, ST);
    dc.LineTo(x2, ST + 3);
  }

  if (m_nLabels >= 1) {
    dc.SelectFont(m_Font);
    dc.SetBkColor(m_crBack);
    // Whole pixels per label: (430 - 26) / 7 = 57, which puts the labels at 26, 83, 140 and so on.
    const int step = (R - SL) / m_nLabels;
    for (int i = 0; i < m_nLabels; ++i) {
      const std::string text = FormatTime(GetLabelFrame(i), m_nSampleRate);
      dc.TextOut(SL + i * step, 11, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
  }
}

int64_t CTimeRulerBar::GetLabelFrame(int index) const
{
  if (m_nLabels < 1)
    return m_nFirstFrame;
  // The left margin of the strip, which the labels start after.
  constexpr int64_t kMargin = 26;
  const int64_t span = static_cast<int64_t>(m_nViewWidth) - kMargin;
  double step;
  // With 700 usable pixels and 7 labels, zoom 4 gives 4 * 700 / 7 = 400 frames per label and zoom
  // -4 gives 700 / 4 / 7 = 25. The negative case keeps its fraction, since zoomed in far enough a
  // step is less than one frame.
  if (m_nZoom > 0)
    step = static_cast<double>(static_cast<int64_t>(m_nZoom) * span / m_nLabels);
  else if (m_nZoom < 0)
    step = static_cast<double>(span) * -1.0 / m_nZoom / m_nLabels;
  else
    step = static_cast<double>(span / m_nLabels);
  const double frame = std::trunc(m_nFirstFrame + index * step);
  return static_cast<int64_t>(std::clamp(frame, -9e15, 9e15));
}

void CTimeRulerBar::paintEvent(QPaintEvent*)
{
  // The picture has the screen's pixels; the bar draws in its own units.
  const qreal ratio = devicePixelRatioF();
  // At a ratio of 1.5 a bar of 400 by 25 gets a picture of 600 by 38 pixels. Comparing sizes also
  // catches a move to a screen with another ratio, which need not come with a resize.
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (m_BackBuffer.size() != pixels) {
    m_BackBuffer = QImage(pixels, QImage::Format_RGB32);
    m_BackBuffer.setDevicePixelRatio(ratio);
  }
  // A bar with no area yields a null image, on which a QPainter cannot begin.
  if (m_BackBuffer.isNull())
    return;
  {
    // This painter lives in its own block so that it has ended before the picture is drawn to the
    // screen.
    QPainter buffer(&m_BackBuffer);
    DrawBar(buffer, rect());
  }
  QPainter screen(this);
  screen.drawImage(0, 0, m_BackBuffer);
}

void CTimeRulerBar::resizeEvent(QResizeEvent* event)
{
  m_BackBuffer = QImage();
  QWidget::resizeEvent(event);
}

// --- Time format menu ----------------------------------------------------------

QMenu* CTimeRulerBar::CreateTimeMenu(QWidget* parent)
{
  auto* menu = new QMenu(parent);
  // popup() returns at once, so nobody waits to delete the menu; it has to delete itself on
  // closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Read afresh for each menu, so the check mark follows a format that was changed elsewhere.
  const unsigned checked = CommandForFormat(GetTimeFormat());
  // The resource's one submenu is the menu shown.
  if (const res::CMenuResource* resource = res::FindMenu(IDR_POPUP_TIME)) {
    for (const res::CMenuItem& item : resource->items) {
      if (item.nDepth != 1)
        continue;
      if (item.IsSeparator()) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromUtf8(item.pszText));
      const unsigned command = item.nId;
      action->setCheckable(true);
      action->setChecked(command == checked);
      action->setStatusTip(QString::fromStdString(res::CommandPrompt(command)));
      action->setData(command);
      // Passing this as the context makes Qt drop the connection if the bar is destroyed before
      // the menu.
      connect(action, &QAction::triggered, this, [this, command] { OnTimeCommand(command); });
    }
  }
  return menu;
}

void CTimeRulerBar::OnTimeCommand(unsigned commandId)
{
  // With a host installed the bar's own format stays untouched, and the host decides what the
  // command does. The update below repaints this bar alone.
  if (g_pTimeFormatHost) {
    g_pTimeFormatHost->OnTimeFormatCommand(commandId);
  } else {
    const int format = FormatForCommand(commandId);
    if (format >= 0)
      g_nOwnTimeFormat = format;
  }
  update();
}

void CTimeRulerBar::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::RightButton)
    CreateTimeMenu(this)->popup(event->globalPosition().toPoint());
  QWidget::mousePressEvent(event);
}
