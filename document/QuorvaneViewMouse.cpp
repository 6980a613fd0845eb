// The waveform view's mouse, wheel and zoom commands. Presses, moves and
// releases go to the editor (SampleEditorMouse.cpp) with the key flags it
// knows; the view runs the 30 ms refresh timer while a button is held,
// writes one undo record per item drag (kind 8) or pencil stroke (kind 5
// of its frame), holds the sample-data lock while the render routine could
// see a change, writes the History labels, sets the modified flag and opens
// the pop-up menus. The wheel and the zoom commands step the zoom and
// refresh the frame's bars.

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <mutex>

#include "document/ChildFrame.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "framework/FrameWnd.h"
#include "framework/MDIFrameWnd.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "state/MainFrameHost.h"

namespace {

// Period of the refresh timer, about 33 ticks a second. A tick can make one auto-scroll step, so
// this value also sets how fast a drag beyond the edge scrolls.
constexpr int kRefreshMs = 30;
// Qt gives angleDelta in eighths of a degree, so 120 is 15 degrees, one notch of a common wheel.
constexpr int kWheelNotch = 120;
constexpr unsigned kInfoSelectionAndPosition = 0x0C0;

// mouseMoveEvent compares the result for equality, so an extra button or key matters: left alone
// gives 0x01 and counts as a plain drag, left with Shift gives 0x05 and does not. Alt leaves no
// trace in the flags.
unsigned KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
  unsigned flags = 0;
  if (buttons & Qt::LeftButton)
    flags |= kMouseLeft;
  if (buttons & Qt::RightButton)
    flags |= kMouseRight;
  if (buttons & Qt::MiddleButton)
    flags |= kMouseMiddle;
  if (modifiers & Qt::ShiftModifier)
    flags |= kMouseShift;
  if (modifiers & Qt::ControlModifier)
    flags |= kMouseControl;
  return flags;
}

} // namespace

// Six commands share OnZoomCommand; the two pointer commands bypass it because they need the mouse
// position and move the pointer. The lambdas capture this, so they must not be run once the view
// is gone.
void CQuorvaneView::MapZoomCommands()
{
  MapCommand(ID_ZOOM_IN, [this] { OnZoomCommand(ID_ZOOM_IN); });
  MapCommand(ID_ZOOM_OUT, [this] { OnZoomCommand(ID_ZOOM_OUT); });
  MapCommand(ID_ZOOM_SELECTION, [this] { OnZoomCommand(ID_ZOOM_SELECTION); });
  MapCommand(ID_ZOOM_FULL, [this] { OnZoomCommand(ID_ZOOM_FULL); });
  MapCommand(ID_ZOOM_AMP_IN, [this] { OnZoomCommand(ID_ZOOM_AMP_IN); });
  MapCommand(ID_ZOOM_AMP_OUT, [this] { OnZoomCommand(ID_ZOOM_AMP_OUT); });
  MapCommand(ID_ZOOM_IN_AT_MOUSE, [this] { ZoomAtMousePointer(true); });
  MapCommand(ID_ZOOM_OUT_AT_MOUSE, [this] { ZoomAtMousePointer(false); });
}

// Null while the view has no document. The editor is a member of the document, so the pointer must
// not be kept beyond the document's life.
CSampleEditor* CQuorvaneView::Editor() const
{
  CQuorvaneDoc* document = GetDocument();
  return document ? &document->m_SampleEditor : nullptr;
}

void CQuorvaneView::ApplyCursor(MouseCursor cursor)
{
  switch (cursor) {
  case MouseCursor::kUnchanged:
    break;
  case MouseCursor::kArrow:
    // Drops the view's own cursor, so the widget falls back to its parent's or the default arrow.
    unsetCursor();
    break;
  case MouseCursor::kCross:
    setCursor(Qt::CrossCursor);
    break;
  case MouseCursor::kSizeWE:
    setCursor(Qt::SizeHorCursor);
    break;
  case MouseCursor::kSizeNS:
    setCursor(Qt::SizeVerCursor);
    break;
  }
}

