/*
 * Checks the time ruler: turning frames into time text, choosing the format through a menu or a
 * host, and drawing the strip with selection, visible range and labels. SetRange supplies the
 * selection, sound length, first visible frame, zoom, view width and rate, and DrawBar then paints
 * from that state, either into a test image or through the widget. A positive zoom is frames per
 * pixel, a negative one pixels per frame. The host is set through a static function, so it
 * outlasts a single bar and the fixture clears it after each test.
 */
#include "document/TimeRulerBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <string>
#include <vector>

namespace {

struct TimeCase {
  int64_t frames;
  int rate;
  int format;
  const char* text;
};

// Formats 0 to 3 are frames, seconds, minutes and hours; others give a single space. The hour
// field has no upper limit of 24 or 99: 2147483647 s is 596523 h with 847 s left, which is 14:07.
const TimeCase kTimeCases[] = {
    {66150, 44100, 0, "66150"},
    {66150, 44100, 1, "1.500000"},
    {66150, 44100, 2, "00:01:500"},
    {66150, 44100, 3, "00:00:01:500"},
    {5400000, 1000, 2, "90:00:000"}, // minutes go past 59
    {5400000, 1000, 3, "01:30:00:000"},
    {0, 44100, 3, "00:00:00:000"},
    {44099, 44100, 3, "00:00:00:999"}, // truncated, not rounded
    {44099, 44100, 1, "0.999977"},
    // 1.13 s exactly: the parts are whole milliseconds, never an ulp short.
    {49833, 44100, 2, "00:01:130"},
    {2147483647, 1, 3, "596523:14:07:000"},
    {2147483647, 44100, 0, "2147483647"},
    {12, 44100, 4, " "},
    {12, 44100, -1, " "},
    {12, 0, 1, " "}, // no rate, no time
    {12, 0, 3, " "},
    {12, 0, 0, "12"},
};

class TimeFormatTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeFormatTest, FormatsFramesInEachTimeFormat)
{
  const TimeCase& c = GetParam();
  EXPECT_EQ(CTimeRulerBar::FormatTime(c.frames, c.rate, c.format), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeFormatTest, ::testing::ValuesIn(kTimeCases));

// The main frame's side: keeps ChildTimeFormat and records the commands.
class FakeHost : public CTimeFormatHost {
public:
  int GetChildTimeFormat() const override { return m_nFormat; }
  // The command is recorded but m_nFormat stays as it was, so a test can tell a request to the
  // host from a change of format.
  void OnTimeFormatCommand(unsigned commandId) override { m_Commands.push_back(commandId); }
  int m_nFormat = 3;
  std::vector<unsigned> m_Commands;
};

class TimeRulerBarTest : public ::testing::Test {
protected:
  // The hosts are locals of the test bodies and are gone by now; a pointer left registered would
  // dangle into the next test.
  void TearDown() override { CTimeRulerBar::SetTimeFormatHost(nullptr); }

  QImage Render(int width = 626)
  {
    QImage image(width, CTimeRulerBar::kBarHeight, QImage::Format_RGB32);
    // Magenta is none of the expected colours, so a checked pixel that DrawBar leaves out shows up
    // as a mismatch.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    m_Bar.DrawBar(painter, image.rect());
    return image;
  }

