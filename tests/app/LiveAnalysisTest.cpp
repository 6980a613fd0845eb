// The live analysis in the whole application: a sox-made sound (a 1 kHz
// sine at half scale on the left only, then pink noise) plays through
// ALSA's file device and through a JACK dummy server with the JACK driver.
// The four bars, docked in their default row, read what played: the RMS
// bar 35.36 % and 0.00 %, the spectrum bar the 1 kHz bin as numpy's
// 1024-point Blackman-Harris transform of the same block read back from
// the output, the scope the block itself; the output oscilloscope's FFT
// peaks at the 1 kHz column; the input oscilloscope draws the blocks put
// into the input tap. Pictures are checked by their pixels on Qt's
// offscreen platform.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "analysis/AnalyzerBarWnd.h"
#include "analysis/LiveRaster.h"
#include "analysis/Oscilloscope.h"
#include "app/AudioConfigurationDlg.h"
#include "app/MainFrame.h"
#include "document/QuorvaneDoc.h"
#include "res/CommandIds.h"
#include "res/Resource.h"
#include "tests/document/DocumentFixtures.h"
#include "tests/support/AlsaTestDevices.h"
#include "tests/support/JackServer.h"
#include "tests/wave/CodecFixtures.h"

namespace {

constexpr double kRms = 0.5 / 1.4142135623730951;

template <typename Condition> bool RunUntil(Condition condition, int limitMs = 10000)
{
  for (int waited = 0; waited < limitMs && !condition(); waited += 5) {
    test::CAppHarness::ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// sineSeconds of the sine on the left (silence on the right), then one
// second of pink noise on both, as 16-bit PCM.
bool MakeSound(const test::CDocumentApp& app, const std::string& path, int rate, int sineSeconds)
{
  const std::string sine = app.File("sine.wav"), noise = app.File("noise.wav");
  const std::string r = std::to_string(rate);
  return test::RunSox({"-n", "-r", r, "-c", "2", "-b", "16", sine, "synth", std::to_string(sineSeconds),
                       "sine", "1000", "vol", "0.5", "remix", "1", "0"}) &&
         test::RunSox(
             {"-n", "-r", r, "-c", "2", "-b", "16", noise, "synth", "1", "pinknoise", "vol", "0.5"}) &&
         test::RunSox({sine, noise, path});
}

// numpy's 2 |X_k| (k below 512) of the 1024-point symmetric Blackman-Harris
// transform of block (zero-padded).
std::vector<double> NumpySpectrum(const test::CDocumentApp& app, std::vector<float> block)
{
  block.resize(1024, 0.0f);
  const std::string in = app.File("block.f32"), out = app.File("spectrum.f64");
  {
    std::ofstream file(in, std::ios::binary);
    file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 4));
  }
  const std::string script = "import numpy as np, sys\n"
                             "x = np.fromfile(sys.argv[1], dtype='<f4').astype(np.float64)\n"
                             "n = np.arange(1024); a = 2 * np.pi * n / 1023\n"
                             "w = 0.35875 - 0.48829*np.cos(a) + 0.14128*np.cos(2*a) - 0.01168*np.cos(3*a)\n"
                             "m = 2 * np.abs(np.fft.fft(x * w))[:512]\n"
                             "m.astype('<f8').tofile(sys.argv[2])\n";
  if (test::RunTool({"/usr/bin/python3", "-c", script, in, out}) != 0)
    return {};
  std::ifstream file(out, std::ios::binary);
  std::vector<double> m(512);
  file.read(reinterpret_cast<char*>(m.data()), 512 * 8);
  return file ? m : std::vector<double>{};
}

// Where block begins in signal (within 1 / 32766 per sample), or -1.
long FindBlock(const std::vector<float>& signal, const std::vector<float>& block)
{
  const float tolerance = 1.01f / 32766.0f;
  for (size_t start = 0; start + block.size() <= signal.size(); ++start) {
    size_t i = 0;
    while (i < block.size() && std::fabs(signal[start + i] - block[i]) <= tolerance)
      ++i;
    if (i == block.size())
      return static_cast<long>(start);
  }
  return -1;
}

// The pixel value of a 0x00BBGGRR colour in an RGB32 image.
QRgb Rgb(uint32_t colorref)
{
  return live::ImagePixel(colorref);
}

// The topmost row holding colour in columns [x0, x1), or -1.
int TopmostRow(const QImage& image, uint32_t colorref, int x0, int x1)
{
  for (int y = 0; y < image.height(); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x)
      if (image.pixel(x, y) == Rgb(colorref))
        return y;
  return -1;
}

// The column of the topmost pixel of colour, or -1.
int ColumnOfTopmost(const QImage& image, uint32_t colorref, int rowsFrom = 0)
{
  for (int y = rowsFrom; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == Rgb(colorref))
        return x;
  return -1;
}

int CountPixels(const QImage& image, uint32_t colorref, QRect area)
{
  area = area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += image.pixel(x, y) == Rgb(colorref);
  return n;
}

// Pixels leaning clearly to red (the left channel's dark red) or to blue
// (the right channel's dark blue).
int CountTinted(const QImage& image, QRect area, bool red)
{
  area = area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += red ? c.red() > c.blue() + 40 : c.blue() > c.red() + 40;
    }
  return n;
}

