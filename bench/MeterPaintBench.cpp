// The level meter's paint: how long one paint of CVuMeterBar takes (peaks
// consumed, clip, bars, hold lines, scale, copy to the target) at the size
// of a docked bar, against its share of the 70 ms timer (goal: at most
// 2 ms). The first paint, which also builds the gradient, is shown apart.
// Median and worst of 500 paints, on Qt's offscreen platform.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/VuMeterBar.h"

namespace {

double PaintMs(CVuMeterBar& bar, QImage& target)
{
  QPainter painter(&target);
  const auto start = std::chrono::steady_clock::now();
  bar.Paint(painter);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  for (const int height : {400, 1000}) {
    CVuMeterBar bar;
    if (!bar.Create(nullptr, CVuMeterBar::kTemplateId))
      return 1;
    std::array<std::atomic<float>, 16> peaks{};
    bar.SetLevels(peaks.data());
    bar.GetMeterWidget()->resize(bar.GetMeter().GetThickness(), height);
    QImage target(bar.GetMeterWidget()->size(), QImage::Format_RGB32);
    peaks[0] = 0.8f;
    peaks[1] = 0.3f;
    const double first = PaintMs(bar, target);
    std::vector<double> times;
    for (int i = 0; i < 500; ++i) {
      peaks[0] = 0.2f + 0.0015f * static_cast<float>(i);
      peaks[1] = 1.0f - 0.0015f * static_cast<float>(i);
      times.push_back(PaintMs(bar, target));
    }
    std::sort(times.begin(), times.end());
    std::printf("meter %dx%d: first paint %.3f ms, median %.3f ms, worst %.3f ms (goal <= 2 ms of 70)\n",
                bar.GetMeter().GetThickness(), height, first, times[times.size() / 2], times.back());
  }
  return 0;
}