// An amplitude zoom changes only the vertical scale, so the time bars stay as they are; a time
// zoom leaves the channel bar alone. Call it after the editor's zoom has changed, as the bars read
// the new state.
void CQuorvaneView::AfterZoom(bool amplitude)
{
  if (amplitude) {
    UpdateChannelBar();
  } else {
    UpdateZoomPane();
    UpdateScrollBar();
    UpdateTimeRuler();
  }
  update();
}

void CQuorvaneView::OnZoomCommand(unsigned id)
{
  CSampleEditor* editor = Editor();
  if (!editor)
    return;
  switch (id) {
  case ID_ZOOM_IN:
    editor->ZoomInAtCursor();
    break;
  case ID_ZOOM_OUT:
    editor->ZoomOutAtCursor();
    break;
  case ID_ZOOM_SELECTION:
    editor->ZoomToSelection();
    break;
  case ID_ZOOM_FULL:
    editor->ZoomToFit();
    // ZoomToFit leaves the first visible frame and the display peaks untouched, so both are
    // brought up to date here. The rebuild comes last because it must see the new zoom and the new
    // start.
    editor->m_nFirstFrame = 0;
    editor->UpdateDisplayPeaks();
    break;
  case ID_ZOOM_AMP_IN:
    editor->AmpZoomIn();
    break;
  case ID_ZOOM_AMP_OUT:
    editor->AmpZoomOut();
    break;
  default:
    // An unknown id leaves without refreshing the bars or the picture.
    return;
  }
  AfterZoom(id == ID_ZOOM_AMP_IN || id == ID_ZOOM_AMP_OUT);
}

// Zooms around the frame under the pointer. That frame is taken before the zoom, since XToSample
// depends on the zoom and the first visible frame; afterwards SampleToX gives its new column. A
// pointer beyond the sound's end works on the last frame, because XToSample limits its result to
// the sound.
void CQuorvaneView::ZoomAtMousePointer(bool in)
{
  CSampleEditor* editor = Editor();
  if (!editor)
    return;
  const QPoint point = mapFromGlobal(QCursor::pos());
  const int frame = editor->XToSample(point.x());
  if (in) {
    editor->ZoomIn(frame);
  } else {
    // -1 and 1 are the same scale, one frame per column, so nothing changes on screen; the value
    // only moves to the side that counts frames per column before the zoom-out.
    if (editor->m_nZoom == -1)
      editor->m_nZoom = 1;
    editor->ZoomOut(frame);
  }
  // The pointer stays on the frame it was on.
  QCursor::setPos(mapToGlobal(QPoint(editor->SampleToX(frame), point.y())));
  UpdateZoomPane();
  UpdateScrollBar();
  UpdateTimeRuler();
  UpdateChannelBar();
  update();
}

// --- Item drags ------------------------------------------------------------------------

CQuorvaneView::CDragItem CQuorvaneView::DraggedItem() const
{
  // A snapshot taken at the press and compared later to see whether a drag changed anything. Parts
  // whose drag is not active, or whose index does not fit the sound, keep their defaults. The loop
  // ends are read whenever a loop exists, dragged or not, so OnLeftUp also tests the drag flags to
  // know which end was meant.
  CDragItem item;
  CQuorvaneDoc* document = GetDocument();
  if (!document)
    return item;
  const CSampleEditor& e = document->m_SampleEditor;
  const CWave& w = document->m_Wave;
  if (e.m_bDragMarker && e.m_nDragMarker >= 0 && e.m_nDragMarker < w.m_Markers.GetCount())
    item.nMarker = w.m_Markers.GetPosition(e.m_nDragMarker);
  if (w.m_Loops.HasLoops()) {
    item.nLoopStart = w.m_Loops.GetLoopStart(0);
    item.nLoopEnd = w.m_Loops.GetLoopEnd(0);
  }
  if (e.m_bDragAutomPoint && e.m_nAutomChannel < w.m_Automation.GetChannelCount() && e.m_nAutomPoint >= 0 &&
      e.m_nAutomPoint < w.m_Automation.GetPointCount(e.m_nAutomChannel)) {
    item.nPointPosition = w.m_Automation.GetPointPosition(e.m_nAutomPoint, e.m_nAutomChannel);
    item.fPointValue = w.m_Automation.GetPointValue(e.m_nAutomPoint, e.m_nAutomChannel);
  }
  if (e.m_bPencil && e.m_nPencilFrame >= 0 && e.m_nPencilFrame < w.GetFrameCount() &&
      e.m_nPencilChannel < w.GetChannelCount())
    item.fSample = w.GetSample(e.m_nPencilFrame, e.m_nPencilChannel);
  return item;
}

