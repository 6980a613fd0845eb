/*
 * Paints a level meter inside a dockable bar and answers the mouse and menu commands on it. Setup
 * creates a child widget, loads the settings, lays the widget out and starts a timer; each timeout
 * asks the widget to repaint, which calls back into Paint. Paint advances the meter by one step,
 * draws into a back buffer and copies that to the widget. Buffer and gradient are built together
 * and kept until the client area, bar width, orientation or palette changes, so such a change has
 * to drop the buffer.
 */
#include "app/VuMeterBar.h"

#include <QColorDialog>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "document/DrawContext.h"
#include "framework/CmdTarget.h"
#include "framework/Dialog.h"
#include "framework/MDIFrameWnd.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"
#include "res/Resource.h"

namespace {

using engine::CVuMeter;

// The stored colours have red in the low byte and blue in the third, the reverse of QRgb:
// 0x00FF8000 gives red 0, green 128, blue 255.
QRgb ToRgb(uint32_t colorref)
{
  return qRgb(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
              static_cast<int>((colorref >> 16) & 0xFF));
}

// The inverse of ToRgb; the alpha of the chosen colour is dropped.
uint32_t ToColorRef(const QColor& color)
{
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

// The meter's client area: it paints the whole of itself (no erase) and
// hands the mouse to the bar.
class CVuMeterView : public QWidget {
public:
  explicit CVuMeterView(CVuMeterBar* bar, QWidget* parent) : QWidget(parent), m_pBar(bar)
  {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("VuMeter"));
  }

  QSize sizeHint() const override { return m_pBar->GetDockingSize(); }
  QSize minimumSizeHint() const override
  {
    const int thickness = m_pBar->GetMeter().GetThickness();
    return m_pBar->GetLayoutMode() == CVuMeter::kLayoutVertical ? QSize(thickness, 60) : QSize(60, thickness);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    m_pBar->Paint(painter);
  }
  void mousePressEvent(QMouseEvent* event) override
  {
    // The hit test needs a point in the view's own coordinates, while the menu below needs a
    // screen position.
    if (event->button() == Qt::LeftButton && m_pBar->OnLeftButton(event->position().toPoint()))
      return;
    if (event->button() == Qt::RightButton) {
      m_pBar->OnRightButton(event->globalPosition().toPoint());
      return;
    }
    // Anything else is the bar's own handling (dragging it to dock).
    event->ignore();
  }

private:
  // Not owned. Painting, size hints and presses use it without a null check, so the bar must
  // outlive them.
  CVuMeterBar* m_pBar;
};

} // namespace

CVuMeterBar::CVuMeterBar(QWidget* parent) : CDialogBar(parent)
{
  setWindowTitle(QStringLiteral("Vu Meter"));
}

CVuMeterBar::~CVuMeterBar() = default;

// The order matters: Relayout does nothing without the view, and the settings must be loaded
// before it so that the first layout uses the saved bar width.
bool CVuMeterBar::OnInitDialogBar(QWidget* form)
{
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pView = new CVuMeterView(this, form);
  layout->addWidget(m_pView);
  LoadSettings();
  connect(this, &QToolBar::orientationChanged, this, [this](Qt::Orientation orientation) {
    m_nLayoutMode = orientation == Qt::Vertical ? CVuMeter::kLayoutVertical : CVuMeter::kLayoutHorizontal;
    Relayout();
  });
  // The signal reports changes only, so the orientation the bar starts with is read here.
  m_nLayoutMode = orientation() == Qt::Vertical ? CVuMeter::kLayoutVertical : CVuMeter::kLayoutHorizontal;
  Relayout();
  // The tick only asks for a paint; the paint covers everything.
  m_pTimer = new QTimer(this);
  m_pTimer->setInterval(kTimerMs);
  connect(m_pTimer, &QTimer::timeout, m_pView, qOverload<>(&QWidget::update));
  m_pTimer->start();
  return true;
}

// Falls back to 10 x 10 when the top-level window is not the MDI frame or has no MDI area. The
// length is at least 60, the same minimum Relayout sets.
QSize CVuMeterBar::GetDockingSize() const
{
  auto* frame = dynamic_cast<CMDIFrameWnd*>(window());
  QWidget* client = frame ? frame->GetMdiArea() : nullptr;
  if (!client)
    return {10, 10};
  const int thickness = m_Meter.GetThickness();
  if (m_nLayoutMode == CVuMeter::kLayoutVertical)
    return {thickness, std::max(client->height(), 60)};
  return {std::max(client->width(), 60), thickness};
}

