// Mouse editing on the editor's side: which press starts which drag, what
// each drag changes, the strict hit tolerance, locked items, the
// zero-crossing snap and the double-click selection. Presses, moves and
// releases go through the editor's handlers with the view's key flags.

#include <gtest/gtest.h>

#include <vector>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

// Tests set view state straight on the editor's members, drive the handlers, and read back flags,
// selection and wave data. Make has to run first in a test, because it connects the editor to the
// wave and the skin.
class SampleEditorMouse : public ::testing::Test {
protected:
  // One frame per column: x = frame - first visible frame.
  void Make(int frames, int channels = 1, int width = 1000, int height = 200)
  {
    // A failing ASSERT leaves only this helper, not the test that called it, so the test body
    // would go on with an editor that was given no wave.
    ASSERT_TRUE(m_Wave.Create(44100, channels, 16, frames, 1));
    m_Editor.SetWave(&m_Wave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, width, height});
    m_Editor.m_nZoom = 1;
    // Lane tops and heights follow from the channel count and the client height, so the layout
    // comes after both are set.
    m_Editor.LayoutLanes();
  }
  void Select(int start, int stop)
  {
    // The edges are written raw and unordered, so a test can set up a selection whose start lies
    // above its stop.
    m_Editor.m_nSelStart = start;
    m_Editor.m_nSelStop = stop;
    m_Editor.SetCursorPosition(stop);
  }
  // A press, moves through xs, a release, all with the left button.
  void Drag(int x0, const std::vector<int>& xs, int y = 50)
  {
    m_Editor.OnLButtonDown(kMouseLeft, x0, y);
    for (int x : xs)
      m_Editor.OnMouseMove(kMouseLeft, x, y);
    // The release passes no button flag, since the left button is already up by then. With no
    // moves it happens where the press was.
    m_Editor.OnLButtonUp(0, xs.empty() ? x0 : xs.back(), y);
  }
  // Only the inner points are listed. Each added channel brings its two end points itself, so one
  // inner point at 500 gives three points, and the inner one has index 1.
  void MakeEnvelope(std::vector<std::pair<int, float>> inner)
  {
    CVolumeAutomation& a = m_Wave.m_Automation;
    a.SetLength(m_Wave.GetFrameCount());
    for (int c = 0; c < m_Wave.GetChannelCount(); ++c)
      ASSERT_TRUE(a.AddChannel());
    for (auto [position, value] : inner)
      ASSERT_TRUE(a.InsertPoint(position, value, 0, 0));
  }

  // Members are destroyed in reverse order, so the editor, which was handed pointers to the wave
  // and the skin, goes before both of them.
  CWave m_Wave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

// Near is strict: five pixels away is not near.
struct NearCase {
  // Distance of the press from the stop edge in pixels, which at this zoom equals frames.
  int nDx;
  // True when the press takes hold of the existing edge, false when it begins a selection of its
  // own.
  bool bDragsStop;
};

// The second base supplies the parameter, so each case runs as a separate test on a fresh editor.
class SelectionEdgeTolerance : public SampleEditorMouse, public ::testing::WithParamInterface<NearCase> {};

TEST_P(SelectionEdgeTolerance, GrabsTheStopOnlyStrictlyWithinFivePixels)
{
  Make(2000);
  Select(100, 400);
  const NearCase& c = GetParam();
  m_Editor.OnLButtonDown(kMouseLeft, 400 + c.nDx, 50);
  // This flag is set in both outcomes, because a new selection is also dragged by its stop. Only
  // m_bNewSelection tells the two apart.
  EXPECT_EQ(static_cast<bool>(m_Editor.m_bDragSelStop), true);
  EXPECT_EQ(static_cast<bool>(m_Editor.m_bNewSelection), !c.bDragsStop);
  if (!c.bDragsStop) {
    EXPECT_EQ(m_Editor.m_nSelStart, 400 + c.nDx) << "a new selection starts at the press";
    EXPECT_EQ(m_Editor.m_nSelStop, 400 + c.nDx);
  } else {
    EXPECT_EQ(m_Editor.m_nSelStart, 100);
    // The anchor keeps the stop as it was before the drag.
    EXPECT_EQ(m_Editor.m_nSelStopAnchor, 400);
  }
}

