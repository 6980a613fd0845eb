/*
 * Checks how CSampleEditor maps between frames and screen columns, and how its cursor, selection
 * and scrolling calls behave at the limits of the sound. A positive zoom counts frames per column
 * and a negative one counts columns per frame, so 8 and -4 are opposite scales. Apart from the
 * test of the defaults, the tests first call Make to bind a wave, a skin and a view size to the
 * editor. They then write the editor's fields directly to reach a starting state, run an operation
 * and compare the fields. The tables run their rows on one editor, so a row sets again whatever
 * its result depends on.
 */
#include "document/SampleEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

class SampleEditorTest : public ::testing::Test {
protected:
  // The editor is given the addresses of the fixture's own objects, so a test can change m_Wave
  // afterwards and the editor sees it, as the marker test does. ASSERT_TRUE leaves only this
  // function, not the calling test, and needs it to return void.
  void Make(int frames, int channels = 1, int width = 800, int height = 200)
  {
    ASSERT_TRUE(m_Wave.Create(44100, channels, 16, frames, 1));
    m_Editor.SetWave(&m_Wave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, width, height});
  }
  // Writes the fields without the limits of SetCursorPosition. That permits a reversed selection
  // or a cursor away from both ends, which several tests need as their starting point.
  void Select(int start, int stop, int cursor)
  {
    m_Editor.m_nSelStart = start;
    m_Editor.m_nSelStop = stop;
    m_Editor.m_nCursor = cursor;
  }
  void ExpectSelection(int start, int stop, int cursor)
  {
    EXPECT_EQ(m_Editor.m_nSelStart, start);
    EXPECT_EQ(m_Editor.m_nSelStop, stop);
    EXPECT_EQ(m_Editor.m_nCursor, cursor);
  }

  // The order matters: members are destroyed in reverse, so the editor goes before the wave and
  // the skin whose addresses it was given.
  CWave m_Wave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

TEST_F(SampleEditorTest, ConstructionSetsTheDocumentedDefaults)
{
  CSampleEditor editor;
  EXPECT_EQ(editor.m_nZoom, 1);
  EXPECT_EQ(editor.m_nAmpZoom, 1);
  EXPECT_EQ(editor.m_bRedraw, 1);
  EXPECT_EQ(editor.m_nHitTolerance, 5);
  EXPECT_EQ(editor.m_nFirstFrame, 0);
  EXPECT_EQ(editor.m_nCursor, 0);
  EXPECT_EQ(editor.m_nWidth, 0);
  EXPECT_EQ(editor.m_pPeak1, nullptr);
  EXPECT_EQ(editor.m_nDisplayPeakCount, 0);
  for (const LaneInfo& lane : editor.m_lanes)
    EXPECT_FLOAT_EQ(lane.fLevel, 0.5f);
}

TEST_F(SampleEditorTest, SetClientRectTakesRightAndBottom)
{
  Make(100);
  // The width is the right edge itself, 640, and not right minus left, which would be 630.
  m_Editor.SetClientRect({10, 20, 640, 480});
  EXPECT_EQ(m_Editor.m_nWidth, 640);
  EXPECT_EQ(m_Editor.m_nHeight, 480);
}

struct XCase {
  int zoom;
  int first;
  int64_t frame;
  int x;
};

TEST_F(SampleEditorTest, SampleToXTruncatesTowardZeroAndStaysIn64Bits)
{
  Make(1000);
  // Zoomed out, the distance from the first visible frame is divided by the zoom: (99 - 100) / 2
  // gives 0 and (97 - 100) / 2 gives -1, because integer division drops the fraction. Zoomed in,
  // it is multiplied: (12 - 10) * 4 = 8. For the hour-long file 158760000 * 4096 is about 6.5e11,
  // so the result stops at kMaxCoordinate.
  const XCase cases[] = {
      {2, 100, 99, 0}, // just left of the view: 0, not -1
      {2, 100, 97, -1},
      {2, 100, 105, 2},
      {1, 0, 7, 7},
      {-4, 10, 12, 8},
      {-4, 10, 9, -4},
      {4194304, 0, INT32_MAX, 511},
      // An hour-long file far zoomed in: the product passes 32 bits.
      {-4096, 0, 158760000, CSampleEditor::kMaxCoordinate},
      {-4096, 158760000, 0, -CSampleEditor::kMaxCoordinate},
      {-64, 1000000, 1000010, 640},
  };
  for (const XCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.first << " " << c.frame);
    m_Editor.m_nZoom = c.zoom;
    m_Editor.m_nFirstFrame = c.first;
    EXPECT_EQ(m_Editor.SampleToX(c.frame), c.x);
  }
}

