/*
 * Hosts one view in an MDI subwindow and ties the window's closing to the document's. A user's
 * close passes through closeEvent, which asks the document and, for its last frame, hands over to
 * OnCloseDocument; that calls back into DestroyFrame to remove the window. The window also tracks
 * its normal rectangle, so its placement can be read while it is maximized or minimized.
 */
#include "framework/MDIChildWnd.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "framework/Document.h"
#include "framework/View.h"
#include "state/LastOpened.h"

CMDIChildWnd::CMDIChildWnd(QWidget* parent) : QMdiSubWindow(parent)
{
  setAttribute(Qt::WA_DeleteOnClose);
}

CMDIChildWnd::~CMDIChildWnd() = default;

void CMDIChildWnd::SetView(CView* view)
{
  m_pView = view;
  // setWidget reparents the view to this window, so the view is deleted along with it.
  setWidget(view);
}

CDocument* CMDIChildWnd::GetActiveDocument() const
{
  return m_pView ? m_pView->GetDocument() : nullptr;
}

void CMDIChildWnd::OnUpdateFrameTitle()
{
  if (CDocument* document = GetActiveDocument())
    setWindowTitle(QString::fromStdString(document->GetTitle()));
}

void CMDIChildWnd::ActivateFrame(int showCommand)
{
  if (showCommand == SW_SHOWMAXIMIZED)
    showMaximized();
  else if (showCommand == SW_SHOWMINIMIZED)
    showMinimized();
  else
    show();
}

void CMDIChildWnd::DestroyFrame()
{
  // A document with several views in one frame calls this once per view; only the first call acts.
  if (m_bDestroying)
    return;
  m_bDestroying = true;
  if (QMdiArea* area = mdiArea())
    area->removeSubWindow(this);
  hide();
  // Deletion is deferred because this can run inside the window's own closeEvent, by way of
  // OnCloseDocument.
  deleteLater();
}

QRect CMDIChildWnd::GetNormalGeometry() const
{
  if (m_rcNormal.isValid())
    return m_rcNormal;
  return geometry();
}

int CMDIChildWnd::GetShowCommand() const
{
  if (isMinimized())
    return SW_SHOWMINIMIZED;
  if (isMaximized())
    return SW_SHOWMAXIMIZED;
  return SW_SHOWNORMAL;
}

void CMDIChildWnd::SetPlacement(const QRect& normal, int showCommand)
{
  if (isMaximized() || isMinimized())
    showNormal();
  setGeometry(normal);
  // Stored explicitly because RememberNormalGeometry ignores a hidden window, and before
  // maximizing or minimizing changes the geometry.
  m_rcNormal = normal;
  if (showCommand == SW_SHOWMAXIMIZED)
    showMaximized();
  else if (showCommand == SW_SHOWMINIMIZED)
    showMinimized();
}

void CMDIChildWnd::RememberNormalGeometry()
{
  // Only a visible window in its normal state counts, so a maximized size never replaces the
  // remembered one.
  if (!isMaximized() && !isMinimized() && isVisible())
    m_rcNormal = geometry();
}

void CMDIChildWnd::moveEvent(QMoveEvent* event)
{
  QMdiSubWindow::moveEvent(event);
  RememberNormalGeometry();
}

void CMDIChildWnd::resizeEvent(QResizeEvent* event)
{
  QMdiSubWindow::resizeEvent(event);
  RememberNormalGeometry();
}

bool CMDIChildWnd::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (m_pView && m_pView->OnCmdMsg(id, phase, pCmdUI))
    return true;
  return CCmdTarget::OnCmdMsg(id, phase, pCmdUI);
}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
  if (m_bDestroying) {
    event->accept();
    return;
  }
  CDocument* document = GetActiveDocument();
  if (document && !document->CanCloseFrame(this)) {
    event->ignore();
    return;
  }
  // Stays true only if every view of the document sits in this frame; without a document the plain
  // close below applies.
  bool lastFrame = document != nullptr;
  if (document)
    for (CView* view : document->GetViews())
      if (view->GetParentFrame() != this)
        lastFrame = false;
  if (lastFrame) {
    // The event is ignored because DestroyFrame removes the window itself, so Qt must not close it
    // a second time.
    event->ignore();
    document->OnCloseDocument(); // destroys this frame too
    return;
  }
  QMdiSubWindow::closeEvent(event);
}
