// Mouse editing in the waveform view of a real document, with events as Qt
// delivers them: selections, item drags with their one undo record and
// label, clicks that move nothing, auto-scroll past both edges, the pencil,
// grab scroll, the pop-up menus, double clicks, the wheel and the zoom
// commands; then every mouse edit undone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/MainFrame.h"
#include "document/HistoryDlg.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "framework/FrameWnd.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

// Each test starts with a one-minute WAV open in a running application. Events go to the view, and
// the results are read straight from the document: editor fields, markers, loops, envelope, undo
// stack and History lines. Setup that writes to those objects directly bypasses the undo stack and
// the modified flag, so whatever turns up there afterwards was caused by the mouse.
class DocumentMouse : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_App.StartWithDocuments());
    // A fixed window size, set before the document opens, makes room for the pixel positions that
    // the tests hard-code, such as x = 600.
    m_App.Frame()->resize(1100, 760);
    test::CAppHarness::ProcessEvents();
    const std::string path = m_App.File("minute.wav");
    ASSERT_TRUE(test::MakeMinuteWav(path));
    m_pDoc = m_App.Open(path);
    ASSERT_TRUE(m_pDoc);
    m_pView = test::ViewOf(m_pDoc);
    ASSERT_TRUE(m_pView);
    test::Render(m_pView); // lays the view out and sizes the editor
    // ASSERT in SetUp stops googletest from running the test body, so no test works with an editor
    // that has no layout.
    ASSERT_GT(Editor().m_nWidth, 100);
  }
  // A hook may capture a test's local variables by reference. Clearing it here keeps a later
  // pop-up menu from calling into a dead stack frame.
  void TearDown() override { SetPopupMenuHook({}); }

  CSampleEditor& Editor() { return m_pDoc->m_SampleEditor; }
  QStringList History() const { return m_pDoc->m_pHistoryDlg->GetLines(); }
  // A quarter of the way down lane 0, halfway between its top and its middle. That keeps marker
  // and loop drags clear of the envelope line, which lies at the middle while the envelope is at
  // unity.
  int Y() { return Editor().m_lanes[0].nTop + Editor().m_lanes[0].nHeight / 4; }

  // Takes the changed button and the held buttons separately, because a Qt move event reports
  // NoButton as its button and names the held ones in buttons. sendEvent returns after delivery,
  // so the caller can check the editor at once.
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QMouseEvent event(type, QPointF(p), QPointF(m_pView->mapToGlobal(p)), button, buttons, modifiers);
    QApplication::sendEvent(m_pView, &event);
  }
  void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
  {
    QTest::mousePress(m_pView, button, m, p);
  }
  // The default reports the left button as held. Pass Qt::NoButton to imitate a release that the
  // view did not receive, or Qt::RightButton for a right drag.
  void Move(QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
  {
    Send(QEvent::MouseMove, p, Qt::NoButton, buttons);
  }
  void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton)
  {
    QTest::mouseRelease(m_pView, button, {}, p);
  }
  // Sends two moves, halfway and at the end, before the release: a drag from 100 to 300 moves to
  // 200 and then to 300. An item drag therefore gets more than one chance to write an undo record
  // too many.
  void Drag(QPoint from, QPoint to)
  {
    Press(from);
    Move((from + to) / 2);
    Move(to);
    Release(to);
  }
  // The delta is passed as Qt's angle delta, where 120 is one notch of a usual wheel. The event's
  // own position stays at x = 100, wherever the real pointer is.
  void Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    const QPoint p(100, Y());
    QWheelEvent event(QPointF(p), QPointF(m_pView->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_pView, &event);
    EXPECT_TRUE(event.isAccepted());
  }
  // Runs the event loop for ms milliseconds.
  static void Wait(int ms)
  {
    QElapsedTimer timer;
    timer.start();
    // Due timers fire inside processEvents on this same thread, so a sleep would stall them. The
    // number of ticks in a given time varies, and checks after a wait should not count on an exact
    // one.
    while (timer.elapsed() < ms)
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  test::CDocumentApp m_App;
  // Borrowed from m_App and valid while the document stays open; the fixture does not delete it.
  CQuorvaneDoc* m_pDoc = nullptr;
  CQuorvaneView* m_pView = nullptr;
};