class LiveAnalysisTest : public ::testing::Test {
protected:
  CMainFrame* Frame() const { return m_App.Frame(); }
  CAnalyzerBarWnd* Bar(unsigned id) const { return Frame()->GetAnalyzerBarOfTemplate(id); }
  // A main window wide enough for the row of bars at their own sizes.
  void Widen()
  {
    Frame()->resize(1400, 800);
    test::CAppHarness::ProcessEvents();
  }
  // Waits until the bar painted its newest picture.
  bool WaitPainted(CAnalyzerBarWnd* bar)
  {
    const uint64_t before = bar->GetPaintCount();
    bar->GetView()->update();
    return RunUntil([&] { return bar->GetPaintCount() > before; });
  }
  std::vector<std::string> Texts(CAnalyzerBarWnd* bar) const
  {
    std::vector<std::string> texts;
    for (const LiveText& text :
         bar->GetBar().Picture(bar->GetBar().GetWidth(), bar->GetBar().GetHeight()).texts)
      texts.push_back(text.text);
    return texts;
  }

  test::CDocumentApp m_App;
};

// The bars exist from the start, one per template, docked at the top in
// the row RMS, scope, spectrum, panning, each at its picture's size.
TEST_F(LiveAnalysisTest, BarsAreMadeAndDockedInTheirDefaultRow)
{
  ASSERT_TRUE(m_App.StartWithDocuments());
  Widen();
  const unsigned order[] = {IDD_RMS_BAR, IDD_SCOPE_BAR, IDD_SPECTRUM_BAR, IDD_PANNING_BAR};
  int lastX = -1;
  for (unsigned id : order) {
    CAnalyzerBarWnd* bar = Bar(id);
    ASSERT_NE(bar, nullptr) << id;
    EXPECT_EQ(bar->GetDlgCtrlID(), id);
    EXPECT_EQ(Frame()->toolBarArea(bar), Qt::TopToolBarArea) << id;
    EXPECT_TRUE(bar->isVisible()) << id;
    EXPECT_EQ(bar->GetView()->size(), QSize(bar->GetBar().GetWidth(), bar->GetBar().GetHeight())) << id;
    EXPECT_GT(bar->x(), lastX) << id;
    EXPECT_EQ(bar->y(), Bar(IDD_RMS_BAR)->y()) << id;
    lastX = bar->x();
  }
  EXPECT_EQ(Frame()->GetAnalyzerBar(0), Bar(IDD_SCOPE_BAR));
  EXPECT_EQ(Frame()->GetAnalyzerBar(1), Bar(IDD_SPECTRUM_BAR));
  EXPECT_EQ(Frame()->GetAnalyzerBar(2), Bar(IDD_RMS_BAR));
  EXPECT_EQ(Frame()->GetAnalyzerBar(3), Bar(IDD_PANNING_BAR));
  EXPECT_EQ(Bar(IDD_SPECTRUM_BAR)->GetView()->size(), QSize(300, 100));
  EXPECT_EQ(Bar(IDD_RMS_BAR)->GetBar().GetSampleRate(), 44100.0);
  EXPECT_TRUE(m_App.Close());
}

