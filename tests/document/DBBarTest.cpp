/*
 * Checks how the channel bar maps a click to a lane, picks its scale levels, draws its lanes and
 * reports a right click. The drawing tests paint through DrawBar into an image and count or
 * compare pixels, so they depend on the two colours repeated here and on exact row positions. The
 * click tests either set the recorded click fields directly or send mouse events to the widget.
 * One last test ties the two ways of painting together by comparing a grab of the widget with the
 * direct picture.
 */
#include "document/DBBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QRgb kBack = qRgb(240, 248, 252);
const QRgb kSeparator = qRgb(200, 200, 215);

class DBBarTest : public ::testing::Test {
protected:
  QImage Render(int height)
  {
    QImage image(CDBBar::kBarWidth, height, QImage::Format_RGB32);
    // Magenta is not a colour of the bar, so a pixel that DrawBar leaves unpainted fails the
    // comparisons with the background.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    m_Bar.DrawBar(painter, image.rect());
    return image;
  }

  // Pixels of rows [y0, y1) darker than grey, and those that differ from
  // the background at all.
  static int Dark(const QImage& image, int y0, int y1)
  {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < image.width(); ++x)
        n += qGray(image.pixel(x, y)) < 100;
    return n;
  }
  // Separator pixels are left out, so a count above zero means text or scale marks and not the
  // line between lanes.
  static int Marked(const QImage& image, int y0, int y1)
  {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) != kBack && image.pixel(x, y) != kSeparator;
    return n;
  }

  CDBBar m_Bar;
};

struct ClickCase {
  int height;
  int y;
  int count;
  int channel;
};

TEST_F(DBBarTest, ClickedChannelIsTheLaneUnderTheClick)
{
  // The lane is the click row divided by the lane height. With 100 rows and 2 channels a lane has
  // 50 rows, so row 49 is channel 0 and row 50 channel 1; with 600 rows and 6 channels row 599
  // falls in channel 5.
  const ClickCase cases[] = {
      {0, 10, 2, -1},   // no height known
      {100, -1, 2, -1}, // no click
      {100, 0, 2, 0},   {100, 49, 2, 0},   {100, 50, 2, 1},
      {100, 99, 2, 1},  {100, 100, 2, -1}, // the bottom row below the last lane
      {600, 599, 6, 5}, {300, 150, 1, 0},
  };
  for (const ClickCase& c : cases) {
    m_Bar.m_nClickHeight = c.height;
    m_Bar.m_nClickY = c.y;
    EXPECT_EQ(m_Bar.GetClickedChannel(c.count), c.channel) << c.height << " " << c.y << " " << c.count;
  }
}

TEST_F(DBBarTest, ScaleLevelsFollowTheAmplitudeZoom)
{
  EXPECT_EQ(CDBBar::ScaleBase(1), 0);
  // Each doubling of the zoom lowers the base by 6 dB, so 16384, which is 2^14, gives 14 * -6 =
  // -84.
  EXPECT_EQ(CDBBar::ScaleBase(2), -6);
  EXPECT_EQ(CDBBar::ScaleBase(4), -12);
  // At 16384 the labels read -87, -90 and -96.
  EXPECT_EQ(CDBBar::ScaleBase(16384), -84);
  EXPECT_EQ(CDBBar::ScaleBase(0), 0); // never occurs; no log of 0
}

TEST_F(DBBarTest, ConstructionEnablesEveryChannelAndKnowsNoClick)
{
  for (uint8_t on : m_Bar.m_bChannelOn)
    EXPECT_EQ(on, 1);
  EXPECT_EQ(m_Bar.GetClickedChannel(2), -1);
  m_Bar.SetChannelOn(3, false);
  EXPECT_EQ(m_Bar.m_bChannelOn[3], 0);
  m_Bar.SetChannelOn(16, false); // out of range: ignored
  m_Bar.SetInfo(2, 400, 4);
  EXPECT_EQ(m_Bar.m_nChannels, 2);
  EXPECT_EQ(m_Bar.m_nViewHeight, 400);
  EXPECT_EQ(m_Bar.m_nAmpZoom, 4);
}

