/*
 * Checks a drawing context pixel by pixel: the painting tests draw on a small white image through
 * a short-lived QPainter and read the image back once that painter is gone. They pin down
 * half-open geometry, in which a line leaves out its end point and a rectangle its right and
 * bottom edges. The pixels next to a shape are checked as well as those in it, so a shape that is
 * one pixel too large fails too.
 */
#include "document/DrawContext.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Opaque 0xAARRGGBB values, the form in which pixel() returns an RGB32 image, so they compare
// directly. kRed is the QColor(200, 0, 0) of the pens below.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFC80000;
constexpr QRgb kYellow = 0xFFFFFF00;

class DrawContextTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_Image = QImage(40, 20, QImage::Format_RGB32);
    m_Image.fill(Qt::white);
  }

  // Runs draw on a context over the image.
  template <typename Draw> void Paint(Draw draw)
  {
    // The painter ends with this call, so the drawing is finished before a test reads the image
    // through At.
    QPainter painter(&m_Image);
    CDrawContext dc(painter);
    draw(dc);
  }

  QRgb At(int x, int y) const { return m_Image.pixel(x, y); }

  QImage m_Image;
};

TEST_F(DrawContextTest, ColorReadsRedFromTheLowestByte)
{
  // From the lowest byte up: 0x01 is red 1, 0x0A is green 10 and 0xC8 is blue 200.
  EXPECT_EQ(CDrawContext::Color(0x00C80A01u), QColor(1, 10, 200));
}

TEST_F(DrawContextTest, LinesCoverTheirStartAndLeaveOutTheirEnd)
{
  Paint([](CDrawContext& dc) {
    dc.MoveTo(2, 1);
    dc.LineTo(10, 1); // horizontal
    dc.MoveTo(20, 2);
    dc.LineTo(20, 9); // vertical, downwards
    // The end point is left out by drawing direction, not by position: upwards from 9 to 2 covers
    // rows 9 to 3 and leaves row 2 white.
    dc.MoveTo(30, 9);
    dc.LineTo(30, 2); // vertical, upwards
  });
  EXPECT_EQ(At(1, 1), kWhite);
  EXPECT_EQ(At(2, 1), kBlack);
  EXPECT_EQ(At(9, 1), kBlack);
  EXPECT_EQ(At(10, 1), kWhite);
  EXPECT_EQ(At(20, 2), kBlack);
  EXPECT_EQ(At(20, 8), kBlack);
  EXPECT_EQ(At(20, 9), kWhite);
  EXPECT_EQ(At(30, 9), kBlack);
  EXPECT_EQ(At(30, 3), kBlack);
  EXPECT_EQ(At(30, 2), kWhite);
}

TEST_F(DrawContextTest, LineToMovesTheCurrentPointAndAZeroLineDrawsNothing)
{
  Paint([](CDrawContext& dc) {
    dc.MoveTo(5, 5);
    dc.LineTo(5, 5);
    EXPECT_EQ(dc.GetCurrentPosition(), QPoint(5, 5));
    // Continues from the point the empty line left at 5, so columns 5 to 7 are black.
    dc.LineTo(8, 5);
    EXPECT_EQ(dc.GetCurrentPosition(), QPoint(8, 5));
  });
  EXPECT_EQ(At(5, 5), kBlack);
  EXPECT_EQ(At(7, 5), kBlack);
  EXPECT_EQ(At(8, 5), kWhite);
}

TEST_F(DrawContextTest, FilledRectanglesLeaveOutTheirRightAndBottomEdges)
{
  Paint([](CDrawContext& dc) {
    dc.FillRect(2, 2, 5, 4, QBrush(Qt::black));
    dc.FillRect(10, 2, 10, 8, QBrush(Qt::black)); // empty
    // The corners are not put in order: a right edge left of the left one means no pixels.
    dc.FillRect(15, 8, 12, 2, QBrush(Qt::black)); // inverted
  });
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 2 && y < 4;
      ASSERT_EQ(At(x, y), inside ? kBlack : kWhite) << x << "," << y;
    }
}

TEST_F(DrawContextTest, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
  Paint([](CDrawContext& dc) {
    dc.SelectPen(CDrawContext::SolidPen(QColor(200, 0, 0)));
    dc.SelectBrush(QBrush(Qt::black));
    // The outline lies inside the half-open area, on columns 4 and 7 and rows 4 and 8, and the
    // brush fills what is between.
    dc.Rectangle(4, 4, 8, 9);
  });
  EXPECT_EQ(At(4, 4), kRed);
  EXPECT_EQ(At(7, 4), kRed);
  EXPECT_EQ(At(4, 8), kRed);
  EXPECT_EQ(At(7, 8), kRed);
  EXPECT_EQ(At(5, 5), kBlack);
  EXPECT_EQ(At(6, 7), kBlack);
  EXPECT_EQ(At(8, 4), kWhite);
  EXPECT_EQ(At(4, 9), kWhite);
}