// After the audio configuration the bars count audio at the rate the
// output runs at.
TEST_F(LiveAnalysisTest, AudioConfigurationGivesTheBarsTheOutputRate)
{
  test::PcmOutFile pcm(m_App.File("out.raw"));
  ASSERT_TRUE(m_App.StartWithDocuments());
  m_App.OnDialog([&](QDialog& shown) {
    auto* d = qobject_cast<CAudioConfigurationDlg*>(&shown);
    if (!d)
      return static_cast<int>(IDCANCEL);
    auto* rate = d->GetDlgItem<QComboBox>(CAudioConfigurationDlg::kOutputRateId);
    const int index = rate->findText(QStringLiteral("22050"));
    rate->setCurrentIndex(index);
    emit rate->activated(index); // as the user's choice
    d->ClickOk();
    return static_cast<int>(IDOK);
  });
  ASSERT_TRUE(m_App.Trigger(ID_OPTIONS_AUDIO_CONFIGURATION));
  ASSERT_EQ(Frame()->m_pAudioOutput->GetSampleRate(), 22050);
  for (int i = 0; i < CMainFrame::kAnalyzerBarCount; ++i)
    EXPECT_EQ(Frame()->GetAnalyzerBar(i)->GetBar().GetSampleRate(), 22050.0) << i;
  EXPECT_TRUE(m_App.Close());
}

// A bar moved to the bottom stays there after a restart.
TEST_F(LiveAnalysisTest, BarLayoutIsRestored)
{
  ASSERT_TRUE(m_App.StartWithDocuments());
  Frame()->addToolBar(Qt::BottomToolBarArea, Bar(IDD_PANNING_BAR));
  ASSERT_TRUE(m_App.Close());
  ASSERT_TRUE(m_App.RestartWithDocuments());
  EXPECT_EQ(Frame()->toolBarArea(Bar(IDD_PANNING_BAR)), Qt::BottomToolBarArea);
  EXPECT_EQ(Frame()->toolBarArea(Bar(IDD_RMS_BAR)), Qt::TopToolBarArea);
  EXPECT_TRUE(m_App.Close());
}

