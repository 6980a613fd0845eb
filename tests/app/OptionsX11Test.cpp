/*
 * Runs the whole program on an X server; each test skips itself when Qt uses another platform. The
 * first test gives the program a key file, starts it, sends it key events through xdotool and
 * counts the file dialogs they bring up, then repeats this after a restart. The second builds a
 * skin file by hand, loads it through the menu command and compares pixels read back from the
 * screen. Both answer dialogs with a handler that has to be installed before the step that opens
 * them.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include "app/MainFrame.h"
#include "res/CommandIds.h"
#include "tests/app/support/AppHarness.h"
#include "tests/app/support/TestDocument.h"

// Options on a real X server: keys typed by xdotool reach a rebound
// shortcut, and a skin's picture tiles the visible workspace.

namespace {

bool OnX()
{
  return QGuiApplication::platformName() == "xcb";
}

bool Xdotool(const QStringList& arguments)
{
  QProcess process;
  process.start("xdotool", arguments);
  if (!process.waitForFinished(10000)) {
    process.kill();
    // The second wait collects the killed process, so that the QProcess is not destroyed while its
    // child still runs.
    process.waitForFinished();
    return false;
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Types ctrl+q into the frame's window and counts the file dialogs that
// come up in the next second.
int FileDialogsAfterCtrlQ(test::CAppHarness& app)
{
  int fileDialogs = 0;
  app.OnDialog([&](QDialog& dialog) {
    // Each dialog is rejected, but only a QFileDialog counts, so a message box that opens instead
    // leaves the count at 0.
    if (qobject_cast<QFileDialog*>(&dialog))
      ++fileDialogs;
    dialog.reject();
    return dialog.result();
  });
  CMainFrame* frame = app.Frame();
  frame->show();
  frame->raise();
  frame->activateWindow();
  EXPECT_TRUE(test::CAppHarness::WaitExposed(frame));
  const QString window = QString::number(frame->winId());
  // With --sync xdotool waits for the focus to change; a key sent earlier could reach another
  // window.
  EXPECT_TRUE(Xdotool({"windowfocus", "--sync", window}));
  test::CAppHarness::ProcessEvents();
  // The second form runs only when the first one fails, so a successful key press is not sent
  // twice.
  EXPECT_TRUE(Xdotool({"key", "--window", window, "ctrl+q"}) || Xdotool({"key", "ctrl+q"}));
  QElapsedTimer timer;
  timer.start();
  // Ends as soon as a dialog was counted, or after 3000 ms with the count still at 0.
  while (fileDialogs == 0 && timer.elapsed() < 3000)
    test::CAppHarness::ProcessEvents();
  // The handler refers to the local counter, so it has to be replaced before this function
  // returns.
  app.OnDialog({});
  return fileDialogs;
}

// A 16 by 16 tile whose colour changes every 8 pixels both ways: (0,0) is red, (8,0) blue, (8,8)
// red again. A plain tile would pass the repeat check below wherever it was drawn.
QImage Quadrants()
{
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      image.setPixelColor(x, y, (x < 8) == (y < 8) ? QColor(255, 0, 0) : QColor(0, 0, 255));
  return image;
}

} // namespace

TEST(OptionsOnX, OpenReboundToCtrlQOpensTheFileDialogFromTypedKeysAlsoAfterARestart)
{
  if (!OnX())
    GTEST_SKIP() << "needs an X server (tools/run-tests starts Xvfb)";
  test::CAppHarness app;
  // Written before the start, so that the binding is there when the program comes up; 81 is the
  // character code of Q.
  app.WriteText("quorvane.keys", "[Open]\nKey=81\nControl=1\nShift=0\nAlt=0\n");
  ASSERT_TRUE(app.Start({}, test::MakeTestTemplate));
  EXPECT_EQ(FileDialogsAfterCtrlQ(app), 1);
  ASSERT_TRUE(app.Restart({}, test::MakeTestTemplate));
  EXPECT_EQ(FileDialogsAfterCtrlQ(app), 1);
}

TEST(OptionsOnX, ASkinPictureTilesTheWorkspaceAndResetGivesGrey)
{
  if (!OnX())
    GTEST_SKIP() << "needs an X server (tools/run-tests starts Xvfb)";
  test::CAppHarness app;
  ASSERT_TRUE(app.Start());
  // The skin: default colours and a BMP block written by Qt.
  CSkinSettings skin;
  ASSERT_TRUE(skin.WriteSkin(app.File("tiles.skin")));
  std::vector<uint8_t> bytes = test::ReadFile(app.File("tiles.skin"));
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(Quadrants().save(&buffer, "BMP"));
  test::Bytes block;
  block.Id("BMP ").U32(static_cast<uint32_t>(bmp.size()));
  bytes.insert(bytes.end(), block.Data().begin(), block.Data().end());
  bytes.insert(bytes.end(), bmp.begin(), bmp.end());
  ASSERT_TRUE(test::WriteFile(app.File("tiles.skin"), bytes));
  app.OnDialog([&](QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    files->selectFile(QString::fromStdString(app.File("tiles.skin")));
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the cast
    // still runs the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
    return files->result();
  });
  ASSERT_TRUE(app.Trigger(ID_SKIN_LOAD));

  CMainFrame* frame = app.Frame();
  frame->setGeometry(0, 0, 900, 640);
  ASSERT_TRUE(test::CAppHarness::WaitExposed(frame));
  auto grab = [&] {
    test::CAppHarness::ProcessEvents();
    frame->repaint();
    test::CAppHarness::ProcessEvents();
    QWidget* viewport = frame->GetMdiArea()->viewport();
    return frame->windowHandle()->screen()->grabWindow(viewport->winId()).toImage();
  };
  const QImage shot = grab();
  ASSERT_FALSE(shot.isNull());
  // Saved before the checks, so the picture is on disk even when one of them fails.
  shot.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/quorvane-skin-workspace.png"));
  ASSERT_GE(shot.width(), 64);
  ASSERT_GE(shot.height(), 64);
  // The picture repeats in both directions: every pixel equals the one a
  // tile to the right and a tile below, and both colours are there.
  int red = 0, blue = 0;
  for (int y = 0; y + 16 < 64; ++y)
    for (int x = 0; x + 16 < 64; ++x) {
      const QColor c = shot.pixelColor(x, y);
      ASSERT_EQ(c, shot.pixelColor(x + 16, y)) << x << "," << y;
      ASSERT_EQ(c, shot.pixelColor(x, y + 16)) << x << "," << y;
      red += c == QColor(255, 0, 0);
      blue += c == QColor(0, 0, 255);
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);

  ASSERT_TRUE(app.Trigger(ID_SKIN_RESET));
  const QImage plain = grab();
  EXPECT_EQ(plain.pixelColor(10, 10), QColor(150, 150, 150));
  EXPECT_EQ(plain.pixelColor(plain.width() / 2, plain.height() / 2), QColor(150, 150, 150));
}
