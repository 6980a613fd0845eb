/*
 * Builds one document's MDI child window and passes state between its bars, its view and the main
 * frame. The constructor makes the bars and panes, and SetView later places them in a grid round
 * the view, so pane text can be set before a view exists. The pane setters turn numbers into text
 * and end in SetPaneText; time text depends on m_nSampleRate, which SetRatePane stores. Activation
 * changes and the channel bar's right click go out through m_pMainFrame.
 */
#include "document/ChildFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <cstdlib>

#include "document/DBBar.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "document/TimeRulerBar.h"
#include "framework/MDIFrameWnd.h"
#include "framework/MessageBox.h"
#include "framework/WinApp.h"
#include "platform/Numbers.h"
#include "res/Resource.h"
#include "state/LastOpened.h"
#include "state/MainFrameHost.h"

namespace {

// The bars' background: red 240, green 248, blue 252.
const QColor kBarBackground(240, 248, 252);

// A new frame takes this share of the workspace, as a new MDI window does.
constexpr int kShareNumerator = 3;
constexpr int kShareDenominator = 4;

// A status pane as wide as its indicator text when there is room, narrower
// (clipped) when the frame is: a status bar never stops a child window from
// being made small or tiled beside others.
class CStatusPane : public QLabel {
public:
  CStatusPane(QWidget* parent, int width) : QLabel(parent), m_nWidth(width) {}
  // The width is fixed at construction and does not follow the current text, so a new text in one
  // pane leaves its neighbours where they are.
  QSize sizeHint() const override { return {m_nWidth, QLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
  int m_nWidth;
};

} // namespace

CChildFrame::CChildFrame()
{
  // Null both without a main window and with one of another type. Each later use tests the
  // pointer, so the frame still works without it.
  m_pMainFrame = dynamic_cast<CMainFrameHost*>(AfxGetMainWnd());
  if (!m_pMainFrame)
    AfxMessageBox(QStringLiteral("CChild MainFrm NULL pointer"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/quorvane.svg")));

  // The bars have no parent yet; the grid in SetView hands them to the client widget, which then
  // owns them.
  m_wndTimeRuler = new CTimeRulerBar;
  m_wndTimeRuler->setObjectName(QString::number(kTimeRulerId));
  m_wndDBBar = new CDBBar;
  m_wndDBBar->setObjectName(QString::number(kDBBarId));
  connect(m_wndDBBar, &CDBBar::ChannelMenuRequested, this,
          [this](const QPoint& position) { OnChannelMenu(position); });

  m_wndStatusBar = new QStatusBar;
  m_wndStatusBar->setObjectName(QString::number(kStatusBarId));
  m_wndStatusBar->setSizeGripEnabled(false);
  // Auto fill makes Qt paint the bar's background in the palette's Window colour, set just below.
  m_wndStatusBar->setAutoFillBackground(true);
  QPalette palette = m_wndStatusBar->palette();
  palette.setColor(QPalette::Window, kBarBackground);
  m_wndStatusBar->setPalette(palette);
  for (int i = 0; i < kPanes; ++i) {
    const int width =
        i == 0 ? 0 : m_wndStatusBar->fontMetrics().horizontalAdvance(QString::fromLatin1(kIndicators[i])) + 8;
    auto* pane = new CStatusPane(m_wndStatusBar, width);
    pane->setObjectName(QStringLiteral("Pane%1").arg(i));
    if (i == 0) {
      // The message pane ignores its size hint and has the only stretch, so it takes the room the
      // others leave and a long message cannot widen the bar.
      pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      m_wndStatusBar->addWidget(pane, 1);
    } else {
      pane->setFrameShape(QFrame::Panel);
      pane->setFrameShadow(QFrame::Sunken);
      // Permanent widgets sit to the right of the normal ones in the order added, so panes 1 to 7
      // follow the message pane.
      m_wndStatusBar->addPermanentWidget(pane);
    }
    m_Panes[static_cast<size_t>(i)] = pane;
  }

  if (m_pMainFrame)
    if (QMdiArea* area = m_pMainFrame->GetFrameWnd()->GetMdiArea()) {
      // Multiplying before dividing keeps the share exact in integers: 1000 x 800 gives 750 x 600.
      // In a small workspace the floors take over: a width of 500 gives 375, raised to 400.
      const QSize workspace = area->viewport()->size();
      resize(std::max(400, workspace.width() * kShareNumerator / kShareDenominator),
             std::max(250, workspace.height() * kShareNumerator / kShareDenominator));
    }

  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // The exclusive or keeps only the flags that changed, so a mere maximize or minimize
            // is passed over while gaining or losing activation gets through.
            if ((before ^ now) & Qt::WindowActive)
              OnActivationChanged();
          });
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetView(CView* view)
{
  CMDIChildWnd::SetView(view);
  // The view goes into a client area of our own, between the bars.
  auto* client = new QWidget;
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(m_wndTimeRuler, 0, 0, 1, 2);
  grid->addWidget(m_wndDBBar, 1, 0);
  grid->addWidget(view, 1, 1);
  grid->addWidget(m_wndStatusBar, 2, 0, 1, 2);
  // Only the view's row and column stretch: extra room goes to the view and the bars keep their
  // own thickness.
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);
  setWidget(client);
}

void CChildFrame::ActivateFrame(int showCommand)
{
  // Only the default -1 is replaced; a caller that names a show command keeps it.
  if (showCommand == -1 && m_pMainFrame && m_pMainFrame->m_bMaximizedChild)
    showCommand = SW_SHOWMAXIMIZED;
  CMDIChildWnd::ActivateFrame(showCommand);
}

void CChildFrame::LayOutBeforeShow()
{
  if (isVisible())
    return;
  ensurePolished();
  // The order matters: the frame's layout sizes the client widget, and only then can the client's
  // grid divide that size among the bars and the view.
  if (QLayout* frameLayout = layout())
    frameLayout->activate();
  if (QWidget* client = widget())
    if (QLayout* clientLayout = client->layout())
      clientLayout->activate();
}

CQuorvaneView* CChildFrame::GetQuorvaneView() const
{
  return qobject_cast<CQuorvaneView*>(GetActiveView());
}

CQuorvaneDoc* CChildFrame::GetQuorvaneDocument() const
{
  return dynamic_cast<CQuorvaneDoc*>(GetActiveDocument());
}

void CChildFrame::OnActivationChanged()
{
  // Activation and deactivation alike: the frame activated last, the one
  // the user sees, decides.
  if (!m_pMainFrame)
    return;
  // A frame without a CQuorvaneDoc leaves the main frame's pointer as it was.
  if (CQuorvaneDoc* document = GetQuorvaneDocument())
    m_pMainFrame->m_pActiveDoc = document;
}

void CChildFrame::OnChannelMenu(const QPoint& globalPosition)
{
  if (!m_pMainFrame)
    return;
  // The menu's commands go to this frame's view: the frame becomes the
  // active one first.
  m_pMainFrame->GetFrameWnd()->MDIActivate(this);
  m_pMainFrame->GetFrameWnd()->TrackPopupMenu(IDR_POPUP_DBBAR, globalPosition);
}

// --- Status panes -------------------------------------------------------------------

void CChildFrame::SetPaneText(int pane, const QString& text)
{
  // The range is tested before the cast below, where a negative index would turn into a huge one.
  if (!m_wndStatusBar || pane < 0 || pane >= kPanes)
    return;
  m_Panes[static_cast<size_t>(pane)]->setText(text);
}

QString CChildFrame::GetPaneText(int pane) const
{
  if (pane < 0 || pane >= kPanes)
    return {};
  return m_Panes[static_cast<size_t>(pane)]->text();
}

QString CChildFrame::FormatTime(int64_t frames) const
{
  return QString::fromStdString(CTimeRulerBar::FormatTime(std::llabs(frames), m_nSampleRate));
}

void CChildFrame::SetBitsPane(int bits)
{
  SetPaneText(1, QString::fromStdString(platform::FormatC("%d bit", bits)));
}

void CChildFrame::SetChannelsPane(int channels)
{
  if (channels == 1)
    SetPaneText(2, QStringLiteral("MONO"));
  else if (channels == 2)
    SetPaneText(2, QStringLiteral("STEREO"));
  else
    SetPaneText(2, QString::fromStdString(platform::FormatC("%d CH", channels)));
}

void CChildFrame::SetRatePane(int rate)
{
  // Set the rate before the selection and position: panes already written keep the text made at
  // the old rate until they are set again.
  m_nSampleRate = rate;
  SetPaneText(3, QString::fromStdString(platform::FormatC("%d Hz", rate)));
}

void CChildFrame::SetSelectionPane(int start, int stop)
{
  // The ends may come in either order. They are widened to 64 bits so that the length below cannot
  // overflow.
  const int64_t low = std::min<int64_t>(start, stop);
  const int64_t high = std::max<int64_t>(start, stop);
  SetPaneText(4, FormatTime(low) + QStringLiteral(" - ") + FormatTime(high));
  // Both ends belong to the selection: 100 to 199 is 100 frames, and equal ends give 1.
  SetPaneText(5, QStringLiteral("d=") + FormatTime(high - low + 1));
}

void CChildFrame::SetPositionPane(int frame)
{
  SetPaneText(6, FormatTime(frame));
}

void CChildFrame::SetZoomPane(int zoom)
{
  // A zoom of 4 reads "1:4" and one of -4 reads "4:1". The value is widened before the minus sign
  // because the lowest int has no positive counterpart.
  if (zoom >= 1)
    SetPaneText(7, QString::fromStdString(platform::FormatC("1:%d", zoom)));
  else
    SetPaneText(7, QString::fromStdString(platform::FormatC("%lld:1", -static_cast<long long>(zoom))));
}

// --- Bars ------------------------------------------------------------------------------

void CChildFrame::SetChannelBarInfo(int channels, int viewHeight, int ampZoom)
{
  if (m_wndDBBar)
    m_wndDBBar->SetInfo(channels, viewHeight, ampZoom);
}

void CChildFrame::SetTimeRulerRange(int selStart, int selStop, int frames, int firstFrame, int zoom,
                                    int viewWidth)
{
  if (m_wndTimeRuler)
    m_wndTimeRuler->SetRange(selStart, selStop, frames, firstFrame, zoom, viewWidth, m_nSampleRate);
}