// The values sit on both sides of the limit in each direction: 396 and 404 still grab the stop at
// 400, while 395 and 405 do not.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionEdgeTolerance,
                         ::testing::Values(NearCase{-5, false}, NearCase{-4, true}, NearCase{0, true},
                                           NearCase{4, true}, NearCase{5, false}));

TEST_F(SampleEditorMouse, DraggingTheStopEdgeMayCrossTheStart)
{
  Make(2000);
  Select(100, 400);
  // The second move goes beyond the start at 100, so the selection ends up inside out.
  Drag(400, {300, 50});
  EXPECT_EQ(m_Editor.m_nSelStart, 100);
  EXPECT_EQ(m_Editor.m_nSelStop, 50) << "not normalized while dragging";
  EXPECT_EQ(m_Editor.GetCursorPosition(), 50);
  EXPECT_FALSE(m_Editor.m_bDragSelStop);
}

TEST_F(SampleEditorMouse, ANewSelectionFollowsThePointer)
{
  Make(2000);
  // An empty selection parked at frame 0 keeps later presses away from its edges. The other tests
  // use the same call for this purpose.
  Select(0, 0);
  Drag(600, {650, 700});
  EXPECT_EQ(m_Editor.m_nSelStart, 600);
  EXPECT_EQ(m_Editor.m_nSelStop, 700);
  EXPECT_EQ(m_Editor.GetCursorPosition(), 700);
}

TEST_F(SampleEditorMouse, PressingNearAnEmptySelectionMovesTheCaret)
{
  Make(3000);
  m_Editor.m_nFirstFrame = 500;
  Select(1000, 1000);
  // With 500 as the first visible frame, x = 502 is frame 1002, two pixels from the caret at 1000.
  // Start and stop then travel together through 800 to 900 instead of opening a span.
  Drag(1000 - 500 + 2, {800 - 500, 900 - 500});
  EXPECT_EQ(m_Editor.m_nSelStart, 900);
  EXPECT_EQ(m_Editor.m_nSelStop, 900);
  EXPECT_EQ(m_Editor.GetCursorPosition(), 900);
}

TEST_F(SampleEditorMouse, ShiftClickMovesTheNearerEdgeAndTiesGoToTheStop)
{
  Make(2000);
  // The edges are given in reverse order. The press must sort them to 100 and 400 before it
  // measures distances, and 250 is then 150 away from both.
  Select(400, 100);
  m_Editor.OnLButtonDown(kMouseLeft | kMouseShift, 250, 50);
  EXPECT_EQ(m_Editor.m_nSelStart, 100);
  EXPECT_EQ(m_Editor.m_nSelStop, 250) << "the middle moves the stop";
  EXPECT_FALSE(m_Editor.m_bDragSelStop) << "no drag starts";
  // Frame 120 is 20 from the start and 130 from the stop, so the start moves, and the cursor goes
  // with whichever edge was moved.
  m_Editor.OnLButtonDown(kMouseLeft | kMouseShift, 120, 50);
  EXPECT_EQ(m_Editor.m_nSelStart, 120);
  EXPECT_EQ(m_Editor.m_nSelStop, 250);
  EXPECT_EQ(m_Editor.GetCursorPosition(), 120);
}

TEST_F(SampleEditorMouse, APressLeftOfTheViewDoesNothing)
{
  Make(2000);
  Select(100, 400);
  // The client area begins at x = 0, so this press must neither touch the selection nor arm a
  // drag.
  m_Editor.OnLButtonDown(kMouseLeft, -1, 50);
  EXPECT_EQ(m_Editor.m_nSelStart, 100);
  EXPECT_EQ(m_Editor.m_nSelStop, 400);
  EXPECT_FALSE(m_Editor.m_bDragSelStop);
}