TEST_F(SampleEditorTest, SampleToXClampedLimitsZoomedInSpanTo100000)
{
  Make(1000);
  m_Editor.m_nFirstFrame = 500000;
  m_Editor.m_nZoom = -4;
  // At 4 columns per frame 100001 frames would span 400004 columns, so the result is cut to 100000
  // on either side. A span of 1000 frames gives its true 4000.
  EXPECT_EQ(m_Editor.SampleToXClamped(500000 + 100001), 100000);
  EXPECT_EQ(m_Editor.SampleToXClamped(500000 - 100001), -100000);
  EXPECT_EQ(m_Editor.SampleToXClamped(500000 + 1000), 4000);
  EXPECT_EQ(m_Editor.SampleToXClamped(500000 - 10), -40);
  // Zoomed out, that limit does not apply: 1600000 frames / 8 = 200000 comes back unchanged.
  m_Editor.m_nZoom = 8;
  EXPECT_EQ(m_Editor.SampleToXClamped(500000 + 8 * 200000), 200000);
}

TEST_F(SampleEditorTest, XToSampleRoundsZoomedInAndLimitsToTheSound)
{
  Make(1000);
  // XCase is used the other way round here: the third value is the column passed in and the fourth
  // is the expected frame. Zoomed in, 0.5 is added before the fraction is dropped, so column 5
  // gives 1.25 + 0.5 = 1.75 and lands on 101. Zoomed out there is no rounding: 100 + 3 * 8 = 124.
  // The INT32 rows need the product in 64 bits before it is limited to 0 or 999.
  const XCase cases[] = {
      {-4, 100, 6, 102}, // 1.5 + 0.5 truncated
      {-4, 100, -6, 99}, // -1.5 + 0.5 truncated toward zero: -1
      {-4, 0, -6, 0},    // limited at 0
      {-4, 100, 5, 101},
      {8, 100, 3, 124},
      {8, 100, 1000, 999}, // limited to frames - 1
      {4194304, 0, INT32_MAX, 999},
      {4194304, 0, INT32_MIN, 0},
  };
  for (const XCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.first << " " << c.frame);
    m_Editor.m_nZoom = c.zoom;
    m_Editor.m_nFirstFrame = c.first;
    EXPECT_EQ(m_Editor.XToSample(c.frame), c.x);
  }
}

TEST_F(SampleEditorTest, OperationsOnAnEmptySoundStoreTheirLimits)
{
  Make(0);
  EXPECT_EQ(m_Editor.XToSample(50), 0);
  EXPECT_EQ(m_Editor.SetCursorPosition(10), 0);
  // No position goes below frame 0, even where "the last frame" is asked
  // for: the painting and the render routine would read before the block.
  m_Editor.CursorToEnd();
  ExpectSelection(0, 0, 0);
  m_Editor.SelectAll();
  ExpectSelection(0, 0, 0);
  m_Editor.SelectToEdge(1);
  ExpectSelection(0, 0, 0);
  m_Editor.ScaleSelection(0, 2.0f);
  ExpectSelection(0, 0, 0);
  m_Editor.CursorRight();
  m_Editor.CursorRightFast();
  m_Editor.ExtendSelectionRight();
  ExpectSelection(0, 0, 0);
  m_Editor.ExtendSelectionLeft();
  ExpectSelection(0, 0, 0);
  m_Editor.UpdatePeakCache();
  // Without frames each peak level still reports one entry, not zero.
  EXPECT_EQ(m_Editor.GetPeak1EntryCount(), 1);
  EXPECT_EQ(m_Editor.GetPeak2EntryCount(), 1);
  m_Editor.UpdateDisplayPeaks();
  // This count follows the width of the view, two entries for each of the 800 columns, even when
  // there is no frame to show.
  EXPECT_EQ(m_Editor.m_nDisplayPeakCount, 800 * 2);
}

