// Markers, loops and envelopes at scale. Figures, not a test:
//   1. A 1-hour stereo 16-bit sound with 10,000 markers and 1,000 envelope
//      points per channel: save and load (WAV) against the same sound
//      without them (goal at most 1.05 x), and a full zoomed-out redraw
//      (goal at most 1.5 x). Three runs on the shared build machine gave,
//      for the redraw: with the markers alone 0.9-1.6 x (93-131 x while
//      every marker's line and label were drawn in turn), with the envelope
//      as well 3.3-4.7 x, the envelope alone 2.8-4.4 x. With the envelope
//      kept as a layer between paints of an unchanged view: the envelope
//      alone 1.2-1.5 x, markers and envelope 1.6-2.9 x (the plain redraw
//      itself ran 3.4-6.0 ms); with the view scrolled at each paint, so that
//      the layer is painted afresh every time, the envelope alone 3.8-7.9 x.
//   2. Paste and mix of a 1-second stereo clipboard at 1,000 markers of a
//      10-minute stereo sound against a plain loop adding the same samples
//      at the same offsets (goal at most 1.5 x), and the write of its
//      whole-sound undo record against write(2) of the same bytes into the
//      same folder (goal at most 1.2 x).
// Usage: bench_markers [FOLDER] (default: the current folder).

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "document/UndoManager.h"
#include "wave/Wave.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