TEST_F(DocumentMouse, ADragMakesASelectionAndMovesThePlayCursor)
{
  CSampleEditor& e = Editor();
  Drag({100, Y()}, {300, Y()});
  EXPECT_EQ(e.m_nSelStart, e.XToSample(100));
  EXPECT_EQ(e.m_nSelStop, e.XToSample(300));
  EXPECT_EQ(e.GetCursorPosition(), e.XToSample(300));
  EXPECT_EQ(m_pDoc->GetPlayCursor(), e.XToSample(300));
  // Selecting is not an edit: it leaves no History line, no modified flag and no undo record.
  EXPECT_TRUE(History().isEmpty());
  EXPECT_FALSE(m_pDoc->IsModified());
  EXPECT_FALSE(m_pDoc->m_UndoManager.CanUndo());
  // Shift-click moves the nearer edge.
  Press({120, Y()}, Qt::LeftButton, Qt::ShiftModifier);
  Release({120, Y()});
  // x = 120 lies 20 pixels from the start edge at 100 and 180 from the stop edge at 300, so the
  // start edge moves and the stop edge stays.
  EXPECT_EQ(e.m_nSelStart, e.XToSample(120));
  EXPECT_EQ(e.m_nSelStop, e.XToSample(300));
}

TEST_F(DocumentMouse, AMarkerDragWritesOneRecordAndOneLabelAndAClickWritesNone)
{
  CSampleEditor& e = Editor();
  const int frame = e.XToSample(400);
  ASSERT_TRUE(m_pDoc->m_Wave.m_Markers.Add(frame, "m"));
  // At fit one pixel covers many frames, so the press position is worked out from the marker's
  // frame instead of assuming that it is still 400.
  const int x = e.SampleToX(frame);
  Press({x, Y()});
  Release({x, Y()});
  EXPECT_TRUE(History().isEmpty()) << "a click that moves nothing";
  EXPECT_FALSE(m_pDoc->m_UndoManager.CanUndo());
  EXPECT_FALSE(m_pDoc->IsModified());

  Press({x, Y()});
  // Ten moves, from x + 10 to x + 100. A record written per move would leave nine more below the
  // top one, which the pNext check would catch.
  for (int to = x + 10; to <= x + 100; to += 10)
    Move({to, Y()});
  Release({x + 100, Y()});
  EXPECT_EQ(m_pDoc->m_Wave.m_Markers.GetPosition(0), e.XToSample(x + 100));
  EXPECT_EQ(History(), (QStringList{"Marker position changed"}));
  ASSERT_TRUE(m_pDoc->m_UndoManager.CanUndo());
  EXPECT_EQ(m_pDoc->m_UndoManager.GetTop()->nKind, CUndoManager::kMarkersOnly);
  EXPECT_EQ(m_pDoc->m_UndoManager.GetTop()->pNext, nullptr) << "one record for the whole drag";
  EXPECT_TRUE(m_pDoc->IsModified());
  // One undo has to bring the marker back to the frame it had before the press, not to the
  // position of the last but one move.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(m_pDoc->m_Wave.m_Markers.GetPosition(0), frame);
}