TEST_F(SampleEditorTest, SetCursorPositionClampsIntoTheSound)
{
  Make(100);
  EXPECT_EQ(m_Editor.SetCursorPosition(-5), 0);
  EXPECT_EQ(m_Editor.SetCursorPosition(50), 50);
  EXPECT_EQ(m_Editor.GetCursorPosition(), 50);
  // The low 32 bits of 2^40 are all zero, so an argument narrowed to int would end at frame 0
  // instead of the last frame, 99.
  EXPECT_EQ(m_Editor.SetCursorPosition(int64_t{1} << 40), 99);
}

TEST_F(SampleEditorTest, CursorStepsByOneColumnAndCaretFollows)
{
  Make(100);
  // One column is 8 frames here. A selection whose two ends are equal acts as a caret and moves
  // along with the cursor.
  m_Editor.m_nZoom = 8;
  Select(40, 40, 40);
  m_Editor.CursorRight();
  ExpectSelection(48, 48, 48);
  m_Editor.CursorLeft();
  ExpectSelection(40, 40, 40);

  // At the last reachable column nothing moves.
  Select(95, 95, 95);
  // 95 + 8 = 103 lies past frame 99, so the whole step is dropped; it is not shortened to reach
  // 99. The step left from 5 is dropped in the same way, since 5 - 8 is negative.
  m_Editor.CursorRight();
  ExpectSelection(95, 95, 95);
  Select(5, 5, 5);
  m_Editor.CursorLeft();
  ExpectSelection(5, 5, 5);

  // A real selection stays where it is.
  Select(10, 30, 20);
  m_Editor.CursorRight();
  ExpectSelection(10, 30, 28);

  // Zoomed in, a step is one frame whatever the zoom, so the cursor can reach the last frame
  // exactly.
  m_Editor.m_nZoom = -4;
  Select(0, 0, 98);
  m_Editor.CursorRight();
  EXPECT_EQ(m_Editor.m_nCursor, 99);
  m_Editor.CursorRight();
  EXPECT_EQ(m_Editor.m_nCursor, 99);
  Select(0, 0, 0);
  m_Editor.CursorLeft();
  EXPECT_EQ(m_Editor.m_nCursor, 0);
}

TEST_F(SampleEditorTest, FastCursorMovesTwentyColumnsAndScrolls)
{
  Make(100000, 1, 100);
  m_Editor.m_nZoom = 4;
  Select(1000, 1000, 1000);
  m_Editor.m_nFirstFrame = 1000;
  // Twenty columns of 4 frames are 80 frames. The new position 920 is left of the first visible
  // frame 1000, so the view scrolls until the cursor stands 19 columns, or 76 frames, from its
  // left edge.
  m_Editor.CursorLeftFast();
  ExpectSelection(920, 920, 920);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 920 - 76);

  m_Editor.m_nFirstFrame = 0;
  Select(380, 380, 380);
  // Frame 460 would be drawn at column 115, outside the view. Starting at frame 80 brings it to
  // column (460 - 80) / 4 = 95.
  m_Editor.CursorRightFast();
  EXPECT_EQ(m_Editor.m_nCursor, 460);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 80); // x was 115 > 100

  Select(99990, 99990, 99990);
  // Unlike the single step, the fast one is shortened at the ends: 99990 + 80 becomes 99999, and
  // further down 50 - 80 becomes 0.
  m_Editor.CursorRightFast();
  EXPECT_EQ(m_Editor.m_nCursor, 99999);

  Select(50, 50, 50);
  m_Editor.m_nFirstFrame = 0;
  m_Editor.CursorLeftFast();
  EXPECT_EQ(m_Editor.m_nCursor, 0);

  // Zoomed in, the fast step is 20 frames, so 20 goes to 0 and 21 goes to 1.
  m_Editor.m_nZoom = -2;
  Select(20, 20, 20);
  m_Editor.CursorLeftFast();
  EXPECT_EQ(m_Editor.m_nCursor, 0);
  Select(21, 21, 21);
  m_Editor.CursorLeftFast();
  EXPECT_EQ(m_Editor.m_nCursor, 1);
}