TEST_F(SampleEditorMouse, DraggingPastTheEdgesSetsTheScrollFlagsAndTheEdgeFollows)
{
  Make(100000);
  m_Editor.m_nFirstFrame = 5000;
  // The caret sits at x = 0, far enough from the press at x = 300 for that press to begin a new
  // selection at frame 5300.
  Select(5000, 5000);
  m_Editor.OnLButtonDown(kMouseLeft, 300, 50);
  // A pointer outside the view still maps to a frame: 5000 - 20 = 4980. The flag only asks for
  // scrolling, and the first visible frame does not change here.
  m_Editor.OnMouseMove(kMouseLeft, -20, 50);
  EXPECT_TRUE(m_Editor.m_bScrollLeft);
  EXPECT_FALSE(m_Editor.m_bScrollRight);
  EXPECT_EQ(m_Editor.m_nSelStop, 5000 - 20);
  // The view scrolls (as the paint's auto-scroll step does); the edge goes
  // to the frame now under the pointer.
  m_Editor.m_nFirstFrame = 4000;
  // No mouse move comes in between, so the editor has to use the last pointer position, x = -20,
  // together with the new first frame.
  m_Editor.DraggedEdgeFollowsPointer();
  EXPECT_EQ(m_Editor.m_nSelStop, 4000 - 20);
  EXPECT_EQ(m_Editor.GetCursorPosition(), 4000 - 20);
  // The client area is 1000 wide, so x = 1020 is beyond its right side. Setting one scroll flag
  // must clear the other.
  m_Editor.OnMouseMove(kMouseLeft, 1020, 50);
  EXPECT_TRUE(m_Editor.m_bScrollRight);
  EXPECT_FALSE(m_Editor.m_bScrollLeft);
  m_Editor.OnLButtonUp(0, 1020, 50);
  EXPECT_FALSE(m_Editor.m_bScrollRight);
  // x = 1020 is now frame 5020, still below the start, and the release does not swap the two
  // edges.
  EXPECT_EQ(m_Editor.m_nSelStart, 5300);
}

TEST_F(SampleEditorMouse, MarkersMoveWithinTheSound)
{
  Make(1000);
  ASSERT_TRUE(m_Wave.m_Markers.Add(200, "a"));
  ASSERT_TRUE(m_Wave.m_Markers.Add(600, "b"));
  Select(0, 0);
  // Three pixels to the right of the marker at 600 is close enough to grab it.
  m_Editor.OnLButtonDown(kMouseLeft, 603, 50);
  ASSERT_TRUE(m_Editor.m_bDragMarker);
  EXPECT_EQ(m_Editor.m_nDragMarker, 1);
  EXPECT_TRUE(m_Editor.IsItemDragActive());
  // The marker goes to the pointer's own frame. The three pixels between press and marker are not
  // kept, or it would land on 697.
  m_Editor.OnMouseMove(kMouseLeft, 700, 50);
  EXPECT_EQ(m_Wave.m_Markers.GetPosition(1), 700);
  m_Editor.OnMouseMove(kMouseLeft, 5000, 50);
  EXPECT_EQ(m_Wave.m_Markers.GetPosition(1), 999) << "never past the last frame";
  m_Editor.OnLButtonUp(0, 5000, 50);
  EXPECT_FALSE(m_Editor.m_bDragMarker);
  EXPECT_EQ(m_Editor.m_nSelStart, 0) << "a marker drag leaves the selection";
}