TEST_F(DocumentMouse, DraggingPastTheLeftEdgeScrollsAndTheEdgeFollows)
{
  CSampleEditor& e = Editor();
  ASSERT_GT(e.m_nZoom, 0);
  // A positive zoom is frames per pixel. Starting at frame 1000000 leaves sound on both sides, so
  // neither scroll runs into an end of the file.
  e.m_nZoom = 64;
  e.m_nFirstFrame = 1000000;
  // m_nZoom and m_nFirstFrame are written directly here, so the display data has to be rebuilt by
  // hand before events depend on it.
  e.UpdateDisplayPeaks();
  // Frames moved by one scroll step: the skin's speed in pixels times 64 frames per pixel. A speed
  // of 4, for example, would give steps of 256 frames.
  const int step = m_App.Frame()->m_Skin.m_nOutOfWaveSpeed * 64;
  Press({200, Y()});
  const int pressed = e.m_nSelStart;
  Move({-20, Y()});
  EXPECT_TRUE(e.m_bScrollLeft);
  // Read after the move, so the difference counts just what the event loop scrolls during the
  // wait.
  const int before = e.m_nFirstFrame;
  Wait(200);
  const int scrolled = before - e.m_nFirstFrame;
  EXPECT_GT(scrolled, 0);
  // The remainder is checked and not the distance, since the number of steps that fit into 200 ms
  // depends on the machine.
  EXPECT_EQ(scrolled % step, 0) << "whole steps of OutOfWaveSpeed x zoom";
  EXPECT_EQ(e.m_nSelStop, e.XToSample(-20)) << "the dragged edge stays under the pointer";
  Release({-20, Y()});
  EXPECT_FALSE(e.m_bScrollLeft);
  const int first = e.m_nFirstFrame;
  Wait(100);
  EXPECT_EQ(e.m_nFirstFrame, first) << "scrolling ends with the release";
  // The stop edge now lies below the start edge, and the release does not swap them. Code that
  // reads a selection must cope with m_nSelStart above m_nSelStop.
  EXPECT_EQ(e.m_nSelStart, pressed) << "the other end stays";

  // And past the right edge.
  Press({e.m_nWidth - 50, Y()});
  // Pressed 50 pixels inside the right edge and dragged 20 pixels beyond it, which mirrors the
  // left-hand case.
  Move({e.m_nWidth + 20, Y()});
  EXPECT_TRUE(e.m_bScrollRight);
  Wait(200);
  EXPECT_GT(e.m_nFirstFrame, first);
  EXPECT_EQ(e.m_nSelStop, e.XToSample(e.m_nWidth + 20));
  Release({e.m_nWidth + 20, Y()});
}

TEST_F(DocumentMouse, APressOutsideTheGrabEndsAsAReleaseWhenTheButtonIsSeenUp)
{
  CSampleEditor& e = Editor();
  Press({100, Y()});
  Move({200, Y()});
  EXPECT_TRUE(e.m_bDragSelStop);
  // The release went to another window: the next move shows the button up.
  Move({250, Y()}, Qt::NoButton);
  EXPECT_FALSE(e.m_bDragSelStop);
  // The move that shows the button up ends the drag without extending it: the stop edge keeps the
  // frame under x = 200 and ignores 250.
  EXPECT_EQ(e.m_nSelStop, e.XToSample(200));
}

TEST_F(DocumentMouse, ThePencilIsOneRecordOfItsFrameAndRebuildsThePeaks)
{
  CSampleEditor& e = Editor();
  m_App.Frame()->m_Skin.m_bWavPointsLocked = 0;
  // A negative zoom is pixels per frame. At -64 frame 1003, the fourth in view, is drawn far
  // enough from its neighbours to be picked alone.
  e.m_nZoom = -64;
  e.m_nFirstFrame = 1000;
  e.UpdateDisplayPeaks();
  const LaneInfo lane = e.m_lanes[0];
  const int frame = 1003;
  const float old = m_pDoc->m_Wave.GetSample(frame, 0);
  const float next = m_pDoc->m_Wave.GetSample(frame + 1, 0);
  const float other = m_pDoc->m_Wave.GetSample(frame, 1);
  const int x = e.SampleToX(frame);
  // Converts the sample to the height where it is drawn: full scale is half the lane above or
  // below the middle. In a lane with top 0 and height 200, a value of 0.25 gives 100 - 25 = 75.
  const int y = static_cast<int>(lane.nTop + lane.nHeight / 2.0 - old * lane.nHeight / 2.0);
  Press({x, y});
  ASSERT_TRUE(e.m_bPencil);
  // 200 pixels to the right is about three frames at this zoom, so a pencil that followed the
  // pointer sideways would change other frames. A quarter of the lane height stands for the value
  // 0.5.
  Move({x + 200, lane.nTop + lane.nHeight / 4});
  Release({x + 200, lane.nTop + lane.nHeight / 4});
  // The tolerance covers the rounding of the pointer height to whole pixels.
  EXPECT_NEAR(m_pDoc->m_Wave.GetSample(frame, 0), 0.5f, 0.02f);
  EXPECT_EQ(m_pDoc->m_Wave.GetSample(frame + 1, 0), next) << "only the frame picked at the press";
  EXPECT_EQ(m_pDoc->m_Wave.GetSample(frame, 1), other);
  ASSERT_TRUE(m_pDoc->m_UndoManager.CanUndo());
  const UndoRecord* top = m_pDoc->m_UndoManager.GetTop();
  EXPECT_EQ(top->nKind, CUndoManager::kSelectionData);
  EXPECT_EQ(top->nRangeStart, frame);
  // For this kind of record the field holds a length, not an end: one frame, starting at 1003.
  EXPECT_EQ(top->nRangeLengthOrEnd, 1);
  EXPECT_TRUE(m_pDoc->IsModified());
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(m_pDoc->m_Wave.GetSample(frame, 0), old);
}