TEST_F(DrawContextTest, DottedPenAlternatesThreeOnThreeOffWithTheBackgroundInTheGaps)
{
  Paint([](CDrawContext& dc) {
    dc.SelectPen(CDrawContext::DottedPen(QColor(200, 0, 0)));
    dc.SetBkColor(QColor(255, 255, 0));
    dc.MoveTo(0, 1);
    dc.LineTo(12, 1);
    // The background colour stays set. Only the mode changes, so the gaps of the second line must
    // keep the white of the image.
    dc.SetBkMode(CDrawContext::kTransparent);
    dc.MoveTo(0, 3);
    dc.LineTo(12, 3);
  });
  const QRgb opaque[] = {kRed, kRed, kRed, kYellow, kYellow, kYellow,
                         kRed, kRed, kRed, kYellow, kYellow, kYellow};
  const QRgb transparent[] = {kRed, kRed, kRed, kWhite, kWhite, kWhite,
                              kRed, kRed, kRed, kWhite, kWhite, kWhite};
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(At(x, 1), opaque[x]) << x;
    EXPECT_EQ(At(x, 3), transparent[x]) << x;
  }
}

TEST_F(DrawContextTest, LinesFromFarOutsideTheDeviceAreClippedToIt)
{
  Paint([](CDrawContext& dc) {
    dc.MoveTo(-1000000000, 5);
    dc.LineTo(1000000000, 5);
    dc.MoveTo(7, -1000000000);
    dc.LineTo(7, 1000000000);
    // Entirely outside: nothing.
    dc.MoveTo(-1000000000, -50);
    dc.LineTo(1000000000, -50);
  });
  for (int x = 0; x < 40; ++x)
    EXPECT_EQ(At(x, 5), kBlack) << x;
  for (int y = 0; y < 20; ++y)
    EXPECT_EQ(At(7, y), kBlack) << y;
  // A pixel off both lines shows that clipping did not spread them over the image.
  EXPECT_EQ(At(3, 0), kWhite);
}

TEST_F(DrawContextTest, Draw3dRectFramesTopLeftAndBottomRight)
{
  const QColor light(150, 150, 225);
  const QColor dark(75, 75, 112);
  // The last two numbers are a size, so the frame ends at column and row 9. The dark edges own the
  // corners (9, 2) and (2, 9), and the light ones stop at 8.
  Paint([&](CDrawContext& dc) { dc.Draw3dRect(2, 2, 8, 8, light, dark); });
  EXPECT_EQ(At(2, 2), light.rgb());
  EXPECT_EQ(At(8, 2), light.rgb());
  EXPECT_EQ(At(2, 8), light.rgb());
  EXPECT_EQ(At(9, 2), dark.rgb());
  EXPECT_EQ(At(9, 9), dark.rgb());
  EXPECT_EQ(At(2, 9), dark.rgb());
  EXPECT_EQ(At(5, 5), kWhite);
  EXPECT_EQ(At(10, 5), kWhite);
  EXPECT_EQ(At(5, 10), kWhite);
}

TEST_F(DrawContextTest, OpaqueTextFillsItsCellWithTheBackgroundColour)
{
  QSize extent;
  Paint([&](CDrawContext& dc) {
    // The font may be substituted on the machine, so the test measures the text cell and assumes
    // no fixed size.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(10);
    dc.SelectFont(font);
    dc.SetBkColor(QColor(255, 255, 0));
    extent = dc.GetTextExtent(QStringLiteral("M0"));
    dc.TextOut(3, 2, QStringLiteral("M0"));
  });
  ASSERT_GT(extent.width(), 2);
  ASSERT_GT(extent.height(), 2);
  int yellow = 0;
  int dark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inCell = x >= 3 && x < 3 + extent.width() && y >= 2 && y < 2 + extent.height();
      if (!inCell) {
        ASSERT_EQ(At(x, y), kWhite) << x << "," << y;
        continue;
      }
      // Smoothed glyph edges may fall between the two colours and are counted as neither. Yellow
      // has a grey value of 215, far above the limit of 128.
      if (At(x, y) == kYellow)
        ++yellow;
      else if (qGray(At(x, y)) < 128)
        ++dark;
    }
  EXPECT_GT(yellow, 0);
  EXPECT_GT(dark, 0); // the glyphs, in black
}

} // namespace