TEST_F(SampleEditorTest, CursorToStartAndEnd)
{
  Make(100000, 1, 800);
  m_Editor.m_nZoom = 16;
  Select(10, 500, 300);
  m_Editor.m_nFirstFrame = 400;
  m_Editor.CursorToStart();
  ExpectSelection(0, 0, 0);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 0);

  m_Editor.CursorToEnd();
  ExpectSelection(99999, 99999, 99999);
  // Half of the 800 columns at 16 frames each is 6400 frames, which puts the end of the sound in
  // the middle of the view.
  EXPECT_EQ(m_Editor.m_nFirstFrame, 100000 - 400 * 16);

  // Half a view holds the whole sound: no scroll.
  m_Editor.m_nFirstFrame = 7;
  // 400 columns * 256 = 102400 frames, more than the sound has, so the centred start would be
  // negative.
  m_Editor.m_nZoom = 256;
  m_Editor.CursorToEnd();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 7);
}

TEST_F(SampleEditorTest, CenterOnCursorKeepsColumnsOnTheZoomGrid)
{
  Make(100000, 1, 100);
  m_Editor.m_nZoom = 8;
  m_Editor.m_nCursor = 1003;
  // Half a view is 50 columns, or 400 frames, which gives 1003 - 400 = 603. Rounding down to a
  // multiple of the zoom keeps the same groups of 8 frames together in a column after a scroll.
  m_Editor.CenterOnCursor();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 600); // 603 rounded down
  m_Editor.m_nCursor = 100;
  m_Editor.CenterOnCursor();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 0);
  m_Editor.m_nZoom = -4;
  m_Editor.m_nCursor = 1003;
  // Zoomed in, half a view is 50 / 4 = 12 whole frames, and no grid applies: 1003 - 12 = 991.
  m_Editor.CenterOnCursor();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 991);
}

TEST_F(SampleEditorTest, MarkerAndLoopNavigation)
{
  Make(100000, 1, 100);
  m_Editor.m_nZoom = 1;
  EXPECT_FALSE(m_Editor.CursorToNextMarker());
  EXPECT_FALSE(m_Editor.CursorToLoopStart());
  EXPECT_FALSE(m_Editor.CursorToLoopEnd());

  // The markers are added out of order on purpose: the search has to go by position relative to
  // the cursor, not by the order of adding.
  m_Wave.m_Markers.AddAt(5000);
  m_Wave.m_Markers.AddAt(200);
  m_Editor.m_nCursor = 1000;
  EXPECT_TRUE(m_Editor.CursorToNextMarker());
  EXPECT_EQ(m_Editor.m_nCursor, 5000);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 4950);
  // The cursor now stands on the marker at 5000, and a marker at the cursor itself does not count
  // as the next one.
  EXPECT_FALSE(m_Editor.CursorToNextMarker());
  EXPECT_TRUE(m_Editor.CursorToPreviousMarker());
  EXPECT_EQ(m_Editor.m_nCursor, 200);
  EXPECT_FALSE(m_Editor.CursorToPreviousMarker());

  m_Wave.m_Loops.SetSingleLoop(3000, 7000);
  EXPECT_TRUE(m_Editor.CursorToLoopStart());
  EXPECT_EQ(m_Editor.m_nCursor, 3000);
  EXPECT_TRUE(m_Editor.CursorToLoopEnd());
  EXPECT_EQ(m_Editor.m_nCursor, 7000);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 6950);
}

