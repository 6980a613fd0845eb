#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "document/SampleEditor.h"
#include "document/SampleEditorLabels.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 60 * kRate;
constexpr int kWidth = 1000;
constexpr int kHeight = 400;
// Two lanes of 200 pixels: channel 0 at rows 0..199, channel 1 at 200..399.
constexpr double kLeftAmplitude = 0.8;
constexpr double kRightAmplitude = 0.4;
// Zoomed out so that the minute fits: 2646000 / 4096 = 646 columns.
constexpr int kFitZoom = 4096;
constexpr int kLastColumn = (kFrames - 1) / kFitZoom; // 645

QRgb Rgb(int r, int g, int b)
{
  return qRgb(r, g, b);
}

// The default skin's colours.
const QRgb kBackGround = Rgb(200, 200, 200);
const QRgb kBackGroundSample = Rgb(255, 255, 255);
const QRgb kSelectionActive = Rgb(10, 10, 10);
const QRgb kSelectionInactive = Rgb(220, 220, 220);
const QRgb kGrid = Rgb(0, 0, 50);
const QRgb kSubGrid = Rgb(150, 150, 150);
const QRgb kSelectedGrid = Rgb(255, 255, 255);
const QRgb kLoop = Rgb(200, 0, 0);
const QRgb kMarker = Rgb(0, 200, 0);
const QRgb kPlaybar = Rgb(0, 0, 200);
const QRgb kLoopBkGround = Rgb(255, 255, 0);
const QRgb kGridBackGd = Rgb(255, 255, 255);
const QRgb kSubGridBackGd = Rgb(240, 240, 240);
const QRgb kSample = Rgb(0, 0, 100);
const QRgb kSampleSelected = Rgb(0, 0, 200);
const QRgb kAutomation = Rgb(100, 100, 150);
const QRgb kAutomationLight = Rgb(150, 150, 225);
const QRgb kAutomationDark = Rgb(75, 75, 112);
const QRgb kUnpainted = Rgb(255, 0, 255);

// Rows of column x in [y0, y1) (all rows when y1 is -1) that hold colour.
int CountInColumn(const QImage& image, int x, int y0 = 0, int y1 = -1, QRgb colour = kSample)
{
  if (y1 < 0)
    y1 = image.height();
  int n = 0;
  for (int y = y0; y < y1; ++y)
    n += image.pixel(x, y) == colour;
  return n;
}

// A 1-minute stereo sine: 440 Hz at 0.8 on the left, 1000 Hz at 0.4 on the
// right.
void MakeSine(CWave& wave)
{
  ASSERT_TRUE(wave.Create(kRate, 2, 16, kFrames, 1));
  for (int64_t f = 0; f < kFrames; ++f) {
    const double t = static_cast<double>(f) / kRate;
    wave.SetSample(f, 0, static_cast<float>(kLeftAmplitude * std::sin(2 * std::numbers::pi * 440 * t)));
    wave.SetSample(f, 1, static_cast<float>(kRightAmplitude * std::sin(2 * std::numbers::pi * 1000 * t)));
  }
}

class SampleEditorDrawTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    s_pWave = new CWave;
    MakeSine(*s_pWave);
  }
  static void TearDownTestSuite()
  {
    delete s_pWave;
    s_pWave = nullptr;
  }

  void SetUp() override
  {
    ASSERT_NE(s_pWave, nullptr);
    Wave().SetChannelEnable(0, 0);
    Wave().m_Loops.Clear();
    Wave().m_Markers.RemoveAll();
    Wave().m_Automation.Clear();
    m_Editor.SetWave(s_pWave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, kWidth, kHeight});
    m_Editor.UpdatePeakCache();
  }

  static CWave& Wave() { return *s_pWave; }

  void ZoomOut()
  {
    m_Editor.m_nZoom = kFitZoom;
    m_Editor.m_nFirstFrame = 0;
    m_Editor.UpdateDisplayPeaks();
  }

  void ZoomIn(int zoom, int first)
  {
    m_Editor.m_nZoom = zoom;
    m_Editor.m_nFirstFrame = first;
    m_Editor.UpdateDisplayPeaks();
  }

  void Select(int start, int stop)
  {
    m_Editor.m_nSelStart = start;
    m_Editor.m_nSelStop = stop;
  }

  QImage Render()
  {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kUnpainted);
    QPainter painter(&image);
    m_Editor.m_bRedraw = 1;
    m_Editor.Draw(painter);
    return image;
  }

  // The row at which the zoomed-in picture shows a sample of lane (t, h).
  static int SampleRow(float sample, int t, int h, int ampZoom = 1)
  {
    const int v = static_cast<int>(std::trunc(sample * (h / 2.0) * ampZoom));
    return t + h / 2 - v;
  }

  static CWave* s_pWave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

