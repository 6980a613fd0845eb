/*
 * Turns linear peaks into bar depths, hold lines, clip flags, colours and tick labels. Step spends
 * the peaks it reads, so it must run once per paint; the holds and clip flags persist between
 * calls. Level and hold both go through Depth, and tick labels match the bars only when given the
 * same scale.
 */
#include "engine/VuMeter.h"

#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"

namespace engine {

bool CVuMeter::IsScale(int scale)
{
  return scale == 30 || scale == 60 || scale == 90 || scale == 120;
}

bool CVuMeter::IsBarWidth(int width)
{
  return width == 8 || width == 14 || width == 20;
}

void CVuMeter::ApplySettings(int scale, int width, int palette, int customColor)
{
  if (IsScale(scale))
    m_nScale = scale;
  if (IsBarWidth(width))
    m_nBarWidth = width;
  if (palette >= 0 && palette <= 3)
    m_nPalette = palette;
  // No value is refused here: the top byte is dropped, so -1 becomes 0xFFFFFF.
  m_crCustom = static_cast<uint32_t>(customColor) & 0xFFFFFFu;
}

int CVuMeter::Depth(float level, int length, int scale)
{
  if (length <= 0)
    return 0;
  // NaN fails this test too.
  if (!(level > 0.0f) || scale <= 0)
    return length;
  // Level 0.5 over 180 pixels at 90 dB: 6.02 x 180 / 90 = 12.04, so 12.
  const double depth = -20.0 * std::log10(static_cast<double>(level)) * length / scale;
  if (!(depth > 0.0))
    return 0;
  if (depth >= length)
    return length;
  return static_cast<int>(depth);
}

CVuMeter::Frame CVuMeter::Step(std::atomic<float>* levels, int length)
{
  Frame frame;
  frame.nLength = std::max(length, 0);
  const int channels = std::clamp(m_nChannels, 0, kChannels);
  for (int c = 0; c < channels; ++c) {
    const auto i = static_cast<size_t>(c);
    // Read and reset are one operation; done separately, a peak raised between them would be lost.
    const float level = levels ? levels[c].exchange(kConsumed, std::memory_order_relaxed) : kConsumed;
    if (level > m_fHold[i])
      m_fHold[i] = level;
    // Latched: quieter blocks leave it set until ResetClip.
    if (level > kClipLevel)
      m_bClip[i] = true;
    frame.nDepth[i] = Depth(level, frame.nLength, m_nScale);
    frame.nHoldDepth[i] = Depth(m_fHold[i], frame.nLength, m_nScale);
  }
  frame.bClip = m_bClip;
  // Lowered after the depths are taken, so a new peak is first drawn at its full height.
  for (float& hold : m_fHold)
    hold -= kHoldFall;
  return frame;
}

int CVuMeter::HitClipIndicator(int x, int y, bool vertical, int clientWidth) const
{
  const int channels = std::clamp(m_nChannels, 0, kChannels);
  for (int c = 0; c < channels; ++c) {
    const int from = GetBarOffset(c);
    const int to = GetBarOffset(c + 1);
    // The edges across the bars are exclusive, so a point exactly between two channels hits
    // neither.
    if (vertical) {
      if (x > from && x < to && y >= 3 && y <= m_nBarWidth + 3)
        return c;
    } else if (x > clientWidth - (m_nBarWidth + 5) && x < clientWidth - 3 && y > from && y < to) {
      return c;
    }
  }
  return -1;
}

uint32_t CVuMeter::GetPaletteColor(int i, int n) const
{
  switch (m_nPalette) {
  case 1:
    return kGreen;
  case 2:
    return kBlue;
  case 3:
    return m_crCustom;
  default:
    break;
  }
  // Nothing to divide by: the quiet end (black).
  if (n <= 1)
    return 0;
  const double last = n - 1;
  const double r = i * 255.0 / last;
  double g;
  // With n = 101, green is 250 at i = 50, is clamped at 255 from i = 51, then drops to about 204
  // at i = 96 and 0 at i = 100.
  if (static_cast<double>(i) / n < 0.95)
    g = i * 500.0 / last;
  else
    g = 255.0 / (0.95 - 1.0) / last * (i - last * 0.95) + 255.0;
  const auto red = static_cast<uint32_t>(std::clamp(r, 0.0, 255.0));
  const auto green = static_cast<uint32_t>(std::clamp(g, 0.0, 255.0));
  return red | (green << 8);
}

int CVuMeter::GetTickCount(int scale)
{
  if (scale == 30)
    return 30;
  if (scale == 120)
    return 20;
  // At least 1, because GetTickLabels divides by the count.
  return std::max(scale / 3, 1);
}

std::vector<std::string> CVuMeter::GetTickLabels(int scale)
{
  const int count = GetTickCount(scale);
  std::vector<std::string> labels;
  for (int i = 1; i < count; ++i)
    labels.push_back(platform::FormatC("-%d", i * (scale / count)));
  return labels;
}

} // namespace engine