TEST_F(SampleEditorMouse, LockedItemsCannotBeGrabbed)
{
  Make(1000);
  ASSERT_TRUE(m_Wave.m_Markers.Add(600, "b"));
  ASSERT_TRUE(m_Wave.m_Loops.SetSingleLoop(300, 800));
  m_Skin.m_bMarkerPointsLocked = 1;
  m_Skin.m_bLoopPointsLocked = 1;
  Select(0, 0);
  // A move without buttons is a hover, and its return value is the cursor shape to show.
  EXPECT_EQ(m_Editor.OnMouseMove(0, 600, 50), MouseCursor::kArrow) << "no resize cursor over a locked marker";
  EXPECT_EQ(m_Editor.OnMouseMove(0, 800, 50), MouseCursor::kArrow);
  // A press on a locked marker is treated as if the marker were absent, so it begins a new
  // selection there.
  m_Editor.OnLButtonDown(kMouseLeft, 600, 50);
  EXPECT_FALSE(m_Editor.m_bDragMarker);
  EXPECT_TRUE(m_Editor.m_bNewSelection);
  m_Editor.OnLButtonUp(0, 600, 50);
  m_Editor.OnLButtonDown(kMouseLeft, 800, 50);
  EXPECT_FALSE(m_Editor.m_bDragLoopEnd);
  m_Editor.OnLButtonUp(0, 800, 50);
  // The same places are tried again unlocked, which shows that the locks alone caused the earlier
  // results.
  m_Skin.m_bMarkerPointsLocked = 0;
  m_Skin.m_bLoopPointsLocked = 0;
  EXPECT_EQ(m_Editor.OnMouseMove(0, 600, 50), MouseCursor::kSizeWE);
  EXPECT_EQ(m_Editor.OnMouseMove(0, 801, 50), MouseCursor::kSizeWE);
}

TEST_F(SampleEditorMouse, ALoopDraggedInsideOutIsOrderedOnRelease)
{
  Make(1000);
  ASSERT_TRUE(m_Wave.m_Loops.SetSingleLoop(300, 500));
  Select(0, 0);
  // Two pixels left of the loop start, well inside the hit distance.
  m_Editor.OnLButtonDown(kMouseLeft, 298, 50);
  ASSERT_TRUE(m_Editor.m_bDragLoopStart);
  m_Editor.OnMouseMove(kMouseLeft, 700, 50);
  EXPECT_EQ(m_Wave.m_Loops.GetLoopStart(0), 700) << "the start may pass the end while dragging";
  m_Editor.OnMouseMove(kMouseLeft, 2000, 50);
  EXPECT_EQ(m_Wave.m_Loops.GetLoopStart(0), 999);
  // Before the release the loop runs from 999 to 500. The release swaps the two, so the untouched
  // end at 500 becomes the start.
  m_Editor.OnLButtonUp(0, 2000, 50);
  EXPECT_EQ(m_Wave.m_Loops.GetLoopStart(0), 500);
  EXPECT_EQ(m_Wave.m_Loops.GetLoopEnd(0), 999);
}

TEST_F(SampleEditorMouse, AnInnerAutomationPointStopsOneFrameAfterItsNeighbour)
{
  Make(1000);
  MakeEnvelope({{500, 0.5f}});
  ASSERT_EQ(m_Wave.m_Automation.GetPointCount(0), 3);
  Select(0, 0);
  // The point at 500, value 0.5: y = 200 x (1 - 0.5) = 100.
  int channel = -1;
  int point = -1;
  ASSERT_TRUE(m_Editor.HitTestAutomationPoint(503, 97, channel, point));
  EXPECT_EQ(point, 1);
  m_Editor.OnLButtonDown(kMouseLeft, 503, 97);
  ASSERT_TRUE(m_Editor.m_bDragAutomPoint);
  // x = 0 is the first point's own position, so the dragged point is held at 1. The height gives
  // the value 1 - 50 / 200 = 0.75.
  m_Editor.OnMouseMove(kMouseLeft, 0, 50);
  EXPECT_EQ(m_Wave.m_Automation.GetPointPosition(1, 0), 1) << "one frame after the first point";
  EXPECT_FLOAT_EQ(m_Wave.m_Automation.GetPointValue(1, 0), 0.75f);
  // y = 500 lies below the lane and would give 1 - 500 / 200 = -1.5, which is limited to 0. The
  // position still follows the pointer.
  m_Editor.OnMouseMove(kMouseLeft, 400, 500);
  EXPECT_EQ(m_Wave.m_Automation.GetPointPosition(1, 0), 400);
  EXPECT_FLOAT_EQ(m_Wave.m_Automation.GetPointValue(1, 0), 0.0f) << "values stay within 0..1";
  m_Editor.OnLButtonUp(0, 400, 500);

  // The first point moves only vertically.
  m_Editor.OnLButtonDown(kMouseLeft, 1, 100);
  ASSERT_TRUE(m_Editor.m_bDragAutomPoint);
  EXPECT_EQ(m_Editor.m_nAutomPoint, 0);
  // The x of 300 is ignored because the first point must stay at frame 0. y = 0 is the top of the
  // lane, value 1.
  m_Editor.OnMouseMove(kMouseLeft, 300, 0);
  EXPECT_EQ(m_Wave.m_Automation.GetPointPosition(0, 0), 0);
  EXPECT_FLOAT_EQ(m_Wave.m_Automation.GetPointValue(0, 0), 1.0f);
}

