// The zoom and scroll rules of CSampleEditor that the waveform view needs
// to show a sound whole and to follow its scroll bar: the fit value, the
// limit that keeps the view from showing more than the whole sound, and the
// scroll fractions. The zoom steps themselves come with the zoom commands.

#include <algorithm>
#include <cmath>

#include "document/SampleEditor.h"
#include "wave/Wave.h"

namespace {

constexpr int kFitSteps = 22;
constexpr int64_t kMostPixelsPerFrame = 4096;

} // namespace

int CSampleEditor::GetFitZoom() const
{
  const int64_t width = m_nWidth;
  const int64_t frames = FrameCount();
  int64_t z = 1;
  for (int i = 0; i < kFitSteps; ++i) {
    if (z * width > frames)
      break;
    z *= 2;
  }
  if (width <= frames)
    return static_cast<int>(z);
  // Shorter than the view: as many pixels per frame as still leave the
  // sound narrower than the view. v never drops below 1, since 1 x frames
  // is already below the width.
  int64_t v = kMostPixelsPerFrame;
  for (int i = 0; i < kFitSteps; ++i) {
    if (v * frames < width)
      break;
    v /= 2;
  }
  return -static_cast<int>(std::max<int64_t>(v, 1));
}

void CSampleEditor::ZoomToFit()
{
  m_nZoom = GetFitZoom();
}

void CSampleEditor::LimitZoomToFit()
{
  m_nZoom = std::min(Zoom(), GetFitZoom());
}

void CSampleEditor::ScrollToFraction(float f)
{
  if (!(f >= 0.0f && f <= 1.0f))
    return;
  const double last = static_cast<double>(FrameCount()) - 1.0;
  m_nFirstFrame = static_cast<int32_t>(std::max(std::trunc(last * f), 0.0));
  UpdateDisplayPeaks();
}

double CSampleEditor::GetScrollFraction() const
{
  const int64_t last = static_cast<int64_t>(FrameCount()) - 1;
  if (last < 1)
    return 0.0;
  return static_cast<double>(m_nFirstFrame) / static_cast<double>(last);
}

float CSampleEditor::GetVisibleFraction() const
{
  const int64_t frames = FrameCount();
  if (frames < 1)
    return 1.0f;
  const int64_t visible =
      Zoom() >= 1 ? static_cast<int64_t>(m_nWidth) * Zoom() : m_nWidth / static_cast<int64_t>(Zoom()) * -1;
  const double fraction = static_cast<double>(visible) / static_cast<double>(frames);
  return static_cast<float>(std::min(fraction, 1.0));
}