TEST_F(DocumentMouse, TheWheelStepsOncePerNotchAndCtrlZoomsTheAmplitude)
{
  CSampleEditor& e = Editor();
  const int fit = e.m_nZoom;
  Wheel(120);
  EXPECT_EQ(e.m_nZoom, fit / 2);
  // Fine-grained wheels send parts of a notch. The editor has to carry the remainder, 40, then 80,
  // then 120, and step once on the third event.
  for (int i = 0; i < 3; ++i)
    Wheel(40);
  EXPECT_EQ(e.m_nZoom, fit / 4) << "three thirds of a notch are one step";
  Wheel(-120);
  EXPECT_EQ(e.m_nZoom, fit / 2);
  Wheel(120, Qt::ControlModifier);
  EXPECT_EQ(e.m_nAmpZoom, 2);
  // Ctrl with the wheel changes the amplitude zoom alone; the time zoom keeps its value.
  EXPECT_EQ(e.m_nZoom, fit / 2);
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(e.m_nAmpZoom, 1);
  // Ctrl with Shift is not exactly Ctrl: a time zoom.
  Wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e.m_nZoom, fit / 4);
  EXPECT_EQ(e.m_nAmpZoom, 1);
}

TEST_F(DocumentMouse, TheZoomCommandsStepAroundTheCursorAndBackToTheWholeSound)
{
  CSampleEditor& e = Editor();
  const int fit = e.m_nZoom;
  e.SetCursorPosition(30 * 44100);
  ASSERT_TRUE(m_App.Trigger(ID_ZOOM_IN));
  EXPECT_EQ(e.m_nZoom, fit / 2);
  // The cursor is centred. With a width of 1000 and a zoom of 1200, the first frame is 1323000 -
  // 500 * 1200 = 723000. The width is halved first, so an odd pixel is dropped before multiplying.
  EXPECT_EQ(e.m_nFirstFrame, 30 * 44100 - e.m_nWidth / 2 * e.m_nZoom);
  ASSERT_TRUE(m_App.Trigger(ID_ZOOM_AMP_IN));
  EXPECT_EQ(e.m_nAmpZoom, 2);
  ASSERT_TRUE(m_App.Trigger(ID_ZOOM_AMP_OUT));
  EXPECT_EQ(e.m_nAmpZoom, 1);
  e.m_nSelStart = 1000;
  // Three frames could be stretched wider than 64 pixels each in this window, so the command has
  // to stop at the closest zoom.
  e.m_nSelStop = 1003;
  ASSERT_TRUE(m_App.Trigger(ID_ZOOM_SELECTION));
  EXPECT_EQ(e.m_nZoom, -64);
  ASSERT_TRUE(m_App.Trigger(ID_ZOOM_FULL));
  EXPECT_EQ(e.m_nZoom, fit);
  EXPECT_EQ(e.m_nFirstFrame, 0);
  // The scroll bar's thumb fills the bar again.
  EXPECT_EQ(m_pView->GetScrollBar()->maximum(), 0);
}

