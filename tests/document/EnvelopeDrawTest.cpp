// The envelope's painting against the plain way: each channel's line drawn
// segment by segment and then its points' squares, at every paint. The
// editor keeps the envelope as a layer between paints and composites it;
// that may not change a pixel, and the layer must be painted afresh after
// anything it was painted from changes. Each picture is compared whole with
// a reference painted by the editor without its envelope and then
// PaintVolumeAutomation over it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "document/DrawContext.h"
#include "document/SampleEditor.h"
#include "document/SkinObjects.h"
#include "document/SkinSettings.h"
#include "tests/document/PictureCompare.h"
#include "wave/Wave.h"

namespace {

constexpr int kRate = 8000;
constexpr int kFrames = 60 * kRate;
constexpr int kWidth = 800;
constexpr int kHeight = 300;
constexpr int kFitZoom = 1024; // the minute in 469 columns

class EnvelopeDrawTest : public ::testing::Test {
public:
  void SetUp() override { MakeWave(2); }

  void MakeWave(int channels)
  {
    ASSERT_TRUE(m_Wave.Create(kRate, channels, 16, kFrames, 1));
    for (int64_t f = 0; f < kFrames; ++f)
      for (int c = 0; c < channels; ++c)
        m_Wave.SetSample(
            f, c, static_cast<float>(0.7 * std::sin(2 * std::numbers::pi * (200 + 150 * c) * f / kRate)));
    m_Wave.m_Automation.Clear();
    m_Wave.m_Automation.SetLength(kFrames);
    m_Editor.SetWave(&m_Wave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, kWidth, kHeight});
    m_Editor.UpdatePeakCache();
    View(kFitZoom, 0);
  }

  void View(int zoom, int first)
  {
    m_Editor.m_nZoom = zoom;
    m_Editor.m_nFirstFrame = first;
    m_Editor.UpdateDisplayPeaks();
  }

  // n points per channel evenly over the sound, every curve in turn and
  // values from silence to full.
  void Envelope(int n)
  {
    CVolumeAutomation& automation = m_Wave.m_Automation;
    automation.SetLength(kFrames);
    for (int c = 0; c < m_Wave.GetChannelCount(); ++c) {
      ASSERT_TRUE(automation.AddChannel());
      for (int p = 1; p < n; ++p)
        ASSERT_TRUE(automation.InsertPoint(static_cast<int>(static_cast<int64_t>(kFrames) * p / n),
                                           ((p + c) % 9) / 8.0f, c, (p + c) % 4));
    }
    ASSERT_TRUE(automation.IsActive());
  }

  using Setup = std::function<void(QPainter&)>;

  QImage Blank(qreal ratio) const
  {
    // Taller than the view at first, so that the view can change its size
    // on the same image.
    QImage image(QSize(kWidth, kHeight + 40) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(qRgb(255, 0, 255));
    return image;
  }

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

  QImage Reference(qreal ratio = 1.0, const Setup& setup = {})
  {
    QImage image = Blank(ratio);
    QPainter painter(&image);
    if (setup)
      setup(painter);
    CVolumeAutomation automation;
    m_Wave.m_Automation.Swap(automation);
    m_Editor.m_bRedraw = 1;
    m_Editor.Draw(painter);
    m_Wave.m_Automation.Swap(automation);
    CDrawContext dc(painter);
    dc.SelectFont(CSkinObjects::Of(m_Skin).m_Font);
    m_Editor.PaintVolumeAutomation(dc);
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
    // The envelope did show: the reference differs from the picture without it.
    CVolumeAutomation automation;
    m_Wave.m_Automation.Swap(automation);
    const QImage without = Render(ratio, setup);
    m_Wave.m_Automation.Swap(automation);
    EXPECT_NE(test::FirstDifference(without, reference), "");
  }

  CWave m_Wave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

// --- Densities and views ----------------------------------------------------------

struct Case {
  const char* what;
  int channels;
  int points;
  int zoom;
  int first;
  bool selection;
};

class EnvelopeViewTest : public EnvelopeDrawTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EnvelopeViewTest, TheKeptLayerGivesThePlainPicture)
{
  const Case& c = GetParam();
  if (c.channels != 2)
    MakeWave(c.channels);
  Envelope(c.points);
  if (c.selection) {
    m_Editor.m_nSelStart = 13 * kRate;
    m_Editor.m_nSelStop = 41 * kRate;
  }
  View(c.zoom, c.first);
  ExpectSamePicture();
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 1u);
  // Again, from the kept layer.
  ExpectSamePicture();
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Views, EnvelopeViewTest,
                         ::testing::Values(
                             // A few points, many columns apart.
                             Case{"sparse", 2, 12, kFitZoom, 0, false},
                             // Several points per column.
                             Case{"dense", 2, 1500, kFitZoom, 0, false},
                             Case{"denseUnderASelection", 2, 1500, kFitZoom, 0, true},
                             // Zoomed in: a few points in view, the rest left and right of it.
                             Case{"pointsOffBothSides", 2, 600, 16, 20 * kRate, true},
                             Case{"samplesApart", 2, 3000, -4, 30 * kRate, false},
                             Case{"fourChannels", 4, 700, kFitZoom, 0, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.what);
                         });

