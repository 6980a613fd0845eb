/*
 * Turns one block of samples into the geometry or pixels of the chosen display, without touching a
 * window. Menu commands and the wheel change the settings; Draw then picks the method for the
 * current type, while the sonogram goes through SonogramColumn and CSonogramImage instead. The
 * spectrum and the sonogram both rely on Magnitudes, which reuses the object's work buffers, so
 * each channel's result must be consumed before the next is computed.
 */
#include "analysis/OscilloscopeDisplays.h"

#include "dsp/FFT.h"
#include "dsp/WindowFunction.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Stereo(const OscilloscopeBlock* block) { return block && block->samples && block->channels == 2; }

}  // namespace

// The window is computed once here. m_work holds kFftSize complex values as pairs of real and
// imaginary parts, hence twice the size.
COscilloscopeState::COscilloscopeState(bool output)
    : m_output(output), m_window(kFftSize), m_work(2 * kFftSize), m_magnitude(kFftSize / 2) {
  CWindowFunction::Generate(m_window.data(), kFftSize, CWindowFunction::kHanning);
}

bool COscilloscopeState::OnCommand(int id) {
  switch (id) {
    case kCmdPersistence: m_persistence = !m_persistence; return true;
    case kCmdSample: m_type = OscilloscopeType::Sample; return true;
    case kCmdPanning: m_type = OscilloscopeType::Panning; return true;
    case kCmdFft: m_type = OscilloscopeType::Fft; return true;
    case kCmdFlowerPan: m_type = OscilloscopeType::FlowerPan; return true;
    // Both sonogram commands set the same type and differ only in the grey flag, which IsChecked
    // reads to tell them apart.
    case kCmdSonogramBw:
      m_type = OscilloscopeType::Sonogram;
      m_blackAndWhite = true;
      return true;
    case kCmdSonogramColour:
      m_type = OscilloscopeType::Sonogram;
      m_blackAndWhite = false;
      return true;
    default: return false;
  }
}

bool COscilloscopeState::IsChecked(int id) const {
  switch (id) {
    case kCmdPersistence: return m_persistence;
    case kCmdSample: return m_type == OscilloscopeType::Sample;
    case kCmdPanning: return m_type == OscilloscopeType::Panning;
    case kCmdFft: return m_type == OscilloscopeType::Fft;
    case kCmdFlowerPan: return m_type == OscilloscopeType::FlowerPan;
    case kCmdSonogramBw: return m_type == OscilloscopeType::Sonogram && m_blackAndWhite;
    case kCmdSonogramColour: return m_type == OscilloscopeType::Sonogram && !m_blackAndWhite;
    default: return false;
  }
}

bool COscilloscopeState::OnMouseWheel(int delta) {
  if (m_type != OscilloscopeType::Sonogram || delta == 0)
    return false;
  // One step per event, whatever the size of delta. A lower offset raises the levels given to
  // LevelToColour and so brightens the picture; the grey sonogram doesn't use it.
  if (delta < 0)
    m_sonogramOffset = std::max(m_sonogramOffset - 5.0, 30.0);
  else
    m_sonogramOffset = std::min(m_sonogramOffset + 5.0, 110.0);
  return true;
}

int COscilloscopeState::SonogramClientHeight(int channels) {
  if (channels < 1 || channels >= 3)
    return 0;
  return channels * kFftSize / 2;
}

int COscilloscopeState::DisplayChannels(const OscilloscopeBlock* block) const {
  if (block && block->samples)
    return std::max(block->channels, 0);
  return m_output ? 0 : 2;
}

LivePicture COscilloscopeState::Draw(const OscilloscopeBlock* block, int w, int h) {
  switch (m_type) {
    case OscilloscopeType::Sample: return DrawSample(block, w, h);
    case OscilloscopeType::Panning: return DrawPanning(block, w, h, false);
    case OscilloscopeType::Fft: return DrawFft(block, w, h);
    // The input's flower pan shows the fan.
    case OscilloscopeType::FlowerPan: return DrawPanning(block, w, h, m_output);
    case OscilloscopeType::Sonogram: break;
  }
  return {};
}

