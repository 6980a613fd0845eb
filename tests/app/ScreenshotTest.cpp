/*
 * Starts the application on a real X server, grabs the main window's pixels from the screen and
 * saves them as a PNG. It then looks for expected colours in regions located through the live
 * widgets, so layout shifts do not matter. The window must be exposed and repainted before the
 * grab, or the image could miss content.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QWindow>

#include "app/HelpBar.h"
#include "app/MainFrame.h"
#include "tests/app/support/AppHarness.h"

namespace {

// Returns true at the first pixel whose red, green and blue each lie within tolerance: black with
// 60 accepts (60, 60, 60) but not (61, 0, 0). An area wholly outside the image gives false.
bool HasColour(const QImage& image, QRect area, QColor colour, int tolerance)
{
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) <= tolerance &&
          std::abs(c.green() - colour.green()) <= tolerance &&
          std::abs(c.blue() - colour.blue()) <= tolerance)
        return true;
    }
  return false;
}

} // namespace

TEST(Screenshot, TheWholeMainWindowOnARealXServer)
{
  if (QGuiApplication::platformName() != "xcb")
    GTEST_SKIP() << "needs an X server (tools/run-tests starts Xvfb)";
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  CMainFrame* frame = app.Frame();
  frame->setGeometry(0, 0, 1100, 720);
  ASSERT_TRUE(test::CAppHarness::WaitExposed(frame));
  test::CAppHarness::ProcessEvents();
  frame->repaint();
  test::CAppHarness::ProcessEvents();

  QScreen* screen = frame->windowHandle()->screen();
  const QImage shot = screen->grabWindow(frame->winId()).toImage();
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/quorvane-main-window.png")));
  // The grab is in device pixels: at ratio 2, a 1100 by 720 frame gives 2200 by 1440.
  EXPECT_EQ(shot.size(), frame->size() * screen->devicePixelRatio());

  // The workspace is the plain grey, where no bar covers it.
  const QRect workspace(frame->GetMdiArea()->mapTo(frame, QPoint(0, 0)), frame->GetMdiArea()->size());
  EXPECT_EQ(shot.pixelColor(workspace.center()), QColor(150, 150, 150));
  // The menu bar and the toolbars above it carry drawn text and icons:
  // dark pixels.
  EXPECT_TRUE(HasColour(shot, QRect(0, 0, frame->width(), workspace.top()), QColor(0, 0, 0), 60));
  // The About button's blue icon on the default toolbar.
  QToolBar* bar = frame->GetToolBar(128);
  const QRect barArea(bar->mapTo(frame, QPoint(0, 0)), bar->size());
  EXPECT_TRUE(HasColour(shot, barArea, QColor(0x1f, 0x6f, 0xd1), 40));
  // The help bar's link is blue text.
  CHelpBar* help = frame->GetHelpBar();
  const QRect helpArea(help->mapTo(frame, QPoint(0, 0)), help->size());
  // Blue must reach 195 while red and green stay at or below 60, so a white background cannot
  // match.
  EXPECT_TRUE(HasColour(shot, helpArea, QColor(0, 0, 255), 60));
}
