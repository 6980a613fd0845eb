// The level meter and master volume bars in the whole application on Qt's
// offscreen platform: where they dock and which View commands find them,
// the meter's pixels (a full bar, a third at -60 dB of 90, a falling hold
// line, the clip indicator and what clears it), its pop-up menu with the
// settings it keeps in the profile, and the volume slider with its
// readouts, following a gain set elsewhere.

#include <gtest/gtest.h>

#include <QColor>
#include <QColorDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <cmath>

#include "app/MainFrame.h"
#include "app/MasterVolumeBar.h"
#include "app/VuMeterBar.h"
#include "framework/FrameWnd.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "tests/app/support/AppHarness.h"

namespace {

const QRgb kUnlit = qRgb(0x32, 0x32, 0x32);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);

class MeterBarsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_App.Start()); }
  void TearDown() override { SetPopupMenuHook({}); }

  CMainFrame* Frame() const { return m_App.Frame(); }
  CVuMeterBar* Meter() const { return Frame()->GetVuMeterBar(); }
  CMasterVolumeBar* Volume() const { return Frame()->GetMasterVolumeBar(); }
  // One paint of the meter as it appears on screen.
  QImage Paint() const
  {
    return Meter()->GetMeterWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The first row of the bar area (below the clip indicators).
  int Top() const { return Meter()->GetMeter().GetClipStrip(); }
  int Length(const QImage& image) const { return image.height() - Top(); }
  // A column inside channel c's bar.
  int Column(int c) const { return Meter()->GetMeter().GetBarOffset(c) + 7; }
  // Rows of the bar area lit (anything but the unlit colour) in channel c.
  static int LitRows(const QImage& image, int x, int from)
  {
    int lit = 0;
    for (int y = from; y < image.height(); ++y)
      lit += image.pixel(x, y) != kUnlit ? 1 : 0;
    return lit;
  }

  test::CAppHarness m_App;
};

TEST_F(MeterBarsTest, MeterDocksRightVolumeLeftAndTheViewCommandsFindThem)
{
  ASSERT_NE(Meter(), nullptr);
  ASSERT_NE(Volume(), nullptr);
  EXPECT_EQ(Frame()->toolBarArea(Meter()), Qt::RightToolBarArea);
  EXPECT_EQ(Frame()->toolBarArea(Volume()), Qt::LeftToolBarArea);
  EXPECT_EQ(Frame()->GetBarOfCommand(ID_VIEW_VU_METER), Meter());
  EXPECT_EQ(Frame()->GetBarOfCommand(ID_VIEW_OUTPUT_VOLUME), Volume());
  EXPECT_EQ(Volume()->allowedAreas(), Qt::LeftToolBarArea | Qt::RightToolBarArea);
  EXPECT_EQ(Meter()->GetDlgCtrlID(), IDD_VUMETER_BAR);
  EXPECT_EQ(Volume()->GetDlgCtrlID(), IDD_MASTER_VOLUME_BAR);
  // Docked vertically: as thick as two bars of width 14 need.
  EXPECT_EQ(Meter()->GetLayoutMode(), engine::CVuMeter::kLayoutVertical);
  EXPECT_EQ(Meter()->GetMeterWidget()->width(), 62);

  for (unsigned command : {ID_VIEW_VU_METER, ID_VIEW_OUTPUT_VOLUME}) {
    QWidget* bar = Frame()->GetBarOfCommand(command);
    EXPECT_EQ(m_App.CheckState(command), 1) << command;
    ASSERT_TRUE(m_App.Trigger(command));
    EXPECT_FALSE(bar->isVisibleTo(Frame()));
    EXPECT_EQ(m_App.CheckState(command), 0);
    ASSERT_TRUE(m_App.Trigger(command));
    EXPECT_TRUE(bar->isVisibleTo(Frame()));
  }
}

