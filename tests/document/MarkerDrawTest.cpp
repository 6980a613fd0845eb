// The markers' painting against the plain way of drawing them: for each
// marker in list order, its line across the view and then its label. The
// editor leaves out what later markers paint over, fills neighbouring lines
// as one and keeps its labels' layouts; none of that may change a pixel.
// Each picture is compared whole with a reference painted by the editor
// without its markers, the plain loop below, and then the overlays the
// editor paints after the markers.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "document/DrawContext.h"
#include "document/SampleEditor.h"
#include "document/SampleEditorLabels.h"
#include "document/SkinObjects.h"
#include "document/SkinSettings.h"
#include "tests/document/PictureCompare.h"
#include "wave/Wave.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 60 * kRate;
constexpr int kWidth = 1000;
constexpr int kHeight = 300;
constexpr int kFitZoom = 4096; // the minute in 646 columns

class MarkerDrawTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    s_pWave = new CWave;
    ASSERT_TRUE(s_pWave->Create(kRate, 2, 16, kFrames, 1));
    for (int64_t f = 0; f < kFrames; ++f) {
      const double t = static_cast<double>(f) / kRate;
      s_pWave->SetSample(f, 0, static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * 440 * t)));
      s_pWave->SetSample(f, 1, static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 1000 * t)));
    }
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
    View(kFitZoom, 0);
  }

  static CWave& Wave() { return *s_pWave; }

  void View(int zoom, int first)
  {
    m_Editor.m_nZoom = zoom;
    m_Editor.m_nFirstFrame = first;
    m_Editor.UpdateDisplayPeaks();
  }

  // n markers evenly over [from, to), named by name(i) (nullptr: none).
  static void Spread(int n, int from, int to, const std::function<const char*(int)>& name = {})
  {
    for (int i = 0; i < n; ++i) {
      const int at = from + static_cast<int>(static_cast<int64_t>(to - from) * i / n);
      ASSERT_TRUE(Wave().m_Markers.Add(at, name ? name(i) : nullptr));
    }
  }

  // A loop, an envelope on both channels and a selection over the markers.
  void Overlays()
  {
    ASSERT_TRUE(Wave().m_Loops.SetSingleLoop(12 * kRate, 31 * kRate));
    CVolumeAutomation& automation = Wave().m_Automation;
    automation.SetLength(kFrames);
    ASSERT_TRUE(automation.AddChannel());
    ASSERT_TRUE(automation.AddChannel());
    for (int c = 0; c < 2; ++c)
      for (int p = 1; p < 40; ++p)
        ASSERT_TRUE(automation.InsertPoint(kFrames / 40 * p, (p % 7) / 7.0f, c, p % 4));
    m_Editor.m_nSelStart = 20 * kRate;
    m_Editor.m_nSelStop = 45 * kRate;
    m_Editor.m_bShowHMarkers = 1;
  }

  QImage Blank(qreal ratio) const
  {
    QImage image(QSize(kWidth, kHeight) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(qRgb(255, 0, 255));
    return image;
  }

  // Sets up the painter before anything is drawn (a clip, an opacity).
  using Setup = std::function<void(QPainter&)>;

  // The editor's picture.
  QImage Render(qreal ratio = 1.0, const Setup& setup = {})
  {
    QImage image = Blank(ratio);
    QPainter painter(&image);
    if (setup)
      setup(painter);
    m_Editor.m_bRedraw = 1;
    m_Editor.Draw(painter);
    return image;
  }

  // The same picture with each marker drawn in turn.
  QImage Reference(qreal ratio = 1.0, const Setup& setup = {})
  {
    QImage image = Blank(ratio);
    QPainter painter(&image);
    if (setup)
      setup(painter);
    CMarkerList markers;
    CVolumeAutomation automation;
    Wave().m_Markers.Swap(markers);
    Wave().m_Automation.Swap(automation);
    const uint8_t showLevels = m_Editor.m_bShowHMarkers;
    m_Editor.m_bShowHMarkers = 0;
    m_Editor.m_bRedraw = 1;
    m_Editor.Draw(painter);
    Wave().m_Markers.Swap(markers);
    Wave().m_Automation.Swap(automation);
    m_Editor.m_bShowHMarkers = showLevels;

    CDrawContext dc(painter);
    const CSkinObjects& skin = CSkinObjects::Of(m_Skin);
    dc.SelectFont(skin.m_Font);
    dc.SelectPen(skin.m_penMarker);
    dc.SetBkColor(CDrawContext::Color(m_Skin.m_crMarkerTextBack));
    const CMarkerList& back = Wave().m_Markers;
    for (int i = 0; i < back.GetCount(); ++i) {
      const int x = m_Editor.SampleToX(back.GetPosition(i));
      if (x < 0 || x > m_Editor.m_nWidth)
        continue;
      dc.MoveTo(x, 0);
      dc.LineTo(x, m_Editor.m_nHeight);
      const std::string label = editorlabels::MarkerLabel(i, back.GetName(i));
      dc.TextOut(x + 1, 1, QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    }
    m_Editor.DrawHorizontalMarkers(dc);
    m_Editor.DrawVolumeAutomation(dc);
    return image;
  }

  void ExpectSamePicture(qreal ratio = 1.0, const Setup& setup = {})
  {
    const QImage drawn = Render(ratio, setup);
    const QImage reference = Reference(ratio, setup);
    const std::string difference = test::FirstDifference(drawn, reference);
    EXPECT_EQ(difference, "");
    if (!difference.empty())
      test::SaveMismatch(drawn, reference);
  }

  static CWave* s_pWave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

CWave* MarkerDrawTest::s_pWave = nullptr;

const char* EverySeventhNamed(int i)
{
  static const char* const names[] = {"Intro",        "Verse 2", "x", "A rather long marker name",
                                      "\xc3\x84rger", "j"};
  return i % 7 == 3 ? names[(i / 7) % 6] : nullptr;
}

// --- Densities -------------------------------------------------------------------

struct Density {
  const char* what;
  int markers;
  int zoom;
  int first;
  bool names;
  bool overlays;
};

class MarkerDensityTest : public MarkerDrawTest, public ::testing::WithParamInterface<Density> {};

TEST_P(MarkerDensityTest, ThePictureIsTheOneEachMarkerDrawnInTurnGives)
{
  const Density& d = GetParam();
  Spread(d.markers, 0, kFrames, d.names ? std::function<const char*(int)>(EverySeventhNamed) : nullptr);
  if (d.overlays)
    Overlays();
  View(d.zoom, d.first);
  ExpectSamePicture();
  // Again from the kept measurements and layouts.
  ExpectSamePicture();
}

INSTANTIATE_TEST_SUITE_P(Zooms, MarkerDensityTest,
                         ::testing::Values(
                             // Several markers per column: only the last labels show.
                             Density{"dense", 10000, kFitZoom, 0, false, false},
                             Density{"denseNamedWithOverlays", 10000, kFitZoom, 0, true, true},
                             // A few columns apart: every label shows its first letters.
                             Density{"spacedThreeColumns", 215, kFitZoom, 0, true, true},
                             Density{"spacedTwelveColumns", 54, kFitZoom, 0, true, true},
                             // Zoomed in: a handful in view, many left and right of it.
                             Density{"sparseZoomedIn", 2000, 64, 20 * kRate, true, true},
                             Density{"samplesApart", 40000, -4, 30 * kRate, false, true}),
                         [](const ::testing::TestParamInfo<Density>& info) {
                           return std::string(info.param.what);
                         });

// --- Odd lists and painters ---------------------------------------------------------

TEST_F(MarkerDrawTest, MarkersOutOfOrderAndOnTheSameFrame)
{
  std::vector<int> positions;
  for (int i = 0; i < 3000; ++i)
    positions.push_back(static_cast<int>(static_cast<int64_t>(kFrames) * (i % 1500) / 1500));
  std::mt19937 random(7);
  std::shuffle(positions.begin(), positions.end(), random);
  for (size_t i = 0; i < positions.size(); ++i)
    ASSERT_TRUE(Wave().m_Markers.Add(positions[i], EverySeventhNamed(static_cast<int>(i))));
  Overlays();
  ExpectSamePicture();
}

TEST_F(MarkerDrawTest, SortedMarkersWithRepeatsAndLabelsRunningOffTheRightEdge)
{
  // Four at each of a few frames, the last ones at the view's last column
  // and just beyond it.
  for (int at : {0, 5 * kRate, 5 * kRate + 10, 40 * kRate, kFrames - 2 * kFitZoom})
    for (int k = 0; k < 4; ++k)
      ASSERT_TRUE(Wave().m_Markers.Add(at, k == 2 ? "two" : nullptr));
  View(kFitZoom / 2, 0); // the minute runs past the view's right edge
  ASSERT_TRUE(Wave().m_Markers.Add(kWidth * (kFitZoom / 2), "at the edge"));
  ASSERT_TRUE(Wave().m_Markers.Add((kWidth + 1) * (kFitZoom / 2), "beyond"));
  ExpectSamePicture();
}

TEST_F(MarkerDrawTest, AColumnLeftOpenBetweenLaterMarkersShowsTheEarlierLabel)
{
  // A long label at column 300 is covered by later markers everywhere but
  // in the one column right of the next label's box: there it shows (white
  // box over the dark selection).
  QImage probe(10, 10, QImage::Format_RGB32);
  QPainter probePainter(&probe);
  CDrawContext measure(probePainter);
  measure.SelectFont(CSkinObjects::Of(m_Skin).m_Font);
  const int longAdvance = measure.GetTextExtent(QStringLiteral("M0: A rather long marker name")).width();
  const int shortAdvance = measure.GetTextExtent(QStringLiteral("M2")).width();
  ASSERT_GT(longAdvance, shortAdvance + 2);
  const int x = 300;
  const int open = x + 2 + shortAdvance;
  ASSERT_TRUE(Wave().m_Markers.Add(x * kFitZoom, "A rather long marker name"));
  ASSERT_TRUE(Wave().m_Markers.Add(x * kFitZoom, nullptr));
  ASSERT_TRUE(Wave().m_Markers.Add((x + 1) * kFitZoom, nullptr));
  for (int c = open + 1; c <= x + 1 + longAdvance; ++c)
    ASSERT_TRUE(Wave().m_Markers.Add(c * kFitZoom, nullptr));
  m_Editor.m_nSelStart = 20 * kRate;
  m_Editor.m_nSelStop = 45 * kRate;
  ExpectSamePicture();
  EXPECT_EQ(Render().pixel(open, 11), qRgb(255, 255, 255));
}

TEST_F(MarkerDrawTest, NamesThatAreNotPlainText)
{
  static const char* const names[] = {"<b>bold?</b>",
                                      "tab\there",
                                      "line\nbreak",
                                      "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",
                                      "&amp;",
                                      "\xe2\x80\xae"
                                      "reversed",
                                      "(brackets)"};
  for (int i = 0; i < 7; ++i)
    ASSERT_TRUE(Wave().m_Markers.Add(kRate + i * 3 * kRate, names[i]));
  View(256, 0); // 516 columns apart: every label whole
  ExpectSamePicture();
  // And the labels did show: ink other than the marker's two colours.
  EXPECT_GT(test::OtherThan(Render(), qRgb(0, 200, 0), qRgb(255, 255, 255)), 0);
}

TEST_F(MarkerDrawTest, ChangedNamesAndRemovedMarkersBetweenPaints)
{
  Spread(300, 0, kFrames, EverySeventhNamed);
  ExpectSamePicture();
  Wave().m_Markers.SetName(298, "renamed at the end");
  Wave().m_Markers.SetName(3, nullptr);
  Wave().m_Markers.SetName(150, "");
  ExpectSamePicture();
  // Every later index moves down by one, and with it its label.
  Wave().m_Markers.RemoveAt(0);
  Wave().m_Markers.RemoveAt(200);
  ExpectSamePicture();
  Wave().m_Markers.RemoveAll();
  ASSERT_TRUE(Wave().m_Markers.Add(100, "alone"));
  ExpectSamePicture();
}

TEST_F(MarkerDrawTest, ATwiceDensityImageAndAClippedPainter)
{
  Spread(3000, 0, kFrames, EverySeventhNamed);
  Overlays();
  ExpectSamePicture(2.0);
  const auto clip = [](QRect rect) { return [rect](QPainter& painter) { painter.setClipRect(rect); }; };
  // An update rectangle in the middle: labels starting left of it reach in.
  ExpectSamePicture(1.0, clip(QRect(333, 0, 101, kHeight)));
  ExpectSamePicture(1.0, clip(QRect(0, 5, kWidth, 40)));
  View(64, 20 * kRate);
  ExpectSamePicture(2.0, clip(QRect(100, 0, 300, kHeight)));
}

TEST_F(MarkerDrawTest, APainterThatBlendsOrTurnsGetsEveryMarkerDrawn)
{
  // Nothing is opaque at half opacity, so nothing may be left out: the
  // earlier labels show through the later lines.
  Spread(3000, 0, kFrames, EverySeventhNamed);
  Overlays();
  ExpectSamePicture(1.0, [](QPainter& painter) { painter.setOpacity(0.5); });
  ExpectSamePicture(1.0, [](QPainter& painter) {
    painter.translate(kWidth / 2, kHeight / 2);
    painter.rotate(3);
    painter.translate(-kWidth / 2, -kHeight / 2);
  });
}

TEST_F(MarkerDrawTest, AViewShorterThanALabel)
{
  Spread(2000, 0, kFrames, EverySeventhNamed);
  m_Editor.SetClientRect({0, 0, kWidth, 8});
  View(kFitZoom, 0);
  ExpectSamePicture();
}

// --- The pieces the painting is built from ------------------------------------------------

struct Columns {
  const char* what;
  std::vector<int> columns;
  int y0;
  int y1;
  bool drawsNothing = false;
};

class VerticalLinesTest : public ::testing::TestWithParam<Columns> {};

TEST_P(VerticalLinesTest, TheSamePixelsAsOneLinePerColumn)
{
  const Columns& c = GetParam();
  for (bool dotted : {false, true}) {
    SCOPED_TRACE(dotted);
    QImage batch(60, 40, QImage::Format_RGB32);
    batch.fill(Qt::gray);
    QImage single = batch;
    const QPen pen = dotted ? CDrawContext::DottedPen(Qt::red) : CDrawContext::SolidPen(Qt::blue);
    QPoint batchEnd;
    QPoint singleEnd;
    {
      QPainter painter(&batch);
      CDrawContext dc(painter);
      dc.SelectPen(pen);
      dc.SetBkColor(Qt::yellow);
      dc.VerticalLines(c.columns, c.y0, c.y1);
      batchEnd = dc.GetCurrentPosition();
    }
    {
      QPainter painter(&single);
      CDrawContext dc(painter);
      dc.SelectPen(pen);
      dc.SetBkColor(Qt::yellow);
      for (int x : c.columns) {
        dc.MoveTo(x, c.y0);
        dc.LineTo(x, c.y1);
      }
      singleEnd = dc.GetCurrentPosition();
    }
    EXPECT_EQ(test::FirstDifference(batch, single), "");
    EXPECT_EQ(batchEnd, singleEnd);
    QImage blank(60, 40, QImage::Format_RGB32);
    blank.fill(Qt::gray);
    EXPECT_EQ(single == blank, c.drawsNothing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, VerticalLinesTest,
    ::testing::Values(Columns{"one", {7}, 0, 40}, Columns{"block", {3, 4, 5, 6, 7, 8}, 0, 40},
                      Columns{"blocksAndGaps", {0, 1, 2, 10, 12, 13, 59}, 2, 37},
                      Columns{"upwards", {20, 21, 22}, 39, 1},
                      Columns{"offTheDevice", {-3, -2, -1, 0, 1, 58, 59, 60, 61}, 0, 40},
                      Columns{"rowsFarOut", {30, 31, 32, 33}, -100000, 100000},
                      Columns{"none", {}, 0, 40, true}, Columns{"allOff", {-5, -4, 60, 61}, 0, 40, true}),
    [](const ::testing::TestParamInfo<Columns>& info) { return std::string(info.param.what); });

TEST(DrawContextLaidOutTextTest, LaidOutTextGivesDrawTextsPixels)
{
  CSkinSettings skin;
  const QFont font = CSkinObjects::Of(skin).m_Font;
  for (const char* sample : {"M0", "M9999", "M12: Intro", "M3: \xc3\x84rger j"}) {
    SCOPED_TRACE(sample);
    const QString text = QString::fromUtf8(sample);
    QImage drawn(120, 20, QImage::Format_RGB32);
    drawn.fill(Qt::gray);
    QImage laidOut = drawn;
    {
      QPainter painter(&drawn);
      CDrawContext dc(painter);
      dc.SelectFont(font);
      dc.TextOut(4, 3, text);
    }
    {
      QPainter painter(&laidOut);
      CDrawContext dc(painter);
      dc.SelectFont(font);
      QStaticText layout(text);
      layout.setTextFormat(Qt::PlainText);
      dc.TextOut(4, 3, layout, dc.GetTextExtent(text));
    }
    EXPECT_EQ(test::FirstDifference(drawn, laidOut), "");
    EXPECT_GT(test::OtherThan(drawn, qRgb(128, 128, 128), qRgb(255, 255, 255)), 10);
  }
}

} // namespace