CWave* SampleEditorDrawTest::s_pWave = nullptr;

// --- Zoomed out ------------------------------------------------------------------

TEST_F(SampleEditorDrawTest, ZoomedOutDrawsEachChannelsPeaksInItsLane)
{
  ZoomOut();
  const QImage image = Render();
  image.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/waveform-zoomed-out.png"));
  // Every pixel is painted.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_NE(image.pixel(x, y), kUnpainted) << x << "," << y;

  // Left: 0.8 of a half lane of 100 rows, about rows 21..179; right: 0.4,
  // about rows 261..339 of the second lane.
  for (int x : {0, 50, 300, 600, kLastColumn - 1}) {
    SCOPED_TRACE(x);
    for (int y : {22, 40, 50, 100, 150, 177})
      EXPECT_EQ(image.pixel(x, y), kSample) << y;
    for (int y : {262, 280, 300, 320, 337})
      EXPECT_EQ(image.pixel(x, y), kSample) << y;
    EXPECT_EQ(image.pixel(x, 10), kBackGroundSample);
    EXPECT_EQ(image.pixel(x, 190), kBackGroundSample);
    EXPECT_EQ(image.pixel(x, 220), kBackGroundSample);
    EXPECT_EQ(image.pixel(x, 250), kSubGrid); // the quarter line above the waveform
    EXPECT_EQ(image.pixel(x, 350), kSubGrid);
    EXPECT_EQ(image.pixel(x, 200), kGrid); // the separator
    EXPECT_EQ(image.pixel(x, 380), kBackGroundSample);
    // Nothing of the left channel strays into the right lane or back.
    EXPECT_EQ(CountInColumn(image, x, 0, 18, kSample), 0);
    EXPECT_EQ(CountInColumn(image, x, 182, 258, kSample), 0);
    EXPECT_EQ(CountInColumn(image, x, 342, 400, kSample), 0);
  }
}

TEST_F(SampleEditorDrawTest, ZoomedOutStopsAtTheLastFrameAndShowsTheAreaBeyondIt)
{
  ZoomOut();
  const QImage image = Render();
  // The column of the last frame is the first of the area beyond the sound;
  // its waveform is still drawn.
  EXPECT_EQ(image.pixel(kLastColumn - 1, 10), kBackGroundSample);
  EXPECT_EQ(image.pixel(kLastColumn, 10), kBackGround);
  EXPECT_EQ(image.pixel(kLastColumn, 100), kSample);
  for (int x = kLastColumn + 1; x < kWidth; ++x) {
    ASSERT_EQ(CountInColumn(image, x, 0, kHeight, kSample), 0) << x;
    ASSERT_EQ(image.pixel(x, 10), kBackGround) << x;
    ASSERT_EQ(image.pixel(x, 100), kGridBackGd) << x;    // centre line
    ASSERT_EQ(image.pixel(x, 50), kSubGridBackGd) << x;  // quarter line
    ASSERT_EQ(image.pixel(x, 200), kGridBackGd) << x;    // separator
    ASSERT_EQ(image.pixel(x, 350), kSubGridBackGd) << x; // quarter line
  }
  // The grid of the sound's area stops where the area beyond begins.
  EXPECT_EQ(image.pixel(kLastColumn - 1, 250), kSubGrid);
  EXPECT_EQ(image.pixel(kLastColumn, 250), kSubGridBackGd);
}

TEST_F(SampleEditorDrawTest, ZoomedOutSelectionFillsEnabledLanesAndRecoloursTheWaveform)
{
  ZoomOut();
  Select(882000, 441000); // 20 s back to 10 s: columns 107 to 215
  const int xs = 441000 / kFitZoom;
  const int xe = 882000 / kFitZoom;
  const QImage image = Render();
  for (int x : {xs, 150, xe - 1}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(image.pixel(x, 10), kSelectionActive);
    EXPECT_EQ(image.pixel(x, 30), kSampleSelected);
    EXPECT_EQ(image.pixel(x, 220), kSelectionActive);
    EXPECT_EQ(image.pixel(x, 250), kSelectedGrid);
    EXPECT_EQ(image.pixel(x, 280), kSampleSelected);
    EXPECT_EQ(CountInColumn(image, x, 0, kHeight, kSample), 0);
  }
  // The column at xe is outside: the fill and the pens leave out their end.
  for (int x : {xs - 1, xe}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(image.pixel(x, 10), kBackGroundSample);
    EXPECT_EQ(image.pixel(x, 30), kSample);
    EXPECT_EQ(image.pixel(x, 250), kSubGrid);
  }
}

