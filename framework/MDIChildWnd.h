#pragma once

// A child frame of the MDI workspace: one view of a document. Commands
// reach it after its view; closing it closes the document when it is the
// document's last frame (after the save question).
//
// The frame remembers its last normal rectangle (the one it returns to
// from maximized or minimized), which the main frame stores at exit.
//
// Thread: UI only.

#include <QMdiSubWindow>

#include "framework/CmdTarget.h"

class CDocument;
class CView;

class CMDIChildWnd : public QMdiSubWindow, public CCmdTarget {
  Q_OBJECT

public:
  explicit CMDIChildWnd(QWidget* parent = nullptr);
  ~CMDIChildWnd() override;

  CView* GetActiveView() const { return m_pView; }
  // Makes view the frame's contents; a frame with bars of its own puts
  // them around it.
  virtual void SetView(CView* view);
  CDocument* GetActiveDocument() const;

  // The title: the document's.
  virtual void OnUpdateFrameTitle();
  // Shows the frame when it is first made visible: showCommand -1 is the
  // default (the base shows it normally), else 1 normal, 2 minimized,
  // 3 maximized.
  virtual void ActivateFrame(int showCommand = -1);
  // Takes the frame out of the workspace and deletes it after the current
  // event.
  void DestroyFrame();

  // The rectangle in workspace coordinates that the frame has when it is
  // neither maximized nor minimized.
  QRect GetNormalGeometry() const;
  // 1 normal, 2 minimized, 3 maximized.
  int GetShowCommand() const;
  // Places the frame: its normal rectangle, then the show state.
  void SetPlacement(const QRect& normal, int showCommand);

  // The view, then this frame.
  bool OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI) override;

protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void RememberNormalGeometry();

  CView* m_pView = nullptr;
  QRect m_rcNormal;
  bool m_bDestroying = false;
};