TEST_F(DocumentMouse, ZoomingAtThePointerKeepsThePointerOnItsFrame)
{
  CSampleEditor& e = Editor();
  e.m_nZoom = 256;
  e.m_nFirstFrame = 100000;
  e.UpdateDisplayPeaks();
  const QPoint at(600, Y());
  QCursor::setPos(m_pView->mapToGlobal(at));
  // Some platforms ignore QCursor::setPos. Stopping here keeps that from looking like a zoom error
  // further down.
  ASSERT_EQ(m_pView->mapFromGlobal(QCursor::pos()), at) << "the platform moves no pointer";
  const int frame = e.XToSample(600);
  ASSERT_TRUE(m_App.Trigger(ID_ZOOM_IN_AT_MOUSE));
  EXPECT_EQ(e.m_nZoom, 128);
  EXPECT_EQ(e.m_nFirstFrame, frame - e.m_nWidth / 2 * 128);
  // The view centres on the frame and the pointer is moved after it. With a width of 1000, frame
  // 253600 under x = 600 is drawn at x = 500 after zooming in, and the pointer must be there.
  EXPECT_EQ(m_pView->mapFromGlobal(QCursor::pos()).x(), e.SampleToX(frame));
  ASSERT_TRUE(m_App.Trigger(ID_ZOOM_OUT_AT_MOUSE));
  EXPECT_EQ(e.m_nZoom, 256);
  EXPECT_EQ(e.XToSample(m_pView->mapFromGlobal(QCursor::pos()).x()), frame);
  // The wheel zooms at the pointer when the option says so.
  m_App.Frame()->m_bZoomAtMousePointer = true;
  // The frame is taken from the real pointer and not from the wheel event, which Wheel() places at
  // x = 100. Zooming has to go by the former for the last check to hold.
  const int under = e.XToSample(m_pView->mapFromGlobal(QCursor::pos()).x());
  Wheel(120);
  EXPECT_EQ(e.m_nZoom, 128);
  EXPECT_EQ(e.XToSample(m_pView->mapFromGlobal(QCursor::pos()).x()), under);
}

TEST_F(DocumentMouse, RightPressesOpenTheMenuOfWhatIsUnderThePointer)
{
  CSampleEditor& e = Editor();
  std::vector<std::vector<unsigned>> menus;
  SetPopupMenuHook([&](QMenu& menu) {
    std::vector<unsigned> ids;
    // Actions that map to command 0 are skipped, so the lists hold commands in menu order and
    // nothing else.
    for (QAction* action : menu.actions())
      if (unsigned id = CFrameWnd::CommandOf(action))
        ids.push_back(id);
    menus.push_back(ids);
    return 0u;
  });
  const int frame = e.XToSample(500);
  ASSERT_TRUE(m_pDoc->m_Wave.m_Markers.Add(frame, "m"));
  ASSERT_LT(e.XToSample(600), m_pDoc->m_Wave.GetFrameCount() - 1) << "the sound reaches x = 600";
  ASSERT_TRUE(m_pDoc->m_Wave.m_Loops.SetSingleLoop(e.XToSample(550), e.XToSample(600)));
  // Two pixels beside the marker still count as a hit.
  Press({e.SampleToX(frame) + 2, Y()}, Qt::RightButton);
  Release({e.SampleToX(frame) + 2, Y()}, Qt::RightButton);
  // Converting 600 to a frame and back gives the pixel where the loop end is drawn, which may
  // differ from 600 through rounding.
  Press({e.SampleToX(e.XToSample(600)), Y()}, Qt::RightButton);
  Release({e.SampleToX(e.XToSample(600)), Y()}, Qt::RightButton);
  Press({100, Y()}, Qt::RightButton);
  Release({100, Y()}, Qt::RightButton);
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[0], (std::vector<unsigned>{33076}));
  EXPECT_EQ(menus[1], (std::vector<unsigned>{33077, 33083, 32819}));
  EXPECT_EQ(menus[2], (std::vector<unsigned>{ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_PASTE_AND_MIX,
                                             ID_EDIT_PASTE_NEW_FILE, ID_EDIT_TRIM_CROP, 32824, 32959, 34012,
                                             32928, 32992}));

  // With the menu option off a right drag grabs the waveform, but a marker
  // still opens its menu.
  m_App.Frame()->m_bPopupMenuRightClick = false;
  e.m_nZoom = 64;
  e.m_nFirstFrame = 100000;
  e.UpdateDisplayPeaks();
  Press({300, Y()}, Qt::RightButton);
  Move({200, Y()}, Qt::RightButton);
  // Pulling the waveform 100 pixels to the left at 64 frames per pixel advances the view by 6400
  // frames, to 106400.
  EXPECT_EQ(e.m_nFirstFrame, 100000 + 100 * 64);
  Release({200, Y()}, Qt::RightButton);
  EXPECT_FALSE(e.m_bGrabScroll);
  EXPECT_EQ(menus.size(), 3u);
  // Scrolls so that the marker is drawn about 100 pixels from the left edge, within reach of the
  // press.
  e.m_nFirstFrame = frame - 100 * 64;
  e.UpdateDisplayPeaks();
  Press({e.SampleToX(frame), Y()}, Qt::RightButton);
  Release({e.SampleToX(frame), Y()}, Qt::RightButton);
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[3], (std::vector<unsigned>{33076}));
}

