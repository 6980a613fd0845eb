// Live analysis speed.
//
// 1. Process of the four analysis bars (scope, spectrum, RMS, panning) per
//    block of 256 stereo frames at 48 kHz, as the 20 ms timer runs them
//    over the analysis ring: on generated blocks, then on the blocks a
//    JACK dummy server (48 kHz, 256 frames) plays through the JACK driver;
//    and the render routine's own share, the pushes into the analysis ring
//    and the output tap, on the fake driver. Goals: mean below 1 % of the
//    block time (5.33 ms), the worst block (a spectrum refresh) below 5 %.
// 2. Picture time of each bar at its size and each oscilloscope display at
//    400 × 200 (the stereo sonogram at 400 × 512) from a 4096-frame stereo
//    block of sine and noise. Goal: 16 ms each (60 pictures a second). The
//    panning fan (4096 lines) is also timed through QPainter::drawLine,
//    the way the lines are not drawn.
//
// bench_live [seconds of audio for 1]   (default 60; at most 20 on JACK)

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "bench/BenchPlaybackDoc.h"
#include "analysis/AnalyzerBarWnd.h"
#include "analysis/AnalyzerBars.h"
#include "analysis/LiveRaster.h"
#include "analysis/OscilloscopeDisplays.h"
#include "engine/AudioOutput.h"
#include "engine/FakeDriver.h"
#include "engine/PlaybackDocument.h"
#include "engine/Transport.h"
#include "engine/TransportState.h"
#include "platform/BlockRing.h"
#include "tests/support/JackServer.h"
#include "wave/Wave.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts through a double count of milliseconds, so that times far below 1 ms keep their
// fraction instead of being cut to whole ticks.
double Ms(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

// The best of a few runs, in milliseconds.
double Time(const std::function<void()>& run, int runs = 15)
{
  // Starts above every plausible time, so the first run replaces it. Taking the minimum leaves out
  // runs stretched by cold caches or by the scheduler.
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, Ms(Clock::now() - start));
  }
  return best;
}

// A 1 kHz sine at half scale on the left, noise on the right.
void Fill(std::vector<float>& left, std::vector<float>& right, int rate, long long first)
{
  // Static, so the noise goes on from call to call and successive blocks differ, while the fixed
  // seed gives each program run the same sequence.
  static std::mt19937 random(3);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  for (size_t i = 0; i < left.size(); ++i) {
    // The phase comes from the absolute frame, first + i, to keep the sine continuous across
    // blocks. At 48 kHz a period is 48 frames and a block of 256 holds 5 periods and 16 frames, so
    // restarting at 0 would make a jump at every block edge.
    left[i] =
        static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 1000.0 *
                                          static_cast<double>(first + static_cast<long long>(i)) / rate));
    right[i] = noise(random);
  }
}