double MedianMs(const std::function<void()>& run, int repeats)
{
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Report(const char* what, double plain, double with, double goal)
{
  const double ratio = with / plain;
  std::printf("%-46s %9.2f ms  against %9.2f ms  = %5.3f x   goal <= %.2f x: %s\n", what, with, plain, ratio,
              goal, ratio <= goal ? "met" : "MISSED");
}

bool Fill(CWave& wave, int frames)
{
  if (!wave.Create(kRate, kChannels, 16, frames, 1))
    return false;
  for (int64_t f = 0; f < frames; ++f) {
    wave.m_pSamples[f * 2] = static_cast<float>(0.5 * std::sin(f * 0.0627));
    wave.m_pSamples[f * 2 + 1] = static_cast<float>(0.4 * std::sin(f * 0.0941));
  }
  return true;
}

void AddMarkersAndEnvelope(CWave& wave)
{
  const int frames = wave.GetFrameCount();
  for (int i = 0; i < 10000; ++i)
    wave.m_Markers.AddAt(static_cast<int>(static_cast<int64_t>(frames) * i / 10000));
  CVolumeAutomation& automation = wave.m_Automation;
  automation.SetLength(frames);
  for (int c = 0; c < kChannels; ++c) {
    automation.AddChannel();
    for (int p = 1; p < 999; ++p)
      automation.InsertPoint(static_cast<int>(static_cast<int64_t>(frames) * p / 999), (p % 7) / 7.0f, c,
                             p % 4);
  }
  wave.m_Loops.SetSingleLoop(frames / 4, frames / 2);
}

double SaveMs(CWave& wave, const std::string& path)
{
  return MedianMs([&] { wave.WriteWav(path.c_str()); }, 3);
}

double LoadMs(const std::string& path)
{
  return MedianMs(
      [&] {
        CWave loaded;
        loaded.ReadWav(path.c_str());
      },
      3);
}

// scroll: every paint one column further, so that nothing kept from the
// paint before can be used as it was (the envelope's layer is painted
// afresh each time).
double RedrawMs(CWave& wave, bool scroll = false)
{
  CSkinSettings skin;
  CSampleEditor editor;
  editor.SetWave(&wave);
  editor.SetSkin(&skin);
  editor.SetClientRect({0, 0, 1600, 600});
  editor.UpdatePeakCache();
  editor.m_nZoom = editor.GetFitZoom();
  editor.UpdateDisplayPeaks();
  QImage image(1600, 600, QImage::Format_RGB32);
  QPainter painter(&image);
  const auto paint = [&] {
    if (scroll) {
      editor.m_nFirstFrame = editor.m_nFirstFrame == 0 ? editor.m_nZoom : 0;
      editor.UpdateDisplayPeaks();
    }
    editor.m_bRedraw = 1;
    editor.Draw(painter);
  };
  paint();
  return MedianMs(paint, 15);
}

double WriteMs(const std::string& path, const void* data, size_t bytes)
{
  return MedianMs(
      [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const char* p = static_cast<const char*>(data);
        size_t left = bytes;
        while (fd >= 0 && left > 0) {
          const ssize_t n = ::write(fd, p, left);
          if (n <= 0)
            break;
          p += n;
          left -= static_cast<size_t>(n);
        }
        if (fd >= 0)
          ::close(fd);
      },
      3);
}

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string folder = argc > 1 ? argv[1] : ".";

  // 1. An hour with and without markers and envelope.
  {
    CWave wave;
    if (!Fill(wave, kRate * 3600)) {
      std::fprintf(stderr, "cannot allocate a 1-hour stereo sound\n");
      return 1;
    }
    const std::string plainPath = folder + "/bench-markers-plain.wav";
    const std::string markedPath = folder + "/bench-markers-marked.wav";
    const double savePlain = SaveMs(wave, plainPath);
    const double loadPlain = LoadMs(plainPath);
    const double drawPlain = RedrawMs(wave);
    const double drawPlainScrolled = RedrawMs(wave, true);
    AddMarkersAndEnvelope(wave);
    // Where the redraw's time goes: the markers alone, the envelope alone.
    CVolumeAutomation envelope;
    wave.m_Automation.Swap(envelope);
    const double drawMarkersOnly = RedrawMs(wave);
    wave.m_Automation.Swap(envelope);
    CMarkerList markers;
    wave.m_Markers.Swap(markers);
    const double drawEnvelopeOnly = RedrawMs(wave);
    const double drawEnvelopeScrolled = RedrawMs(wave, true);
    wave.m_Markers.Swap(markers);
    const double saveMarked = SaveMs(wave, markedPath);
    const double loadMarked = LoadMs(markedPath);
    const double drawMarked = RedrawMs(wave);
    Report("save, 10000 markers + 1000 points/channel", savePlain, saveMarked, 1.05);
    Report("load, 10000 markers + 1000 points/channel", loadPlain, loadMarked, 1.05);
    Report("zoomed-out redraw, markers and envelope", drawPlain, drawMarked, 1.5);
    Report("  of which the 10000 markers alone", drawPlain, drawMarkersOnly, 1.5);
    Report("  of which the envelope alone", drawPlain, drawEnvelopeOnly, 1.5);
    Report("  the envelope alone, scrolled at each paint", drawPlainScrolled, drawEnvelopeScrolled, 1.5);
    std::filesystem::remove(plainPath);
    std::filesystem::remove(markedPath);
  }

  // 2. Paste and mix at 1,000 markers, and its undo record.
  {
    CWave wave;
    CWave clipboard;
    const int frames = kRate * 600;
    if (!Fill(wave, frames) || !Fill(clipboard, kRate)) {
      std::fprintf(stderr, "cannot allocate the sounds\n");
      return 1;
    }
    std::vector<int> positions;
    for (int i = 0; i < 1000; ++i)
      positions.push_back(static_cast<int>(static_cast<int64_t>(frames - kRate - 1) * i / 1000));
    for (int p : positions)
      wave.m_Markers.AddAt(p);
    const size_t clipSamples = static_cast<size_t>(clipboard.GetSampleCount());
    const double plain = MedianMs(
        [&] {
          for (int p : positions) {
            float* to = wave.m_pSamples + static_cast<size_t>(p) * kChannels;
            for (size_t i = 0; i < clipSamples; ++i)
              to[i] += clipboard.m_pSamples[i];
          }
        },
        5);
    const double mixed = MedianMs([&] { wave.MixPasteAtMarkers(clipboard, 1.0f); }, 5);
    Report("paste and mix at 1000 markers, 1 s stereo", plain, mixed, 1.5);

    CSampleEditor editor;
    editor.SetWave(&wave);
    CUndoManager undo;
    undo.Attach(&wave, &editor, &clipboard);
    undo.SetTempFolder(folder);
    const size_t bytes = static_cast<size_t>(wave.GetSampleCount()) * sizeof(float);
    const std::string rawPath = folder + "/bench-markers-write.raw";
    const double written = WriteMs(rawPath, wave.m_pSamples, bytes);
    const double record = MedianMs(
        [&] {
          undo.PushUndo(CUndoManager::kWholeDataAndFormat);
          undo.Clear();
        },
        3);
    Report("its whole-sound undo record", written, record, 1.2);
    std::filesystem::remove(rawPath);
  }
  return 0;
}