TEST_F(SampleEditorMouse, TheAutomationLineIsHitWithinEightPixels)
{
  Make(1000);
  // With no inner points the envelope is a flat line between its two end points.
  MakeEnvelope({});
  int channel = 0;
  int frame = 0;
  float value = 0;
  // Unity gain: value 0.5, line at y = 100.
  EXPECT_TRUE(m_Editor.HitTestAutomationLine(400, 107, channel, frame, value));
  EXPECT_EQ(frame, 400);
  // The value returned is that of the line at this frame, not of the pointer's height, which would
  // be 1 - 107 / 200 = 0.465.
  EXPECT_FLOAT_EQ(value, 0.5f);
  // The limit is strict: 7 pixels away is a hit, 8 pixels away is a miss.
  EXPECT_FALSE(m_Editor.HitTestAutomationLine(400, 108, channel, frame, value));
  m_Wave.m_Automation.Clear();
  EXPECT_FALSE(m_Editor.HitTestAutomationLine(400, 100, channel, frame, value)) << "inactive automation";
}

TEST_F(SampleEditorMouse, ThePencilWritesOnlyThePickedFrameAndOnlyWhenUnlocked)
{
  Make(1000, 2, 640, 200);
  // A negative zoom counts pixels per frame, so 640 / 64 gives the ten frames.
  m_Editor.m_nZoom = -64; // ten frames in view
  m_Editor.m_nFirstFrame = 100;
  m_Editor.LayoutLanes();
  Select(0, 0);
  // Lane 1 is y 100..199; a silent sample sits at its middle, y = 150.
  m_Editor.OnLButtonDown(kMouseLeft, 3 * 64 + 2, 152);
  EXPECT_FALSE(m_Editor.m_bPencil) << "WavPointsLocked is on by default";
  m_Editor.OnLButtonUp(0, 0, 0);

  m_Skin.m_bWavPointsLocked = 0;
  EXPECT_EQ(m_Editor.OnMouseMove(0, 3 * 64 + 2, 152), MouseCursor::kCross);
  // x = 194 falls in the fourth 64-pixel column, hence frame 100 + 3, and y = 152 is two pixels
  // from the sample's point.
  m_Editor.OnLButtonDown(kMouseLeft, 3 * 64 + 2, 152);
  ASSERT_TRUE(m_Editor.m_bPencil);
  EXPECT_EQ(m_Editor.m_nPencilFrame, 103);
  EXPECT_EQ(m_Editor.m_nPencilChannel, 1);
  // x = 500 lies over frame 107, yet the write stays on the frame picked at the press. The value
  // is (150 - 125) / 50 = 0.5.
  m_Editor.OnMouseMove(kMouseLeft, 500, 125);
  EXPECT_FLOAT_EQ(m_Wave.GetSample(103, 1), 0.5f);
  m_Editor.OnMouseMove(kMouseLeft, 500, -400);
  EXPECT_FLOAT_EQ(m_Wave.GetSample(103, 1), 1.0f) << "limited to 1";
  m_Editor.OnLButtonUp(0, 500, -400);
  EXPECT_FALSE(m_Editor.m_bPencil);
  // Both the frames that the pointer passed over and channel 0 of the picked frame must remain
  // silent.
  for (int f = 0; f < 1000; ++f) {
    for (int c = 0; c < 2; ++c) {
      if (f != 103 || c != 1) {
        ASSERT_EQ(m_Wave.GetSample(f, c), 0.0f) << f << " " << c;
      }
    }
  }
}

