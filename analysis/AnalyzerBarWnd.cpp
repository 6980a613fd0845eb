/*
 * Puts a live analysis bar on the screen. Make picks the computing bar for a template id and the
 * window owns it, while the view created in the dialog form only refers to it. Refresh compares
 * the bar's update count with the last one shown and, on a change, asks the view for a repaint,
 * which Qt delivers later. That paint has the bar build its picture for the current size, draws it
 * into the back buffer and copies the buffer out.
 */
#include "analysis/AnalyzerBarWnd.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "document/DrawContext.h"
#include "res/Resource.h"

namespace {

int Pixel(double v)
{
  // The device context takes whole pixels; far-off values are pulled in.
  if (!std::isfinite(v))
    return 0;
  // Casting a double outside the range of int is undefined, hence the clamp. The cast cuts toward
  // zero: 12.9 becomes 12 and -0.5 becomes 0.
  return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

} // namespace

CAnalyzerBarWnd* CAnalyzerBarWnd::Make(unsigned templateId, QWidget* parent)
{
  switch (templateId) {
  case IDD_RMS_BAR:
    return new CAnalyzerBarWnd(std::make_unique<CRmsBar>(), QStringLiteral("RMS"), parent);
  case IDD_SPECTRUM_BAR:
    return new CAnalyzerBarWnd(std::make_unique<CSpectrumBar>(), QStringLiteral("Spectrum"), parent);
  case IDD_SCOPE_BAR:
    return new CAnalyzerBarWnd(std::make_unique<CScopeBar>(), QStringLiteral("Scope"), parent);
  case IDD_PANNING_BAR:
    return new CAnalyzerBarWnd(std::make_unique<CPanningBar>(), QStringLiteral("Panning"), parent);
  default:
    return nullptr;
  }
}

CAnalyzerBarWnd::CAnalyzerBarWnd(std::unique_ptr<CAnalyzerBar> bar, const QString& title, QWidget* parent)
    : CDialogBar(parent), m_pBar(std::move(bar))
{
  setWindowTitle(title);
}

CAnalyzerBarWnd::~CAnalyzerBarWnd() = default;

bool CAnalyzerBarWnd::OnInitDialogBar(QWidget* form)
{
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  // The form is the view's parent and deletes it, so m_pView is a borrowed pointer. It is null
  // until this runs, which is why Refresh and the getters test it.
  m_pView = new CAnalyzerBarView(*m_pBar, form);
  layout->addWidget(m_pView);
  return true;
}

bool CAnalyzerBarWnd::Refresh()
{
  // Tested for any difference, so several refreshes of the bar between two calls lead to one
  // repaint.
  if (m_pBar->GetUpdateCount() == m_nShownUpdate)
    return false;
  m_nShownUpdate = m_pBar->GetUpdateCount();
  if (m_pView)
    m_pView->update();
  return true;
}

QWidget* CAnalyzerBarWnd::GetView() const
{
  return m_pView;
}

const QImage& CAnalyzerBarWnd::GetBackBuffer() const
{
  static const QImage kNone;
  return m_pView ? m_pView->GetBackBuffer() : kNone;
}

uint64_t CAnalyzerBarWnd::GetPaintCount() const
{
  return m_pView ? m_pView->GetPaintCount() : 0;
}

void CAnalyzerBarWnd::PaintBar(const CAnalyzerBar& bar, QImage& image)
{
  const int w = image.width(), h = image.height();
  QPainter painter(&image);
  CDrawContext dc(painter);
  const QColor background = CDrawContext::Color(CAnalyzerBar::kBackgroundColour);
  // The fill has to come first: a new QImage has undefined pixels and a reused one still holds the
  // last picture.
  dc.FillRect(0, 0, w, h, QBrush(background));
  dc.SelectPen(CDrawContext::SolidPen(CDrawContext::Color(CAnalyzerBar::kFrameColour)));
  dc.SelectBrush(QBrush(background));
  dc.Rectangle(0, 0, w, h);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  dc.SelectFont(font);
  dc.SetBkColor(background);

  // The picture is drawn in layers, later ones over earlier ones: lines, texts, curves, then
  // single pixels.
  const LivePicture picture = bar.Picture(w, h);
  dc.SelectPen(CDrawContext::SolidPen(CDrawContext::Color(CAnalyzerBar::kGridColour)));
  for (const LiveLine& line : picture.lines) {
    // The grid pen stays selected between lines; a line of another colour selects its own pen and
    // puts the grid pen back afterwards.
    if (line.colour != CAnalyzerBar::kGridColour)
      dc.SelectPen(CDrawContext::SolidPen(CDrawContext::Color(line.colour)));
    dc.MoveTo(Pixel(line.from.x), Pixel(line.from.y));
    dc.LineTo(Pixel(line.to.x), Pixel(line.to.y));
    if (line.colour != CAnalyzerBar::kGridColour)
      dc.SelectPen(CDrawContext::SolidPen(CDrawContext::Color(CAnalyzerBar::kGridColour)));
  }
  for (const LiveText& text : picture.texts) {
    dc.SetTextColor(CDrawContext::Color(text.colour));
    dc.TextOut(Pixel(text.at.x), Pixel(text.at.y), QString::fromStdString(text.text));
  }
  for (const LivePolyline& poly : picture.polylines) {
    if (poly.points.empty())
      continue;
    dc.SelectPen(CDrawContext::SolidPen(CDrawContext::Color(poly.colour), poly.width));
    dc.MoveTo(Pixel(poly.points[0].x), Pixel(poly.points[0].y));
    for (size_t i = 1; i < poly.points.size(); ++i)
      dc.LineTo(Pixel(poly.points[i].x), Pixel(poly.points[i].y));
  }
  for (const LivePixel& pixel : picture.pixels)
    dc.SetPixel(pixel.x, pixel.y, CDrawContext::Color(pixel.colour));
}

CAnalyzerBarView::CAnalyzerBarView(const CAnalyzerBar& bar, QWidget* parent) : QWidget(parent), m_Bar(bar)
{
  // All drawing comes from the back buffer.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The template's own size is ignored: docked, the bar asks for its
  // picture's size. A narrow window may squeeze it (the picture follows
  // the client), so the row of bars never sets the window's width.
  setMinimumSize(kMinimumWidth, bar.GetHeight());
  // The width may grow or shrink from the hint, down to kMinimumWidth; the height stays at the
  // hint's.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize CAnalyzerBarView::sizeHint() const
{
  return {m_Bar.GetWidth(), m_Bar.GetHeight()};
}

void CAnalyzerBarView::paintEvent(QPaintEvent*)
{
  if (m_BackBuffer.size() != size())
    m_BackBuffer = QImage(size(), QImage::Format_RGB32);
  // A client without width or height gives a null image, which no painter can draw on; such a
  // paint is not counted either.
  if (m_BackBuffer.isNull())
    return;
  CAnalyzerBarWnd::PaintBar(m_Bar, m_BackBuffer);
  ++m_nPaints;
  QPainter painter(this);
  painter.drawImage(0, 0, m_BackBuffer);
}