TEST_F(MeterBarsTest, FullLevelLightsTheWholeBarAndTheMeterShowsEachPeakOnce)
{
  Frame()->m_fOutputPeaks[0] = 1.0f;
  const QImage image = Paint();
  const int top = Top();
  ASSERT_GT(Length(image), 100);
  EXPECT_EQ(LitRows(image, Column(0), top), Length(image));
  // The loud end is red, the quiet end black.
  EXPECT_EQ(image.pixel(Column(0), top), kRed);
  EXPECT_EQ(qGreen(image.pixel(Column(0), image.height() - 1)), 0);
  // Channel 1 had nothing: unlit inside its frame.
  EXPECT_EQ(LitRows(image, Column(1), top + 1), 1) << "only the frame's bottom row";
  EXPECT_EQ(Frame()->m_fOutputPeaks[0].load(), engine::CVuMeter::kConsumed);
  const QImage next = Paint();
  // Below the hold line (which sits at the top for a while).
  EXPECT_EQ(LitRows(next, Column(0), top + 3), 1) << "a consumed peak lights nothing";
}

TEST_F(MeterBarsTest, MinusSixtyDbOfNinetyLightsAThird)
{
  Frame()->m_fOutputPeaks[1] = 0.001f;
  const QImage image = Paint();
  const int length = Length(image);
  // 0.001f is a hair above 0.001: the depth may truncate one row short.
  const int lit = LitRows(image, Column(1), Top());
  EXPECT_NEAR(lit, length / 3.0, 1.5);
}

TEST_F(MeterBarsTest, HoldLineOfHalfFallsToThreeTenthsInTwentyPaints)
{
  Frame()->m_fOutputPeaks[0] = 0.5f;
  for (int paint = 0; paint < 20; ++paint)
    Paint();
  EXPECT_NEAR(Meter()->GetMeter().m_fHold[0], 0.3f, 1e-4f);
  const QImage image = Paint();
  const int top = Top();
  const int length = Length(image);
  std::vector<int> red;
  for (int y = top + 1; y < image.height() - 1; ++y)
    if (image.pixel(Column(0), y) == kRed)
      red.push_back(y - top);
  ASSERT_EQ(red.size(), 1u) << "one hold line in an unlit bar";
  EXPECT_NEAR(red[0], -20.0 * std::log10(0.3) * length / 90, 1.0);
}

TEST_F(MeterBarsTest, ClipStaysLitUntilResetOrAClickOnIt)
{
  const int side = 14 + 2;
  const QPoint indicator0(Meter()->GetMeter().GetBarOffset(0) + side / 2, 2 + side / 2);
  const QPoint indicator1(Meter()->GetMeter().GetBarOffset(1) + side / 2, 2 + side / 2);
  Frame()->m_fOutputPeaks[0] = 0.995f;
  Frame()->m_fOutputPeaks[1] = 0.99f;
  QImage image = Paint();
  EXPECT_EQ(image.pixel(indicator0), kRed);
  EXPECT_EQ(image.pixel(indicator1), kBlack) << "0.99 is not over";
  image = Paint();
  EXPECT_EQ(image.pixel(indicator0), kRed) << "the indicator holds";

  ASSERT_TRUE(m_App.Trigger(ID_VUMETER_RESET_CLIP));
  EXPECT_EQ(Paint().pixel(indicator0), kBlack);

  Frame()->m_fOutputPeaks[0] = 1.0f;
  Frame()->m_fOutputPeaks[1] = 1.0f;
  Paint();
  QTest::mouseClick(Meter()->GetMeterWidget(), Qt::LeftButton, {}, indicator1);
  image = Paint();
  EXPECT_EQ(image.pixel(indicator0), kRed);
  EXPECT_EQ(image.pixel(indicator1), kBlack) << "the click cleared channel 1 only";

  // Monitoring switches the meter to the input peaks and clears the clip.
  Frame()->m_bMonitoring = true;
  Frame()->OnMeterSourceChanged();
  EXPECT_EQ(Meter()->GetLevels(), Frame()->m_fInputPeaks.data());
  Frame()->m_fOutputPeaks[0] = 1.0f;
  Frame()->m_fInputPeaks[0] = 0.001f;
  image = Paint();
  EXPECT_EQ(image.pixel(indicator0), kBlack);
  // A third, plus the hold line still falling from the output's peak.
  EXPECT_NEAR(LitRows(image, Column(0), Top()), Length(image) / 3.0 + 1, 1.5);
  EXPECT_EQ(Frame()->m_fOutputPeaks[0].load(), 1.0f) << "the output peaks are left alone";
  Frame()->m_bMonitoring = false;
  Frame()->OnMeterSourceChanged();
  EXPECT_EQ(Meter()->GetLevels(), Frame()->m_fOutputPeaks.data());
}