TEST_F(SampleEditorTest, SelectAllAndNormalize)
{
  Make(500);
  Select(300, 200, 0);
  m_Editor.NormalizeSelection();
  ExpectSelection(200, 300, 0);
  // Cleared first so that the 1 checked below can come only from SelectAll.
  m_Editor.m_bRedraw = 0;
  m_Editor.SelectAll();
  EXPECT_EQ(m_Editor.m_nSelStart, 0);
  // The stop is the last frame itself, 499, not the frame count.
  EXPECT_EQ(m_Editor.m_nSelStop, 499);
  EXPECT_EQ(m_Editor.m_bRedraw, 1);
}

struct ScaleCase {
  int mode;
  float factor;
  int start, stop;
  int expectedStop;
};

TEST_F(SampleEditorTest, ScaleSelectionLengthensAndShortens)
{
  Make(1000);
  // Mode 0 multiplies the length and mode 1 divides it, both counted from the smaller end. With
  // factor 3 in mode 1 the length 10 becomes 3.33, cut to 3, so the stop is 103. The row with 1e30
  // makes a length that no integer holds, so the limit must apply before the conversion.
  const ScaleCase cases[] = {
      {0, 2.0f, 100, 110, 120},   {0, 2.0f, 110, 100, 120}, // normalized first
      {0, 2.0f, 100, 100, 101},                             // empty: one frame after the start
      {0, 100.0f, 100, 110, 999}, {0, 1.5f, 100, 103, 104}, // 4.5 truncated
      {1, 2.0f, 100, 110, 105},   {1, 3.0f, 100, 110, 103}, {0, 1e30f, 100, 110, 999},
      // a divisor below 1 lengthens, and stops at the last frame as well
      {1, 0.5f, 100, 110, 120},   {1, 1e-6f, 100, 110, 999},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.factor << " " << c.start << " " << c.stop);
    Select(c.start, c.stop, 0);
    m_Editor.ScaleSelection(c.mode, c.factor);
    // The cursor always follows to the new stop, whichever end it was at before.
    ExpectSelection(std::min(c.start, c.stop), c.expectedStop, c.expectedStop);
  }
}

TEST_F(SampleEditorTest, ScaleSelectionRefusesEmptyShrinkAndBadFactors)
{
  Make(1000);
  // NaN fails every ordered comparison, so a test for factor <= 0 alone would let it through.
  const float factors[] = {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
  for (float factor : factors) {
    Select(100, 110, 7);
    m_Editor.ScaleSelection(1, factor);
    ExpectSelection(100, 110, 7);
    m_Editor.ScaleSelection(0, factor);
    ExpectSelection(100, 110, 7);
  }
  // Dividing an empty selection leaves it empty, while multiplying one in mode 0 gives it a length
  // of one frame.
  Select(100, 100, 7);
  m_Editor.ScaleSelection(1, 2.0f);
  ExpectSelection(100, 100, 7);
}

struct EdgeCase {
  int mode;
  int start, stop, cursor;
  int newStart, newStop, newCursor;
};

TEST_F(SampleEditorTest, SelectToEdgeExtendsFromTheCursorsEnd)
{
  Make(1000);
  // Mode 0 goes to frame 0 and mode 1 to the last frame. The end opposite the cursor stays fixed,
  // so with the cursor at 100 in mode 1 the fixed end is 200 and the result is 200 to 999. A
  // cursor inside makes the selection grow in either mode: 150 gives 0 to 200 or 100 to 999.
  const EdgeCase cases[] = {
      {0, 100, 200, 100, 0, 200, 0}, // cursor at start: start goes to 0
      {0, 100, 200, 200, 0, 100, 0}, // cursor at stop: the old start becomes the stop
      {0, 100, 200, 150, 0, 200, 0}, // cursor inside: treated as at the start
      {0, 200, 100, 200, 0, 100, 0}, // reversed selection normalized first
      {1, 100, 200, 200, 100, 999, 999}, {1, 100, 200, 100, 200, 999, 999},
      {1, 100, 200, 150, 100, 999, 999}, {1, 300, 300, 300, 300, 999, 999},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.start << " " << c.stop << " " << c.cursor);
    Select(c.start, c.stop, c.cursor);
    m_Editor.SelectToEdge(c.mode);
    ExpectSelection(c.newStart, c.newStop, c.newCursor);
  }
}