TEST_F(SampleEditorDrawTest, ADisabledChannelShowsTheInactiveSelectionAndItsPlainWaveform)
{
  ZoomOut();
  Select(441000, 882000);
  Wave().SetChannelEnable(2, 1);
  const QImage image = Render();
  Wave().SetChannelEnable(0, 0);
  EXPECT_EQ(image.pixel(150, 10), kSelectionActive);
  EXPECT_EQ(image.pixel(150, 30), kSampleSelected);
  EXPECT_EQ(image.pixel(150, 220), kSelectionInactive);
  EXPECT_EQ(image.pixel(150, 280), kSample);
  // No SelectedGrid lines in the disabled lane.
  EXPECT_EQ(image.pixel(150, 250), kSubGrid);
}

TEST_F(SampleEditorDrawTest, ASelectionLeftOfTheViewDrawsNoRectangleAndNoSelectedGrid)
{
  ZoomIn(1, 1000000);
  Select(100, 5000);
  const QImage image = Render();
  for (int x : {0, 1, 500}) {
    EXPECT_EQ(image.pixel(x, 250), kSubGrid);
    EXPECT_NE(image.pixel(x, 10), kSelectionActive);
  }
}

TEST_F(SampleEditorDrawTest, LoopMarkerAndAutomationOverlaysSitAtTheirFrames)
{
  ZoomOut();
  ASSERT_TRUE(Wave().m_Loops.SetSingleLoop(30 * kRate, 40 * kRate));
  ASSERT_TRUE(Wave().m_Markers.Add(50 * kRate, "Intro"));
  CVolumeAutomation& automation = Wave().m_Automation;
  automation.SetLength(kFrames);
  ASSERT_TRUE(automation.AddChannel());
  ASSERT_TRUE(automation.AddChannel());
  ASSERT_TRUE(automation.InsertPoint(20 * kRate, 0.75f, 0, CVolumeAutomation::Hold));
  const QImage image = Render();
  image.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/waveform-overlays.png"));

  // Loop lines: dotted red with the yellow label background in the gaps,
  // over the waveform.
  for (int x : {30 * kRate / kFitZoom, 40 * kRate / kFitZoom}) {
    SCOPED_TRACE(x);
    EXPECT_GT(CountInColumn(image, x, 20, 390, kLoop), 100);
    EXPECT_GT(CountInColumn(image, x, 20, 390, kLoopBkGround), 100);
    EXPECT_EQ(CountInColumn(image, x, 20, 390, kSample), 0);
    // The label's box starts right of the line, from row 1.
    EXPECT_GT(CountInColumn(image, x + 1, 1, 12, kLoopBkGround) +
                  CountInColumn(image, x + 2, 1, 12, kLoopBkGround),
              0);
  }
  // The marker: dotted green with white in its gaps.
  const int xm = 50 * kRate / kFitZoom;
  EXPECT_GT(CountInColumn(image, xm, 20, 390, kMarker), 100);
  EXPECT_EQ(CountInColumn(image, xm, 60, 170, kSample), 0);
  EXPECT_EQ(CountInColumn(image, xm, 60, 170, kMarker) + CountInColumn(image, xm, 60, 170, kBackGroundSample),
            110);

  // Automation of channel 0: a line from (0, 100) up to the point at 20 s,
  // value 0.75, row 50; held there to the last point, then down to row 100.
  const int xp = 20 * kRate / kFitZoom;
  EXPECT_EQ(image.pixel(xp, 50), kAutomation); // inside the 8 by 8 square
  EXPECT_EQ(image.pixel(xp - 3, 47), kAutomation);
  EXPECT_EQ(image.pixel(xp - 4, 46), kAutomationLight); // top-left frame
  EXPECT_EQ(image.pixel(xp, 46), kAutomationLight);
  EXPECT_EQ(image.pixel(xp - 4, 50), kAutomationLight);
  EXPECT_EQ(image.pixel(xp + 3, 50), kAutomationDark); // bottom-right frame
  EXPECT_EQ(image.pixel(xp, 53), kAutomationDark);
  EXPECT_NE(image.pixel(xp + 4, 50), kAutomationDark);
  EXPECT_GT(CountInColumn(image, 400, 48, 53, kAutomation), 0); // held
  EXPECT_EQ(CountInColumn(image, 400, 0, 46, kAutomation), 0);
  EXPECT_GT(CountInColumn(image, 100, 70, 82, kAutomation), 0); // the rising line
  EXPECT_GT(CountInColumn(image, kLastColumn, 60, 95, kAutomation) +
                CountInColumn(image, kLastColumn + 1, 60, 95, kAutomation),
            20); // the hold's vertical step
  // Channel 1 stays flat at unity, row 300.
  EXPECT_GT(CountInColumn(image, 400, 298, 303, kAutomation), 0);
  EXPECT_EQ(CountInColumn(image, 400, 200, 296, kAutomation), 0);
}