// Through ALSA's file device, which runs faster than real time: with the
// frame's timer held, the analysis ring keeps the first blocks played;
// one tick runs the bars over them. Blocks of 2205 frames hold whole
// periods of the sine, so the RMS is exact.
TEST_F(LiveAnalysisTest, BarsAndOutputOscilloscopeReadTheSoundPlayedThroughAlsa)
{
  test::PcmOutFile pcm(m_App.File("out.raw"));
  const std::string sound = m_App.File("sound.wav");
  ASSERT_TRUE(MakeSound(m_App, sound, 44100, 10));
  m_App.WriteText("quorvane.cfg", "[General]\nAudioOutBufferSize(sample)=2205\n");
  ASSERT_TRUE(m_App.StartWithDocuments());
  Widen();
  CQuorvaneDoc* doc = m_App.Open(sound);
  ASSERT_NE(doc, nullptr);

  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_OUTPUT_OSCILLOSCOPE));
  ASSERT_EQ(Frame()->GetOscilloscopes().size(), 1u);
  COscilloscope* scope = Frame()->GetOscilloscopes()[0];
  EXPECT_TRUE(scope->IsOutput());
  EXPECT_EQ(scope->windowTitle(),
            QStringLiteral("Output: ") + QString::fromStdString(Frame()->m_pAudioOutput->GetDeviceName()));
  EXPECT_EQ(scope->GetClient()->size(), QSize(400, 200));
  EXPECT_EQ(scope->GetTimer()->interval(), 50);
  ASSERT_TRUE(scope->ExecuteCommand(ID_SCOPE_TYPE_FFT));
  EXPECT_EQ(scope->GetState().GetType(), OscilloscopeType::Fft);

  Frame()->GetAnalysisTimer()->stop();
  scope->GetTimer()->stop();
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  ASSERT_EQ(Frame()->m_pAudioOutput->GetBufferSize(), 2205);
  ASSERT_TRUE(RunUntil([&] { return pcm.Size() >= 40u * 2205 * 4; }));
  Frame()->AnalysisTick();

  // 16 blocks of 50 ms: the scope and spectrum refresh on each, the
  // panning bar on every second (100 ms), the RMS bar once (500 ms).
  CAnalyzerBarWnd* rms = Bar(IDD_RMS_BAR);
  CAnalyzerBarWnd* spectrum = Bar(IDD_SPECTRUM_BAR);
  CAnalyzerBarWnd* scopeBar = Bar(IDD_SCOPE_BAR);
  ASSERT_EQ(rms->GetBar().GetUpdateCount(), 1u);
  EXPECT_EQ(scopeBar->GetBar().GetUpdateCount(), 16u);
  EXPECT_EQ(spectrum->GetBar().GetUpdateCount(), 16u);
  EXPECT_EQ(Bar(IDD_PANNING_BAR)->GetBar().GetUpdateCount(), 8u);
  const std::vector<std::string> texts = Texts(rms);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "RMS: 500 ms");
  EXPECT_EQ(texts[1], "L : 35.36%");
  EXPECT_EQ(texts[2], "R : 0.00%");
  // (the sound's 16-bit codes move it by a few parts in 10^5)
  EXPECT_NEAR(static_cast<const CRmsBar&>(rms->GetBar()).GetRms(0), kRms, 5e-5);

  // The scope's copy is the last of those blocks, as the output file has it.
  const auto& copy = static_cast<const CScopeBar&>(scopeBar->GetBar());
  ASSERT_EQ(copy.GetCopyFrames(), 2205);
  std::vector<float> left(2205), right(2205);
  for (int i = 0; i < 2205; ++i) {
    left[static_cast<size_t>(i)] = copy.GetCopy(i, 0);
    right[static_cast<size_t>(i)] = copy.GetCopy(i, 1);
  }
  const std::vector<float> outLeft = pcm.Channel16(0), outRight = pcm.Channel16(1);
  const long at = 15 * 2205;
  ASSERT_GE(outLeft.size(), static_cast<size_t>(at + 2205));
  for (int i = 0; i < 2205; ++i) {
    ASSERT_EQ(static_cast<int16_t>(left[static_cast<size_t>(i)] * 32766.0f),
              static_cast<int16_t>(std::lround(outLeft[static_cast<size_t>(at + i)] * 32766.0f)))
        << i;
    ASSERT_EQ(outRight[static_cast<size_t>(at + i)], 0.0f) << i;
    ASSERT_EQ(right[static_cast<size_t>(i)], 0.0f) << i;
  }

  // The spectrum of that block: the 1 kHz bin, as numpy has it.
  const auto& bins = static_cast<const CSpectrumBar&>(spectrum->GetBar());
  const std::vector<double> reference =
      NumpySpectrum(m_App, std::vector<float>(outLeft.begin() + at, outLeft.begin() + at + 1024));
  ASSERT_EQ(reference.size(), 512u);
  int peak = 0;
  for (int k = 1; k < 512; ++k)
    if (bins.GetMagnitude(k, 0) > bins.GetMagnitude(peak, 0))
      peak = k;
  EXPECT_EQ(peak, 23); // 1000 Hz × 1024 / 44100 = 23.2
  EXPECT_NEAR(bins.GetMagnitude(peak, 0), reference[static_cast<size_t>(peak)],
              1e-4 * reference[static_cast<size_t>(peak)]);
  for (int k = 0; k < 512; k += 7)
    EXPECT_NEAR(bins.GetMagnitude(k, 0), reference[static_cast<size_t>(k)],
                1e-3 * reference[static_cast<size_t>(peak)])
        << k;
  EXPECT_EQ(bins.GetMagnitude(peak, 1), 0.0);

  // Pixels: the left trace of the spectrum reaches the top near the 1 kHz
  // column (x = log10(2 × 23 × 300 / 1024) × 300 / log10(300) = 137), the
  // RMS bar's two lines are drawn in the channel colours.
  ASSERT_TRUE(WaitPainted(spectrum));
  const QImage& picture = spectrum->GetBackBuffer();
  ASSERT_EQ(picture.size(), QSize(300, 100));
  const int topX = ColumnOfTopmost(picture, CAnalyzerBar::GetColor(0), 1);
  EXPECT_NEAR(topX, 137, 4);
  EXPECT_LE(TopmostRow(picture, CAnalyzerBar::GetColor(0), 130, 145), 5);
  // The silent right channel lies on the floor.
  EXPECT_GE(TopmostRow(picture, CAnalyzerBar::GetColor(1), 0, 300), 98);
  ASSERT_TRUE(WaitPainted(rms));
  // (text is smoothed: its pixels lean towards the channel's colour)
  const QImage& readout = rms->GetBackBuffer();
  EXPECT_GT(CountTinted(readout, QRect(10, 15, 80, 12), true), 20);
  EXPECT_EQ(CountTinted(readout, QRect(10, 15, 80, 12), false), 0);
  EXPECT_GT(CountTinted(readout, QRect(10, 27, 80, 12), false), 20);
  EXPECT_EQ(CountTinted(readout, QRect(10, 27, 80, 12), true), 0);

  // The output oscilloscope draws the newest block of its tap: the FFT
  // display peaks at the 1 kHz column (bin 12 of 512 at x = 12 × 400 / 512 × 2).
  scope->OnTimer();
  const QImage& trace = scope->GetBackBuffer();
  ASSERT_EQ(trace.size(), QSize(400, 200));
  const int column = ColumnOfTopmost(trace, COscilloscopeState::kBlue);
  EXPECT_NEAR(column, 18, 2);
  EXPECT_LT(TopmostRow(trace, COscilloscopeState::kBlue, 0, 400), 10);
  // The right channel's band (below the separator at 100) stays on its floor.
  EXPECT_GE(TopmostRow(trace, COscilloscopeState::kBlue, 60, 400), 95);

  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_STOP));
  EXPECT_TRUE(m_App.Close());
}