TEST_F(DocumentMouse, DoubleClicksSelectBetweenMarkersAndEditTheEnvelope)
{
  CSampleEditor& e = Editor();
  const int a = e.XToSample(200);
  const int b = e.XToSample(600);
  ASSERT_TRUE(m_pDoc->m_Wave.m_Markers.Add(a, "a"));
  ASSERT_TRUE(m_pDoc->m_Wave.m_Markers.Add(b, "b"));
  QTest::mouseDClick(m_pView, Qt::LeftButton, {}, {400, Y()});
  EXPECT_EQ(e.m_nSelStart, a);
  EXPECT_EQ(e.m_nSelStop, b);

  // An envelope: the unity line of lane 0 sits at its middle.
  CVolumeAutomation& envelope = m_pDoc->m_Wave.m_Automation;
  envelope.SetLength(m_pDoc->m_Wave.GetFrameCount());
  ASSERT_TRUE(envelope.AddChannel());
  ASSERT_TRUE(envelope.AddChannel());
  const LaneInfo lane = e.m_lanes[0];
  const int line = lane.nTop + lane.nHeight / 2;
  // Three pixels off the line still hits it. The label nevertheless reads 0.50, the envelope value
  // at the middle of the lane.
  QTest::mouseDClick(m_pView, Qt::LeftButton, {}, {400, line + 3});
  // A new envelope channel already has two points, so the added one is the third and gets index 1,
  // between them.
  ASSERT_EQ(envelope.GetPointCount(0), 3);
  EXPECT_EQ(envelope.GetPointPosition(1, 0), e.XToSample(400));
  EXPECT_EQ(History().back(), QString::fromStdString("Volume point added : ch=0 at " +
                                                     std::to_string(e.XToSample(400)) + " (0.50)"));
  // A double click on an existing point removes it, where one on the bare line adds a point.
  QTest::mouseDClick(m_pView, Qt::LeftButton, {}, {400, line});
  EXPECT_EQ(envelope.GetPointCount(0), 2);
  EXPECT_EQ(History().back(), "Volume point suppressed : ch=0 num=1");
  // The undos run backwards: the first brings back the removed point, the second takes away the
  // added one.
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(envelope.GetPointCount(0), 3);
  ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
  EXPECT_EQ(envelope.GetPointCount(0), 2);
}

TEST_F(DocumentMouse, EveryMouseEditIsUndoneInReverseOrder)
{
  CSampleEditor& e = Editor();
  CWave& w = m_pDoc->m_Wave;
  ASSERT_TRUE(w.m_Markers.Add(e.XToSample(150), "m"));
  ASSERT_TRUE(w.m_Loops.SetSingleLoop(e.XToSample(250), e.XToSample(400)));
  w.m_Automation.SetLength(w.GetFrameCount());
  ASSERT_TRUE(w.m_Automation.AddChannel());
  ASSERT_TRUE(w.m_Automation.AddChannel());
  ASSERT_TRUE(w.m_Automation.InsertPoint(e.XToSample(500), 0.5f, 0, 0));
  struct Items {
    int marker, loopStart, loopEnd, point;
    float value;
    // Compares each member exactly, the float included, so an undo has to restore the stored value
    // and not one recomputed from pixels.
    bool operator==(const Items&) const = default;
  };
  auto items = [&] {
    return Items{w.m_Markers.GetPosition(0), w.m_Loops.GetLoopStart(0), w.m_Loops.GetLoopEnd(0),
                 w.m_Automation.GetPointPosition(1, 0), w.m_Automation.GetPointValue(1, 0)};
  };
  // states[0] holds the setup and states[i] the positions after edit i, so undoing edit i must
  // give states[i - 1].
  std::vector<Items> states{items()};
  const LaneInfo lane = e.m_lanes[0];
  const int mid = lane.nTop + lane.nHeight / 2;
  Drag({e.SampleToX(w.m_Markers.GetPosition(0)), Y()}, {180, Y()});
  states.push_back(items());
  Drag({e.SampleToX(w.m_Loops.GetLoopStart(0)), Y()}, {300, Y()});
  states.push_back(items());
  // The end dragged before the start: ordered on release.
  Drag({e.SampleToX(w.m_Loops.GetLoopEnd(0)), Y()}, {270, Y()});
  states.push_back(items());
  EXPECT_LT(w.m_Loops.GetLoopStart(0), w.m_Loops.GetLoopEnd(0));
  Drag({e.SampleToX(w.m_Automation.GetPointPosition(1, 0)), mid}, {550, lane.nTop + lane.nHeight / 4});
  states.push_back(items());
  EXPECT_EQ(History(), (QStringList{"Marker position changed", "Loop start position changed",
                                    "Loop end position changed", "Volume point changed"}));
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(m_App.Trigger(ID_EDIT_UNDO));
    EXPECT_TRUE(items() == states[i - 1]) << "undo " << i;
  }
  // Four edits and four undos leave the stack empty. A drag that wrote a second record would still
  // leave the command enabled.
  EXPECT_FALSE(m_App.IsEnabled(ID_EDIT_UNDO));
}

} // namespace