// --- What the layer is painted from -------------------------------------------------

struct Edit {
  const char* what;
  std::function<void(EnvelopeDrawTest&, CWave&, CSampleEditor&, CSkinSettings&)> apply;
  bool repaintsLayer;
};

class EnvelopeEditTest : public EnvelopeDrawTest, public ::testing::WithParamInterface<Edit> {
protected:
  void ApplyEdit(const Edit& e) { e.apply(*this, m_Wave, m_Editor, m_Skin); }
};

TEST_P(EnvelopeEditTest, AChangeBetweenPaintsIsShown)
{
  const Edit& e = GetParam();
  Envelope(200);
  m_Editor.m_nSelStart = 5 * kRate;
  m_Editor.m_nSelStop = 9 * kRate;
  ExpectSamePicture();
  ASSERT_EQ(m_Editor.GetEnvelopeLayerPaints(), 1u);
  ApplyEdit(e);
  ExpectSamePicture();
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), e.repaintsLayer ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EnvelopeEditTest,
    ::testing::Values(
        Edit{"pointValue", [](auto&, CWave& w, auto&, auto&) { w.m_Automation.SetPointValue(50, 1, 0.97f); },
             true},
        Edit{"pointPosition",
             [](auto&, CWave& w, auto&, auto&) {
               w.m_Automation.SetPointPosition(60, 0, w.m_Automation.GetPointPosition(60, 0) + 3 * kFitZoom);
             },
             true},
        Edit{"pointCurve",
             [](auto&, CWave& w, auto&, auto&) {
               w.m_Automation.SetPointCurve(30, 0, (w.m_Automation.GetPointCurve(30, 0) + 1) % 4);
             },
             true},
        Edit{"pointInserted",
             [](auto&, CWave& w, auto&, auto&) {
               ASSERT_TRUE(w.m_Automation.InsertPoint(kRate + 77, 0.1f, 1, 2));
             },
             true},
        Edit{"pointDeleted",
             [](auto&, CWave& w, auto&, auto&) { ASSERT_TRUE(w.m_Automation.DeletePoint(100, 0)); }, true},
        Edit{"channelInverted", [](auto&, CWave& w, auto&, auto&) { w.m_Automation.InvertChannel(1); }, true},
        Edit{"zoomed", [](EnvelopeDrawTest& t, auto&, auto&, auto&) { t.View(kFitZoom / 2, 0); }, true},
        Edit{"scrolledByAColumn",
             [](EnvelopeDrawTest& t, auto&, CSampleEditor& e, auto&) {
               t.View(kFitZoom, e.m_nFirstFrame + kFitZoom);
             },
             true},
        Edit{"resized",
             [](auto&, auto&, CSampleEditor& e, auto&) {
               e.SetClientRect({0, 0, kWidth - 100, kHeight + 40});
               e.UpdateDisplayPeaks();
             },
             true},
        // The same image, a shorter view: only the lanes change.
        Edit{"viewShortened",
             [](auto&, auto&, CSampleEditor& e, auto&) {
               e.SetClientRect({0, 0, kWidth, kHeight - 60});
               e.UpdateDisplayPeaks();
             },
             true},
        Edit{"skinColour",
             [](auto&, auto&, auto&, CSkinSettings& s) {
               s.SetColor(CSkinSettings::kVolumeAutomation + 1, CSkinSettings::Rgb(10, 200, 30));
               s.DeleteObjects();
             },
             true},
        // Neither moves the envelope: the layer is used again.
        Edit{"selectionMoved",
             [](auto&, auto&, CSampleEditor& e, auto&) {
               e.m_nSelStart = 20 * kRate;
               e.m_nSelStop = 50 * kRate;
             },
             false},
        Edit{"channelDisabled", [](auto&, CWave& w, auto&, auto&) { w.SetChannelEnable(2, 0); }, false}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.what); });