TEST_F(SampleEditorDrawTest, SelectionGridLinesSubdivideAWideSelection)
{
  ZoomOut();
  m_Skin.m_bSelectionGridLine = 1;
  m_Skin.m_nSelectionGridLineNumber = 4;
  Select(400000, 1200000);
  const QImage image = Render();
  const int step = 800000 / 4;
  for (int k = 1; k < 4; ++k) {
    const int x = (400000 + k * step) / kFitZoom;
    SCOPED_TRACE(x);
    EXPECT_EQ(image.pixel(x, 10), kSelectedGrid);
    EXPECT_EQ(image.pixel(x, 100), kSelectedGrid); // over the waveform
    EXPECT_EQ(image.pixel(x, kHeight - 11), kSelectedGrid);
    EXPECT_EQ(image.pixel(x, 9), kSelectionActive);
    EXPECT_EQ(image.pixel(x, kHeight - 10), kSelectionActive);
  }
}

TEST_F(SampleEditorDrawTest, SelectionGridLinesNeedMoreThanTwoPixelsPerPart)
{
  ZoomOut();
  m_Skin.m_bSelectionGridLine = 1;
  m_Skin.m_nSelectionGridLineNumber = 4;
  Select(400000, 400000 + 8 * kFitZoom); // 8 columns = 2 x 4: too narrow
  const QImage image = Render();
  const int x = (400000 + 2 * kFitZoom) / kFitZoom;
  EXPECT_EQ(image.pixel(x, 10), kSelectionActive);
}

TEST_F(SampleEditorDrawTest, HorizontalMarkersCrossEachLaneAtItsLevel)
{
  ZoomOut();
  m_Editor.m_bShowHMarkers = 1;
  m_Editor.m_lanes[1].fLevel = -0.5f;
  const QImage image = Render();
  // Level 0.5: row 50 of lane 0; level -0.5: row 200 + 150.
  int green0 = 0;
  int green1 = 0;
  for (int x = 100; x < 600; ++x) {
    green0 += image.pixel(x, 50) == kMarker;
    green1 += image.pixel(x, 350) == kMarker;
  }
  EXPECT_GT(green0, 200);
  EXPECT_GT(green1, 200);
}

// --- Zoomed in -------------------------------------------------------------------

TEST_F(SampleEditorDrawTest, ZoomedInJoinsTheSamplesWithASquareAtEach)
{
  const int first = kRate; // 1 s
  ZoomIn(-8, first);
  const QImage image = Render();
  image.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/waveform-zoomed-in.png"));
  for (int k = 1; k < kWidth / 8; k += 7) {
    SCOPED_TRACE(k);
    const int x = 8 * k;
    for (int c = 0; c < 2; ++c) {
      const int t = 200 * c;
      const int y = SampleRow(Wave().GetSample(first + k, c), t, 200);
      // The 3 by 3 square's ring, and its centre, reached by the next line.
      EXPECT_EQ(image.pixel(x - 1, y - 1), kSample);
      EXPECT_EQ(image.pixel(x + 1, y + 1), kSample);
      EXPECT_EQ(image.pixel(x + 1, y - 1), kSample);
      EXPECT_EQ(image.pixel(x, y), kSample);
      // Far above and below the curve, nothing of it.
      for (int dy : {-30, 30})
        if (y + dy > t + 2 && y + dy < t + 198) {
          EXPECT_NE(image.pixel(x, y + dy), kSample) << dy;
        }
    }
  }
  // The grid is there between the samples.
  EXPECT_EQ(image.pixel(4, 200), kGrid);
  EXPECT_EQ(image.pixel(4, 250), kSubGrid);
}

