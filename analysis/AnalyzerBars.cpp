/*
 * Turns blocks of audio into the data of four displays, and that data into shapes to draw. Each
 * Process passes the block's length to Elapse, which decides when to refresh: the spectrum, scope
 * and panning bars use only the block that completes the period, while the RMS bar sums every
 * block in it. Picture reads the stored results without changing them, so it can be asked for any
 * size between refreshes. Arrays packed by channel count have to be read with the count they were
 * written with.
 */
#include "analysis/AnalyzerBars.h"

#include "dsp/FFT.h"
#include "dsp/WindowFunction.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

// ---- CAnalyzerBar ----

CAnalyzerBar::CAnalyzerBar(int width, int height, double periodMs)
    : m_width(width), m_height(height), m_periodMs(periodMs) {}

// Red sits in the low byte and blue in the high one, so 0x000064 is a red of 100. Only channel 2
// departs from the even and odd rule: 4 is red again and 5 blue.
uint32_t CAnalyzerBar::GetColor(int channel) {
  constexpr uint32_t kRed = 0x000064, kBlue = 0x640000, kGreen = 0x006400;
  switch (channel) {
    case 0: return kRed;
    case 1: return kBlue;
    case 2: return kGreen;
    case 3: return kBlue;
    default: return (channel % 2 == 0) ? kRed : kBlue;
  }
}

void CAnalyzerBar::SetSampleRate(int rate) {
  // A rate of 0 or below would make every block infinitely long.
  if (rate > 0)
    m_sampleRate = static_cast<double>(rate);
}

bool CAnalyzerBar::Elapse(int frames) {
  m_elapsed += static_cast<double>(std::max(frames, 0)) / m_sampleRate * 1000.0;
  if (m_elapsed < m_periodMs)
    return false;
  // Time beyond the period is dropped, not carried over. At 44100 Hz a block of 1024 frames lasts
  // about 23.2 ms, so a 50 ms bar refreshes on every third block, after about 69.7 ms.
  m_elapsed = 0.0;
  ++m_updates;
  return true;
}

int CAnalyzerBar::ClampChannels(int channelCount) { return std::clamp(channelCount, 0, kMaxChannels); }
int CAnalyzerBar::ClampFrames(int frames) { return std::clamp(frames, 0, kMaxFrames); }

namespace {

// The samples of one channel, or none when the caller passed no pointer.
const float* ChannelOf(const float* const* channels, int c) { return channels ? channels[c] : nullptr; }

}  // namespace

// ---- CSpectrumBar ----

CSpectrumBar::CSpectrumBar()
    : CAnalyzerBar(300, 100, 50.0), m_window(kSize), m_work(2 * kSize),
      m_magnitude(static_cast<size_t>(kSize / 2) * kMaxChannels, 0.0) {
  CWindowFunction::Generate(m_window.data(), kSize, CWindowFunction::kBlackmannHarris);
}

void CSpectrumBar::Process(const float* const* channels, int frames, int channelCount) {
  if (!Elapse(frames))
    return;
  m_channels = ClampChannels(channelCount);
  // At most the first kSize frames of the block are used. A shorter block is padded with zeros,
  // and a null channel counts as silence.
  const int n = std::clamp(frames, 0, kSize);
  for (int c = 0; c < m_channels; ++c) {
    const float* x = ChannelOf(channels, c);
    for (int i = 0; i < kSize; ++i) {
      m_work[2 * static_cast<size_t>(i)] = (x && i < n) ? x[i] * m_window[static_cast<size_t>(i)] : 0.0;
      // The transform works in place, so the imaginary parts left by the previous channel must be
      // cleared too.
      m_work[2 * static_cast<size_t>(i) + 1] = 0.0;
    }
    CFFT::FftDouble(m_work.data(), kSize, -1);
    // The input is real, so the upper half of the bins would only mirror the lower half.
    for (int k = 0; k < kSize / 2; ++k) {
      const double re = m_work[2 * static_cast<size_t>(k)], im = m_work[2 * static_cast<size_t>(k) + 1];
      // The stride is m_channels, not kMaxChannels: with two channels, bin 3 of channel 1 is at 3
      // * 2 + 1 = 7. GetMagnitude and Picture use the same stride, so m_channels may change only
      // together with this data.
      m_magnitude[static_cast<size_t>(k) * m_channels + c] = 2.0 * std::sqrt(re * re + im * im);
    }
  }
}

double CSpectrumBar::GetMagnitude(int bin, int channel) const {
  if (bin < 0 || bin >= kSize / 2 || channel < 0 || channel >= m_channels)
    return 0.0;
  return m_magnitude[static_cast<size_t>(bin) * m_channels + channel];
}

