#pragma once

// CQuorvaneView: the waveform view of a document's child frame. It owns the
// off-screen picture the editor paints into (as large as the client area,
// dropped on every resize and made again at the next repaint), refreshes
// the child frame's bars after every change, carries the horizontal scroll
// bar (range 0 to 2000, its page the visible share of the sound), and the
// channel commands of the channel bar's pop-up menu, including the four
// channel edits that change the sound's layout.
//
// A repaint draws the picture only when the editor's redraw flag is set,
// copies it to the screen and draws the play cursor over it, so the cursor
// never enters the picture. Other threads ask for a repaint with
// PostRefresh only.
//
// Thread: UI only, except PostRefresh.

#include <QBasicTimer>
#include <QImage>
#include <QRect>
#include <memory>

#include "document/SampleEditor.h"
#include "framework/View.h"

class CChildFrame;
class CMainFrameHost;
class CQuorvaneDoc;
class QPrinter;
class QScrollBar;

class CQuorvaneView : public CView {
  Q_OBJECT

public:
  static constexpr int kScrollRange = 2000;

  CQuorvaneView();
  ~CQuorvaneView() override;

  CQuorvaneDoc* GetDocument() const;
  CChildFrame* GetChildFrame() const;
  // The area the waveform is drawn in: the view above its scroll bar.
  QRect GetClientRect() const;
  QScrollBar* GetScrollBar() const { return m_pScrollBar; }
  // The picture of the last repaint (null before the first).
  const QImage* GetBackBuffer() const { return m_pBackBuffer.get(); }

  // --- Refreshes ------------------------------------------------------------------
  // From the editor's visible and scrolled fractions of the sound.
  void UpdateScrollBar();
  void UpdateTimeRuler();
  void UpdateZoomPane();
  // Channel enable flags, channel count, client height and amplitude zoom.
  void UpdateChannelBar();
  // Asks the UI thread for a repaint. Thread: any.
  void PostRefresh();

  // --- Commands -------------------------------------------------------------------
  // Scroll bar: the bar's new position (0..2000) moves the view.
  void OnHScroll(int position);
  void OnChannelToggle(unsigned id);
  void OnChannelEnable(unsigned id);
  void OnChannelEdit(unsigned id);
  void OnFilePrint(bool withDialog);
  void OnFilePrintPreview();
  // Zoom commands (QuorvaneViewMouse.cpp): in and out at the cursor, the
  // selection, the whole sound, the amplitude; then the frame's bars.
  void OnZoomCommand(unsigned id);
  // One zoom step around the frame under the mouse pointer, which stays on
  // that frame.
  void ZoomAtMousePointer(bool in);
  // Opens a pop-up menu resource at the mouse; its command routes through
  // the main frame to the active document and view.
  void TrackPopup(unsigned menuId);

  // Where the picture of bw x bh pixels lands on a page of pageWidth x
  // pageHeight: scaled by the whole factor that fits the page's width,
  // centred vertically; when that is too tall, by the factor of the page's
  // height, centred horizontally. Empty when the page is narrower than the
  // picture.
  static QRect PrintPlacement(int pageWidth, int pageHeight, int bw, int bh);
  // Prints the last picture shown on screen (the cursor line excluded).
  void PrintTo(QPrinter& printer);

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender) override;

  // --- Fields ------------------------------------------------------------------------
  std::unique_ptr<QImage> m_pBackBuffer;
  CMainFrameHost* m_pMainFrame = nullptr;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void OnSize();
  // The channel under the channel bar's last right click, or -1.
  int GetClickedChannel() const;

  // --- Mouse (QuorvaneViewMouse.cpp) ---------------------------------------------
  // What an item drag can change, to tell a drag from a click.
  struct CDragItem {
    int nMarker = -1;
    int nLoopStart = -1;
    int nLoopEnd = -1;
    int nPointPosition = -1;
    float fPointValue = -1.0f;
    float fSample = 0.0f;
    bool operator==(const CDragItem&) const = default;
  };
  void MapZoomCommands();
  CSampleEditor* Editor() const;
  void ApplyCursor(MouseCursor cursor);
  void AfterZoom(bool amplitude);
  CDragItem DraggedItem() const;
  void OnLeftDown(unsigned flags, const QPoint& p);
  void OnLeftUp(const QPoint& p);
  void OnRightDown(unsigned flags, const QPoint& p);
  void EndGrab();

  QScrollBar* m_pScrollBar;
  // The 30 ms refresh while a button is held.
  QBasicTimer m_RefreshTimer;
  bool m_bLeftDown = false;
  bool m_bGrabbing = false;
  bool m_bPencilRecorded = false;
  bool m_bItemRecorded = false;
  CDragItem m_DragStart;
  int m_nWheelDelta = 0;
};