  CTimeRulerBar m_Bar;
};

const QRgb kBack = qRgb(240, 248, 252);
const QRgb kStrip = qRgb(200, 200, 200);
const QRgb kSel = qRgb(0, 0, 100);
const QRgb kPen = qRgb(0, 0, 0);

TEST_F(TimeRulerBarTest, StatusTextsFollowTheHostsFormat)
{
  FakeHost host;
  CTimeRulerBar::SetTimeFormatHost(&host);
  host.m_nFormat = 0;
  EXPECT_EQ(CTimeRulerBar::FormatTime(66150, 44100), "66150");
  host.m_nFormat = 2;
  EXPECT_EQ(CTimeRulerBar::FormatTime(66150, 44100), "00:01:500");
  CTimeRulerBar::SetTimeFormatHost(nullptr);
  EXPECT_EQ(CTimeRulerBar::GetTimeFormat(), CTimeRulerBar::kDefaultTimeFormat);
}

TEST_F(TimeRulerBarTest, MenuChecksTheCurrentFormatAndHandsTheChoiceToTheHost)
{
  FakeHost host;
  host.m_nFormat = 1;
  CTimeRulerBar::SetTimeFormatHost(&host);
  QMenu* menu = m_Bar.CreateTimeMenu(&m_Bar);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  const char* texts[] = {"Sample", "Seconds", "Minutes", "Time format"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(actions[i]->text(), QString::fromLatin1(texts[i]));
    EXPECT_EQ(actions[i]->isChecked(), i == 1) << i;
    EXPECT_EQ(actions[i]->data().toUInt(), 32807u + i);
  }
  EXPECT_EQ(actions[3]->statusTip(),
            QStringLiteral("Display scale with only hours, minute, seconds & milli"));
  actions[2]->trigger();
  EXPECT_EQ(host.m_Commands, (std::vector<unsigned>{ID_SAMPLE_DISPLAY_MINUTES}));
  delete menu;
}

TEST_F(TimeRulerBarTest, WithoutAHostTheMenuSwitchesTheBarsOwnFormat)
{
  QMenu* menu = m_Bar.CreateTimeMenu(&m_Bar);
  menu->actions()[0]->trigger();
  EXPECT_EQ(CTimeRulerBar::GetTimeFormat(), 0);
  EXPECT_EQ(CTimeRulerBar::FormatTime(66150, 44100), "66150");
  menu->actions()[3]->trigger();
  EXPECT_EQ(CTimeRulerBar::GetTimeFormat(), 3);
  delete menu;
}

TEST_F(TimeRulerBarTest, CommandsAndFormatsMapBothWays)
{
  for (int format = 0; format < 4; ++format)
    EXPECT_EQ(CTimeRulerBar::FormatForCommand(CTimeRulerBar::CommandForFormat(format)), format);
  EXPECT_EQ(CTimeRulerBar::CommandForFormat(2), 32809u);
  // Format 4 has no command and gives 0; an unknown command gives -1, because 0 is a valid format.
  EXPECT_EQ(CTimeRulerBar::CommandForFormat(4), 0u);
  EXPECT_EQ(CTimeRulerBar::FormatForCommand(1), -1);
}

TEST_F(TimeRulerBarTest, RightClickOpensTheTimeMenu)
{
  m_Bar.resize(400, CTimeRulerBar::kBarHeight);
  m_Bar.show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 10), m_Bar.mapToGlobal(QPointF(50, 10)),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  // sendEvent returns only after the handler has run, so the menu must open without blocking for
  // this test to go on.
  QApplication::sendEvent(&m_Bar, &press);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().size(), 4);
  menu->close();
}

TEST_F(TimeRulerBarTest, SetRangeWorksOutTheLastVisibleFrame)
{
  m_Bar.SetRange(0, 0, 1000000, 100, 4096, 1000, 44100);
  // 1000 pixels x 4096 frames reach past the sound's 1000000 frames: the last visible frame is not
  // cut to the length.
  EXPECT_EQ(m_Bar.m_nLastFrame, 100 + 4096000);
  m_Bar.SetRange(0, 0, 1000000, 100, -8, 1000, 44100);
  // 1000 pixels at 8 per frame show 125 frames, so 100 + 125 = 225.
  EXPECT_EQ(m_Bar.m_nLastFrame, 225);
  m_Bar.SetRange(0, 0, 2000000000, 2000000000, 1 << 22, 1600, 44100);
  EXPECT_EQ(m_Bar.m_nLastFrame, INT32_MAX); // clamped, not wrapped
}

TEST_F(TimeRulerBarTest, LabelsStepThroughTheVisibleRange)
{
  // Zoom 4096, view 1000 wide: (1000 - 26) x 4096 / 7 frames per label.
  m_Bar.SetRange(0, 0, 2646000, 5000, 4096, 1000, 44100);
  EXPECT_EQ(m_Bar.GetLabelFrame(0), 5000);
  EXPECT_EQ(m_Bar.GetLabelFrame(3), 5000 + 3 * (974 * 4096 / 7));
  // Zoomed in, 8 pixels per frame: 974 / 8 / 7 frames per label.
  m_Bar.SetRange(0, 0, 2646000, 5000, -8, 1000, 44100);
  // The fraction is kept until the end: 6 x 17.39 = 104.36 gives frame 5104, where whole steps of
  // 17 would give 5102.
  EXPECT_EQ(m_Bar.GetLabelFrame(6), 5000 + static_cast<int64_t>(6 * (974 / 8.0 / 7)));
  // The largest zoom across a wide view needs more than 32 bits.
  m_Bar.SetRange(0, 0, 2000000000, 0, 1 << 22, 1626, 44100);
  // 4194304 x 1600 = 6710886400 overflows 32 bits before the division brings it down to 958698057.
  EXPECT_EQ(m_Bar.GetLabelFrame(1), (int64_t{1} << 22) * 1600 / 7);
}