// Times the four bars together on each block, so mean and worst are for their sum, not for one
// bar. The second half calls Render directly, with and without the rings, and takes the difference
// as the cost of the pushes.
void ProcessBench(double seconds)
{
  constexpr int kRate = 48000, kFrames = 256;
  // 1000 * 256 / 48000 = 5.33 ms, which puts the goals at about 0.053 ms for the mean and 0.267 ms
  // for the worst block.
  const double blockMs = 1000.0 * kFrames / kRate;
  std::vector<std::unique_ptr<CAnalyzerBar>> bars;
  bars.push_back(std::make_unique<CScopeBar>());
  bars.push_back(std::make_unique<CSpectrumBar>());
  bars.push_back(std::make_unique<CRmsBar>());
  bars.push_back(std::make_unique<CPanningBar>());
  for (auto& bar : bars)
    bar->SetSampleRate(kRate);
  std::vector<float> left(kFrames), right(kFrames);
  // These pointers stay valid through the loop because Fill overwrites the vectors in place and
  // never resizes them.
  const float* block[] = {left.data(), right.data()};
  // 60 seconds give 60 * 48000 / 256 = 11250 blocks; a last partial block is dropped.
  const long long blocks = static_cast<long long>(seconds * kRate / kFrames);
  double total = 0, worst = 0;
  for (long long n = 0; n < blocks; ++n) {
    // Made before the clock starts, as the sines and random numbers would otherwise count as
    // analysis time.
    Fill(left, right, kRate, n * kFrames);
    const auto start = Clock::now();
    for (auto& bar : bars)
      bar->Process(block, kFrames, 2);
    const double ms = Ms(Clock::now() - start);
    total += ms;
    worst = std::max(worst, ms);
  }
  const double mean = total / static_cast<double>(blocks);
  std::printf("bars Process, %lld blocks of %d frames at %d Hz (block %.2f ms):\n", blocks, kFrames, kRate,
              blockMs);
  std::printf("  mean %.4f ms (%.3f %% of the block, goal < 1 %%)  %s\n", mean, 100 * mean / blockMs,
              mean < 0.01 * blockMs ? "ok" : "MISSED");
  std::printf("  worst %.4f ms (%.3f %%, goal < 5 %%)  %s\n", worst, 100 * worst / blockMs,
              worst < 0.05 * blockMs ? "ok" : "MISSED");

  // The render routine's share on the driver's thread: two ring pushes.
  CTransportState state;
  auto driver = std::make_unique<CFakeDriver>(2);
  // The callback gets a null context because the transport does not exist yet. The output is not
  // started here; the loop below calls Render itself.
  auto output =
      std::make_unique<CAudioOutput>(&CTransport::RenderCallback, nullptr, std::move(driver), nullptr);
  CTransport transport(state, output.get());
  CBlockRing analysis(16, 16, 4096), tap(16, 16, 4096);
  std::vector<float*> buffers(16);
  auto render = [&](bool rings) {
    // Null detaches the ring, which gives the baseline run without pushes.
    transport.SetAnalysisRing(rings ? &analysis : nullptr);
    transport.SetOutputTap(rings ? &tap : nullptr);
    double sum = 0;
    for (int n = 0; n < 20000; ++n) {
      const auto start = Clock::now();
      transport.Render(buffers.data(), kFrames, 2);
      sum += Ms(Clock::now() - start);
      CBlockRing::Block b;
      // Both rings are emptied after each block, outside the timed span, so that every push meets
      // a ring with room and its full cost is measured.
      while (analysis.Front(b))
        analysis.Pop();
      while (tap.Front(b))
        tap.Pop();
    }
    return sum / 20000;
  };
  // The baseline runs first, then the run with rings. Both are means of 20000 calls, so a small
  // difference can drown in timer noise and even come out negative.
  const double without = render(false), with = render(true);
  std::printf("render routine per %d-frame block: %.5f ms without the rings, %.5f ms with both (+%.4f %% of "
              "the block)\n",
              kFrames, without, with, 100 * (with - without) / blockMs);
}

// A document holding the sine and noise of Fill, for the transport to play on JACK.
class ToneDoc : public CBenchPlaybackDoc {
public:
  explicit ToneDoc(int seconds)
  {
    m_Wave.Create(48000, 2, 16, 48000 * seconds, 1);
    // The length is read back from the wave, so Create has to come first.
    std::vector<float> left(static_cast<size_t>(m_Wave.GetFrameCount())), right(left.size());
    Fill(left, right, 48000, 0);
    for (size_t i = 0; i < left.size(); ++i) {
      // The wave is interleaved: frame i has its left sample at 2 * i and its right one at 2 * i +
      // 1.
      m_Wave.m_pSamples[2 * i] = left[i];
      m_Wave.m_pSamples[2 * i + 1] = right[i];
    }
  }
};

