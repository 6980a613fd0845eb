/*
 * Checks how CSampleEditor chooses its horizontal zoom, moves the first visible frame with it, and
 * steps the amplitude zoom. Zoom steps go by powers of two, with positive values for frames per
 * column and negative ones for columns per frame. GetFitZoom gives the scale that holds the whole
 * sound, and ZoomToFit, LimitZoomToFit and ZoomOut are measured against it. ZoomIn, ZoomOut and
 * ZoomToSelection also place the view, so their tests compare the zoom and the first frame
 * together. The parameterized suites build a new fixture for every row, so no state passes from
 * one row to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

class SampleEditorZoom : public ::testing::Test {
protected:
  void Make(int frames, int width)
  {
    ASSERT_TRUE(m_Wave.Create(44100, 1, 16, frames, 1));
    m_Editor.SetWave(&m_Wave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, width, 100});
  }

  CWave m_Wave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

struct FitCase {
  int nFrames;
  int nWidth;
  int nFit;
};

class FitZoom : public SampleEditorZoom, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitZoom, IsTheSmallestPowerOfTwoThatShowsTheWholeSound)
{
  const FitCase& c = GetParam();
  Make(c.nFrames, c.nWidth);
  // A value that is no row's answer, so a GetFitZoom that stored its result would be noticed.
  m_Editor.m_nZoom = 16;
  EXPECT_EQ(m_Editor.GetFitZoom(), c.nFit);
  EXPECT_EQ(m_Editor.m_nZoom, 16) << "GetFitZoom has no side effects";
  m_Editor.m_nFirstFrame = 7;
  m_Editor.ZoomToFit();
  EXPECT_EQ(m_Editor.m_nZoom, c.nFit);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 7) << "ZoomToFit leaves the first visible frame alone";
}

// For 1000000 frames, 800 columns * 1024 = 819200 is too few, so the fit is 2048. A scale that
// would fill the view exactly is passed over: 800 frames in 800 columns give 2, and 100 frames
// give -4 although -8 would show exactly 100. For 5 frames -128 shows 800 / 128 = 6 frames, while
// -256 would show 3. A sound without frames ends at the closest value, -4096.
INSTANTIATE_TEST_SUITE_P(Cases, FitZoom,
                         ::testing::Values(FitCase{1000000, 800, 2048}, FitCase{100, 800, -4},
                                           FitCase{600, 800, -1}, FitCase{5, 800, -128},
                                           FitCase{0, 800, -4096}, FitCase{800, 800, 2},
                                           FitCase{799, 800, -1},
                                           // More than 2^22 frames per column: the zoom stops there.
                                           FitCase{5000000, 1, 1 << 22}));

TEST_F(SampleEditorZoom, ANarrowViewOfNothingStillHasAZoomThatIsNotZero)
{
  Make(0, 0);
  EXPECT_NE(m_Editor.GetFitZoom(), 0);
}

TEST_F(SampleEditorZoom, TheLimitKeepsTheMoreZoomedInValue)
{
  // A smaller number is more zoomed in across both signs, so the limit amounts to the lower of the
  // zoom and the fit: 8192 falls to 2048, while 64 and -8 stay.
  Make(1000000, 800); // fit 2048
  m_Editor.m_nZoom = 8192;
  m_Editor.LimitZoomToFit();
  EXPECT_EQ(m_Editor.m_nZoom, 2048);
  m_Editor.m_nZoom = 64;
  m_Editor.LimitZoomToFit();
  EXPECT_EQ(m_Editor.m_nZoom, 64);
  m_Editor.m_nZoom = -8;
  m_Editor.LimitZoomToFit();
  EXPECT_EQ(m_Editor.m_nZoom, -8);
}

TEST_F(SampleEditorZoom, AShortSoundIsLimitedToItsZoomedInFit)
{
  Make(100, 800); // fit -4
  m_Editor.m_nZoom = 1;
  m_Editor.LimitZoomToFit();
  EXPECT_EQ(m_Editor.m_nZoom, -4);
}

TEST_F(SampleEditorZoom, ScrollingToAFractionMovesTheFirstFrame)
{
  Make(1001, 100);
  m_Editor.m_bRedraw = 0;
  // The fraction runs over the frame positions 0 to 1000, so 0.5 * (1001 - 1) = 500 and 1.0 is the
  // last frame, not one past it.
  m_Editor.ScrollToFraction(0.5f);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 500);
  EXPECT_EQ(m_Editor.m_bRedraw, 1);
  EXPECT_DOUBLE_EQ(m_Editor.GetScrollFraction(), 0.5);
  m_Editor.ScrollToFraction(1.0f);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 1000);
  // A fraction outside 0 to 1 is ignored, not limited. NaN is in the list because it is neither
  // below 0 nor above 1.
  for (float bad : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    m_Editor.ScrollToFraction(bad);
    EXPECT_EQ(m_Editor.m_nFirstFrame, 1000) << bad;
  }
}

TEST_F(SampleEditorZoom, FractionsOfASoundWithoutFramesAreDefined)
{
  Make(0, 100);
  // The divisor is the frame count minus 1: it is -1 here and 0 for the single frame below, so
  // both counts need a defined answer.
  EXPECT_EQ(m_Editor.GetScrollFraction(), 0.0);
  EXPECT_EQ(m_Editor.GetVisibleFraction(), 1.0f);
  // Without frames the last position would be -1, and it has to stay at 0.
  m_Editor.ScrollToFraction(1.0f);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 0);
  Make(1, 100);
  EXPECT_EQ(m_Editor.GetScrollFraction(), 0.0);
}

TEST_F(SampleEditorZoom, TheVisibleFractionIsAtMostOne)
{
  Make(10000, 100);
  // 100 columns * 10 frames = 1000 of 10000 frames. At zoom 1024 the view spans 102400 frames,
  // more than the sound, and the result stops at 1.
  m_Editor.m_nZoom = 10;
  EXPECT_FLOAT_EQ(m_Editor.GetVisibleFraction(), 0.1f);
  m_Editor.m_nZoom = -4; // 100 / 4 = 25 frames
  EXPECT_FLOAT_EQ(m_Editor.GetVisibleFraction(), 0.0025f);
  m_Editor.m_nZoom = 1024;
  EXPECT_FLOAT_EQ(m_Editor.GetVisibleFraction(), 1.0f);
}

} // namespace

// --- Zoom steps -------------------------------------------------------------------

struct StepCase {
  const char* pszName;
  bool bIn; // ZoomIn, else ZoomOut
  int nFrames;
  int nWidth;
  int nZoom;  // before
  int nFirst; // before
  int nCentre;
  int nZoomAfter;
  int nFirstAfter;
};

class ZoomStep : public SampleEditorZoom, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ZoomStep, MovesOnePowerOfTwoAndCentresWhereTheViewCanStart)
{
  const StepCase& c = GetParam();
  Make(c.nFrames, c.nWidth);
  m_Editor.m_nZoom = c.nZoom;
  m_Editor.m_nFirstFrame = c.nFirst;
  if (c.bIn)
    m_Editor.ZoomIn(c.nCentre);
  else
    m_Editor.ZoomOut(c.nCentre);
  EXPECT_EQ(m_Editor.m_nZoom, c.nZoomAfter) << c.pszName;
  EXPECT_EQ(m_Editor.m_nFirstFrame, c.nFirstAfter) << c.pszName;
  // The steps pass from positive to negative values, where halving 1 as an integer would give 0.
  EXPECT_NE(m_Editor.m_nZoom, 0);
}

// A step halves or doubles the scale, then puts the centre frame half a view, 400 columns, from
// the left edge: 5000 - 400 * 4 = 3400. If that start would be negative, ZoomIn keeps the old
// first frame (77) while ZoomOut goes to 0. ZoomOut also starts at 0 once it reaches the fit. 1
// and -1 are the same scale, so zooming in goes from 1 to -2 and zooming out from -2 to 1. ZoomIn
// stops at -64, yet still centres the view.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomStep,
    ::testing::Values(
        StepCase{"in from 8 centred on 5000", true, 100000, 800, 8, 0, 5000, 4, 5000 - 400 * 4},
        StepCase{"in with the centre too near the start", true, 100000, 800, 8, 77, 10, 4, 77},
        StepCase{"in from one frame per column", true, 100000, 800, 1, 0, 5000, -2, 5000 - 200},
        StepCase{"in from -32", true, 100000, 800, -32, 0, 5000, -64, 5000 - 400 / 64},
        StepCase{"in at -64 only re-centres", true, 100000, 800, -64, 0, 5000, -64, 5000 - 400 / 64},
        StepCase{"out from 1024 reaches the fit and starts at 0", false, 1000000, 800, 1024, 5000, 500000,
                 2048, 0},
        StepCase{"out beyond the fit keeps the view at 0", false, 1000000, 800, 2048, 0, 500000, 2048, 0},
        StepCase{"out from 8", false, 1000000, 800, 8, 0, 500000, 16, 500000 - 400 * 16},
        StepCase{"out from -64", false, 100000, 800, -64, 0, 5000, -32, 5000 - 400 / 32},
        StepCase{"out from -2 steps to 1", false, 100000, 800, -2, 0, 5000, 1, 5000 - 400},
        StepCase{"out from -1 steps to 2", false, 100000, 800, -1, 0, 5000, 2, 5000 - 800},
        StepCase{"out near the start starts at 0", false, 100000, 800, 4, 50, 10, 8, 0},
        // 2^22 frames per column is the last step even for a view this narrow.
        StepCase{"out stops at 2^22 frames per column", false, 2000000000, 1, 1 << 22, 0, 0, 1 << 22, 0}));

TEST_F(SampleEditorZoom, ZoomOutAtTheCursorUsesTheCursorAsCentre)
{
  Make(1000000, 800);
  m_Editor.m_nZoom = 4;
  m_Editor.SetCursorPosition(300000);
  m_Editor.ZoomOutAtCursor();
  EXPECT_EQ(m_Editor.m_nZoom, 8);
  // The selection and the old first frame play no part: half a view at zoom 8 is 3200 frames, so
  // the view starts at 296800.
  EXPECT_EQ(m_Editor.m_nFirstFrame, 300000 - 400 * 8);
  m_Editor.ZoomInAtCursor();
  EXPECT_EQ(m_Editor.m_nZoom, 4);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 300000 - 400 * 4);
}

struct SelectionZoomCase {
  int nStart;
  int nStop;
  int nZoom;
  int nFirst;
};

class ZoomToSelectionCases : public SampleEditorZoom,
                             public ::testing::WithParamInterface<SelectionZoomCase> {};

TEST_P(ZoomToSelectionCases, FillsHalfToAllOfTheViewCentred)
{
  const SelectionZoomCase& c = GetParam();
  Make(10000000, 800);
  m_Editor.m_nZoom = 1024;
  m_Editor.m_nFirstFrame = 12345;
  m_Editor.m_nSelStart = c.nStart;
  m_Editor.m_nSelStop = c.nStop;
  m_Editor.ZoomToSelection();
  EXPECT_EQ(m_Editor.m_nZoom, c.nZoom);
  EXPECT_EQ(m_Editor.m_nFirstFrame, c.nFirst);
  const int64_t visible = m_Editor.GetVisibleFrameCount();
  const int64_t length = std::abs(c.nStop - c.nStart);
  // At the limit of 64 columns per frame a short selection can fill less than half the view, as 3
  // frames of 12 do, so the bounds below do not hold there.
  if (c.nZoom != -64) {
    EXPECT_LE(length, visible);
    EXPECT_GE(2 * length, visible);
  }
}

// The zoom is the closest one that still shows the whole selection, and the frames left over are
// split between both sides. For 300 frames -2 shows 400, so the view starts 50 frames before the
// selection, at 4950. The second row reverses the first and must give the same view.
INSTANTIATE_TEST_SUITE_P(Cases, ZoomToSelectionCases,
                         ::testing::Values(
                             // 256 pixels per frame would fit: 64 is the limit.
                             SelectionZoomCase{5000, 5003, -64, 5000 - (12 - 3) / 2},
                             SelectionZoomCase{5003, 5000, -64, 5000 - (12 - 3) / 2},
                             SelectionZoomCase{5000, 5300, -2, 5000 - (400 - 300) / 2},
                             SelectionZoomCase{200000, 300000, 128, 200000 - (102400 - 100000) / 2},
                             // The view does not start before frame 0.
                             SelectionZoomCase{100, 100100, 128, 0}));

TEST_F(SampleEditorZoom, ZoomToAnEmptySelectionChangesNothing)
{
  Make(100000, 800);
  m_Editor.m_nZoom = 16;
  m_Editor.m_nFirstFrame = 40;
  m_Editor.m_nSelStart = 500;
  m_Editor.m_nSelStop = 500;
  m_Editor.ZoomToSelection();
  EXPECT_EQ(m_Editor.m_nZoom, 16);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 40);
}

TEST_F(SampleEditorZoom, AmplitudeZoomRunsOverThePowersOfTwoFrom1To16384)
{
  Make(1000, 800);
  m_Editor.m_nAmpZoom = 1;
  m_Editor.AmpZoomOut();
  EXPECT_EQ(m_Editor.m_nAmpZoom, 1);
  // Fourteen doublings lead from 1 to 16384. Both ends hold: one more step in or out leaves the
  // value as it is.
  for (int expected = 2; expected <= 16384; expected *= 2) {
    m_Editor.AmpZoomIn();
    EXPECT_EQ(m_Editor.m_nAmpZoom, expected);
  }
  m_Editor.AmpZoomIn();
  EXPECT_EQ(m_Editor.m_nAmpZoom, 16384);
  m_Editor.AmpZoomOut();
  EXPECT_EQ(m_Editor.m_nAmpZoom, 8192);
}

TEST_F(SampleEditorZoom, AnHourAtTheClosestZoomReachesItsLastFrames)
{
  const int frames = 3600 * 44100;
  Make(frames, 800);
  m_Editor.m_nZoom = -64;
  // The view holds 800 / 64 = 12 whole frames, so the last frame has index 11 and is drawn at
  // column 704. Multiplying the full position by 64 would pass 32 bits; only the distance from the
  // first frame stays small.
  m_Editor.m_nFirstFrame = frames - 12;
  EXPECT_EQ(m_Editor.XToSample(11 * 64), frames - 1);
  EXPECT_EQ(m_Editor.SampleToX(frames - 1), 11 * 64);
  m_Editor.ZoomToFit();
  EXPECT_EQ(m_Editor.m_nZoom, 262144);
  m_Editor.m_nFirstFrame = 0;
  // Column 799 stands for frame 799 * 262144 = 209453056, well past the 158760000 frames of the
  // sound.
  EXPECT_EQ(m_Editor.XToSample(799), frames - 1) << "the last column is limited to the sound";
  // Three frames at 59:59 fill the view at the closest zoom.
  m_Editor.m_nSelStart = frames - 44100;
  m_Editor.m_nSelStop = frames - 44100 + 3;
  m_Editor.ZoomToSelection();
  EXPECT_EQ(m_Editor.m_nZoom, -64);
  EXPECT_EQ(m_Editor.m_nFirstFrame, frames - 44100 - 4);
  m_Editor.ScrollToFraction(1.0f);
  // A float cannot hold 158759999: near that value its steps are 16, and it would round to
  // 158760000, one past the last frame. The product therefore needs more precision than the float
  // argument has.
  EXPECT_EQ(m_Editor.m_nFirstFrame, frames - 1);
  EXPECT_DOUBLE_EQ(m_Editor.GetScrollFraction(), 1.0);
}
