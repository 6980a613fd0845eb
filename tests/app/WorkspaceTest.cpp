/*
 * Checks the colors painted behind the document windows: plain grey, a repeated picture, and grey
 * again after a reset or a failed load. Each test starts the application and reads single pixels
 * from a picture taken of the workspace.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>

#include "app/MDIClientWnd.h"
#include "app/MainFrame.h"
#include "tests/app/support/AppHarness.h"

namespace {

// Has the viewport paint itself into an image. The result is a copy, so it must be taken anew
// after each change of the background.
QImage Workspace(CMainFrame* frame)
{
  return frame->GetMdiArea()->viewport()->grab().toImage();
}

} // namespace

TEST(Workspace, ThePlainWorkspaceIsGrey)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  const QImage image = Workspace(app.Frame());
  ASSERT_FALSE(image.isNull());
  for (QPoint p : {QPoint(1, 1), QPoint(image.width() / 2, image.height() / 2),
                   QPoint(image.width() - 2, image.height() - 2)})
    EXPECT_EQ(image.pixelColor(p), QColor(150, 150, 150)) << p.x() << "," << p.y();
}

TEST(Workspace, ABackgroundPictureIsRepeatedAndResetToGrey)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // An 8 x 8 picture: red left half, blue right half.
  QImage picture(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      picture.setPixelColor(x, y, x < 4 ? QColor(255, 0, 0) : QColor(0, 0, 255));
  const std::string path = app.File("quorvane.bmp");
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
  CMDIClientWnd& client = app.Frame()->GetMDIClient();
  ASSERT_TRUE(client.SetBackgroundBitmap(path));
  QImage image = Workspace(app.Frame());
  // The picture repeats every 8 pixels: 1, 9, 17 and 81 all leave 1, in the red half, and 5, 13
  // and 85 leave 5, in the blue one. Row 11 lies in the second row of copies.
  for (int x : {1, 9, 17, 81})
    EXPECT_EQ(image.pixelColor(x, 3), QColor(255, 0, 0)) << x;
  for (int x : {5, 13, 85})
    EXPECT_EQ(image.pixelColor(x, 11), QColor(0, 0, 255)) << x;
  EXPECT_TRUE(client.ClearBackground());
  image = Workspace(app.Frame());
  EXPECT_EQ(image.pixelColor(1, 3), QColor(150, 150, 150));
}

TEST(Workspace, APictureThatCannotBeLoadedLeavesTheBackground)
{
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  app.WriteText("broken.bmp", "BM not really");
  CMDIClientWnd& client = app.Frame()->GetMDIClient();
  // The first file exists and begins like a bitmap, the second does not exist; both must be
  // refused without touching the current background.
  EXPECT_FALSE(client.SetBackgroundBitmap(app.File("broken.bmp")));
  EXPECT_FALSE(client.SetBackgroundBitmap(app.File("absent.bmp")));
  EXPECT_EQ(Workspace(app.Frame()).pixelColor(1, 1), QColor(150, 150, 150));
  EXPECT_EQ(client.m_crBackground, RGB(150, 150, 150));
}