// Fixes the size across the bar and leaves the length free from 60 pixels up. It must run after
// any change to the bar width, orientation or palette.
void CVuMeterBar::Relayout()
{
  if (!m_pView)
    return;
  const int thickness = m_Meter.GetThickness();
  if (m_nLayoutMode == CVuMeter::kLayoutVertical) {
    m_pView->setMinimumSize(thickness, 60);
    m_pView->setMaximumSize(thickness, QWIDGETSIZE_MAX);
    m_pView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  } else {
    m_pView->setMinimumSize(60, thickness);
    m_pView->setMaximumSize(QWIDGETSIZE_MAX, thickness);
    m_pView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  m_pView->updateGeometry();
  // Paint rebuilds the gradient only when the back buffer is null, so this is also what makes a
  // new palette show although no size changed.
  DropBackBuffer();
  m_pView->update();
}

void CVuMeterBar::LoadSettings()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  // The meter's current values serve as the defaults, so a missing key leaves its setting as it
  // is.
  m_Meter.ApplySettings(app->GetProfileInt(kSection, "Scale", m_Meter.m_nScale),
                        app->GetProfileInt(kSection, "Width", m_Meter.m_nBarWidth),
                        app->GetProfileInt(kSection, "Palette", m_Meter.m_nPalette),
                        app->GetProfileInt(kSection, "Custom color", static_cast<int>(m_Meter.m_crCustom)));
}

void CVuMeterBar::SaveSettings() const
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  app->WriteProfileInt(kSection, "Scale", m_Meter.m_nScale);
  app->WriteProfileInt(kSection, "Width", m_Meter.m_nBarWidth);
  app->WriteProfileInt(kSection, "Palette", m_Meter.m_nPalette);
  app->WriteProfileInt(kSection, "Custom color", static_cast<int>(m_Meter.m_crCustom));
}

// Cases that break share the save and repaint at the end. The arithmetic needs the command ids of
// each group to be consecutive and in this order.
void CVuMeterBar::OnPopupCommand(unsigned commandId)
{
  switch (commandId) {
  case ID_VUMETER_SCALE_30:
  case ID_VUMETER_SCALE_60:
  case ID_VUMETER_SCALE_90:
  case ID_VUMETER_SCALE_120:
    // The third item has offset 2, so 30 * (2 + 1) = 90.
    m_Meter.m_nScale = 30 * static_cast<int>(commandId - ID_VUMETER_SCALE_30 + 1);
    break;
  case ID_VUMETER_THIN:
  case ID_VUMETER_MEDIUM:
  case ID_VUMETER_LARGE:
    // Offsets 0, 1 and 2 give widths of 8, 14 and 20 pixels.
    m_Meter.m_nBarWidth = 8 + 6 * static_cast<int>(commandId - ID_VUMETER_THIN);
    Relayout();
    break;
  case ID_VUMETER_COLOR_DEFAULT:
  case ID_VUMETER_COLOR_GREEN:
  case ID_VUMETER_COLOR_BLUE:
    m_Meter.m_nPalette = static_cast<int>(commandId - ID_VUMETER_COLOR_DEFAULT);
    Relayout();
    break;
  case ID_VUMETER_RESET_CLIP:
    ResetClip();
    break;
  case ID_VUMETER_COLOR_CUSTOM:
    ChooseCustomColor();
    return; // saves only when a colour was chosen
  default:
    return;
  }
  SaveSettings();
  if (m_pView)
    m_pView->update();
}

// Cancelling leaves the colour, the palette and the saved settings untouched.
void CVuMeterBar::ChooseCustomColor()
{
  QColorDialog dialog(QColor::fromRgb(ToRgb(m_Meter.m_crCustom)), window());
  dialog.setWindowTitle(QStringLiteral("Color"));
  if (RunModal(dialog) != QDialog::Accepted)
    return;
  const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
  m_Meter.m_crCustom = ToColorRef(chosen);
  // Palettes 0 to 2 come from the menu's fixed choices; 3 is the one set along with the custom
  // colour.
  m_Meter.m_nPalette = 3;
  Relayout();
  SaveSettings();
}