LivePicture CSpectrumBar::Picture(int width, int height) const {
  LivePicture p;
  const double w = width, h = height;
  // The frequency axis is logarithmic: a linear position x maps to
  // log10(x) scaled so that the right edge stays the right edge.
  const double logWidth = width > 1 ? std::log10(w) : 1.0;
  // With w = 300, x = 1 maps to 0, x = 30 to about 179 and x = 300 to 300; an x between 0 and 1
  // lands left of the picture.
  auto mapX = [&](double x) { return x > 0 ? std::log10(x) * w / logWidth : 0.0; };
  for (int i = 0; i < 5; ++i) {
    const double y = h / 5.0 * i;
    p.lines.push_back({{0, y}, {w, y}, kGridColour});
  }
  static constexpr int kGrid[] = {100,   200,   300,   400,   500,   600,   700,   800,   900,   1000,  2000,
                                  3000,  4000,  5000,  6000,  7000,  8000,  9000,  10000, 20000, 30000, 40000};
  bool first = true;
  for (int f : kGrid) {
    // The table ascends, so the first frequency above half the sample rate ends the grid; at 44100
    // Hz the last line is 20000.
    if (f > GetSampleRate() / 2.0)
      break;
    double x = 2.0 * w * f / GetSampleRate();
    if (!first)
      x = mapX(x);
    first = false;
    p.lines.push_back({{x, 0}, {x, h}, kGridColour});
    const char* label = f == 100 ? "100" : f == 1000 ? "1k" : f == 10000 ? "10k" : nullptr;
    if (label)
      p.texts.push_back({{x + 2, h - 13}, 0, label});
  }
  for (int c = 0; c < m_channels; ++c) {
    LivePolyline line{GetColor(c), 2, {}};
    line.points.reserve(kSize / 2);
    for (int k = 0; k < kSize / 2; ++k) {
      double m = m_magnitude[static_cast<size_t>(k) * m_channels + c];
      if (m <= 0)
        m = 1e-14;
      // The top edge is 47 dB and the height spans 100 dB. At h = 100 a magnitude of 1 lies at y =
      // 47, and the 1e-14 that stands in for 0, at -280 dB, is held at the bottom edge.
      const double y = std::min(-(20.0 * std::log10(m) - 47.0) / 100.0 * h, h);
      // Bin k lies at k * rate / kSize Hz, so this is the same linear position the grid lines
      // start from.
      double x = 2.0 * k * w / kSize;
      if (k > 0)
        x = mapX(x);
      line.points.push_back({x, y});
    }
    p.polylines.push_back(std::move(line));
  }
  return p;
}

// ---- CRmsBar ----

CRmsBar::CRmsBar() : CAnalyzerBar(100, 100, 500.0) {}

void CRmsBar::Process(const float* const* channels, int frames, int channelCount) {
  m_channels = ClampChannels(channelCount);
  const int n = std::max(frames, 0);
  for (int c = 0; c < m_channels; ++c) {
    const float* x = ChannelOf(channels, c);
    if (!x)
      continue;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
      sum += static_cast<double>(x[i]) * x[i];
    m_sums[static_cast<size_t>(c)] += sum;
  }
  // One frame count serves all channels, so a channel passed as null is averaged as silence for
  // this block.
  m_count += n;
  // Asked only after the summing, so the block that completes the period is part of its result.
  if (!Elapse(frames))
    return;
  // Covers all kMaxChannels, not just the current ones, so no old sum is left for a channel that
  // comes back later.
  for (int c = 0; c < kMaxChannels; ++c) {
    const double mean = m_count > 0 ? m_sums[static_cast<size_t>(c)] / static_cast<double>(m_count) : 0.0;
    m_rms[static_cast<size_t>(c)] = mean > 0 ? std::sqrt(mean) : 0.0;
    m_sums[static_cast<size_t>(c)] = 0.0;
  }
  m_count = 0;
}

LivePicture CRmsBar::Picture(int, int) const {
  LivePicture p;
  p.texts.push_back({{3, 2}, 0, platform::FormatC("RMS: %d ms", static_cast<int>(GetPeriodMs()))});
  for (int c = 0; c < m_channels; ++c) {
    // Full scale is 1.0: samples alternating between 0.5 and -0.5 have a mean square of 0.25 and
    // show as 50.00%.
    const double percent = m_rms[static_cast<size_t>(c)] * 100.0;
    std::string text = c == 0   ? platform::FormatC("L : %2.2f%%", percent)
                       : c == 1 ? platform::FormatC("R : %2.2f%%", percent)
                                : platform::FormatC("%2.2d: %f %%", c, percent);
    p.texts.push_back({{10, 15.0 + 12.0 * c}, GetColor(c), std::move(text)});
  }
  return p;
}

// ---- CScopeBar ----

CScopeBar::CScopeBar()
    : CAnalyzerBar(300, 100, 50.0), m_copy(static_cast<size_t>(kMaxChannels) * kMaxFrames, 0.0f) {}