TEST_F(TimeRulerBarTest, StripShowsTheSelectionAndTheVisibleRange)
{
  // Client 626 wide: the strip spans columns 26..620, rows 3..10.
  m_Bar.SetRange(882000, 441000, 2646000, 0, 4096, 1000, 44100);
  const QImage image = Render();
  image.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/time-ruler.png"));
  const double k = 596.0 / 2646000;
  // The selection was given backwards, yet it is drawn from the lower frame. 441000 of 2646000
  // frames is one sixth of 596 pixels, so it starts at 26 + 99 = 125; the end, 224, is the first
  // column not filled.
  const int xs = static_cast<int>(441000 * k + 26);
  const int xe = static_cast<int>(882000 * k + 26);
  EXPECT_EQ(image.pixel(10, 5), kBack);
  EXPECT_EQ(image.pixel(25, 5), kBack);
  EXPECT_EQ(image.pixel(27, 6), kStrip);
  EXPECT_EQ(image.pixel(xs - 1, 6), kStrip);
  EXPECT_EQ(image.pixel(xs, 6), kSel);
  EXPECT_EQ(image.pixel(xe - 1, 10), kSel);
  EXPECT_EQ(image.pixel(xe, 6), kStrip);
  EXPECT_EQ(image.pixel(xs, 11), kBack);
  EXPECT_EQ(image.pixel(620, 6), kStrip);
  EXPECT_EQ(image.pixel(621, 6), kBack);
  EXPECT_EQ(image.pixel(100, 2), kBack);
  // The whole sound is visible: the bracket spans 26 to 620 (SR - 1).
  EXPECT_EQ(image.pixel(26, 3), kPen);
  EXPECT_EQ(image.pixel(300, 3), kPen);
  EXPECT_EQ(image.pixel(620, 3), kPen);
  // The bracket is a line on row 3 whose ends reach down to row 5, so row 6 and the space between
  // the ends keep the strip colour.
  EXPECT_EQ(image.pixel(26, 5), kPen);
  EXPECT_EQ(image.pixel(620, 5), kPen);
  EXPECT_EQ(image.pixel(26, 6), kStrip);
  EXPECT_EQ(image.pixel(300, 4), kStrip);
  EXPECT_EQ(image.pixel(621, 3), kBack);
  // Seven labels below the strip, each starting at 26 + i x 85.
  for (int i = 0; i < 7; ++i) {
    // Glyph shapes depend on the fonts installed, so the test counts dark pixels in the first 30
    // columns of a label rather than comparing text.
    int dark = 0;
    for (int y = 11; y < CTimeRulerBar::kBarHeight; ++y)
      for (int x = 26 + i * 85; x < 26 + i * 85 + 30; ++x)
        dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 5) << i;
  }
  for (int y = 11; y < CTimeRulerBar::kBarHeight; ++y)
    for (int x = 0; x < 26; ++x)
      ASSERT_EQ(image.pixel(x, y), kBack);
}

TEST_F(TimeRulerBarTest, AOneFrameSelectionStillShowsAOnePixelBar)
{
  // 1000 frames scale to 0.23 pixels, so both ends of the selection fall in column 26; without a
  // minimum width nothing would be filled. Row 8, counted below, lies clear of the bracket.
  m_Bar.SetRange(1000, 1000, 2646000, 0, 4096, 1000, 44100);
  const QImage image = Render();
  int columns = 0;
  for (int x = 0; x < image.width(); ++x)
    columns += image.pixel(x, 8) == kSel;
  EXPECT_EQ(columns, 1);
}

TEST_F(TimeRulerBarTest, PartOfTheSoundVisibleShowsABracketOverThatPart)
{
  // The 256 x 1000 = 256000 visible frames cover about 58 of the 596 pixels. The checks 2 pixels
  // outside the bracket leave room for rounding at its ends.
  m_Bar.SetRange(0, 0, 2646000, 1323000, 256, 1000, 44100); // from the middle
  const QImage image = Render();
  const double k = 596.0 / 2646000;
  const int x1 = static_cast<int>(26 + 1323000 * k);
  const int x2 = static_cast<int>(26 + (1323000 + 256000) * k);
  EXPECT_EQ(image.pixel(x1, 5), kPen);
  EXPECT_EQ(image.pixel(x2, 5), kPen);
  EXPECT_EQ(image.pixel((x1 + x2) / 2, 3), kPen);
  EXPECT_EQ(image.pixel(x1 - 2, 3), kStrip);
  EXPECT_EQ(image.pixel(x2 + 2, 3), kStrip);
}

TEST_F(TimeRulerBarTest, AnEmptySoundDrawsTheStripOnly)
{
  // A length of 0 gives no scale to divide by; the strip must still be filled, with neither
  // selection nor bracket.
  m_Bar.SetRange(0, 0, 0, 0, 1, 1000, 0);
  const QImage image = Render();
  for (int x = 26; x < 621; ++x)
    for (int y = 3; y < 11; ++y)
      ASSERT_EQ(image.pixel(x, y), kStrip) << x << "," << y;
}

TEST_F(TimeRulerBarTest, PaintingTheWidgetShowsTheSamePicture)
{
  m_Bar.resize(626, CTimeRulerBar::kBarHeight);
  m_Bar.SetRange(882000, 441000, 2646000, 0, 4096, 1000, 44100);
  const QImage direct = Render();
  const QImage shown = m_Bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), direct.size());
  EXPECT_EQ(shown, direct);
}

} // namespace