TEST_F(SampleEditorDrawTest, ZoomedInSelectionUsesTheSelectedPenAfterItsStart)
{
  const int first = kRate;
  ZoomIn(-8, first);
  Select(first + 20, first + 40); // columns 160 to 320
  const QImage image = Render();
  for (int k : {21, 30, 40}) {
    const int y = SampleRow(Wave().GetSample(first + k, 0), 0, 200);
    EXPECT_EQ(image.pixel(8 * k - 1, y - 1), kSampleSelected) << k;
  }
  for (int k : {10, 20, 41}) {
    const int y = SampleRow(Wave().GetSample(first + k, 0), 0, 200);
    EXPECT_EQ(image.pixel(8 * k - 1, y - 1), kSample) << k;
  }
}

TEST_F(SampleEditorDrawTest, ZoomedInSamplesBeyondTheLaneRunAlongItsEdges)
{
  // Channel 0 in a colour of its own, to tell its trace from channel 1's.
  const QRgb left = Rgb(0, 120, 0);
  m_Skin.SetColor(CSkinSettings::kSample, 0x00007800u);
  m_Skin.DeleteObjects();
  // Frames 42 to 57 of a period of the 440 Hz sine: from 0.37 through the
  // zero crossing to -0.53; at amplitude zoom 4 the lane holds only
  // samples within 0.25 of 0.
  const int first = kRate + 42;
  ZoomIn(-64, first);
  m_Editor.m_nAmpZoom = 4;
  const QImage image = Render();
  int above = 0;
  int below = 0;
  for (int k = 0; k < kWidth / 64; ++k) {
    SCOPED_TRACE(k);
    const auto offset = [&](int j) { return std::trunc(Wave().GetSample(first + j, 0) * 100.0 * 4); };
    const int x = 64 * k;
    if (offset(k) >= 100) {
      ++above;
      EXPECT_EQ(image.pixel(x, 0), left);
      if (offset(k + 1) >= 100) {
        EXPECT_EQ(image.pixel(x + 32, 0), left); // along the top row
      }
    } else if (offset(k) <= -100) {
      ++below;
      EXPECT_EQ(image.pixel(x, 199), left);
      if (offset(k + 1) <= -100) {
        EXPECT_EQ(image.pixel(x + 32, 199), left); // along the lane's last row
      }
    } else {
      EXPECT_EQ(image.pixel(x + 1, SampleRow(Wave().GetSample(first + k, 0), 0, 200, 4) - 1), left);
    }
  }
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  // The clipped trace of channel 0 stays in its lane.
  for (int x = 0; x < kWidth; ++x)
    ASSERT_EQ(CountInColumn(image, x, 200, kHeight, left), 0) << x;
}

TEST_F(SampleEditorDrawTest, ZoomedInTheSoundEndsAtItsLastFrame)
{
  ZoomIn(-8, kFrames - 50);
  const QImage image = Render();
  const int xEnd = 8 * 49;
  EXPECT_EQ(image.pixel(xEnd - 2, 10), kBackGroundSample);
  EXPECT_EQ(image.pixel(xEnd, 10), kBackGround);
  for (int x = xEnd + 2; x < kWidth; ++x)
    ASSERT_EQ(CountInColumn(image, x, 0, kHeight, kSample), 0) << x;
}

// --- Redraw flag, play cursor, auto-scroll ---------------------------------------

TEST_F(SampleEditorDrawTest, DrawDoesNothingUntilTheRedrawFlagIsSetAndClearsIt)
{
  ZoomOut();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(kUnpainted);
  QPainter painter(&image);
  m_Editor.m_bRedraw = 0;
  m_Editor.Draw(painter);
  EXPECT_EQ(image.pixel(50, 100), kUnpainted);
  m_Editor.m_bRedraw = 1;
  m_Editor.Draw(painter);
  EXPECT_EQ(m_Editor.m_bRedraw, 0);
  EXPECT_EQ(image.pixel(50, 100), kSample);
}