namespace {

TEST(DocumentHour, AnHourAtTheClosestZoomAndAtFitReachesItsEndsAndItsScrollBarEnds)
{
  test::CDocumentApp app;
  ASSERT_TRUE(app.StartWithDocuments());
  app.Frame()->resize(1100, 760);
  test::CAppHarness::ProcessEvents();
  // 158760000 frames. This fits an int, but multiplying it by a scroll bar position of up to 2000
  // does not.
  const int frames = 3600 * 44100;
  CQuorvaneDoc* d = app.App()->NewDocument(44100, 2, 16, frames, 1);
  ASSERT_TRUE(d);
  CQuorvaneView* view = test::ViewOf(d);
  test::Render(view);
  CSampleEditor& e = d->m_SampleEditor;
  QScrollBar* bar = view->GetScrollBar();
  // At fit the whole hour is in view and the thumb fills the bar.
  ASSERT_TRUE(app.Trigger(ID_ZOOM_FULL));
  EXPECT_EQ(e.m_nZoom, e.GetFitZoom());
  EXPECT_EQ(bar->maximum(), 0);
  const int lastX = e.SampleToX(frames - 1);
  EXPECT_LT(lastX, e.m_nWidth);
  // Clicks three pixels to the right of the last frame, where there is no sound. The cursor must
  // stop at the last frame instead of running past it.
  QTest::mouseClick(view, Qt::LeftButton, {}, {lastX + 3, 20});
  EXPECT_EQ(e.GetCursorPosition(), frames - 1) << "past the last frame is the last frame";

  // Three frames at 59:59 fill the view at 64 pixels per frame.
  e.m_nSelStart = frames - 44100;
  e.m_nSelStop = frames - 44100 + 3;
  ASSERT_TRUE(app.Trigger(ID_ZOOM_SELECTION));
  EXPECT_EQ(e.m_nZoom, -64);
  // Centres the selection: a width of 1000 shows 15 frames, which leaves (15 - 3) / 2 = 6 frames
  // to its left.
  EXPECT_EQ(e.m_nFirstFrame, frames - 44100 - (e.m_nWidth / 64 - 3) / 2);
  // A handful of frames out of an hour would round to a page of 0 on this bar; the page is kept at
  // 1 or more.
  EXPECT_EQ(bar->pageStep(), 1);
  // The selection begins one second before the end, at about 1999.4 on a bar that runs to 2000.
  EXPECT_GE(bar->value(), 1999);
  // The bar's ends: the first frame and the last.
  view->OnHScroll(2000);
  EXPECT_EQ(e.m_nFirstFrame, frames - 1);
  EXPECT_EQ(e.XToSample(0), frames - 1);
  view->OnHScroll(0);
  EXPECT_EQ(e.m_nFirstFrame, 0);
  // A click on the last frames at the closest zoom.
  e.m_nFirstFrame = frames - 12;
  e.UpdateDisplayPeaks();
  // With frames - 12 at the left edge, x = 714 falls into the twelfth visible frame, frames - 1.
  // The click at 650 below falls into the one before it.
  QTest::mouseClick(view, Qt::LeftButton, {}, {11 * 64 + 10, 20});
  EXPECT_EQ(e.GetCursorPosition(), frames - 1);
  QTest::mouseClick(view, Qt::LeftButton, {}, {10 * 64 + 10, 20});
  EXPECT_EQ(e.GetCursorPosition(), frames - 2);
  // Leaves no unsaved change behind when the application closes at the end of the test.
  d->SetModifiedFlag(false);
}

} // namespace