void CQuorvaneView::mousePressEvent(QMouseEvent* event)
{
  CQuorvaneDoc* document = GetDocument();
  if (!document) {
    CView::mousePressEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  // For a press, Qt's buttons() already includes the button that caused the event.
  const unsigned flags = KeyFlags(event->buttons(), event->modifiers());
  switch (event->button()) {
  case Qt::LeftButton:
    OnLeftDown(flags, p);
    break;
  case Qt::RightButton:
    OnRightDown(flags, p);
    break;
  case Qt::MiddleButton:
    // The pop-up setting decides which button grabs the view: with menus on right click it is the
    // middle one, otherwise the right one in OnRightDown. Without a main frame the setting counts
    // as on.
    if (!m_pMainFrame || m_pMainFrame->m_bPopupMenuRightClick) {
      m_bGrabbing = true;
      m_RefreshTimer.start(kRefreshMs, this);
      ApplyCursor(document->m_SampleEditor.OnMButtonDown(flags, p.x(), p.y()));
    }
    break;
  default:
    break;
  }
  event->accept();
}

void CQuorvaneView::OnLeftDown(unsigned flags, const QPoint& p)
{
  CQuorvaneDoc* document = GetDocument();
  CSampleEditor& editor = document->m_SampleEditor;
  m_bLeftDown = true;
  m_RefreshTimer.start(kRefreshMs, this);
  ApplyCursor(editor.OnLButtonDown(flags, p.x(), p.y()));
  // Taken after OnLButtonDown, because DraggedItem reads the drag flags and indices that the press
  // sets up.
  m_DragStart = DraggedItem();
  m_bPencilRecorded = false;
  // The pencil records its one frame at the press. Marker, loop and automation drags wait for the
  // first move in mouseMoveEvent, so a plain click on them writes no record. The returned flag
  // lets OnLeftUp remove only a record that was really made.
  if (editor.m_bPencil)
    m_bPencilRecorded = document->SaveUndo(CUndoManager::kSelectionData, editor.m_nPencilFrame, 1);
  const int cursor = editor.GetCursorPosition();
  document->SetPlayCursor(cursor);
  document->SetPlayPosition(cursor);
  document->UpdateFrameInfo(CQuorvaneDoc::kInfoSelection);
  update();
}

void CQuorvaneView::OnRightDown(unsigned flags, const QPoint& p)
{
  CQuorvaneDoc* document = GetDocument();
  CSampleEditor& editor = document->m_SampleEditor;
  int channel = 0;
  int item = 0;
  // The order of the tests is the priority of the targets. HitTestMarker looks at x alone, so a
  // marker is hit at any height; an automation point near a marker could not be picked if the
  // marker were tested first. Items get their menu even when the right button is the one that
  // grabs.
  if (editor.HitTestAutomationPoint(p.x(), p.y(), channel, item)) {
    document->m_nPickedAutomationChannel = channel;
    document->m_nPickedAutomationPoint = item;
    TrackPopup(IDR_POPUP_AUTOM);
  } else if (editor.HitTestMarker(p.x(), item)) {
    document->m_nPickedItem = item;
    TrackPopup(IDR_POPUP_MARKER);
  } else if (editor.HitTestLoopPoint(p.x())) {
    TrackPopup(IDR_POPUP_LOOP);
  } else if (m_pMainFrame && !m_pMainFrame->m_bPopupMenuRightClick) {
    m_bGrabbing = true;
    m_RefreshTimer.start(kRefreshMs, this);
    ApplyCursor(editor.OnRButtonDown(flags, p.x(), p.y()));
  } else {
    TrackPopup(IDR_POPUP_DEFAULT);
  }
}

void CQuorvaneView::TrackPopup(unsigned menuId)
{
  if (!m_pMainFrame)
    return;
  if (CMDIFrameWnd* frame = m_pMainFrame->GetFrameWnd())
    frame->TrackPopupMenu(menuId, QCursor::pos());
}

void CQuorvaneView::mouseMoveEvent(QMouseEvent* event)
{
  CQuorvaneDoc* document = GetDocument();
  if (!document) {
    CView::mouseMoveEvent(event);
    return;
  }
  // The button went up where this view did not see it: the drag ends as
  // a release would end it.
  if (m_bLeftDown && !(event->buttons() & Qt::LeftButton)) {
    // After this the move goes on as a hover, as the flags built below no longer hold the left
    // button.
    OnLeftUp(event->position().toPoint());
  }
  CSampleEditor& editor = document->m_SampleEditor;
  const QPoint p = event->position().toPoint();
  const unsigned flags = KeyFlags(event->buttons(), event->modifiers());
  const bool popupOn = !m_pMainFrame || m_pMainFrame->m_bPopupMenuRightClick;
  // With the pop-up setting off the middle button has no grab, so its plain moves are swallowed
  // before they reach the editor.
  if (!popupOn && flags == kMouseMiddle) {
    event->accept();
    return;
  }
  const bool left = flags == kMouseLeft;
  // The record is made on the first plain left move of an item drag, and before OnMouseMove, so
  // that it holds the state to go back to. m_bDragUndoSaved then blocks further records, even if
  // SaveUndo returned false; m_bItemRecorded keeps that answer for OnLeftUp.
  if (!editor.m_bDragUndoSaved && left && editor.IsItemDragActive())
    m_bItemRecorded = document->SaveUndo(CUndoManager::kMarkersOnly);
  if (left)
    editor.m_bDragUndoSaved = 1;
  MouseCursor cursor;
  if (left && (editor.m_bPencil || editor.m_bDragAutomPoint)) {
    // The render routine reads samples and the envelope under this lock.
    std::lock_guard lock(document->GetSampleLock());
    // The lock covers the edit alone and is released before the repaint below, so painting does
    // not hold up the render routine.
    cursor = editor.OnMouseMove(flags, p.x(), p.y());
  } else {
    cursor = editor.OnMouseMove(flags, p.x(), p.y());
  }
  ApplyCursor(cursor);
  if (left) {
    document->UpdateFrameInfo(kInfoSelectionAndPosition);
    UpdateScrollBar();
    UpdateTimeRuler();
    // Paints at once, so the picture keeps up with the pointer; update() would only queue the
    // paint.
    repaint();
    // Compared with the press snapshot, so moves that leave the item in place do not mark the
    // document.
    if (editor.IsItemDragActive() && !(DraggedItem() == m_DragStart))
      document->SetModifiedFlag(true);
  } else if (flags == kMouseRight || flags == kMouseMiddle) {
    UpdateScrollBar();
    UpdateTimeRuler();
    repaint();
  }
  event->accept();
}

void CQuorvaneView::mouseReleaseEvent(QMouseEvent* event)
{
  CQuorvaneDoc* document = GetDocument();
  if (!document) {
    CView::mouseReleaseEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  // m_bLeftDown is already false when a double click or a loss of focus has ended the drag, so the
  // release that follows does not end it a second time.
  if (event->button() == Qt::LeftButton && m_bLeftDown)
    OnLeftUp(p);
  else if ((event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) && m_bGrabbing)
    EndGrab();
  event->accept();
}

// Right and middle grabs both end through OnRButtonUp. The timer is shared with left drags and
// stops only when neither is under way, so a grab released during a left drag does not halt its
// auto-scroll.
void CQuorvaneView::EndGrab()
{
  CSampleEditor* editor = Editor();
  m_bGrabbing = false;
  if (!m_bLeftDown)
    m_RefreshTimer.stop();
  if (editor)
    editor->OnRButtonUp(0, 0, 0);
  unsetCursor();
}

void CQuorvaneView::OnLeftUp(const QPoint& p)
{
  CQuorvaneDoc* document = GetDocument();
  // Cleared before the document check, so the drag state and the timer end even when the document
  // is gone.
  m_bLeftDown = false;
  if (!m_bGrabbing)
    m_RefreshTimer.stop();
  if (!document)
    return;
  CSampleEditor& editor = document->m_SampleEditor;
  // Read before OnLButtonUp, which may swap the loop's ends. With a loop 100 to 500 whose start is
  // dragged to 700, the start differs here (700 against 100) and the end does not, so only the
  // start is labelled; after the release the loop reads 500 to 700 and both would differ.
  const CDragItem now = DraggedItem();
  // A click that moved nothing leaves no label and no record.
  bool changed = false;
  if (editor.m_bDragLoopStart && now.nLoopStart != m_DragStart.nLoopStart) {
    document->AddHistory(QStringLiteral("Loop start position changed"));
    changed = true;
  }
  if (editor.m_bDragLoopEnd && now.nLoopEnd != m_DragStart.nLoopEnd) {
    document->AddHistory(QStringLiteral("Loop end position changed"));
    changed = true;
  }
  if (editor.m_bDragMarker && now.nMarker != m_DragStart.nMarker) {
    document->AddHistory(QStringLiteral("Marker position changed"));
    changed = true;
  }
  if (editor.m_bDragAutomPoint &&
      (now.nPointPosition != m_DragStart.nPointPosition || now.fPointValue != m_DragStart.fPointValue)) {
    document->AddHistory(QStringLiteral("Volume point changed"));
    changed = true;
  }
  // An item that ended where it began takes its record back, so undo gains no empty step.
  // m_bItemRecorded keeps this from removing a record that belongs to another action.
  if (editor.IsItemDragActive() && editor.m_bDragUndoSaved && m_bItemRecorded && !changed)
    document->m_UndoManager.RemoveLast();
  m_bItemRecorded = false;
  const bool pencil = editor.m_bPencil;
  // An exact comparison of the sample at the pencil's frame: a stroke that returns to the starting
  // value counts as not drawn.
  const bool drawn = pencil && now.fSample != m_DragStart.fSample;
  {
    // The release may reorder loop 0's ends, which playback reads.
    std::lock_guard lock(document->GetSampleLock());
    editor.OnLButtonUp(0, p.x(), p.y());
  }
  if (pencil) {
    if (drawn) {
      // Rebuilt from the whole sound, so the cost grows with its length; it must precede the
      // display peaks, which would otherwise show the old cache.
      editor.UpdatePeakCache();
      editor.UpdateDisplayPeaks();
      document->SetModifiedFlag(true);
    } else if (m_bPencilRecorded) {
      document->m_UndoManager.RemoveLast();
    }
  }
  m_bPencilRecorded = false;
  if (changed)
    document->SetModifiedFlag(true);
  const int cursor = editor.GetCursorPosition();
  document->SetPlayCursor(cursor);
  document->SetPlayPosition(cursor);
  document->UpdateFrameInfo(kInfoSelectionAndPosition);
  update();
  UpdateTimeRuler();
}

void CQuorvaneView::mouseDoubleClickEvent(QMouseEvent* event)
{
  CQuorvaneDoc* document = GetDocument();
  if (!document || event->button() != Qt::LeftButton) {
    CView::mouseDoubleClickEvent(event);
    return;
  }
  CSampleEditor& editor = document->m_SampleEditor;
  CWave& wave = document->m_Wave;
  const QPoint p = event->position().toPoint();
  // A press delivered just before the double click started a drag that
  // is no edit: it ends here without a label or a record.
  if (m_bLeftDown) {
    m_bLeftDown = false;
    if (!m_bGrabbing)
      m_RefreshTimer.stop();
    const bool drawn = editor.m_bPencil && !(DraggedItem() == m_DragStart);
    if (editor.m_bPencil && m_bPencilRecorded && !drawn)
      document->m_UndoManager.RemoveLast();
    m_bPencilRecorded = false;
    editor.OnLButtonUp(0, p.x(), p.y());
  }
  int channel = 0;
  int point = 0;
  int frame = 0;
  float value = 0.0f;
  // Points are tested before the line. Near a point both can hit, and the double click should
  // delete that point, not insert another beside it.
  if (editor.HitTestAutomationPoint(p.x(), p.y(), channel, point)) {
    document->AddHistory(
        QString::fromStdString(platform::FormatC("Volume point suppressed : ch=%d num=%d", channel, point)));
    // Recorded before the envelope changes, so that undo brings the point back.
    document->SaveUndo(CUndoManager::kMarkersOnly);
    {
      std::lock_guard lock(document->GetSampleLock());
      wave.m_Automation.DeletePoint(point, channel);
    }
    // Draw paints its picture only when this flag is set; update() alone would copy the old one
    // with the old envelope.
    editor.m_bRedraw = 1;
    document->SetModifiedFlag(true);
  } else if (editor.HitTestAutomationLine(p.x(), p.y(), channel, frame, value)) {
    document->AddHistory(QString::fromStdString(platform::FormatC(
        "Volume point added : ch=%d at %d (%2.2f)", channel, frame, static_cast<double>(value))));
    document->SaveUndo(CUndoManager::kMarkersOnly);
    {
      std::lock_guard lock(document->GetSampleLock());
      // The value is half the gain: a point inserted at gain 1 is stored as 0.5, and the label
      // shows 0.50.
      wave.m_Automation.InsertPoint(frame, value, channel, 0);
    }
    editor.m_bRedraw = 1;
    document->SetModifiedFlag(true);
  } else {
    editor.SelectAroundPoint(p.x());
    document->UpdateFrameInfo(kInfoSelectionAndPosition);
  }
  update();
  event->accept();
}

void CQuorvaneView::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != m_RefreshTimer.timerId()) {
    CView::timerEvent(event);
    return;
  }
  CSampleEditor* editor = Editor();
  // Taken before the paint, so the bars are still refreshed after it if that paint changes the
  // flags.
  const bool scrolling = editor && (editor->m_bScrollLeft || editor->m_bScrollRight);
  if (scrolling)
    editor->m_bRedraw = 1;
  // The paint makes one auto-scroll step while the pointer is beyond the
  // view.
  repaint();
  // The paint has already run here, so the bars read the first visible frame it left behind.
  if (scrolling) {
    UpdateScrollBar();
    UpdateTimeRuler();
    if (CQuorvaneDoc* document = GetDocument())
      document->UpdateFrameInfo(kInfoSelectionAndPosition);
  }
}

