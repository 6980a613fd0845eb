// The 3D spectrum window's frame time, from update() to frameSwapped, at
// 640 x 480 on whatever OpenGL the display offers (llvmpipe under Xvfb in
// CI): the default surface (256 slices of a 512-point FFT, 65,280 cells)
// and a small one of about 8,000 cells, drawn as vertex arrays and strip by
// strip. Goals: 50 ms at the defaults, 16 ms at 8,000 cells.
// bench_spectrum3d_frame [frames]  (default 30); needs a display.
// Measured under Xvfb and llvmpipe on a loaded 15-core machine: defaults
// 48 ms median as arrays (73 ms strip by strip), 7,936 cells 9.9 ms.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/FrequencyEditor3DFrm.h"
#include "wave/Wave.h"

namespace {

// One frame: update() until the widget has swapped; its time in ms, or a
// negative value when no frame came within 5 s.
double TimeOneFrame(C3DFrequencyEditorWnd& view)
{
  QEventLoop loop;
  QObject::connect(&view, &QOpenGLWidget::frameSwapped, &loop, &QEventLoop::quit);
  QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
  QElapsedTimer timer;
  timer.start();
  view.update();
  const int failed = loop.exec();
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  return failed ? -1.0 : ms;
}

void Measure(C3DFrequencyEditorWnd& view, const char* what, int frames, double goalMs)
{
  std::vector<double> times;
  TimeOneFrame(view);  // the first frame uploads and compiles
  for (int i = 0; i < frames; ++i) {
    const double ms = TimeOneFrame(view);
    if (ms < 0) {
      std::printf("%-44s no frame came\n", what);
      return;
    }
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  std::printf("%-44s cells %6d  median %7.2f ms  mean %7.2f ms  worst %7.2f ms  goal %4.0f ms\n", what,
              view.GetMesh().cellsPerSurface, times[times.size() / 2], sum / static_cast<double>(times.size()),
              times.back(), goalMs);
}

}  // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  if (!C3DFrequencyEditorWnd::CanCreateContext()) {
    std::fprintf(stderr, "no OpenGL context on this display\n");
    return 1;
  }
  const int rate = 44100;
  CWave wave;
  if (!wave.Create(rate, 1, 32, 10 * rate, 3))
    return 1;
  for (int f = 0; f < 10 * rate; ++f) {
    const double sweep = 200.0 + 1800.0 * f / (10.0 * rate);
    wave.SetSample(f, 0, static_cast<float>(0.5 * std::sin(2 * M_PI * sweep * f / rate)));
  }

  struct Size {
    const char* name;
    int slices;
    double goal;
  };
  // 32 slices of 512 points give 31 x 256 = 7,936 cells.
  for (const Size& size : {Size{"defaults", 256, 50.0}, Size{"about 8,000 cells", 32, 16.0}}) {
    C3DFrequencyEditorWnd view;
    view.resize(640, 480);
    view.GetEngine().m_nSlices = size.slices;
    view.GetEngine().m_nFftSize = 512;
    view.SetSource(&wave, 0, 0);
    view.ComputeSpectra();
    view.show();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 5000 && !(view.windowHandle() && view.windowHandle()->isExposed()))
      QApplication::processEvents(QEventLoop::AllEvents, 50);

    char label[96];
    std::snprintf(label, sizeof label, "%s, vertex arrays", size.name);
    Measure(view, label, frames, size.goal);
    view.SetImmediateMode(true);
    std::snprintf(label, sizeof label, "%s, strip by strip", size.name);
    Measure(view, label, frames, size.goal);
  }
  return 0;
}