// Through a JACK dummy server with the JACK driver, in real time, with the
// frame's own 20 ms timer: periods of 240 frames hold whole periods of the
// sine. The bars run at the server's rate.
TEST_F(LiveAnalysisTest, BarsFollowPlaybackThroughTheJackDriver)
{
  test::JackServer server;
  server.SetBackEndArguments({"-p", "240"});
  ASSERT_TRUE(server.Start());
  server.MakeDefault();
  const std::string sound = m_App.File("sound.wav");
  ASSERT_TRUE(MakeSound(m_App, sound, 48000, 4));
  m_App.WriteText("quorvane.cfg", "[General]\nASIODriver=1\nAudioOutId=0\n");
  ASSERT_TRUE(m_App.StartWithDocuments());
  CQuorvaneDoc* doc = m_App.Open(sound);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_OUTPUT_OSCILLOSCOPE));
  COscilloscope* scope = Frame()->GetOscilloscopes().at(0);
  ASSERT_TRUE(scope->ExecuteCommand(ID_SCOPE_TYPE_FFT));
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_PLAY));
  ASSERT_TRUE(Frame()->IsPlaying()) << (m_App.MessageTexts().empty() ? ""
                                                                     : m_App.MessageTexts()[0].toStdString());
  ASSERT_EQ(Frame()->m_pAudioOutput->GetBufferSize(), 240);
  EXPECT_TRUE(scope->windowTitle().startsWith(QStringLiteral("Output: ")));

  CAnalyzerBarWnd* rms = Bar(IDD_RMS_BAR);
  CAnalyzerBarWnd* scopeBar = Bar(IDD_SCOPE_BAR);
  CAnalyzerBarWnd* spectrum = Bar(IDD_SPECTRUM_BAR);
  ASSERT_TRUE(RunUntil([&] { return rms->GetBar().GetUpdateCount() >= 1; }));
  EXPECT_LT(doc->m_SampleEditor.GetCursorPosition(), 4 * 48000); // still in the sine
  EXPECT_EQ(rms->GetBar().GetSampleRate(), 48000.0);
  const std::vector<std::string> texts = Texts(rms);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[1], "L : 35.36%");
  EXPECT_EQ(texts[2], "R : 0.00%");

  // The scope holds a block of the sound as it played; the spectrum of the
  // same block is numpy's, zero-padded from 240 frames.
  Frame()->GetAnalysisTimer()->stop();
  const auto& copy = static_cast<const CScopeBar&>(scopeBar->GetBar());
  ASSERT_EQ(copy.GetCopyFrames(), 240);
  std::vector<float> left(240), source(static_cast<size_t>(doc->m_Wave.GetFrameCount()));
  for (int i = 0; i < 240; ++i) {
    left[static_cast<size_t>(i)] = copy.GetCopy(i, 1 - 1);
    EXPECT_EQ(copy.GetCopy(i, 1), 0.0f);
  }
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = doc->m_Wave.GetSample(static_cast<int>(i), 0);
  EXPECT_GE(FindBlock(source, left), 0);
  const std::vector<double> reference = NumpySpectrum(m_App, left);
  ASSERT_EQ(reference.size(), 512u);
  const auto& bins = static_cast<const CSpectrumBar&>(spectrum->GetBar());
  // 1000 Hz × 1024 / 48000 = 21.3
  EXPECT_NEAR(bins.GetMagnitude(21, 0), reference[21], 1e-4 * reference[21]);
  for (int k = 0; k < 512; k += 5)
    EXPECT_NEAR(bins.GetMagnitude(k, 0), reference[static_cast<size_t>(k)], 1e-4 * reference[21] + 1e-9) << k;

  // The output oscilloscope on its own timer: the FFT of a 240-frame block
  // peaks at the 1 kHz column (bin 10.7 of 512: x = 16).
  const uint64_t ticks = scope->GetTickCount();
  ASSERT_TRUE(RunUntil([&] { return scope->GetTickCount() >= ticks + 2; }));
  EXPECT_LT(doc->m_SampleEditor.GetCursorPosition(), 4 * 48000);
  EXPECT_NEAR(ColumnOfTopmost(scope->GetBackBuffer(), COscilloscopeState::kBlue), 16, 3);

  // With the timer running again, the bars move on into the pink noise.
  const uint64_t before = rms->GetBar().GetUpdateCount();
  Frame()->GetAnalysisTimer()->start();
  ASSERT_TRUE(RunUntil([&] { return doc->m_SampleEditor.GetCursorPosition() > 4 * 48000 + 36000; }));
  ASSERT_TRUE(RunUntil([&] { return rms->GetBar().GetUpdateCount() >= before + 2; }));
  EXPECT_GT(static_cast<const CRmsBar&>(rms->GetBar()).GetRms(1), 0.01);
  ASSERT_TRUE(m_App.Trigger(ID_TRANSPORT_STOP));
  EXPECT_TRUE(m_App.Close());
}