LivePicture COscilloscopeState::DrawSample(const OscilloscopeBlock* block, int w, int h) const {
  LivePicture p;
  const bool have = block && block->samples && block->channels > 0 && block->frames > 0;
  const int channels = have ? block->channels : 2;
  if (w <= 0 || h <= 0)
    return p;
  // Half a band's height, so a sample of 1.0 reaches the band's edge. With h = 200 and two
  // channels, a is 50 and the centres lie at 50 and 150.
  const int a = (h / channels) / 2;
  for (int c = 0; c < channels; ++c) {
    const double centre = (c + 0.5) * h / channels;
    if (c > 0) {
      const double y = static_cast<double>(c * h / channels);
      p.lines.push_back({{0, y}, {static_cast<double>(w), y}, kBlack});
    }
    p.lines.push_back({{0, centre}, {static_cast<double>(w), centre}, kGrey});
    LivePolyline line{kBlue, 1, {}};
    if (!have) {
      // No signal: the trace lies on the centre line.
      line.points = {{0, centre}, {static_cast<double>(w - 1), centre}};
    } else {
      line.points.reserve(static_cast<size_t>(block->frames));
      // Frames are spread over the width and several may share a column: with 800 frames and w =
      // 400, frames 0 and 1 both land on x = 0.
      for (int i = 0; i < block->frames; ++i)
        line.points.push_back({static_cast<double>(static_cast<long long>(i) * w / block->frames),
                               centre - a * static_cast<double>(block->At(c, i))});
    }
    p.polylines.push_back(std::move(line));
  }
  return p;
}

LivePicture COscilloscopeState::DrawPanning(const OscilloscopeBlock* block, int w, int h, bool flower) const {
  LivePicture p;
  const double cx = w / 2.0;
  p.lines.push_back({{cx, 0}, {cx, static_cast<double>(h)}, kBlack});
  if (!Stereo(block))
    return p;
  LivePolyline poly{kBlue, 1, {}};
  if (flower)
    poly.points.push_back({cx, static_cast<double>(h)});
  else
    p.lines.reserve(static_cast<size_t>(block->frames) + 1);
  // The input's picture leaves out its first frame.
  for (int i = m_output ? 0 : 1; i < block->frames; ++i) {
    // The mean of both channels sets the distance from the bottom centre and their difference the
    // angle. Equal samples of 0.5 point straight up to half the height; l = 0, r = 1 gives 90
    // degrees to the right, which for w = 400 is x = 300 on the bottom edge.
    const double l = block->At(0, i), r = block->At(1, i);
    const double d = r - l, m = (l + r) / 2.0;
    const LivePoint q{cx + (cx * m) * std::sin(d * kPi / 2.0), h - (h * m) * std::cos(d * kPi / 2.0)};
    if (flower)
      poly.points.push_back(q);
    else
      p.lines.push_back({{cx, static_cast<double>(h)}, q, kBlue});
  }
  if (flower)
    p.polylines.push_back(std::move(poly));
  return p;
}

// Returns a reference to m_magnitude, which the next call overwrites. A short block is padded with
// zeros, frames past kFftSize are ignored, and a channel the block lacks counts as silence.
const std::vector<double>& COscilloscopeState::Magnitudes(const OscilloscopeBlock* block, int channel) {
  const bool have = block && block->samples && channel >= 0 && channel < block->channels;
  const int n = have ? std::clamp(block->frames, 0, kFftSize) : 0;
  for (int i = 0; i < kFftSize; ++i) {
    m_work[2 * static_cast<size_t>(i)] = i < n ? block->At(channel, i) * m_window[static_cast<size_t>(i)] : 0.0;
    m_work[2 * static_cast<size_t>(i) + 1] = 0.0;
  }
  CFFT::FftDouble(m_work.data(), kFftSize, -1);
  for (int k = 0; k < kFftSize / 2; ++k) {
    const double re = m_work[2 * static_cast<size_t>(k)], im = m_work[2 * static_cast<size_t>(k) + 1];
    m_magnitude[static_cast<size_t>(k)] = 2.0 * std::sqrt(re * re + im * im);
  }
  return m_magnitude;
}