// Focus changes inside the window, such as by Tab, leave a drag running. The focus event carries
// no position, so the pointer is asked for it.
void CQuorvaneView::focusOutEvent(QFocusEvent* event)
{
  // A pop-up or another window took the mouse: a drag ends as a release.
  if (m_bLeftDown &&
      (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason))
    OnLeftUp(mapFromGlobal(QCursor::pos()));
  if (m_bGrabbing &&
      (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason))
    EndGrab();
  CView::focusOutEvent(event);
}

void CQuorvaneView::wheelEvent(QWheelEvent* event)
{
  CSampleEditor* editor = Editor();
  if (!editor) {
    CView::wheelEvent(event);
    return;
  }
  // Fine-grained wheels send parts of a notch: one step per whole notch.
  m_nWheelDelta += event->angleDelta().y();
  // The modifiers are masked and compared, so Ctrl alone selects the amplitude zoom; with Shift or
  // Alt added the wheel zooms time.
  const bool ctrl = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                    Qt::ControlModifier;
  // The remainder waits for the next event: a delta of 300 makes two steps in and leaves 60, -150
  // makes one step out and leaves -30. Turning back first uses up what is left, so 60 followed by
  // -120 leaves -60 and makes no step.
  while (std::abs(m_nWheelDelta) >= kWheelNotch) {
    const bool in = m_nWheelDelta > 0;
    m_nWheelDelta -= in ? kWheelNotch : -kWheelNotch;
    if (ctrl) {
      if (in)
        editor->AmpZoomIn();
      else
        editor->AmpZoomOut();
      UpdateChannelBar();
    } else if (m_pMainFrame && m_pMainFrame->m_bZoomAtMousePointer) {
      // Refreshes the bars itself and reads the pointer afresh at each step, after the step before
      // has moved it.
      ZoomAtMousePointer(in);
    } else {
      if (in)
        editor->ZoomInAtCursor();
      else
        editor->ZoomOutAtCursor();
      UpdateZoomPane();
      UpdateScrollBar();
      UpdateTimeRuler();
    }
  }
  update();
  event->accept();
}