TEST_F(SampleEditorMouse, GrabScrollKeepsTheGrabbedFrameUnderThePointer)
{
  Make(100000);
  m_Editor.m_nZoom = 4;
  m_Editor.m_nFirstFrame = 20000;
  EXPECT_EQ(m_Editor.OnRButtonDown(kMouseRight, 500, 50), MouseCursor::kCross);
  // Four frames per column: 20000 + 500 x 4 = 22000.
  EXPECT_EQ(m_Editor.m_nGrabFrame, 22000);
  m_Editor.OnMouseMove(kMouseRight, 400, 50);
  // The first frame is worked out from the grabbed one: 22000 - 400 x 4 = 20400.
  EXPECT_EQ(m_Editor.m_nFirstFrame, 20400);
  EXPECT_EQ(m_Editor.XToSample(400), 22000);
  // 22000 - 900000 x 4 is far below zero, and the move after it overshoots the end of the sound,
  // so both limits of the first frame are exercised.
  m_Editor.OnMouseMove(kMouseRight, 900000, 50);
  EXPECT_GE(m_Editor.m_nFirstFrame, 0);
  m_Editor.OnMouseMove(kMouseRight, -900000, 50);
  EXPECT_LE(m_Editor.m_nFirstFrame, 99999);
  m_Editor.OnRButtonUp(0, 0, 0);
  EXPECT_FALSE(m_Editor.m_bGrabScroll);
  // A right drag with Shift held is no grab.
  m_Editor.m_nFirstFrame = 100;
  m_Editor.OnMouseMove(kMouseRight | kMouseShift, 10, 50);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 100);
}

TEST_F(SampleEditorMouse, HorizontalMarkersAreDraggedInTheirLane)
{
  Make(1000, 2, 1000, 200);
  m_Editor.m_bShowHMarkers = 1;
  Select(0, 0);
  // Level 0.5 in lane 0: y = 0 + 50 x 0.5 = 25.
  EXPECT_EQ(m_Editor.HitTestHorizontalMarker(27), 0);
  m_Editor.OnLButtonDown(kMouseLeft, 500, 27);
  ASSERT_TRUE(m_Editor.m_bDragHMarker);
  // y = 50 is the middle of lane 0, level 0.
  m_Editor.OnMouseMove(kMouseLeft, 500, 50);
  EXPECT_FLOAT_EQ(m_Editor.m_lanes[0].fLevel, 0.0f);
  // y = 400 is below both lanes. The marker stays with the lane it was grabbed in, and (50 - 400)
  // / 50 = -7 is limited to -1.
  m_Editor.OnMouseMove(kMouseLeft, 500, 400);
  EXPECT_FLOAT_EQ(m_Editor.m_lanes[0].fLevel, -1.0f);
  m_Editor.OnLButtonUp(0, 500, 400);
  m_Editor.m_bShowHMarkers = 0;
  EXPECT_EQ(m_Editor.HitTestHorizontalMarker(25), -1);
}

// --- Zero-crossing snap ---------------------------------------------------------------

class SnapTest : public SampleEditorMouse {
protected:
  // The expected snap targets rest on this signal: its sign changes at 100 and 200, and from 300
  // on there is no sign at all.
  void SetUp() override
  {
    Make(1000);
    // Positive 0..99, negative 100..199, positive 200..299, silence after.
    for (int f = 0; f < 300; ++f)
      m_Wave.SetSample(f, 0, (f / 100) % 2 == 0 ? 0.5f : -0.5f);
    m_Skin.m_bSnapToZeroCrossing = 1;
  }
};

TEST_F(SnapTest, TheStopSnapsForwardWhenDraggedRightAndBackWhenDraggedLeft)
{
  Select(10, 50);
  // The stop ends to the right of where it was grabbed, so the search runs forward from 60.
  Drag(50, {60});
  EXPECT_EQ(m_Editor.m_nSelStop, 100) << "the first negative sample";
  EXPECT_EQ(m_Editor.GetCursorPosition(), 100);
  EXPECT_EQ(m_Editor.m_nSelStart, 10) << "only the dragged edge snaps";

  Select(10, 250);
  // Here the stop moved left, so the search runs backward from 240 through positive samples to
  // 199.
  Drag(250, {240});
  EXPECT_EQ(m_Editor.m_nSelStop, 199) << "backward onto the last negative sample";
}