// The bars fed from the analysis ring while the JACK driver plays.
void JackProcessBench(double seconds)
{
  // Declared first and so destroyed last: the output, declared further down, is gone before the
  // server, the document and the transport it uses.
  test::JackServer server;
  if (!server.Start()) {
    std::printf("bars Process on JACK: no JACK dummy server, skipped\n");
    return;
  }
  server.MakeDefault();
  // Two seconds more than the measurement, rounded up (2.5 s gives 5 s), so that the sound does
  // not run out while blocks are being counted.
  const int length = static_cast<int>(std::ceil(seconds)) + 2;
  ToneDoc doc(length);
  CTransportState state;
  // Transport and output refer to each other, so the transport starts without an output and
  // receives it once that is built.
  CTransport transport(state, nullptr);
  CAudioOutput output(&CTransport::RenderCallback, &transport);
  transport.SetOutput(&output);
  // Sized by the bars' own limits, so a block that fits the ring also fits Process and the
  // channels array below.
  CBlockRing ring(16, CAnalyzerBar::kMaxChannels, CAnalyzerBar::kMaxFrames);
  transport.SetAnalysisRing(&ring);
  output.SelectDriver(true);
  output.SetConfig(0, 256, 48000);
  // Document and playing flag are set before Start, so the first callback already finds something
  // to play.
  state.m_pPlayingDoc = &doc;
  state.m_bPlaying = true;
  if (!output.Start()) {
    std::printf("bars Process on JACK: the driver did not start (%s), skipped\n",
                output.GetLastError().c_str());
    return;
  }
  std::vector<std::unique_ptr<CAnalyzerBar>> bars;
  bars.push_back(std::make_unique<CScopeBar>());
  bars.push_back(std::make_unique<CSpectrumBar>());
  bars.push_back(std::make_unique<CRmsBar>());
  bars.push_back(std::make_unique<CPanningBar>());
  // The figures use the rate and block size the output reports after Start, which need not be the
  // 48000 and 256 asked for.
  const int rate = output.GetSampleRate(), frames = output.GetBufferSize();
  for (auto& bar : bars)
    bar->SetSampleRate(rate);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  double total = 0, worst = 0;
  long long blocks = 0;
  std::array<const float*, CAnalyzerBar::kMaxChannels> channels{};
  while (Clock::now() < end) {
    // At 5.33 ms a block, 20 ms bring three or four blocks per wake-up; the ring's 16 blocks cover
    // about 85 ms before a late wake-up loses any.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CBlockRing::Block b;
    while (ring.Front(b)) {
      // The bars read straight from the ring's block, hence Pop comes only after all four are done
      // with it.
      for (int c = 0; c < b.channels; ++c)
        channels[static_cast<size_t>(c)] = b.Channel(c);
      const auto start = Clock::now();
      for (auto& bar : bars)
        bar->Process(channels.data(), b.frames, b.channels);
      const double ms = Ms(Clock::now() - start);
      total += ms;
      worst = std::max(worst, ms);
      ++blocks;
      ring.Pop();
    }
  }
  // Playback stops before the ring is detached, so the driver's thread is no longer rendering when
  // the pointer changes.
  output.Stop();
  transport.SetAnalysisRing(nullptr);
  const double blockMs = 1000.0 * frames / rate;
  // Avoids dividing by zero when no block arrived.
  const double mean = blocks ? total / static_cast<double>(blocks) : 0;
  std::printf("bars Process on JACK, %lld blocks of %d frames at %d Hz (%llu dropped by the ring):\n", blocks,
              frames, rate, static_cast<unsigned long long>(ring.GetDropped()));
  std::printf("  mean %.4f ms (%.3f %% of the block, goal < 1 %%)  %s\n", mean, 100 * mean / blockMs,
              mean < 0.01 * blockMs ? "ok" : "MISSED");
  std::printf("  worst %.4f ms (%.3f %%, goal < 5 %%)  %s\n", worst, 100 * worst / blockMs,
              worst < 0.05 * blockMs ? "ok" : "MISSED");
}