// Repeats the formulas of OnPopupCommand, so the two must change together. A loaded width such as
// 10 matches no item and leaves all three unchecked.
void CVuMeterBar::OnUpdatePopupCommand(CCmdUI* pCmdUI) const
{
  const unsigned id = pCmdUI->m_nID;
  pCmdUI->Enable();
  if (id >= ID_VUMETER_SCALE_30 && id <= ID_VUMETER_SCALE_120)
    pCmdUI->SetCheck(m_Meter.m_nScale == 30 * static_cast<int>(id - ID_VUMETER_SCALE_30 + 1) ? 1 : 0);
  else if (id >= ID_VUMETER_THIN && id <= ID_VUMETER_LARGE)
    pCmdUI->SetCheck(m_Meter.m_nBarWidth == 8 + 6 * static_cast<int>(id - ID_VUMETER_THIN) ? 1 : 0);
}

// Clears the flag of the channel hit and no other. On false the view ignores the press, so the bar
// can use it for dragging.
bool CVuMeterBar::OnLeftButton(const QPoint& point)
{
  if (!m_pView)
    return false;
  const int channel = m_Meter.HitClipIndicator(point.x(), point.y(),
                                               m_nLayoutMode == CVuMeter::kLayoutVertical, m_pView->width());
  if (channel < 0)
    return false;
  m_Meter.m_bClip[static_cast<size_t>(channel)] = false;
  m_pView->update();
  return true;
}

void CVuMeterBar::OnRightButton(const QPoint& globalPosition)
{
  if (auto* frame = dynamic_cast<CFrameWnd*>(window()))
    frame->TrackPopupMenu(IDR_POPUP_VUMETER, globalPosition);
}

// Colour i is i steps from the quiet end. With a vertical length of 100, colour 0 goes to row 99
// and colour 99 to row 0; horizontally colour 0 is column 0, at the left.
void CVuMeterBar::BuildGradient(bool vertical, int length)
{
  const int width = m_Meter.m_nBarWidth;
  // A null gradient tells Paint to draw the bars unlit.
  if (length <= 0) {
    m_Gradient = QImage();
    return;
  }
  // Row (or column) 0 of the gradient is the quiet end.
  if (vertical) {
    m_Gradient = QImage(width, length, QImage::Format_RGB32);
    for (int i = 0; i < length; ++i) {
      const QRgb color = ToRgb(m_Meter.GetPaletteColor(i, length));
      for (int j = 0; j < width; ++j)
        m_Gradient.setPixel(j, length - 1 - i, color);
    }
  } else {
    m_Gradient = QImage(length, width, QImage::Format_RGB32);
    for (int i = 0; i < length; ++i) {
      const QRgb color = ToRgb(m_Meter.GetPaletteColor(i, length));
      for (int j = 0; j < width; ++j)
        m_Gradient.setPixel(i, j, color);
    }
  }
}

