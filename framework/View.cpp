/*
 * Links a widget to a document: commands the view does not handle go on to the document, and a
 * view being destroyed first removes itself from it.
 */
#include "framework/View.h"

#include "framework/Document.h"
#include "framework/MDIChildWnd.h"

CView::CView(QWidget* parent) : QWidget(parent)
{
  setFocusPolicy(Qt::StrongFocus);
}

CView::~CView()
{
  if (m_pDocument)
    m_pDocument->RemoveView(this);
}

CMDIChildWnd* CView::GetParentFrame() const
{
  // The search climbs all ancestors, since other widgets may lie between the view and its frame.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* frame = qobject_cast<CMDIChildWnd*>(w))
      return frame;
  return nullptr;
}

void CView::OnInitialUpdate()
{
  OnUpdate(nullptr);
}

void CView::OnUpdate(CView*)
{
  update();
}

bool CView::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (CCmdTarget::OnCmdMsg(id, phase, pCmdUI))
    return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, phase, pCmdUI);
}