TEST_F(MeterBarsTest, TicksFollowTheScale)
{
  // The ticks sit in the gap right of channel 0's bar.
  const int x = Meter()->GetMeter().m_nMargin + Meter()->GetMeter().m_nBarWidth + 3;
  auto tickRows = [&](const QImage& image) {
    std::vector<int> rows;
    for (int y = Top(); y < image.height(); ++y)
      if (image.pixel(x, y) == kBlack)
        rows.push_back(y - Top());
    return rows;
  };
  struct Scale {
    unsigned command;
    int ticks;
  };
  for (const Scale scale : {Scale{ID_VUMETER_SCALE_60, 20}, Scale{ID_VUMETER_SCALE_90, 30},
                            Scale{ID_VUMETER_SCALE_120, 20}, Scale{ID_VUMETER_SCALE_30, 30}}) {
    ASSERT_TRUE(m_App.Trigger(scale.command));
    const QImage image = Paint();
    const int length = Length(image);
    std::vector<int> expected;
    for (int i = 0; i < scale.ticks; ++i)
      expected.push_back(i * length / scale.ticks);
    EXPECT_EQ(tickRows(image), expected) << scale.command;
  }
}

TEST_F(MeterBarsTest, DockedAtTheTopTheMeterRunsLeftToRight)
{
  // A row of its own, below the toolbars.
  Frame()->addToolBarBreak(Qt::TopToolBarArea);
  Frame()->addToolBar(Qt::TopToolBarArea, Meter());
  test::CAppHarness::ProcessEvents();
  ASSERT_EQ(Meter()->GetLayoutMode(), engine::CVuMeter::kLayoutHorizontal);
  QWidget* view = Meter()->GetMeterWidget();
  EXPECT_EQ(view->height(), 62);
  const engine::CVuMeter& meter = Meter()->GetMeter();
  const int row0 = meter.GetBarOffset(0) + 7;
  const int row1 = meter.GetBarOffset(1) + 7;
  auto litColumns = [](const QImage& image, int y, int length) {
    int lit = 0;
    for (int x = 0; x < length; ++x)
      lit += image.pixel(x, y) != kUnlit ? 1 : 0;
    return lit;
  };
  Frame()->m_fOutputPeaks[0] = 1.0f;
  Frame()->m_fOutputPeaks[1] = 0.001f;
  const QImage image = Paint();
  const int length = image.width() - meter.GetClipStrip();
  ASSERT_GT(length, 100);
  EXPECT_EQ(litColumns(image, row0, length), length);
  EXPECT_EQ(image.pixel(length - 1, row0), kRed) << "the loud end at the right";
  // A third, plus the hold line just past it and the frame's right edge.
  EXPECT_NEAR(litColumns(image, row1, length), length / 3.0 + 2, 1.5);
  EXPECT_NE(image.pixel(2, row1), kUnlit) << "lit from the quiet end at the left";
  EXPECT_EQ(image.pixel(length - 3, row1), kUnlit);
  // The clip indicators sit in the strip at the right.
  const int side = meter.m_nBarWidth + 2;
  EXPECT_EQ(image.pixel(image.width() - meter.m_nBarWidth - 4 + side / 2, meter.GetBarOffset(0) + side / 2),
            kRed);
  EXPECT_EQ(image.pixel(image.width() - meter.m_nBarWidth - 4 + side / 2, meter.GetBarOffset(1) + side / 2),
            kBlack);
  // Back at the right, vertical again.
  Frame()->addToolBar(Qt::RightToolBarArea, Meter());
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(Meter()->GetLayoutMode(), engine::CVuMeter::kLayoutVertical);
  EXPECT_EQ(view->width(), 62);
}

