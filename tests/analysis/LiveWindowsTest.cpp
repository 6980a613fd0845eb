// The Qt side of the live analysis without the application: thin lines
// written straight into an image give the device context's pixels; the
// analysis bars paint their pictures; the oscilloscope window draws its tap on its timer, with
// persistence, the wheel, the sonogram's resize and a closed source.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

#include "analysis/AnalyzerBarWnd.h"
#include "analysis/LiveRaster.h"
#include "analysis/LiveTap.h"
#include "analysis/Oscilloscope.h"
#include "document/DrawContext.h"
#include "platform/BlockRing.h"
#include "res/CommandIds.h"
#include "res/Resource.h"

namespace {

template <typename Condition> bool RunUntil(Condition condition, int limitMs = 5000)
{
  for (int waited = 0; waited < limitMs && !condition(); waited += 5) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

int Count(const QImage& image, uint32_t colorref, QRect area)
{
  area = area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += image.pixel(x, y) == live::ImagePixel(colorref);
  return n;
}

// The plain line: Bresenham from the start, the end pixel left out, each
// pixel set when it lies inside.
void ReferenceLine(QImage& image, int x0, int y0, int x1, int y1, QRgb value)
{
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  const bool xMajor = dx >= dy;
  int error = (xMajor ? dx : dy) / 2;
  int x = x0, y = y0;
  for (int i = 0; i < (xMajor ? dx : dy); ++i) {
    if (image.rect().contains(x, y))
      image.setPixel(x, y, value);
    if (xMajor) {
      x += sx;
      error -= dy;
      if (error < 0) {
        y += sy;
        error += dx;
      }
    } else {
      y += sy;
      error -= dx;
      if (error < 0) {
        x += sx;
        error += dy;
      }
    }
  }
}

struct LineCase {
  int x0, y0, x1, y1;
};

// Lines inside, leaving, crossing and far outside the image, in every
// direction: the pixels are the plain line's, and the device context's
// where it draws the line whole (it clips lines that reach far outside).
TEST(LiveRasterTest, LinesMatchTheDeviceContext)
{
  std::vector<LineCase> cases = {{0, 0, 39, 0},
                                 {39, 29, 0, 0},
                                 {5, 3, 5, 25},
                                 {20, 10, 21, 11},
                                 {-30, 5, 70, 20},
                                 {10, -100, 12, 200},
                                 {-5000, -3000, 6000, 4000},
                                 {35, 2, -80, 28},
                                 {3, 3, 3, 3},
                                 {100, 100, 200, 120},
                                 {0, 29, 39, 0},
                                 {-1, -1, 40, 30},
                                 {20, 15, 20000, 15001},
                                 {-900000, 29, 900000, 0},
                                 {39, -700000, 0, 700000}};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-60, 100);
  for (int i = 0; i < 2000; ++i)
    cases.push_back({coordinate(random), coordinate(random), coordinate(random), coordinate(random)});
  // One end inside, the other far away: only the part inside is walked.
  std::uniform_int_distribution<int> far(-300000, 300000), inside(0, 39);
  for (int i = 0; i < 500; ++i)
    cases.push_back({inside(random), inside(random) % 30, far(random), far(random)});
  for (const LineCase& c : cases) {
    QImage expected(40, 30, QImage::Format_RGB32), actual(40, 30, QImage::Format_RGB32);
    QImage plain(40, 30, QImage::Format_RGB32);
    expected.fill(Qt::white);
    actual.fill(Qt::white);
    plain.fill(Qt::white);
    ReferenceLine(plain, c.x0, c.y0, c.x1, c.y1, live::ImagePixel(0xC80000));
    {
      QPainter painter(&expected);
      CDrawContext dc(painter);
      dc.SelectPen(CDrawContext::SolidPen(CDrawContext::Color(0xC80000)));
      dc.MoveTo(c.x0, c.y0);
      dc.LineTo(c.x1, c.y1);
    }
    live::DrawLine(actual, c.x0, c.y0, c.x1, c.y1, 0xC80000);
    ASSERT_EQ(actual, plain) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    const bool whole = std::max({std::abs(c.x0), std::abs(c.y0), std::abs(c.x1), std::abs(c.y1)}) < 4000;
    if (whole) {
      ASSERT_EQ(actual, expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
  }
}

TEST(LiveRasterTest, PictureLinesPolylinesAndPixels)
{
  QImage image(20, 10, QImage::Format_RGB32);
  live::Fill(image, 0xFFFFFF);
  LivePicture picture;
  picture.lines.push_back({{0, 2}, {20, 2}, 0x000000});
  picture.polylines.push_back({0xC80000, 1, {{0, 9.7}, {5.9, 5}, {10, 9}}});
  picture.pixels.push_back({19, 9, 0x0000FF});
  picture.pixels.push_back({25, 9, 0x0000FF}); // outside: nothing
  live::DrawPicture(image, picture);
  EXPECT_EQ(Count(image, 0x000000, QRect(0, 2, 20, 1)), 20);
  EXPECT_EQ(image.pixel(0, 9), live::ImagePixel(0xC80000)); // truncated, not rounded
  EXPECT_EQ(image.pixel(5, 5), live::ImagePixel(0xC80000));
  EXPECT_EQ(image.pixel(10, 9), qRgb(255, 255, 255)); // the end pixel is left out
  EXPECT_EQ(image.pixel(19, 9), qRgb(255, 0, 0));
  EXPECT_EQ(live::ImagePixel(0x123456), 0xFF563412u);
}

// Each bar paints its background, frame and picture; the panning bar's
// pixels land where its geometry says.
TEST(AnalyzerBarWndTest, PaintShowsFrameBackgroundAndPicture)
{
  for (unsigned id : {IDD_RMS_BAR, IDD_SPECTRUM_BAR, IDD_SCOPE_BAR, IDD_PANNING_BAR}) {
    std::unique_ptr<CAnalyzerBarWnd> bar(CAnalyzerBarWnd::Make(id));
    ASSERT_NE(bar, nullptr) << id;
    ASSERT_TRUE(bar->Create(nullptr, id));
    EXPECT_EQ(bar->GetView()->sizeHint(), QSize(bar->GetBar().GetWidth(), bar->GetBar().GetHeight()));
    QImage image(bar->GetBar().GetWidth(), bar->GetBar().GetHeight(), QImage::Format_RGB32);
    CAnalyzerBarWnd::PaintBar(bar->GetBar(), image);
    // The frame's left and right edges, clear of grid lines and traces.
    EXPECT_EQ(image.pixel(0, 53), live::ImagePixel(CAnalyzerBar::kFrameColour)) << id;
    EXPECT_EQ(image.pixel(image.width() - 1, 53), live::ImagePixel(CAnalyzerBar::kFrameColour)) << id;
    EXPECT_EQ(image.pixel(image.width() - 3, 57), live::ImagePixel(CAnalyzerBar::kBackgroundColour)) << id;
  }
  EXPECT_EQ(CAnalyzerBarWnd::Make(999), nullptr);

  std::unique_ptr<CAnalyzerBarWnd> panning(CAnalyzerBarWnd::Make(IDD_PANNING_BAR));
  ASSERT_TRUE(panning->Create(nullptr, IDD_PANNING_BAR));
  // Left only, at full scale: straight up and to the left.
  std::vector<float> left(4410, 0.9f), right(4410, 0.0f);
  const float* block[] = {left.data(), right.data()};
  panning->GetBar().Process(block, 4410, 2);
  ASSERT_TRUE(panning->Refresh());
  EXPECT_FALSE(panning->Refresh()); // nothing new
  QImage image(100, 100, QImage::Format_RGB32);
  CAnalyzerBarWnd::PaintBar(panning->GetBar(), image);
  const LivePicture picture = panning->GetBar().Picture(100, 100);
  ASSERT_FALSE(picture.pixels.empty());
  const LivePixel p = picture.pixels.front();
  EXPECT_LT(p.x, 50);
  EXPECT_LT(p.y, 75);
  EXPECT_EQ(image.pixel(p.x, p.y), live::ImagePixel(CAnalyzerBar::GetColor(1)));
  // The grid's centre line.
  EXPECT_EQ(image.pixel(50, 10), live::ImagePixel(CAnalyzerBar::kGridColour));
  EXPECT_EQ(image.pixel(70, 10), live::ImagePixel(CAnalyzerBar::kBackgroundColour));
}

class OscilloscopeWindowTest : public ::testing::Test {
protected:
  void Push(const std::vector<float>& left, const std::vector<float>& right)
  {
    const float* block[] = {left.data(), right.data()};
    ASSERT_TRUE(m_Ring.Push(block, static_cast<int>(left.size()), 2));
  }
  std::unique_ptr<COscilloscope> Make(bool output)
  {
    auto scope = std::make_unique<COscilloscope>(output, m_Tap, [this] { return m_bOpen; });
    scope->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(scope->Create(QStringLiteral("Output: test")));
    scope->show();
    scope->GetTimer()->stop(); // the test ticks
    return scope;
  }

  CBlockRing m_Ring{4, 16, 4096};
  CLiveTap m_Tap{m_Ring};
  bool m_bOpen = true;
};

// Nothing playing: the waveform lies on the two centre lines, the FFT and
// the sonogram draw nothing.
TEST_F(OscilloscopeWindowTest, OutputWithNothingPlayingDrawsFlatLinesOnly)
{
  m_bOpen = false;
  Push(std::vector<float>(512, 0.8f), std::vector<float>(512, 0.8f));
  auto scope = Make(true);
  EXPECT_EQ(scope->windowTitle(), QStringLiteral("Output: test"));
  EXPECT_EQ(scope->GetClient()->size(), QSize(400, 200));
  scope->OnTimer();
  EXPECT_EQ(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 50, 400, 1)), 399);
  EXPECT_EQ(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 150, 400, 1)), 399);
  EXPECT_EQ(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 0, 400, 200)), 2 * 399);
  for (unsigned id : {ID_SCOPE_TYPE_FFT, ID_SCOPE_TYPE_SONOGRAM_COLOR, ID_SCOPE_TYPE_PANNING}) {
    ASSERT_TRUE(scope->ExecuteCommand(id));
    scope->OnTimer();
    EXPECT_EQ(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 0, 400, 200)), 0) << id;
    EXPECT_EQ(scope->GetClient()->size(), QSize(400, 200)) << id;
  }
}

