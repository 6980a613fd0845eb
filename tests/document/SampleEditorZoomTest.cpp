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
  m_Editor.m_nZoom = 16;
  EXPECT_EQ(m_Editor.GetFitZoom(), c.nFit);
  EXPECT_EQ(m_Editor.m_nZoom, 16) << "GetFitZoom has no side effects";
  m_Editor.m_nFirstFrame = 7;
  m_Editor.ZoomToFit();
  EXPECT_EQ(m_Editor.m_nZoom, c.nFit);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 7) << "ZoomToFit leaves the first visible frame alone";
}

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
  m_Editor.ScrollToFraction(0.5f);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 500);
  EXPECT_EQ(m_Editor.m_bRedraw, 1);
  EXPECT_DOUBLE_EQ(m_Editor.GetScrollFraction(), 0.5);
  m_Editor.ScrollToFraction(1.0f);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 1000);
  for (float bad : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    m_Editor.ScrollToFraction(bad);
    EXPECT_EQ(m_Editor.m_nFirstFrame, 1000) << bad;
  }
}

TEST_F(SampleEditorZoom, FractionsOfASoundWithoutFramesAreDefined)
{
  Make(0, 100);
  EXPECT_EQ(m_Editor.GetScrollFraction(), 0.0);
  EXPECT_EQ(m_Editor.GetVisibleFraction(), 1.0f);
  m_Editor.ScrollToFraction(1.0f);
  EXPECT_EQ(m_Editor.m_nFirstFrame, 0);
  Make(1, 100);
  EXPECT_EQ(m_Editor.GetScrollFraction(), 0.0);
}

TEST_F(SampleEditorZoom, TheVisibleFractionIsAtMostOne)
{
  Make(10000, 100);
  m_Editor.m_nZoom = 10;
  EXPECT_FLOAT_EQ(m_Editor.GetVisibleFraction(), 0.1f);
  m_Editor.m_nZoom = -4; // 100 / 4 = 25 frames
  EXPECT_FLOAT_EQ(m_Editor.GetVisibleFraction(), 0.0025f);
  m_Editor.m_nZoom = 1024;
  EXPECT_FLOAT_EQ(m_Editor.GetVisibleFraction(), 1.0f);
}

} // namespace
