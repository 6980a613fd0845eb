#pragma once

// The MDI main frame: a frame window whose central widget is the MDI
// workspace holding the child frames. Commands go to the active child
// frame (its view, its document, the child itself) before the main frame
// and the application. The Window menu cascades and tiles the children and
// lists them for activation.
//
// Thread: UI only.

#include <vector>

#include "framework/FrameWnd.h"

class CMDIChildWnd;
class QMdiArea;
class QMdiSubWindow;

class CMDIFrameWnd : public CFrameWnd {
  Q_OBJECT

public:
  explicit CMDIFrameWnd(QWidget* parent = nullptr);
  ~CMDIFrameWnd() override;

  QMdiArea* GetMdiArea() const { return m_pMdiArea; }
  // The current child frame (also while the main window is inactive).
  CMDIChildWnd* MDIGetActive() const;
  std::vector<CMDIChildWnd*> GetChildFrames() const;
  void AddChild(CMDIChildWnd* frame);
  void MDIActivate(CMDIChildWnd* frame);

  CView* GetActiveView() const override;

  // The main window's title: its own, with the active document's.
  virtual void OnUpdateFrameTitle();

  // Active child frame, this frame, the application.
  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

  // The text of this frame's own title.
  void SetFrameTitle(const QString& title);

protected:
  void OnMenuAboutToShow(QMenu* menu) override;
  // A child frame became the current one (null: none).
  virtual void OnChildActivated(CMDIChildWnd* frame);

private:
  void UpdateWindowList(QMenu* menu);

  QMdiArea* m_pMdiArea;
  QString m_strFrameTitle;
  std::vector<QAction*> m_WindowListActions;
};