TEST_F(DBBarTest, EachLaneGetsItsScaleAndLanesAreSeparated)
{
  // Two channels in 400 rows make lanes of 200 rows, each with a scale step every 200 / 8 = 25
  // rows.
  m_Bar.SetInfo(2, 400, 1);
  m_Bar.SetChannelOn(1, false);
  const QImage image = Render(400);
  image.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/channel-bar.png"));
  // The separator at row 200 + 2, across the bar; nothing else of it.
  for (int x = 0; x < CDBBar::kBarWidth; ++x)
    EXPECT_EQ(image.pixel(x, 202), kSeparator) << x;
  int separatorRows = 0;
  // Column 15 is sampled down the whole height: two lanes have one line between them and none
  // below the last.
  for (int y = 0; y < 400; ++y)
    separatorRows += image.pixel(15, y) == kSeparator;
  EXPECT_EQ(separatorRows, 1);
  // Labels of lane 0 near rows 25 - 4, 50 - 4, ... 175 - 4, in dark text.
  for (int f = 1; f < 8; ++f) {
    // Label f is looked for in 12 rows starting 4 above its scale step: rows 21 to 32 for f = 1,
    // rows 171 to 182 for f = 7.
    const int top = f * 25 - 4;
    EXPECT_GT(Dark(image, top, top + 12), 3) << f;
  }
  // The disabled lane's labels are grey: marked but never dark.
  EXPECT_GT(Marked(image, 205, 400), 20);
  EXPECT_EQ(Dark(image, 205, 400), 0);
  // Left of x = 3 there is no text.
  for (int y = 0; y < 400; ++y) {
    // The separator runs the full width, these columns included, so its row is skipped.
    if (y == 202)
      continue;
    for (int x = 0; x < 3; ++x)
      ASSERT_EQ(image.pixel(x, y), kBack) << x << "," << y;
  }
}

TEST_F(DBBarTest, NoChannelsDrawsTheBackgroundOnly)
{
  m_Bar.SetInfo(0, 400, 1);
  const QImage image = Render(100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < CDBBar::kBarWidth; ++x)
      ASSERT_EQ(image.pixel(x, y), kBack);
}

TEST_F(DBBarTest, RightClickRecordsThePlaceAndAsksForTheMenu)
{
  // The height set here is what the click must record, since the lane is worked out from it later.
  m_Bar.resize(CDBBar::kBarWidth, 300);
  int requests = 0;
  QPoint where;
  QObject::connect(&m_Bar, &CDBBar::ChannelMenuRequested, [&](const QPoint& p) {
    ++requests;
    where = p;
  });
  const QPointF global = m_Bar.mapToGlobal(QPointF(10, 250));
  QMouseEvent left(QEvent::MouseButtonPress, QPointF(10, 250), global, Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&m_Bar, &left);
  // A left press must not ask for the menu; the same position is used for both buttons, so only
  // the button differs.
  EXPECT_EQ(requests, 0);
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 250), global, Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&m_Bar, &right);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(where, global.toPoint());
  EXPECT_EQ(m_Bar.m_nClickHeight, 300);
  EXPECT_EQ(m_Bar.m_nClickY, 250);
  // Three lanes of 300 / 3 = 100 rows: row 250 lies in the third, index 2.
  EXPECT_EQ(m_Bar.GetClickedChannel(3), 2);
}

TEST_F(DBBarTest, PaintingTheWidgetShowsTheSamePicture)
{
  m_Bar.resize(CDBBar::kBarWidth, 300);
  m_Bar.SetInfo(3, 300, 2);
  const QImage direct = Render(300);
  // QImage comparison also looks at the format, so the grab is converted to the one Render uses.
  const QImage shown = m_Bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), direct.size());
  EXPECT_EQ(shown, direct);
}

} // namespace