TEST_F(EnvelopeDrawTest, AnEnvelopeSwitchedOffAndOnAgain)
{
  Envelope(300);
  ExpectSamePicture();
  CVolumeAutomation other;
  m_Wave.m_Automation.Swap(other);
  Envelope(40);
  ExpectSamePicture();
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 2u);
  m_Wave.m_Automation.Swap(other);
  ExpectSamePicture();
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 3u);
}

// --- Clips and other painters ----------------------------------------------------

TEST_F(EnvelopeDrawTest, AClippedPaintBeforeAndAfterTheLayerIsKept)
{
  Envelope(900);
  const auto clip = [](QRect rect) { return [rect](QPainter& painter) { painter.setClipRect(rect); }; };
  // Built under a clip: the layer still holds the whole envelope.
  ExpectSamePicture(1.0, clip(QRect(211, 0, 97, kHeight)));
  ExpectSamePicture();
  // Kept, composited under other clips.
  ExpectSamePicture(1.0, clip(QRect(0, 140, kWidth, 30)));
  ExpectSamePicture(1.0, [](QPainter& painter) {
    painter.setClipRegion(QRegion(10, 10, 100, 100) + QRegion(400, 200, 250, 90));
  });
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 1u);
}

TEST_F(EnvelopeDrawTest, PaintersTheLayerDoesNotFitPaintDirectly)
{
  Envelope(900);
  const Setup painters[] = {
      [](QPainter& painter) { painter.setOpacity(0.5); },
      [](QPainter& painter) {
        painter.translate(kWidth / 2, kHeight / 2);
        painter.rotate(3);
        painter.translate(-kWidth / 2, -kHeight / 2);
      },
      [](QPainter& painter) { painter.setCompositionMode(QPainter::CompositionMode_Multiply); },
  };
  for (const Setup& setup : painters)
    ExpectSamePicture(1.0, setup);
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 0u);
}

TEST_F(EnvelopeDrawTest, ATwiceDensityImage)
{
  Envelope(900);
  ExpectSamePicture(2.0);
  ExpectSamePicture(2.0, [](QPainter& painter) { painter.setClipRect(QRect(123, 17, 201, 150)); });
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 1u);
  // The same view at the usual density is another image: painted afresh.
  ExpectSamePicture(1.0);
  ExpectSamePicture(1.5);
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 3u);
}

TEST_F(EnvelopeDrawTest, TheDraggedPointsValueIsPaintedDirectly)
{
  Envelope(60);
  ExpectSamePicture();
  m_Editor.m_bDragAutomPoint = 1;
  m_Editor.m_nAutomChannel = 1;
  m_Editor.m_nAutomPoint = 20;
  const QImage dragging = Render();
  ExpectSamePicture();
  EXPECT_EQ(m_Editor.GetEnvelopeLayerPaints(), 1u);
  m_Editor.m_bDragAutomPoint = 0;
  // The label is gone again once the drag ends.
  ExpectSamePicture();
  EXPECT_NE(test::FirstDifference(dragging, Render()), "");
}

} // namespace