LivePicture COscilloscopeState::DrawFft(const OscilloscopeBlock* block, int w, int h) {
  LivePicture p;
  const int channels = DisplayChannels(block);
  if (channels == 0 || w <= 0 || h <= 0)
    return p;
  const int band = h / channels;
  for (int c = 0; c < channels; ++c) {
    if (c > 0) {
      const double y = static_cast<double>(c * h / channels);
      p.lines.push_back({{0, y}, {static_cast<double>(w), y}, kBlack});
    }
    const std::vector<double>& mag = Magnitudes(block, c);
    LivePolyline line{kBlue, 1, {}};
    line.points.reserve(kFftSize / 2);
    for (int k = 0; k < kFftSize / 2; ++k) {
      // A zero magnitude is replaced by a tiny one, as the logarithm of 0 is minus infinity and
      // can't be converted to int.
      double m = mag[static_cast<size_t>(k)];
      if (m <= 0)
        m = 1e-14;
      // The band spans 100 dB, from 47 dB at its top to -53 dB at its bottom. In a band of 100
      // rows m = 1 (0 dB) lands on row 47; quieter values stop at the bottom, while louder ones
      // than 47 dB rise above the band.
      const int y = std::min(static_cast<int>(-(20.0 * std::log10(m) - 47.0) / 100.0 * band), band);
      // Dividing before doubling keeps x even, so neighbouring bins can share a column: with w =
      // 400 the last bin, 255, lands on 398.
      const int x = (k * w / kFftSize) * 2;
      line.points.push_back({static_cast<double>(x), static_cast<double>(c * h / channels + y)});
    }
    p.polylines.push_back(std::move(line));
  }
  return p;
}

std::vector<SonoRgb> COscilloscopeState::SonogramColumn(const OscilloscopeBlock* block, int w, int h) {
  std::vector<SonoRgb> column;
  const int channels = DisplayChannels(block);
  if (channels == 0 || w <= 0 || h <= 0)
    return column;
  constexpr int kBand = kFftSize / 2;
  const int rows = std::min(channels * kBand, h);
  column.resize(static_cast<size_t>(rows));
  for (int c = 0; c < channels && c * kBand < rows; ++c) {
    const std::vector<double>& mag = Magnitudes(block, c);
    for (int k = 0; k < kBand; ++k) {
      // Bin 0 lies at the bottom of its channel's band: row 255 for the first channel, 511 for the
      // second. In a client of only 200 rows, bins 0 to 55 of the first channel fall below the
      // edge and are skipped.
      const int row = (c + 1) * kBand - k - 1;
      if (row >= rows)
        continue;
      double m = mag[static_cast<size_t>(k)];
      if (m <= 0)
        m = 1e-10;
      SonoRgb colour;
      // Grey is independent of the wheel's offset: m = 1 gives 50, m = 10 gives 20, and silence is
      // clamped to 255, white.
      if (m_blackAndWhite) {
        // Strong components dark on white.
        const auto v = static_cast<uint8_t>(std::clamp(static_cast<int>(-30.0 * std::log10(m) + 50.0), 0, 255));
        colour = {v, v, v};
      } else {
        // With the offset at 100, m = 1000 gives 60 - 100 = -40 dB; silence gives -300, which
        // LevelToColour clamps to its darkest step.
        colour = LevelToColour(static_cast<int>(20.0 * std::log10(m) - m_sonogramOffset));
      }
      column[static_cast<size_t>(row)] = colour;
    }
  }
  return column;
}

// Discards the old picture even when the size is unchanged; negative sizes become 0.
void CSonogramImage::Resize(int w, int h) {
  m_width = std::max(w, 0);
  m_height = std::max(h, 0);
  m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0xFFFFFFu);
}

void CSonogramImage::AddColumn(const std::vector<SonoRgb>& column) {
  if (m_width == 0 || m_height == 0 || column.empty())
    return;
  for (int y = 0; y < m_height; ++y) {
    uint32_t* row = m_pixels.data() + static_cast<size_t>(y) * m_width;
    // The ranges overlap, which std::move allows because the destination starts before the source.
    std::move(row + 1, row + m_width, row);
    if (y < static_cast<int>(column.size())) {
      const SonoRgb& c = column[static_cast<size_t>(y)];
      // Red goes into the high byte here, unlike the 0x00BBGGRR colours of LivePicture, so the
      // window can copy these pixels without swapping.
      row[m_width - 1] = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
  }
}