// The checked entries of a pop-up menu, submenus included (brought up to
// date as they would be when they open).
std::vector<unsigned> Checked(CFrameWnd& frame, QMenu& menu)
{
  std::vector<unsigned> checked;
  for (QAction* action : menu.actions()) {
    if (action->menu()) {
      frame.UpdateMenu(action->menu());
      for (unsigned id : Checked(frame, *action->menu()))
        checked.push_back(id);
    } else if (action->isChecked()) {
      checked.push_back(CFrameWnd::CommandOf(action));
    }
  }
  return checked;
}

TEST_F(MeterBarsTest, PopupMenuChangesScaleWidthAndColourAndTheProfileKeepsThem)
{
  std::vector<unsigned> shown;
  SetPopupMenuHook([&](QMenu& menu) {
    shown = Checked(*Frame(), menu);
    return ID_VUMETER_SCALE_30;
  });
  const QPoint inside(Column(0), 200);
  QTest::mouseClick(Meter()->GetMeterWidget(), Qt::RightButton, {}, inside);
  test::CAppHarness::ProcessEvents();
  EXPECT_EQ(shown, (std::vector<unsigned>{ID_VUMETER_SCALE_90, ID_VUMETER_MEDIUM, ID_VIEW_OUTPUT_VOLUME}));
  EXPECT_EQ(Meter()->GetMeter().m_nScale, 30);

  ASSERT_TRUE(m_App.Trigger(ID_VUMETER_LARGE));
  EXPECT_EQ(Meter()->GetMeter().m_nBarWidth, 20);
  EXPECT_EQ(Meter()->GetMeterWidget()->width(), 17 + 2 * 27 + 3) << "the layout follows the width";
  EXPECT_EQ(m_App.CheckState(ID_VUMETER_LARGE), 1);
  EXPECT_EQ(m_App.CheckState(ID_VUMETER_MEDIUM), 0);

  ASSERT_TRUE(m_App.Trigger(ID_VUMETER_COLOR_GREEN));
  Frame()->m_fOutputPeaks[0] = 1.0f;
  EXPECT_EQ(Paint().pixel(Column(0), Top() + 5), qRgb(0, 255, 0));

  // A cancelled colour dialog changes nothing.
  m_App.OnDialog([](QDialog& dialog) {
    dialog.reject();
    return static_cast<int>(QDialog::Rejected);
  });
  ASSERT_TRUE(m_App.Trigger(ID_VUMETER_COLOR_CUSTOM));
  EXPECT_EQ(Meter()->GetMeter().m_nPalette, 1);
  m_App.OnDialog([](QDialog& dialog) {
    auto* colours = qobject_cast<QColorDialog*>(&dialog);
    if (!colours)
      return static_cast<int>(QDialog::Rejected);
    colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
    return static_cast<int>(QDialog::Accepted);
  });
  ASSERT_TRUE(m_App.Trigger(ID_VUMETER_COLOR_CUSTOM));
  EXPECT_EQ(Meter()->GetMeter().m_nPalette, 3);
  EXPECT_EQ(Meter()->GetMeter().m_crCustom, 0x563412u);
  Frame()->m_fOutputPeaks[0] = 1.0f;
  EXPECT_EQ(Paint().pixel(Column(0), Top() + 5), qRgb(0x12, 0x34, 0x56));

  ASSERT_TRUE(m_App.Restart());
  EXPECT_EQ(Meter()->GetMeter().m_nScale, 30);
  EXPECT_EQ(Meter()->GetMeter().m_nBarWidth, 20);
  EXPECT_EQ(Meter()->GetMeter().m_nPalette, 3);
  EXPECT_EQ(Meter()->GetMeter().m_crCustom, 0x563412u);
}