void CVuMeterBar::Paint(QPainter& target)
{
  if (!m_pView)
    return;
  const QRect client = m_pView->rect();
  if (client != m_rcLastClient) {
    DropBackBuffer();
    m_rcLastClient = client;
  }
  // Leaves before an image of zero size is created, which a QPainter could not draw on.
  if (client.isEmpty())
    return;
  const bool vertical = m_nLayoutMode == CVuMeter::kLayoutVertical;
  const int width = m_Meter.m_nBarWidth;
  const int strip = m_Meter.GetClipStrip();
  // The bar area: the client without the strip of clip indicators.
  const QRect area = vertical ? QRect(0, strip, client.width(), std::max(client.height() - strip, 0))
                              : QRect(0, 0, std::max(client.width() - strip, 0), client.height());
  const int length = vertical ? area.height() : area.width();
  // The gradient must match the bar length, so it is rebuilt whenever the buffer is.
  if (m_BackBuffer.isNull()) {
    m_BackBuffer = QImage(client.size(), QImage::Format_RGB32);
    BuildGradient(vertical, length);
  }

  QPainter painter(&m_BackBuffer);
  painter.setRenderHint(QPainter::Antialiasing, false);
  CDrawContext dc(painter);
  const QColor background = CDrawContext::Color(CVuMeter::kBackgroundColor);
  dc.FillRect(0, 0, client.width(), client.height(), background);

  // Step consumes the peaks, so it is called once per paint and its result serves all the drawing
  // below.
  const CVuMeter::Frame frame = m_Meter.Step(m_pLevels, length);
  const int channels = std::clamp(m_Meter.m_nChannels, 0, CVuMeter::kChannels);

  // Clip indicators.
  for (int c = 0; c < channels; ++c) {
    const QColor color = CDrawContext::Color(frame.bClip[static_cast<size_t>(c)] ? CVuMeter::kClipColor
                                                                                 : CVuMeter::kIdleColor);
    // Each indicator is a square as wide as a framed bar. At bar width 8 it is 10 pixels, and
    // horizontally it starts 12 pixels before the right edge, leaving a gap of 2.
    const int offset = m_Meter.GetBarOffset(c);
    if (vertical)
      dc.FillSolidRect(offset, 2, width + 2, width + 2, color);
    else
      dc.FillSolidRect(client.width() - width - 4, offset, width + 2, width + 2, color);
  }

  // Bars: framed, unlit, then the gradient from the depth to the quiet end.
  dc.SelectPen(CDrawContext::SolidPen(Qt::black));
  dc.SelectBrush(CDrawContext::Color(CVuMeter::kBarColor));
  for (int c = 0; c < channels; ++c) {
    const int depth = frame.nDepth[static_cast<size_t>(c)];
    const int offset = m_Meter.GetBarOffset(c);
    if (vertical) {
      // QRect::bottom() is the last row inside the area, so + 1 gives the edge just past it.
      dc.Rectangle(offset, area.top(), offset + width + 2, area.bottom() + 1);
      // Depth counts from the loud end. With length 200 and depth 50, rows 50 to 199 are copied to
      // the same rows of the bar; a depth equal to the length lights nothing.
      if (!m_Gradient.isNull() && depth < length)
        painter.drawImage(QPoint(offset + 1, area.top() + depth), m_Gradient,
                          QRect(0, depth, width, length - depth));
    } else {
      dc.Rectangle(0, offset, area.width(), offset + width + 2);
      // The quiet end is at the left here, so the same depth of 50 copies columns 0 to 149.
      if (!m_Gradient.isNull() && depth < length)
        painter.drawImage(QPoint(0, offset + 1), m_Gradient, QRect(0, 0, length - depth, width));
    }
  }

  // Hold lines.
  dc.SelectPen(CDrawContext::SolidPen(CDrawContext::Color(CVuMeter::kHoldColor)));
  for (int c = 0; c < channels; ++c) {
    const int depth = frame.nHoldDepth[static_cast<size_t>(c)];
    const int offset = m_Meter.GetBarOffset(c);
    if (vertical) {
      dc.MoveTo(offset + 1, area.top() + depth);
      dc.LineTo(offset + 1 + width, area.top() + depth);
    } else {
      // Depth is measured from the right end, hence the subtraction.
      dc.MoveTo(length - depth, offset + 1);
      dc.LineTo(length - depth, offset + 1 + width);
    }
  }

  // Scale.
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  dc.SelectFont(font);
  dc.SetBkColor(background);
  dc.SetBkMode(CDrawContext::kOpaque);
  dc.SetTextColor(Qt::black);
  dc.SelectPen(CDrawContext::SolidPen(Qt::black));
  const int scale = m_Meter.m_nScale;
  const int ticks = CVuMeter::GetTickCount(scale);
  const std::vector<std::string> labels = CVuMeter::GetTickLabels(scale);
  // Ticks start at the loud end and divide the length evenly, with none at the quiet end.
  // Multiplying before dividing keeps rounding from adding up: height 200 with 6 ticks puts tick 5
  // at 166, not 165.
  for (int i = 0; i < ticks; ++i) {
    // Tick 0 (0 dB) has no label.
    const QString label = i > 0 ? QString::fromStdString(labels[static_cast<size_t>(i - 1)]) : QString();
    if (vertical) {
      const int x = m_Meter.m_nMargin + width + 3;
      const int y = area.top() + i * area.height() / ticks;
      dc.MoveTo(x, y);
      dc.LineTo(x + 3, y);
      if (i > 0)
        dc.TextOut(1, y - 5, label);
    } else {
      const int y = m_Meter.m_nMargin + width + 3;
      const int x = area.width() - i * area.width() / ticks;
      dc.MoveTo(x, y);
      dc.LineTo(x, y + 3);
      if (i > 0)
        dc.TextOut(x - 5, 3, label);
    }
  }
  // Finishes drawing on the buffer before it is used as the source image.
  painter.end();
  target.drawImage(0, 0, m_BackBuffer);
}
