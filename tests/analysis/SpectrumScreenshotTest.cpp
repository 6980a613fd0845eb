// The spectrum window on a real X server, on a sox-made stereo file of
// 1 kHz and 3 kHz sines (the picture stays in the build folder:
// quorvane-spectrum.png).

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "analysis/FrequencyEditorFrm.h"
#include "analysis/FrequencyEditorView.h"
#include "app/MainFrame.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

TEST(SpectrumScreenshot, TheRecordsColourStandsAtTheSinesColumnsOverTheGrid)
{
  if (QGuiApplication::platformName() != "xcb")
    GTEST_SKIP() << "needs an X server (tools/run-tests starts Xvfb)";
  test::CDocumentApp app;
  ASSERT_TRUE(app.StartWithDocuments());
  const std::string path = app.File("t.wav");
  ASSERT_TRUE(
      test::RunSox({"-n", "-r", "44100", "-b", "16", "-c", "2", path, "synth", "3", "sine", "1000", "sine", "3000"}));
  ASSERT_NE(app.Open(path), nullptr);
  ASSERT_TRUE(app.Trigger(ID_TOOLS_SPECTRUM));
  CFrequencyEditorFrm* frame = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<CFrequencyEditorFrm*>(w))
      frame = f;
  ASSERT_NE(frame, nullptr);
  frame->setGeometry(0, 0, 1040, 640);
  ASSERT_TRUE(test::CAppHarness::WaitExposed(frame));
  CFrequencyEditorView* view = frame->GetView();

  QScreen* screen = frame->windowHandle()->screen();
  const qreal ratio = screen->devicePixelRatio();
  const QPoint origin = view->mapTo(frame, QPoint(0, 0));
  // Pixels of the record's colour in a 3-pixel column at f, over a lane.
  auto hits = [&](const QImage& shot, double f, int lane) {
    const int lanes = view->GetClientBottom() - 20;
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
      for (int y = lane * lanes / 2; y < (lane + 1) * lanes / 2; ++y) {
        const QPoint at = (QPointF(origin + QPoint(view->FreqToX(f) + dx, y)) * ratio).toPoint();
        n += shot.pixelColor(at) == QColor(150, 0, 0);
      }
    return n;
  };
  QImage shot;
  QElapsedTimer timer;
  timer.start();
  do {
    frame->repaint();
    test::CAppHarness::ProcessEvents();
    shot = screen->grabWindow(frame->winId()).toImage();
  } while ((hits(shot, 1000.0, 0) == 0 || hits(shot, 3000.0, 1) == 0) && timer.elapsed() < 5000);
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/quorvane-spectrum.png")));
  // The left lane's peak at 1 kHz, the right lane's at 3 kHz: each column
  // rises far up its lane.
  const int lane = (view->GetClientBottom() - 20) / 2;
  EXPECT_GT(hits(shot, 1000.0, 0), lane / 2);
  EXPECT_GT(hits(shot, 3000.0, 1), lane / 2);
  // The grid's -10 dB line of the left lane and a decade line at 100 Hz.
  const int y10 = static_cast<int>(lane * 2 / 150.0 / 2 * 10.0);
  const QPoint line = (QPointF(origin + QPoint(view->GetClientRight() - 5, y10)) * ratio).toPoint();
  EXPECT_EQ(shot.pixelColor(line), QColor(180, 180, 180));
  const QPoint decade = (QPointF(origin + QPoint(view->FreqToX(100.0), lane + 5)) * ratio).toPoint();
  EXPECT_EQ(shot.pixelColor(decade), QColor(180, 180, 180));
}