// With persistence each picture is drawn over the last; without, the
// picture starts white each tick.
TEST_F(OscilloscopeWindowTest, PersistenceKeepsTheEarlierTraces)
{
  auto scope = Make(false);
  Push(std::vector<float>(400, 0.5f), std::vector<float>(400, 0.0f));
  ASSERT_TRUE(scope->ExecuteCommand(ID_SCOPE_PERSISTENCE));
  EXPECT_TRUE(scope->GetState().GetPersistence());
  scope->OnTimer();
  Push(std::vector<float>(400, -0.5f), std::vector<float>(400, 0.0f));
  scope->OnTimer();
  // a = 50: +0.5 at y = 25, -0.5 at y = 75; both stay.
  EXPECT_GT(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 25, 400, 1)), 390);
  EXPECT_GT(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 75, 400, 1)), 390);
  ASSERT_TRUE(scope->ExecuteCommand(ID_SCOPE_PERSISTENCE));
  scope->OnTimer();
  EXPECT_EQ(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 25, 400, 1)), 0);
  EXPECT_GT(Count(scope->GetBackBuffer(), COscilloscopeState::kBlue, QRect(0, 75, 400, 1)), 390);
}

// The stereo sonogram sets the client to two bands of 256 rows and adds
// one column per tick at the right; the wheel moves its level offset.
TEST_F(OscilloscopeWindowTest, SonogramResizesScrollsAndTakesTheWheel)
{
  auto scope = Make(true);
  std::vector<float> sine(512), silence(512, 0.0f);
  for (int i = 0; i < 512; ++i)
    sine[static_cast<size_t>(i)] =
        static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 64.0 * i / 512.0));
  Push(sine, silence);
  QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(scope->GetClient(), &up);
  EXPECT_EQ(scope->GetState().GetSonogramOffset(), 100.0); // not in the sonogram
  ASSERT_TRUE(scope->ExecuteCommand(ID_SCOPE_TYPE_SONOGRAM_BW));
  scope->OnTimer();
  EXPECT_EQ(scope->GetClient()->size(), QSize(400, 512));
  const QImage& image = scope->GetBackBuffer();
  ASSERT_EQ(image.size(), QSize(400, 512));
  // Bin 64 of the left band (row 255 - 64) is dark, the right band white.
  EXPECT_LT(qRed(image.pixel(399, 255 - 64)), 60);
  EXPECT_EQ(image.pixel(399, 256 + 255 - 64), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(398, 255 - 64), qRgb(255, 255, 255));
  scope->OnTimer();
  EXPECT_LT(qRed(scope->GetBackBuffer().pixel(398, 255 - 64)), 60); // scrolled one column
  for (int i = 0; i < 3; ++i)
    QApplication::sendEvent(scope->GetClient(), &up);
  EXPECT_EQ(scope->GetState().GetSonogramOffset(), 110.0);
  QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(scope->GetClient(), &down);
  EXPECT_EQ(scope->GetState().GetSonogramOffset(), 105.0);
  // Back to the waveform: the client keeps its size, the bitmaps follow.
  ASSERT_TRUE(scope->ExecuteCommand(ID_SCOPE_TYPE_SAMPLE));
  scope->OnTimer();
  EXPECT_EQ(scope->GetBackBuffer().size(), scope->GetClient()->size());
}

// The timer is 3100 at 50 ms and draws by itself.
TEST_F(OscilloscopeWindowTest, TimerDrawsTwentyTimesASecond)
{
  auto scope = Make(true);
  EXPECT_EQ(scope->GetTimer()->objectName(), QStringLiteral("3100"));
  EXPECT_EQ(scope->GetTimer()->interval(), 50);
  scope->GetTimer()->start();
  const uint64_t ticks = scope->GetTickCount();
  ASSERT_TRUE(RunUntil([&] { return scope->GetTickCount() >= ticks + 2; }));
}

} // namespace
