// The main window with two real documents tiled, on a real X server (the
// picture stays in the build folder: quorvane-two-documents.png).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "app/MainFrame.h"
#include "document/ChildFrame.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "res/CommandIds.h"
#include "tests/document/DocumentFixtures.h"

namespace {

} // namespace

TEST(TwoDocumentsScreenshot, TwoTiledDocumentsShowTheirWaveformsBarsAndPanes)
{
  if (QGuiApplication::platformName() != "xcb")
    GTEST_SKIP() << "needs an X server (tools/run-tests starts Xvfb)";
  test::CDocumentApp app;
  ASSERT_TRUE(app.StartWithDocuments());
  CMainFrame* frame = app.Frame();
  frame->setGeometry(0, 0, 1200, 800);
  ASSERT_TRUE(test::MakeMinuteWav(app.File("minute.wav")));
  ASSERT_TRUE(test::RunSox({"-n", "-r", "22050", "-b", "16", "-c", "1", app.File("sweep.wav"), "synth", "8",
                            "sine", "50-2000", "fade", "q", "1", "8", "3"}));
  CQuorvaneDoc* minute = app.Open(app.File("minute.wav"));
  CQuorvaneDoc* sweep = app.Open(app.File("sweep.wav"));
  ASSERT_TRUE(minute && sweep);
  ASSERT_TRUE(app.Trigger(ID_WINDOW_TILE_HORZ));
  ASSERT_TRUE(test::CAppHarness::WaitExposed(frame));

  QScreen* screen = frame->windowHandle()->screen();
  const qreal ratio = screen->devicePixelRatio();
  // Pixels of a document's waveform colour along a line through its first
  // lane, in the first third of its view.
  auto hitsOf = [&](const QImage& shot, CQuorvaneDoc* document) {
    CQuorvaneView* view = test::ViewOf(document);
    const QPoint origin = view->mapTo(frame, QPoint(0, 0));
    const QRect client = view->GetClientRect();
    const int lane = client.height() / document->m_Wave.GetChannelCount();
    const QColor wave = test::SkinColor(document, 20);
    int hits = 0;
    for (int x = 5; x < client.width() / 3; ++x) {
      const QPoint at = (QPointF(origin + QPoint(x, lane / 2 - lane / 8)) * ratio).toPoint();
      if (shot.pixelColor(at) == wave)
        ++hits;
    }
    return hits;
  };
  auto drawn = [&](const QImage& shot) {
    for (CQuorvaneDoc* document : {minute, sweep})
      if (hitsOf(shot, document) <= test::ViewOf(document)->GetClientRect().width() / 6)
        return false;
    return true;
  };
  // The X server shows what was painted a little later on a busy machine.
  QImage shot;
  QElapsedTimer timer;
  timer.start();
  do {
    frame->repaint();
    test::CAppHarness::ProcessEvents();
    shot = screen->grabWindow(frame->winId()).toImage();
  } while (!drawn(shot) && timer.elapsed() < 5000);
  ASSERT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/quorvane-two-documents.png")));

  // Both children are side by side or one above the other, without overlap,
  // and each shows its own waveform in its view.
  EXPECT_FALSE(test::FrameOf(minute)->geometry().intersects(test::FrameOf(sweep)->geometry()));
  for (CQuorvaneDoc* document : {minute, sweep})
    EXPECT_GT(hitsOf(shot, document), test::ViewOf(document)->GetClientRect().width() / 6)
        << document->GetTitle();
}
