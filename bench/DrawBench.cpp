// Waveform redraw: CSampleEditor::Draw of the zoomed-out view of a 1-hour
// stereo sound at 44100 Hz into a 1600 x 600 image, the size of a large
// view. The goal is a full redraw under 16 ms, one frame of a 60 Hz screen.
// Prints the best and the median time of the paint alone, and of the paint
// after the display peaks were rebuilt (a scroll or zoom step), and of a
// zoomed-in paint at one pixel per frame for comparison.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kFrames = kRate * 3600;
constexpr int kWidth = 1600;
constexpr int kHeight = 600;
constexpr double kGoalMs = 16.0;

struct Timing {
  double best;
  double median;
};

Timing Measure(const std::function<void()>& run, int repeats)
{
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

void Report(const char* what, const Timing& t, bool goal)
{
  std::printf("%-44s best %7.3f ms   median %7.3f ms", what, t.best, t.median);
  if (goal)
    std::printf("   goal < %.0f ms: %s", kGoalMs, t.median < kGoalMs ? "met" : "MISSED");
  std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  CWave wave;
  if (!wave.Create(kRate, kChannels, 16, kFrames, 1)) {
    std::fprintf(stderr, "cannot allocate a 1-hour stereo sound\n");
    return 1;
  }
  // Music-like material: two sines under a slow swell, different per
  // channel; the sines turn by a rotating phasor, the swell per block.
  {
    const double w0 = 2 * M_PI * 220 / kRate;
    const double w1 = 2 * M_PI * 330 / kRate;
    double re0 = 1, im0 = 0, re1 = 1, im1 = 0;
    double swell = 0;
    const double c0 = std::cos(w0), s0 = std::sin(w0), c1 = std::cos(w1), s1 = std::sin(w1);
    for (int64_t f = 0; f < kFrames; ++f) {
      if (f % 4096 == 0) {
        // Renormalise the phasors against rounding drift.
        const double n0 = std::hypot(re0, im0), n1 = std::hypot(re1, im1);
        re0 /= n0, im0 /= n0, re1 /= n1, im1 /= n1;
        swell = 0.5 + 0.45 * std::sin(2 * M_PI * static_cast<double>(f) / kRate / 37.0);
      }
      wave.m_pSamples[f * 2] = static_cast<float>(swell * im0);
      wave.m_pSamples[f * 2 + 1] = static_cast<float>(swell * 0.8 * im1);
      const double r0 = re0 * c0 - im0 * s0, r1 = re1 * c1 - im1 * s1;
      im0 = re0 * s0 + im0 * c0;
      im1 = re1 * s1 + im1 * c1;
      re0 = r0;
      re1 = r1;
    }
  }
  wave.m_Markers.Add(kFrames / 3, "Verse");
  wave.m_Markers.Add(2 * (kFrames / 3), "Chorus");
  wave.m_Loops.SetSingleLoop(kFrames / 4, kFrames / 2);

  CSkinSettings skin;
  CSampleEditor editor;
  editor.SetWave(&wave);
  editor.SetSkin(&skin);
  editor.SetClientRect({0, 0, kWidth, kHeight});
  editor.UpdatePeakCache();
  // The fit zoom: the smallest power of two that shows the whole sound.
  int zoom = 1;
  while (static_cast<int64_t>(zoom) * kWidth < kFrames)
    zoom *= 2;
  editor.m_nZoom = zoom;
  editor.m_nSelStart = kFrames / 5;
  editor.m_nSelStop = kFrames / 5 * 2;
  editor.UpdateDisplayPeaks();

  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  const auto paint = [&] {
    editor.m_bRedraw = 1;
    editor.Draw(painter);
  };
  paint(); // first touch of the image and the glyph cache

  std::printf("1-hour stereo sound, %d frames, view %d x %d, zoom %d frames per column\n", kFrames, kWidth,
              kHeight, zoom);
  Report("Draw, zoomed out", Measure(paint, 200), true);
  Report("UpdateDisplayPeaks + Draw, zoomed out",
         Measure(
             [&] {
               editor.UpdateDisplayPeaks();
               paint();
             },
             100),
         true);
  editor.m_nZoom = -1;
  editor.m_nFirstFrame = kFrames / 2;
  editor.UpdateDisplayPeaks();
  Report("Draw, zoomed in (1 pixel per frame)", Measure(paint, 100), false);
  return 0;
}
