#pragma once

// The view base: the widget of a child frame that shows a document.
// Commands reach the active view first; its own map, then its document's.
//
// Thread: UI only.

#include <QWidget>

#include "framework/CmdTarget.h"

class CDocument;
class CMDIChildWnd;

class CView : public QWidget, public CCmdTarget {
  Q_OBJECT

public:
  explicit CView(QWidget* parent = nullptr);
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  // The child frame holding the view, or null.
  CMDIChildWnd* GetParentFrame() const;

  // Once, when the frame is first shown: the base asks OnUpdate.
  virtual void OnInitialUpdate();
  // The document changed: the base repaints.
  virtual void OnUpdate(CView* sender);
  // The view's frame became active (or stopped being active).
  virtual void OnActivateView(bool activate) { (void)activate; }

  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

private:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};