TEST_F(SnapTest, ANewSelectionSnapsBothEnds)
{
  Select(0, 0);
  // Frame 150 is negative, and going backward the first positive sample is 99. The stop at 230 is
  // positive and finds nothing negative ahead.
  Drag(150, {230});
  EXPECT_EQ(m_Editor.m_nSelStart, 99) << "a start below the stop snaps backward";
  EXPECT_EQ(m_Editor.m_nSelStop, 230) << "no negative sample after it: silence has no sign";
}

TEST_F(SnapTest, SnapFindsOnlyStrictlyOppositeSignsAndLeavesSilence)
{
  int frame = 250;
  // The second argument picks the direction, 1 for forward and 0 for backward. The frame is passed
  // by reference and keeps its value when the search finds nothing.
  m_Editor.SnapToZeroCrossing(frame, 1);
  EXPECT_EQ(frame, 250) << "silence after 300 is not negative";
  frame = 500;
  m_Editor.SnapToZeroCrossing(frame, 0);
  EXPECT_EQ(frame, 500) << "a silent frame stays";
  frame = 150;
  m_Editor.SnapToZeroCrossing(frame, 0);
  EXPECT_EQ(frame, 99);
  frame = 150;
  m_Editor.SnapToZeroCrossing(frame, 1);
  EXPECT_EQ(frame, 200);
  m_Skin.m_bSnapToZeroCrossing = 0;
  Select(10, 50);
  Drag(50, {60});
  EXPECT_EQ(m_Editor.m_nSelStop, 60) << "off: no snap";
}

// --- Double click ----------------------------------------------------------------------

struct AroundCase {
  const char* pszName;
  bool bLoop;
  // Marker positions in the order they are added, which need not be ascending.
  std::vector<int> markers;
  // The point to select around. The view starts at frame 0 with one frame per column, so column
  // and frame are the same number.
  int nX;
  int nStart;
  int nStop;
};

class SelectAround : public SampleEditorMouse, public ::testing::WithParamInterface<AroundCase> {};

TEST_P(SelectAround, SelectsTheSpanBetweenTheNearestBoundaries)
{
  const AroundCase& c = GetParam();
  Make(1000);
  if (c.bLoop) {
    ASSERT_TRUE(m_Wave.m_Loops.SetSingleLoop(300, 600));
  }
  for (int m : c.markers)
    ASSERT_TRUE(m_Wave.m_Markers.Add(m, nullptr));
  m_Editor.SelectAroundPoint(c.nX);
  EXPECT_EQ(m_Editor.m_nSelStart, c.nStart) << c.pszName;
  EXPECT_EQ(m_Editor.m_nSelStop, c.nStop) << c.pszName;
  // The cursor goes to the start of the span, whereas a dragged selection leaves it at the stop.
  EXPECT_EQ(m_Editor.GetCursorPosition(), c.nStart) << c.pszName;
}

// The sound's first and last frame, the loop's two ends and the markers all act as boundaries.
// With markers at 100, 200, 700 and 900, the point 500 picks 200 and 700. Inside the loop 300 to
// 600, a marker at 500 is nearer to 450 than the loop end and replaces it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectAround,
    ::testing::Values(AroundCase{"no loop, no marker", false, {}, 500, 0, 999},
                      AroundCase{"between two markers", false, {700, 200, 900, 100}, 500, 200, 700},
                      AroundCase{"before the loop", true, {}, 100, 0, 300},
                      AroundCase{"inside the loop", true, {}, 450, 300, 600},
                      AroundCase{"after the loop", true, {}, 800, 600, 999},
                      AroundCase{"inside the loop with a marker", true, {500}, 450, 300, 500}));

} // namespace