TEST_F(MeterBarsTest, NonsenseInTheProfileKeepsTheDefaults)
{
  ASSERT_TRUE(m_App.Close());
  m_App.WriteText("quorvane.ini", "[Vu Meter]\nScale=0\nWidth=-4\nPalette=9\n");
  ASSERT_TRUE(m_App.Start());
  EXPECT_EQ(Meter()->GetMeter().m_nScale, 90);
  EXPECT_EQ(Meter()->GetMeter().m_nBarWidth, 14);
  EXPECT_EQ(Meter()->GetMeter().m_nPalette, 0);
  Frame()->m_fOutputPeaks[0] = 0.5f;
  EXPECT_GT(LitRows(Paint(), Column(0), Top()), 0);
}

struct SliderCase {
  int position;
  float gain;
  const char* db;
  const char* percent;
};

TEST_F(MeterBarsTest, SliderSetsTheGainAndItsReadouts)
{
  QSlider* slider = Volume()->GetSlider();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 100);
  EXPECT_EQ(slider->orientation(), Qt::Vertical);
  EXPECT_TRUE(slider->invertedAppearance()) << "position 0 at the top";
  EXPECT_EQ(slider->value(), 0) << "full gain at start";
  const SliderCase cases[] = {
      {25, 0.75f, "-2.5 dB", "75.0%"},
      {100, 0.0f, "-inf dB", "0%"},
      {0, 1.0f, "0.0 dB", "100.0%"},
      {57, 0.43f, "-7.3 dB", "43.0%"},
  };
  for (const SliderCase& c : cases) {
    slider->setValue(c.position);
    EXPECT_FLOAT_EQ(Frame()->m_fGeneralVolume.load(), c.gain) << c.position;
    EXPECT_EQ(Volume()->GetDbLabel()->text(), QString::fromLatin1(c.db));
    EXPECT_EQ(Volume()->GetPercentLabel()->text(), QString::fromLatin1(c.percent));
  }
  // Set elsewhere (MIDI posts this): the slider follows, rounding to the
  // nearest position, and does not write a rounded gain back.
  Frame()->m_fGeneralVolume = 64 / 127.0f;
  Frame()->OnMasterVolumeChanged();
  EXPECT_EQ(slider->value(), 50);
  EXPECT_FLOAT_EQ(Frame()->m_fGeneralVolume.load(), 64 / 127.0f);
  EXPECT_EQ(Volume()->GetPercentLabel()->text(), QStringLiteral("50.4%"));
}

TEST_F(MeterBarsTest, SavedVolumeIsWhereTheSliderStarts)
{
  ASSERT_TRUE(m_App.Close());
  m_App.WriteText("quorvane.cfg", "[General]\nGeneralVolume=0.2500000\n");
  ASSERT_TRUE(m_App.Start());
  EXPECT_EQ(Volume()->GetSlider()->value(), 75);
  EXPECT_EQ(Volume()->GetDbLabel()->text(), QStringLiteral("-12.0 dB"));
  ASSERT_TRUE(m_App.Close());
  m_App.WriteText("quorvane.cfg", "[General]\nGeneralVolume=7\n");
  ASSERT_TRUE(m_App.Start());
  EXPECT_EQ(Frame()->m_fGeneralVolume.load(), 1.0f);
  EXPECT_EQ(Volume()->GetSlider()->value(), 0);
}

} // namespace