void PictureBench()
{
  constexpr int kRate = 44100, kFrames = 4096;
  std::vector<float> left(kFrames), right(kFrames);
  Fill(left, right, kRate, 0);
  const float* block[] = {left.data(), right.data()};
  std::printf("pictures of a %d-frame stereo block (goal 16 ms):\n", kFrames);

  const char* names[] = {"scope bar", "spectrum bar", "RMS bar", "panning bar"};
  // Same order as names, since names[i] labels bars[i].
  std::vector<std::unique_ptr<CAnalyzerBar>> bars;
  bars.push_back(std::make_unique<CScopeBar>());
  bars.push_back(std::make_unique<CSpectrumBar>());
  bars.push_back(std::make_unique<CRmsBar>());
  bars.push_back(std::make_unique<CPanningBar>());
  for (size_t i = 0; i < bars.size(); ++i) {
    CAnalyzerBar& bar = *bars[i];
    bar.SetSampleRate(kRate);
    // Enough audio for every bar to refresh on this block.
    for (int n = 0; n < 6; ++n)
      bar.Process(block, kFrames, 2);
    QImage image(bar.GetWidth(), bar.GetHeight(), QImage::Format_RGB32);
    const double ms = Time([&] { CAnalyzerBarWnd::PaintBar(bar, image); });
    std::printf("  %-22s %3d x %3d  %7.3f ms  %s\n", names[i], bar.GetWidth(), bar.GetHeight(), ms,
                ms <= 16 ? "ok" : "MISSED");
  }

  OscilloscopeBlock source{left.data(), kFrames, 2, 0};
  std::vector<float> planar(2 * kFrames);
  std::copy(left.begin(), left.end(), planar.begin());
  std::copy(right.begin(), right.end(), planar.begin() + kFrames);
  // The block is described as planar: the right channel starts stride = 4096 samples after the
  // left one.
  source.samples = planar.data();
  source.stride = kFrames;
  struct Display {
    const char* name;
    unsigned command;
  };
  const Display displays[] = {{"oscilloscope sample", 32874},
                              {"oscilloscope panning", 32875},
                              {"oscilloscope FFT", 32876},
                              {"oscilloscope flower pan", 33014}};
  for (const Display& d : displays) {
    // A fresh state for each display, so nothing chosen or gathered for one carries over to the
    // next.
    COscilloscopeState state(true);
    state.OnCommand(static_cast<int>(d.command));
    QImage image(400, 200, QImage::Format_RGB32);
    // Each run covers the whole picture: clearing, computing the shapes and drawing them.
    const double ms = Time([&] {
      live::Fill(image, COscilloscopeState::kWhite);
      live::DrawPicture(image, state.Draw(&source, 400, 200));
    });
    std::printf("  %-22s 400 x 200  %7.3f ms  %s\n", d.name, ms, ms <= 16 ? "ok" : "MISSED");
  }
  {
    COscilloscopeState state(true);
    state.OnCommand(COscilloscopeState::kCmdSonogramColour);
    CSonogramImage sonogram;
    sonogram.Resize(400, 512);
    QImage image(400, 512, QImage::Format_RGB32);
    // Each run adds one column and then copies all 512 rows, as a live refresh would.
    const double ms = Time([&] {
      sonogram.AddColumn(state.SonogramColumn(&source, 400, 512));
      for (int y = 0; y < 512; ++y) {
        const uint32_t* from = sonogram.Row(y);
        auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // Sets the top byte to 0xFF, which Format_RGB32 expects in every pixel.
        for (int x = 0; x < 400; ++x)
          to[x] = 0xFF000000u | from[x];
      }
    });
    std::printf("  %-22s 400 x 512  %7.3f ms  %s\n", "oscilloscope sonogram", ms, ms <= 16 ? "ok" : "MISSED");
  }
  {
    // The fan through the painter, for comparison.
    COscilloscopeState state(true);
    state.OnCommand(COscilloscopeState::kCmdPanning);
    // Computed once outside the timing, so this figure holds the painter's work alone, unlike the
    // displays above, which also time Draw.
    const LivePicture picture = state.Draw(&source, 400, 200);
    QImage image(400, 200, QImage::Format_RGB32);
    const double ms = Time([&] {
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setPen(QColor(0, 0, 200));
      for (const LiveLine& line : picture.lines)
        painter.drawLine(QPointF(line.from.x, line.from.y), QPointF(line.to.x, line.to.y));
    });
    std::printf("  %-22s 400 x 200  %7.3f ms  (QPainter::drawLine, not used)\n", "panning fan", ms);
  }
}

} // namespace

int main(int argc, char** argv)
{
  // Must precede the application object, which reads the variable when constructed. It lets the
  // bench run without a display, yet a platform already set by the caller is kept.
  if (!std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  // atof gives 0 for text that is no number; zero and negative values fall back to 60 below.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  ProcessBench(seconds > 0 ? seconds : 60.0);
  // Runs in real time, hence the cap: an argument of 45 gives 45 s of generated blocks but 20 s
  // here.
  JackProcessBench(std::min(seconds > 0 ? seconds : 60.0, 20.0));
  PictureBench();
  // Missed goals show only in the printed lines; the exit code stays 0.
  return 0;
}