TEST_F(SampleEditorDrawTest, PlayCursorIsAFullHeightLineOnlyInsideTheView)
{
  ZoomOut();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    m_Editor.DrawPlayCursor(painter, 300 * static_cast<int64_t>(kFitZoom) + 5);
    m_Editor.DrawPlayCursor(painter, -5 * static_cast<int64_t>(kFitZoom)); // left of the view
  }
  EXPECT_EQ(CountInColumn(image, 300, 0, kHeight, kPlaybar), kHeight);
  int elsewhere = 0;
  for (int x = 0; x < kWidth; ++x)
    if (x != 300)
      elsewhere += CountInColumn(image, x, 0, kHeight, kPlaybar);
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(SampleEditorDrawTest, DraggingBeyondTheViewScrollsOneStepPerPaint)
{
  ZoomIn(64, 0);
  m_Editor.m_bScrollRight = 1;
  Render();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 30 * 64);
  EXPECT_EQ(m_Editor.m_bRedraw, 1); // the next paint scrolls again
  m_Editor.m_bScrollRight = 0;
  m_Editor.m_bScrollLeft = 1;
  Render();
  Render();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 0); // limited at 0
  m_Editor.m_bScrollLeft = 0;
  ZoomIn(-4, 100);
  m_Editor.m_bScrollRight = 1;
  Render();
  EXPECT_EQ(m_Editor.m_nFirstFrame, 101); // one frame when zoomed in
}

// --- Non-finite samples and odd states -------------------------------------------

class NonFiniteDrawTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Wave.Create(kRate, 1, 16, 4096, 1));
    for (int f = 0; f < 4096; ++f)
      m_Wave.SetSample(f, 0, 0.1f);
    m_Wave.SetSample(1000, 0, std::numeric_limits<float>::quiet_NaN());
    m_Wave.SetSample(1001, 0, std::numeric_limits<float>::infinity());
    m_Wave.SetSample(1002, 0, -std::numeric_limits<float>::infinity());
    m_Wave.SetSample(1003, 0, 3e38f);
    m_Editor.SetWave(&m_Wave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, 200, 100});
    m_Editor.UpdatePeakCache();
  }

  QImage Render()
  {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(kUnpainted);
    QPainter painter(&image);
    m_Editor.m_bRedraw = 1;
    m_Editor.Draw(painter);
    return image;
  }

  CWave m_Wave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

TEST_F(NonFiniteDrawTest, ZoomedOutANonFiniteColumnReachesBothLaneEdges)
{
  m_Editor.m_nZoom = 32;
  m_Editor.UpdateDisplayPeaks();
  const QImage image = Render();
  const int x = 1000 / 32;
  EXPECT_EQ(image.pixel(x, 0), kSample);
  EXPECT_EQ(image.pixel(x, 98), kSample);
  EXPECT_EQ(image.pixel(x - 3, 0), kBackGroundSample);
}

TEST_F(NonFiniteDrawTest, ZoomedInNaNAndInfinitiesDrawClipped)
{
  m_Editor.m_nZoom = -16;
  m_Editor.m_nFirstFrame = 995;
  m_Editor.m_nAmpZoom = 16384; // huge products stay finite and in range
  m_Editor.UpdateDisplayPeaks();
  const QImage image = Render();
  EXPECT_EQ(image.pixel(16 * 5, 0), kSample);  // NaN: top
  EXPECT_EQ(image.pixel(16 * 6, 0), kSample);  // +inf: top
  EXPECT_EQ(image.pixel(16 * 7, 99), kSample); // -inf: bottom row
  EXPECT_EQ(image.pixel(16 * 8, 0), kSample);  // 3e38 x 16384: top
}

TEST_F(NonFiniteDrawTest, StaleDisplayPeaksAreReadOnlyAsFarAsTheyGo)
{
  m_Editor.m_nZoom = 16;
  m_Editor.UpdateDisplayPeaks(); // for 200 columns
  m_Editor.SetClientRect({0, 0, 400, 300});
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(kUnpainted);
  QPainter painter(&image);
  m_Editor.m_bRedraw = 1;
  m_Editor.Draw(painter);
  // The sound spans 256 columns; only the first 200 have peaks yet.
  EXPECT_GT(CountInColumn(image, 100), 0);
  for (int x = 200; x < 256; ++x)
    ASSERT_EQ(CountInColumn(image, x), 0) << x;
}

