/*
 * Hosts the child frames in a QMdiArea and keeps the window title, the views' active state and the
 * window list in step with it. The area is the one record of which children exist and which is
 * current, so the methods ask it each time. A change of child arrives through its
 * subWindowActivated signal, which leads to OnChildActivated and from there to the title.
 */
#include "framework/MDIFrameWnd.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>

#include "framework/Document.h"
#include "framework/MDIChildWnd.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "res/CommandIds.h"

CMDIFrameWnd::CMDIFrameWnd(QWidget* parent) : CFrameWnd(parent), m_pMdiArea(new QMdiArea(this))
{
  m_pMdiArea->setObjectName(QStringLiteral("MDIClient"));
  setCentralWidget(m_pMdiArea);
  // The window is null when no child is active; the cast then passes null on to OnChildActivated.
  connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
          [this](QMdiSubWindow* window) { OnChildActivated(qobject_cast<CMDIChildWnd*>(window)); });

  auto hasChildren = [this](CCmdUI* ui) { ui->Enable(!m_pMdiArea->subWindowList().isEmpty()); };
  MapCommand(ID_WINDOW_CASCADE, [this] { m_pMdiArea->cascadeSubWindows(); });
  MapUpdate(ID_WINDOW_CASCADE, hasChildren);
  MapCommand(ID_WINDOW_TILE_HORZ, [this] { m_pMdiArea->tileSubWindows(); });
  MapUpdate(ID_WINDOW_TILE_HORZ, hasChildren);
}

CMDIFrameWnd::~CMDIFrameWnd() = default;

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
  return qobject_cast<CMDIChildWnd*>(m_pMdiArea->currentSubWindow());
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const
{
  std::vector<CMDIChildWnd*> frames;
  for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
    if (auto* frame = qobject_cast<CMDIChildWnd*>(window))
      frames.push_back(frame);
  return frames;
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* frame)
{
  m_pMdiArea->addSubWindow(frame);
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* frame)
{
  m_pMdiArea->setActiveSubWindow(frame);
}

CView* CMDIFrameWnd::GetActiveView() const
{
  CMDIChildWnd* frame = MDIGetActive();
  return frame ? frame->GetActiveView() : nullptr;
}

void CMDIFrameWnd::SetFrameTitle(const QString& title)
{
  m_strFrameTitle = title;
  OnUpdateFrameTitle();
}

void CMDIFrameWnd::OnUpdateFrameTitle()
{
  CDocument* document = GetActiveDocument();
  if (document && !document->GetTitle().empty())
    setWindowTitle(m_strFrameTitle + QStringLiteral(" - ") + QString::fromStdString(document->GetTitle()));
  else
    setWindowTitle(m_strFrameTitle);
}

void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* frame)
{
  // With a null frame no child matches, so each view is told it is inactive.
  for (CMDIChildWnd* child : GetChildFrames())
    if (CView* view = child->GetActiveView())
      view->OnActivateView(child == frame);
  OnUpdateFrameTitle();
}

bool CMDIFrameWnd::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  // The first target to return true ends the route, so a view's handler hides one for the same id
  // further on.
  if (CMDIChildWnd* frame = MDIGetActive(); frame && frame->OnCmdMsg(id, phase, pCmdUI))
    return true;
  if (CCmdTarget::OnCmdMsg(id, phase, pCmdUI))
    return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, phase, pCmdUI);
}

void CMDIFrameWnd::OnMenuAboutToShow(QMenu* menu)
{
  // The Window menu is recognised by its cascade command; other menus are left alone.
  for (QAction* action : menu->actions())
    if (CommandOf(action) == ID_WINDOW_CASCADE) {
      UpdateWindowList(menu);
      return;
    }
}

void CMDIFrameWnd::UpdateWindowList(QMenu* menu)
{
  // The stored actions include the separator, so nothing of the previous list stays behind.
  for (QAction* action : m_WindowListActions) {
    menu->removeAction(action);
    delete action;
  }
  m_WindowListActions.clear();
  const std::vector<CMDIChildWnd*> frames = GetChildFrames();
  if (frames.empty())
    return;
  m_WindowListActions.push_back(menu->addSeparator());
  CMDIChildWnd* active = MDIGetActive();
  int n = 1;
  for (CMDIChildWnd* frame : frames) {
    QString title = frame->windowTitle();
    // A doubled ampersand shows as one: R&D becomes R&&D, while the single one before the number
    // marks the shortcut key.
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(title));
    action->setCheckable(true);
    action->setChecked(frame == active);
    connect(action, &QAction::triggered, this, [this, frame] {
      // The child may be gone by the time its entry is chosen, so the captured pointer is only
      // compared with the frames that still exist until one matches.
      for (CMDIChildWnd* still : GetChildFrames())
        if (still == frame)
          MDIActivate(frame);
    });
    m_WindowListActions.push_back(action);
  }
}
