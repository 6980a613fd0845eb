/*
 * Opens the 3D spectrum window on a real display, drives it with menu commands and judges the
 * result by counting colours in grabbed frames. It needs a QApplication and a working OpenGL
 * context. The steps build on each other: the colour picture is the reference for immediate mode,
 * and the zoom checks continue from the distance left by the previous command.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>
#include <cmath>

#include "analysis/AnalysisLaunch.h"
#include "analysis/AnalysisWindows.h"
#include "analysis/FrequencyEditor3DFrm.h"
#include "framework/MessageBox.h"
#include "res/CommandIds.h"
#include "tests/analysis/DirectTransform.h"

namespace {

using analysis_test::MakeWave;

// Runs the event loop in slices of at most 50 ms until the native window is exposed, giving up
// after 5 seconds. The handle is null until the native window exists, hence the check on every
// pass.
bool WaitExposed(QWidget* widget)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QWindow* handle = widget->window()->windowHandle();
    if (handle && handle->isExposed()) return true;
  }
  return false;
}

struct Counts {
  int white = 0, blue = 0, red = 0, green = 0, other = 0;
};

Counts CountColours(const QImage& image)
{
  Counts c;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.red() > 250 && p.green() > 250 && p.blue() > 250) ++c.white;
      else if (p.blue() > 200 && p.red() < 40 && p.green() < 40) ++c.blue;
      else if (p.red() > 200 && p.green() < 60 && p.blue() < 40) ++c.red;
      // Green and other are counted apart from the chain above, so one pixel can count twice: pure
      // red adds to both red and other. The counts do not sum to the image size.
      if (p.green() > 100 && p.red() < 60 && p.blue() < 40) ++c.green;
      // Neither grey nor the axes' pure blue.
      if (!(p.red() == p.green() && p.green() == p.blue()) && p != QColor(0, 0, 255)) ++c.other;
    }
  }
  return c;
}

TEST(Spectrum3DWindow, DrawsTheSurfaceInColourAndGrey)
{
  // Answers message boxes at once, so that none waits for a user and stalls the run.
  SetMessageBoxHook([](const CMessageBoxRequest&) { return IDOK; });
  auto wave = MakeWave(44100, 1, [](int f, int) { return static_cast<float>(std::sin(2 * M_PI * 1000.0 * f / 44100)); });
  wave->SetFileName("sine.wav");
  // The QPointer turns null when the frame is destroyed, which the end of the test relies on.
  QPointer<C3DFrequencyEditorFrm> frame = analysiswindows::Open3DSpectrum(*wave, 0, 0);
  ASSERT_TRUE(frame) << "no OpenGL context under this display";
  EXPECT_EQ(frame->windowTitle(), "3D spectrum analysis for sine.wav between 0 to 44100");
  EXPECT_EQ(frame->GetStatusText(), "1:3.0");
  ASSERT_TRUE(WaitExposed(frame));
  C3DFrequencyEditorWnd* view = frame->GetView();
  // 256 slices leave 255 rows, each with the lower 256 of 512 bins.
  EXPECT_EQ(view->GetMesh().cellsPerSurface, 255 * 256);

  const QImage colour = view->grabFramebuffer();
  colour.save(QStringLiteral(QUORVANE_TEST_DATA_DIR "/spectrum3d-colour.png"));
  const Counts c = CountColours(colour);
  EXPECT_EQ(colour.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_GT(c.blue, 50);
  EXPECT_GT(c.red, 20);
  EXPECT_GT(c.green, 100);
  EXPECT_GT(c.other, 1000);

  // The arrays draw exactly the pixels strip-by-strip drawing does.
  view->SetImmediateMode(true);
  const QImage immediate = view->grabFramebuffer();
  view->SetImmediateMode(false);
  ASSERT_EQ(immediate.size(), colour.size());
  int differing = 0;
  for (int y = 0; y < colour.height(); ++y)
    for (int x = 0; x < colour.width(); ++x)
      if (colour.pixel(x, y) != immediate.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);

  EXPECT_TRUE(frame->ExecuteCommand(ID_3D_BLACK_WHITE));
  const QImage grey = view->grabFramebuffer();
  const Counts g = CountColours(grey);
  EXPECT_EQ(g.red, 0);
  EXPECT_GT(g.blue, 50);
  // Every pixel is grey or the axes' blue.
  EXPECT_EQ(g.other, 0);
  EXPECT_EQ(g.green, 0);

  EXPECT_TRUE(frame->ExecuteCommand(ID_3D_FARTHER));
  EXPECT_EQ(frame->GetStatusText(), "1:4.0");
  // Ten steps from 4.0 are more than enough to reach the lower limit of 1.0.
  for (int i = 0; i < 10; ++i) frame->ExecuteCommand(ID_3D_CLOSER);
  EXPECT_EQ(frame->GetStatusText(), "1:1.0");
  // Restore what the profile had for later runs.
  frame->ExecuteCommand(ID_3D_COLOR);

  // Closes the frame while the sound still exists; the frame must be gone on return, not at some
  // later event.
  analysiswindows::CloseWindowsOf(wave.get());
  EXPECT_TRUE(frame.isNull());
  SetMessageBoxHook({});
}

}  // namespace