TEST_F(NonFiniteDrawTest, FarPositionsAtHighZoomStayInRange)
{
  // Zoomed in at 4096 pixels per frame on a sound of a million frames: the
  // automation's points lie up to four billion pixels away, a marker and a
  // loop end further still.
  CWave wave;
  ASSERT_TRUE(wave.Create(kRate, 1, 16, 1000000, 1));
  ASSERT_TRUE(wave.m_Markers.Add(2000000000, "far"));
  ASSERT_TRUE(wave.m_Loops.SetSingleLoop(0, 2100000000));
  wave.m_Automation.SetLength(1000000);
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  ASSERT_TRUE(wave.m_Automation.InsertPoint(500000, 1.0f, 0, CVolumeAutomation::Linear));
  m_Editor.SetWave(&wave);
  m_Editor.m_nZoom = -4096;
  m_Editor.m_nFirstFrame = 10;
  m_Editor.UpdatePeakCache();
  m_Editor.UpdateDisplayPeaks();
  const QImage image = Render();
  EXPECT_EQ(image.pixel(199, 20), kBackGroundSample);
  // The loop start is left of the view, its end far right: neither drawn.
  EXPECT_EQ(CountInColumn(image, 0, 0, 100, kLoop), 0);
  // The segment from point 0 at (-40960, 50) towards point 1 at 500000
  // frames, ending at the clamped column 100000 with row 0, crosses the view
  // at row 50 - 50 x 41060 / 140960 = 35; neither point's square shows.
  EXPECT_GT(CountInColumn(image, 100, 33, 38, kAutomation), 0);
  EXPECT_EQ(CountInColumn(image, 100, 0, 32, kAutomation), 0);
  EXPECT_EQ(CountInColumn(image, 100, 39, 100, kAutomation), 0);
  EXPECT_EQ(CountInColumn(image, 100, 0, 100, kAutomationLight), 0);
}

TEST_F(NonFiniteDrawTest, SmoothAndCurveSegmentsFollowTheirEases)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(kRate, 1, 16, 1000, 1));
  wave.m_Automation.SetLength(1000);
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  wave.m_Automation.SetPointCurve(0, 0, CVolumeAutomation::Smooth);
  ASSERT_TRUE(wave.m_Automation.InsertPoint(500, 1.0f, 0, CVolumeAutomation::Power));
  m_Editor.SetWave(&wave);
  m_Editor.SetClientRect({0, 0, 1000, 100});
  m_Editor.m_nZoom = 1;
  m_Editor.UpdatePeakCache();
  m_Editor.UpdateDisplayPeaks();
  QImage image(1000, 100, QImage::Format_RGB32);
  image.fill(kUnpainted);
  QPainter painter(&image);
  m_Editor.m_bRedraw = 1;
  m_Editor.Draw(painter);
  // Smooth from (0, 50) to (500, 0): 50 - 50 x (1 - cos(pi s)) / 2.
  EXPECT_GT(CountInColumn(image, 125, 41, 44, kAutomation), 0); // s = 1/4: 42 (a line: 37)
  EXPECT_EQ(CountInColumn(image, 125, 0, 39, kAutomation), 0);
  EXPECT_GT(CountInColumn(image, 250, 24, 27, kAutomation), 0); // s = 1/2: 25
  // Curve from (500, 0) to (999, 50): 50 x s x s.
  EXPECT_GT(CountInColumn(image, 749, 11, 14, kAutomation), 0); // s = 0.499: 12 (a line: 24)
  EXPECT_EQ(CountInColumn(image, 749, 16, 100, kAutomation), 0);
}

// --- Labels ------------------------------------------------------------------------

TEST(EditorLabelsTest, TextsOfMarkersLevelsAndAutomation)
{
  EXPECT_EQ(editorlabels::MarkerLabel(0, "Intro"), "M0: Intro");
  EXPECT_EQ(editorlabels::MarkerLabel(3, nullptr), "M3");
  EXPECT_EQ(editorlabels::MarkerLabel(3, ""), "M3");
  EXPECT_EQ(editorlabels::HorizontalMarkerLabel(0.5, 2), "-12.04");
  EXPECT_EQ(editorlabels::HorizontalMarkerLabel(-0.5, 1), "-6.02");
  EXPECT_EQ(editorlabels::HorizontalMarkerLabel(0.0, 2), "-inf");
  EXPECT_EQ(editorlabels::AutomationLabel(1.0), "6.02dB");
  EXPECT_EQ(editorlabels::AutomationLabel(0.5), "0.00dB");
  EXPECT_EQ(editorlabels::AutomationLabel(0.0), "-inf");
}

} // namespace