struct ExtendCase {
  bool right;
  int zoom;
  int start, stop, cursor;
  int newStart, newStop, newCursor;
};

TEST_F(SampleEditorTest, ExtendSelectionMovesTheEdgeAtTheCursor)
{
  Make(1000);
  // A step is one column, or one frame when zoomed in. The two directions differ at the limits: to
  // the right 998 + 4 is shortened to 999, but to the left 2 - 4 is dropped and nothing moves.
  // After the row that gives 104 and 102 the start is larger than the stop, so code that uses
  // these fields must accept either order.
  const ExtendCase cases[] = {
      {true, 4, 100, 100, 100, 100, 104, 104}, // empty: stop moves
      {false, 4, 100, 100, 100, 96, 100, 96},  // empty: start moves
      {true, 4, 100, 120, 120, 100, 124, 124}, // cursor at stop
      {true, 4, 100, 102, 100, 104, 102, 104}, // start passes stop, not normalized
      {false, 4, 100, 120, 100, 96, 120, 96},  // cursor at start
      {true, 4, 100, 120, 110, 100, 120, 110}, // cursor inside: nothing
      {true, 4, 100, 998, 998, 100, 999, 999}, // limited to frames - 1
      {false, 4, 2, 10, 2, 2, 10, 2},          // would go negative: nothing
      {true, -2, 10, 20, 20, 10, 21, 21},
      {true, -2, 10, 999, 999, 10, 999, 999}, // at the last frame: nothing
      {false, -2, 0, 5, 0, 0, 5, 0},
  };
  for (const ExtendCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << " " << c.zoom << " " << c.start << " " << c.stop << " "
                                    << c.cursor);
    m_Editor.m_nZoom = c.zoom;
    Select(c.start, c.stop, c.cursor);
    if (c.right)
      m_Editor.ExtendSelectionRight();
    else
      m_Editor.ExtendSelectionLeft();
    ExpectSelection(c.newStart, c.newStop, c.newCursor);
  }
}

} // namespace

namespace {

// Zoom 0 never occurs; should it ever, nothing divides by it.
TEST_F(SampleEditorTest, AZeroZoomIsReadAsOne)
{
  Make(1000, 1, 100);
  m_Editor.m_nZoom = 0;
  m_Editor.m_nFirstFrame = 10;
  EXPECT_EQ(m_Editor.SampleToX(15), 5);
  EXPECT_EQ(m_Editor.XToSample(5), 15);
  EXPECT_EQ(m_Editor.GetVisibleFrameCount(), 100);
  m_Editor.m_nCursor = 500;
  m_Editor.CenterOnCursor();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 450);
  m_Editor.CursorToEnd();
  // Half of the 100 columns is 50 frames at a zoom read as 1, and 1000 - 50 = 950.
  EXPECT_EQ(m_Editor.m_nFirstFrame, 950);
}

TEST_F(SampleEditorTest, ExtremeZoomInStaysInsideTheCoordinateRange)
{
  Make(1000);
  // The positive value of INT32_MIN does not fit in 32 bits, so the zoom has to be widened before
  // its sign is changed.
  m_Editor.m_nZoom = INT32_MIN;
  m_Editor.m_nFirstFrame = 0;
  EXPECT_EQ(m_Editor.SampleToX(INT32_MAX), CSampleEditor::kMaxCoordinate);
  // 2^40 frames times 2^31 columns would be 2^71, too large even for 64 bits, so a plain product
  // followed by a limit would not be enough.
  EXPECT_EQ(m_Editor.SampleToX(-int64_t{1} << 40), -CSampleEditor::kMaxCoordinate);
}

} // namespace
