// The zoom and scroll rules of CSampleEditor: the fit value, the limit that
// keeps the view from showing more than the whole sound, the power-of-two
// zoom steps in time and amplitude, zoom to the selection and the scroll
// fractions the view's scroll bar follows. Every product of a frame count
// and a zoom is formed in 64 bits.

#include <algorithm>
#include <cmath>

#include "document/SampleEditor.h"
#include "wave/Wave.h"

namespace {

constexpr int kFitSteps = 22;
constexpr int64_t kMostPixelsPerFrame = 4096;
// The zoom steps stop at 64 pixels per frame and at 2^22 frames per column.
constexpr int32_t kMostZoomIn = -64;
constexpr int64_t kMostFramesPerColumn = int64_t{1} << 22;
constexpr int32_t kMostAmpZoom = 16384;

int32_t ToFrame(int64_t frame)
{
  return static_cast<int32_t>(std::clamp<int64_t>(frame, 0, INT32_MAX));
}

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

int64_t CSampleEditor::HalfViewFrames() const
{
  const int64_t half = m_nWidth / 2;
  return Zoom() >= 1 ? half * Zoom() : half / -static_cast<int64_t>(Zoom());
}

void CSampleEditor::ZoomIn(int64_t centre)
{
  if (Zoom() < 2) {
    if (Zoom() >= kMostZoomIn / 2)
      m_nZoom = Zoom() == 1 ? -2 : Zoom() * 2;
  } else {
    m_nZoom = Zoom() / 2;
  }
  const int64_t first = centre - HalfViewFrames();
  if (first >= 0)
    m_nFirstFrame = ToFrame(first);
  UpdateDisplayPeaks();
}

void CSampleEditor::ZoomOut(int64_t centre)
{
  if (Zoom() == -1)
    m_nZoom = 1;
  if (Zoom() < 0) {
    m_nZoom = Zoom() / 2;
    if (m_nZoom == 0)
      m_nZoom = 1;
    m_nFirstFrame = ToFrame(std::max<int64_t>(centre - HalfViewFrames(), 0));
  }
  const int64_t frames = FrameCount();
  if (Zoom() > 0 && static_cast<int64_t>(Zoom()) * m_nWidth < frames && Zoom() < kMostFramesPerColumn) {
    m_nZoom = Zoom() * 2;
    m_nFirstFrame = ToFrame(std::max<int64_t>(centre - HalfViewFrames(), 0));
  } else if (Zoom() > 0 && static_cast<int64_t>(Zoom()) * m_nWidth >= frames) {
    m_nFirstFrame = 0;
  }
  if (Zoom() == -1)
    m_nZoom = 1;
  UpdateDisplayPeaks();
}

void CSampleEditor::ZoomInAtCursor()
{
  ZoomIn(m_nCursor);
}

void CSampleEditor::ZoomOutAtCursor()
{
  if (Zoom() == -1)
    m_nZoom = 1;
  ZoomOut(m_nCursor);
}

void CSampleEditor::ZoomToSelection()
{
  const int64_t start = m_nSelStart;
  const int64_t stop = m_nSelStop;
  if (start == stop)
    return;
  const int64_t length = std::abs(stop - start);
  const int64_t width = m_nWidth;
  int64_t first = std::min(start, stop);
  int64_t z = 1;
  for (int i = 0; i < kFitSteps; ++i) {
    if (z * width > length)
      break;
    z *= 2;
  }
  int64_t v = 1;
  if (z == 1) {
    for (int i = 0; i < kFitSteps && v * length <= width; ++i)
      v *= 2;
    v = std::min<int64_t>(std::max<int64_t>(v / 2, 1), -kMostZoomIn);
  }
  if (v != 1) {
    first -= (width / v - length) / 2;
    m_nZoom = static_cast<int32_t>(-v);
  } else {
    first -= (z * width - length) / 2;
    m_nZoom = static_cast<int32_t>(z);
  }
  m_nFirstFrame = ToFrame(first);
  UpdateDisplayPeaks();
}

void CSampleEditor::AmpZoomIn()
{
  if (m_nAmpZoom < kMostAmpZoom)
    m_nAmpZoom *= 2;
  UpdateDisplayPeaks();
}

void CSampleEditor::AmpZoomOut()
{
  if (m_nAmpZoom > 1)
    m_nAmpZoom /= 2;
  UpdateDisplayPeaks();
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