void CScopeBar::Process(const float* const* channels, int frames, int channelCount) {
  if (!Elapse(frames))
    return;
  // The counts travel with the copy, so a picture never pairs one block's
  // samples with another block's sizes.
  const int ch = ClampChannels(channelCount);
  const int n = ClampFrames(frames);
  for (int c = 0; c < ch; ++c) {
    const float* x = ChannelOf(channels, c);
    // Interleaved with this block's own channel count, which GetCopy uses once m_copyChannels is
    // set below: in stereo, frame 5 of channel 1 is at 11.
    for (int i = 0; i < n; ++i)
      m_copy[static_cast<size_t>(i) * ch + c] = x ? x[i] : 0.0f;
  }
  m_channels = ch;
  m_copyChannels = ch;
  m_copyFrames = n;
}

LivePicture CScopeBar::Picture(int width, int height) const {
  LivePicture p;
  const int ch = std::max(m_channels, 1);
  const double w = width;
  // Half the height of one channel's strip. Two channels in 100 pixels give 25 and lines at 25, 50
  // and 75: zero line, border, zero line.
  const double a = static_cast<double>(height) / ch / 2.0;
  for (int i = 1; i <= 2 * ch - 1; ++i)
    p.lines.push_back({{0, i * a}, {w, i * a}, kGridColour});
  p.texts.push_back({{4, 2}, GetColor(0), "Left"});
  // With a single channel this falls at height + 2, below the picture.
  p.texts.push_back({{4, static_cast<double>(height) / ch + 2}, GetColor(1), "Right"});
  if (m_copyFrames == 0 || m_copyChannels == 0)
    return p;
  for (int c = 0; c < m_copyChannels; ++c) {
    LivePolyline line{GetColor(c), 1, {}};
    line.points.reserve(static_cast<size_t>(m_copyFrames));
    // In that stereo example channel 0 is centred on 25, and samples of 1.0 and -1.0 reach 0 and
    // 50; louder ones run out of the strip.
    const double centre = (c + 0.5) * height / m_copyChannels;
    for (int i = 0; i < m_copyFrames; ++i)
      line.points.push_back({static_cast<double>(i) * w / m_copyFrames, centre - GetCopy(i, c) * a});
    p.polylines.push_back(std::move(line));
  }
  return p;
}

// ---- CPanningBar ----

CPanningBar::CPanningBar() : CAnalyzerBar(100, 100, 100.0), m_pairs(static_cast<size_t>(kMaxFrames)) {}

void CPanningBar::Process(const float* const* channels, int frames, int channelCount) {
  if (!Elapse(frames))
    return;
  m_channels = ClampChannels(channelCount);
  // Cleared before the channel check, so a mono block empties the display instead of leaving old
  // points.
  m_pairCount = 0;
  // Panning needs a left and a right channel.
  if (m_channels < 2 || !channels || !channels[0] || !channels[1])
    return;
  // The clamp keeps m_pairCount within m_pairs, which holds kMaxFrames entries.
  const int n = ClampFrames(frames);
  for (int i = 0; i < n; ++i) {
    const float l = channels[0][i], r = channels[1][i];
    // Silent (or exactly opposite) frames have no direction: left out.
    if (std::fabs(l + r) < 1e-9f)
      continue;
    // Equal channels give an angle of 0, left alone 1 and right alone -1; channels of opposite
    // sign go beyond that, as 1.0 and -0.5 give 3.
    m_pairs[static_cast<size_t>(m_pairCount++)] = {std::sqrt(r * r + l * l), (l - r) / (l + r)};
  }
}

LivePicture CPanningBar::Picture(int width, int height) const {
  LivePicture p;
  const double h = 0.75 * height, w = width / 2.0;
  p.lines.push_back({{w, 0}, {w, static_cast<double>(height)}, kGridColour});
  p.texts.push_back({{3, height - 15.0}, GetColor(0), "Left"});
  p.texts.push_back({{width - 26.0, height - 15.0}, GetColor(1), "Right"});
  p.lines.push_back({{w, h}, {w - 40, h - 40}, kGridColour});
  p.lines.push_back({{w, h}, {w + 40, h - 40}, kGridColour});
  p.pixels.reserve(static_cast<size_t>(m_pairCount));
  for (int i = 0; i < m_pairCount; ++i) {
    const Pair q = m_pairs[static_cast<size_t>(i)];
    // The angle is used as radians from straight up, positive to the left. Left alone at 0.5 in a
    // 100 x 100 client gives sin(1) * 0.5 * 50, about 21, so x is 29, and y is 55.
    const double x = w - std::sin(q.a) * q.r * w;
    const double y = h - std::cos(q.a) * q.r * h;
    p.pixels.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), GetColor(1)});
  }
  return p;
}