// The input oscilloscope draws the blocks the capture side puts into the
// main frame's input tap while recording or monitoring runs, and flat
// centre lines while the input is closed.
TEST_F(LiveAnalysisTest, InputOscilloscopeDrawsTheInputTap)
{
  ASSERT_TRUE(m_App.StartWithDocuments());
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_INPUT_OSCILLOSCOPE));
  ASSERT_EQ(Frame()->GetOscilloscopes().size(), 1u);
  COscilloscope* scope = Frame()->GetOscilloscopes()[0];
  EXPECT_FALSE(scope->IsOutput());
  EXPECT_TRUE(scope->windowTitle().startsWith(QStringLiteral("Input: ")));

  // Closed: the two centre lines in grey and the traces on them.
  uint64_t ticks = scope->GetTickCount();
  ASSERT_TRUE(RunUntil([&] { return scope->GetTickCount() > ticks; }));
  const QImage closed = scope->GetBackBuffer();
  for (int y : {50, 150})
    EXPECT_GT(CountPixels(closed, COscilloscopeState::kBlue, QRect(0, y, 400, 1)), 390) << y;
  EXPECT_EQ(CountPixels(closed, COscilloscopeState::kBlue, QRect(0, 0, 400, 49)), 0);

  // Open: a block of 400 frames, left a ramp from -1 to 1, right 0.5,
  // drawn while another thread holds the sample-data lock (the
  // oscilloscope never waits for it).
  Frame()->m_bMonitoring = true;
  std::atomic<bool> release{false}, held{false};
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> lock(Frame()->m_csSampleData);
    held = true;
    while (!release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!held)
    std::this_thread::yield();
  std::vector<float> block(800);
  for (int i = 0; i < 400; ++i) {
    block[2 * static_cast<size_t>(i)] = -1.0f + 2.0f * static_cast<float>(i) / 399.0f;
    block[2 * static_cast<size_t>(i) + 1] = 0.5f;
  }
  ASSERT_TRUE(Frame()->m_InputTap.PushInterleaved(block.data(), 400, 2));
  ticks = scope->GetTickCount();
  ASSERT_TRUE(RunUntil([&] { return scope->GetTickCount() > ticks + 1; }));
  const QImage open = scope->GetBackBuffer();
  release = true;
  holder.join();
  // a = 50: the left trace runs from y = 100 at x = 0 to y = 0 at the
  // right; the right trace lies at 150 - 25 = 125.
  EXPECT_EQ(open.pixel(0, 100), Rgb(COscilloscopeState::kBlue));
  for (int x : {50, 133, 200, 301, 398}) {
    const int y = static_cast<int>(50.0 - 50.0 * (-1.0 + 2.0 * x / 399.0));
    EXPECT_GT(CountPixels(open, COscilloscopeState::kBlue, QRect(x, y - 1, 1, 3)), 0) << x;
    EXPECT_EQ(CountPixels(open, COscilloscopeState::kBlue, QRect(x, 0, 1, y - 2)), 0) << x;
  }
  EXPECT_GT(CountPixels(open, COscilloscopeState::kBlue, QRect(0, 125, 400, 1)), 390);
  EXPECT_EQ(CountPixels(open, COscilloscopeState::kBlue, QRect(0, 150, 400, 1)), 0);
  EXPECT_EQ(open.pixel(10, 150), Rgb(COscilloscopeState::kGrey));

  // The sonogram resizes the window to two bands of 256 rows.
  ASSERT_TRUE(scope->ExecuteCommand(ID_SCOPE_TYPE_SONOGRAM_COLOR));
  ticks = scope->GetTickCount();
  ASSERT_TRUE(RunUntil([&] { return scope->GetTickCount() > ticks + 1; }));
  EXPECT_EQ(scope->GetClient()->size(), QSize(400, 512));
  EXPECT_EQ(scope->GetBackBuffer().size(), QSize(400, 512));

  // A second command opens one more window; a window closed by the user
  // leaves the list; closing the frame closes the others.
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_INPUT_OSCILLOSCOPE));
  ASSERT_TRUE(m_App.Trigger(ID_TOOLS_OUTPUT_OSCILLOSCOPE));
  EXPECT_EQ(Frame()->GetOscilloscopes().size(), 3u);
  scope->close();
  ASSERT_TRUE(RunUntil([&] { return Frame()->GetOscilloscopes().size() == 2u; }));
  Frame()->m_bMonitoring = false;
  EXPECT_TRUE(m_App.Close());
}

} // namespace
