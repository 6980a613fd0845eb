/*
 * Shows the sonogram in a window and turns menu and toolbar commands into engine settings. A
 * change that affects the picture goes through Rebuild, which drops the engine's picture and
 * schedules a repaint; paintEvent then has EnsureImage render and copy the new one. The view's
 * SetSample only stores the range, so it has to come before LoadFrame or be followed by Rebuild
 * for the title and picture to match. The frame offers commands to the view before handling them
 * itself.
 */
#include "analysis/SonogramFrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStatusBar>

#include "analysis/AnalysisSettings.h"
#include "analysis/SonogramConfigDlg.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "wave/Wave.h"

CSonogramView::CSonogramView(QWidget* parent) : QWidget(parent)
{
  // Qt no longer clears the background, so paintEvent has to cover the whole widget; its picture
  // and axis rectangles do so together.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 120);
  // No SaveSettings here: the strip height is not among the values the engine stores.
  MapCommand(ID_SONOGRAM_STRIP, [this] {
    m_Engine.ToggleStrip();
    Rebuild();
  });
  MapCommand(ID_SONOGRAM_SATURATION_UP, [this] {
    m_Engine.IncreaseSaturation();
    Rebuild();
    SaveSettings();
  });
  MapCommand(ID_SONOGRAM_SATURATION_DOWN, [this] {
    m_Engine.DecreaseSaturation();
    Rebuild();
    SaveSettings();
  });
  // Grey rendering ignores saturation, so both commands are disabled in that mode.
  auto colourOnly = [this](CCmdUI* ui) { ui->Enable(!m_Engine.m_bBlackWhite); };
  MapUpdate(ID_SONOGRAM_SATURATION_UP, colourOnly);
  MapUpdate(ID_SONOGRAM_SATURATION_DOWN, colourOnly);
  MapCommand(ID_SONOGRAM_BLACK_WHITE, [this] {
    // Choosing the current mode again returns early and spares a full render.
    if (m_Engine.m_bBlackWhite) return;
    m_Engine.m_bBlackWhite = true;
    SaveSettings();
    Rebuild();
  });
  MapUpdate(ID_SONOGRAM_BLACK_WHITE, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_Engine.m_bBlackWhite ? 1 : 0);
  });
  MapCommand(ID_SONOGRAM_COLOR, [this] {
    if (!m_Engine.m_bBlackWhite) return;
    m_Engine.m_bBlackWhite = false;
    SaveSettings();
    Rebuild();
  });
  MapUpdate(ID_SONOGRAM_COLOR, [this](CCmdUI* ui) {
    ui->Enable();
    ui->SetCheck(m_Engine.m_bBlackWhite ? 0 : 1);
  });
  MapCommand(ID_SONOGRAM_CONFIGURATION, [this] { OnConfiguration(); });
}

CSonogramView::~CSonogramView() = default;

void CSonogramView::LoadSettings()
{
  if (CWinApp* app = AfxGetApp()) m_Engine.LoadSettings(app->GetProfile());
}

void CSonogramView::SaveSettings() const
{
  if (CWinApp* app = AfxGetApp()) m_Engine.SaveSettings(app->GetProfile());
}

// m_Image is left alone, so the old picture can still be drawn if the next render fails. Clearing
// m_bReported allows a new attempt after an earlier failure.
void CSonogramView::Rebuild()
{
  m_Engine.DropImage();
  m_bReported = false;
  if (QWidget* frame = window()) frame->setWindowTitle(QString::fromStdString(m_Engine.GetTitle()));
  update();
}

void CSonogramView::OnConfiguration()
{
  if (!CSonogramConfigDlg::Edit(this, m_Engine.m_nFftSize, m_Engine.m_nColumns, m_Engine.m_nWindow)) return;
  SaveSettings();
  Rebuild();
}

void CSonogramView::EnsureImage()
{
  // This runs on each paint, so it must return at once when a picture exists or a failure has
  // already been reported.
  if (m_Engine.HasImage() || m_bReported) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const CSonogram::RenderResult result = m_Engine.Render();
  QApplication::restoreOverrideCursor();
  if (result == CSonogram::RenderResult::kMemoryError) {
    // Once per rebuild: the picture there was stays.
    m_bReported = true;
    AfxMessageBox(QString::fromUtf8(analysis::kMemoryError));
    return;
  }
  // The QImage constructor only wraps the engine's bytes, so copy() is needed for m_Image to
  // outlive DropImage. The row length is passed explicitly because rows are packed at 3 bytes per
  // pixel, not padded to 4 bytes as QImage assumes by default.
  if (m_Engine.HasImage())
    m_Image = QImage(m_Engine.GetImage().data(), m_Engine.GetImageWidth(), m_Engine.GetImageHeight(),
                     m_Engine.GetImageWidth() * 3, QImage::Format_RGB888)
                  .copy();
}

QImage CSonogramView::GetImage() const
{
  QImage picture(size(), QImage::Format_RGB32);
  // QWidget::render is not const, and painting may itself render the sonogram through EnsureImage.
  const_cast<CSonogramView*>(this)->render(&picture);
  return picture;
}

void CSonogramView::paintEvent(QPaintEvent*)
{
  EnsureImage();
  QPainter painter(this);
  const int axis = m_Engine.m_nAxisWidth;
  const QRect picture(axis, 0, std::max(0, width() - axis), height());
  if (!m_Image.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, m_Image);
  } else {
    painter.fillRect(picture, Qt::black);
  }
  painter.fillRect(QRect(0, 0, axis, height()), Qt::white);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(10);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // Ticks are computed for the full widget height, the same height the picture is stretched to, so
  // they line up with its rows.
  for (const CSonogram::AxisTick& tick : m_Engine.GetAxisTicks(height())) {
    painter.drawLine(axis - 4, tick.y, axis, tick.y);
    // drawText takes a baseline; adding the ascent puts the top of the text 10 pixels above the
    // tick.
    painter.drawText(2, tick.y - 10 + painter.fontMetrics().ascent(), QString::fromStdString(tick.label));
  }
}

void CSonogramView::keyPressEvent(QKeyEvent* event)
{
  event->accept();  // the keyboard does nothing here
}

CSonogramFrm::CSonogramFrm(QWidget* parent) : CFrameWnd(parent), m_pView(new CSonogramView(this))
{
  setObjectName(QStringLiteral("CSonogramFrm"));
  // Closing deletes the frame and its child view, so it must be created with new and not used
  // after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setCentralWidget(m_pView);
  resize(640, 400);
}

CSonogramFrm::~CSonogramFrm() = default;

bool CSonogramFrm::LoadFrame()
{
  LoadMenu(IDR_SONOGRAM_FRAME);
  if (QToolBar* bar = CreateToolBarFromResource(IDR_SONOGRAM_TOOLBAR)) addToolBar(bar);
  // Called for its side effect: Qt creates the status bar on first use.
  statusBar();
  // Settings come before Rebuild so that the first paint, where the rendering happens, already
  // uses them.
  m_pView->LoadSettings();
  m_pView->Rebuild();
  m_pView->setFocus();
  return true;
}

bool CSonogramFrm::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  // The qualified call runs the handlers the view mapped in its constructor; commands it does not
  // take go on to the frame.
  if (m_pView->CCmdTarget::OnCmdMsg(id, phase, pCmdUI)) return true;
  return CFrameWnd::OnCmdMsg(id, phase, pCmdUI);
}
