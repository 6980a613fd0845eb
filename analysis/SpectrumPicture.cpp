/*
 * Translates the editor state into an ordered list of drawing operations in pixel coordinates. The
 * small helpers append one operation each and convert through Pixel; the Draw methods compute
 * positions from the state's view, margins and level and call those helpers. Frequencies become
 * columns through the state's axis mapping, and magnitudes become rows on a decibel scale inside
 * one horizontal lane per channel. DrawAll fixes the stacking order, since later entries cover
 * earlier ones.
 */
#include "analysis/SpectrumPicture.h"

#include <algorithm>
#include <cmath>

#include "analysis/FrequencyEditorState.h"
#include "platform/Numbers.h"

namespace {

// Far beyond a usual display, yet well inside int, so the cast in Pixel is defined and sums with
// small offsets cannot overflow.
constexpr double kLimit = 1.0e6;

int Pixel(double v)
{
  // Only NaN differs from itself; clamp would pass it on, and converting it to int is undefined.
  // Other values lose their fraction toward zero: 12.9 gives 12, -0.5 gives 0.
  if (!(v == v))
    return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -kLimit, kLimit)));
}

}  // namespace

void CSpectrumPicture::Fill(PictureOp::Object brush, double l, double t, double r, double b)
{
  m_Ops.push_back({PictureOp::kFill, brush, Pixel(l), Pixel(t), Pixel(r), Pixel(b), {}});
}

void CSpectrumPicture::MoveTo(double x, double y)
{
  // kGridPen merely fills the field here and in Text; the painter reads no object for a move or a
  // text.
  m_Ops.push_back({PictureOp::kMoveTo, PictureOp::kGridPen, Pixel(x), Pixel(y), 0, 0, {}});
}

void CSpectrumPicture::LineTo(PictureOp::Object pen, double x, double y)
{
  m_Ops.push_back({PictureOp::kLineTo, pen, Pixel(x), Pixel(y), 0, 0, {}});
}

void CSpectrumPicture::Line(PictureOp::Object pen, double x0, double y0, double x1, double y1)
{
  MoveTo(x0, y0);
  LineTo(pen, x1, y1);
}

void CSpectrumPicture::Text(double x, double y, std::string text)
{
  m_Ops.push_back({PictureOp::kText, PictureOp::kGridPen, Pixel(x), Pixel(y), 0, 0, std::move(text)});
}

void CSpectrumPicture::FillFrame(double l, double t, double r, double b)
{
  m_Ops.push_back({PictureOp::kFillFrame, PictureOp::kFillBrush, Pixel(l), Pixel(t), Pixel(r), Pixel(b), {}});
}

std::vector<PictureOp> CSpectrumPicture::DrawAll()
{
  // Only DrawAll empties the list; a Draw method called on its own appends to what is already
  // there.
  m_Ops.clear();
  Fill(PictureOp::kBackgroundBrush, 0, 0, m_State.GetClientRight(), m_State.GetClientBottom());
  DrawGrid();
  if (m_State.m_bNotesGrid)
    DrawNotesGrid();
  // Back to front, so that record 0 stays visible where the records cross.
  DrawRecord(2);
  DrawRecord(1);
  DrawRecord(0);
  DrawMarker();
  return m_Ops;
}

void CSpectrumPicture::AxisLabel(double f, const std::string& text)
{
  const int bottom = m_State.GetClientBottom();
  const int x = m_State.FreqToX(f);
  Text(x - 10.0, bottom - 13.0, text);
  Line(PictureOp::kGridPen, x, bottom - 20.0, x, bottom - 12.0);
}

void CSpectrumPicture::DrawGrid()
{
  const int right = m_State.GetClientRight();
  const int bottom = m_State.GetClientBottom();
  const int margin = m_State.m_nLeftMargin;
  const int lower = m_State.m_nBottomMargin;
  Fill(PictureOp::kMarginBrush, 0, 0, margin, bottom);
  Fill(PictureOp::kMarginBrush, 0, bottom - lower, right, bottom);

  const int h = bottom - lower;
  const int n = m_State.m_records[0].channels;
  const int level = m_State.m_nLevel;
  if (n > 0 && level > 0 && h > 0) {
    // Pixels per 10 dB in one lane: with h = 400, level = 100 and n = 2 this is 400 / 100 / 2 * 10
    // = 20, so channel 1, whose top is 200, has its -10 dB line at row 220.
    const double s = static_cast<double>(h) / level / n * 10.0;
    for (int c = 0; c < n; ++c) {
      const int top = (c * h) / n;
      const int steps = level / 10;
      for (int i = 1; i < steps; ++i) {
        const int y = Pixel(i * s) + top;
        Line(PictureOp::kGridPen, margin, y, margin + right, y);
      }
      // The lane's last 10 dB line is two pixels thick and also crosses the left margin, which
      // sets the channels apart. At level 95, steps is 9 and it marks -90 dB.
      const int y = Pixel(steps * s) + top;
      Line(PictureOp::kGridPen, 0, y, right, y);
      Line(PictureOp::kGridPen, 0, y + 1, right, y + 1);
      for (int i = 1; i < steps; ++i)
        Text(2, Pixel(i * s) + top - 6, platform::FormatC("-%ddB", i * 10));
    }
  }

  const double start = m_State.m_dViewStart;
  const double stop = m_State.m_dViewStop;
  if (!m_State.m_bXLog) {
    // Allows about 15 pixels per label: a stop of 22050 Hz needs 330.75, so a plot 330 pixels wide
    // or narrower is labelled every 2 kHz.
    const double step = 15.0 * stop / 1000.0 > right - margin ? 2000.0 : 1000.0;
    // Counting from zero and skipping keeps the labels on whole steps wherever the view begins:
    // from 1500 Hz in steps of 1000 the first label is 2kHz.
    for (double f = 0.0; f < stop; f += step) {
      if (f < start)
        continue;
      const int x = m_State.FreqToX(f);
      Text(x - 10.0, bottom - 13.0, platform::FormatC("%dkHz", static_cast<int>(f / 1000.0)));
      Line(PictureOp::kGridPen, x, 0, x, bottom - lower);
    }
    return;
  }
  // The logarithmic axis is labelled in two passes: 50Hz, 500Hz, 5kHz and so on here, then 10Hz,
  // 100Hz, 1kHz and so on in the next loop.
  for (double f = 50.0; f < stop; f *= 10.0) {
    if (f < 1000.0)
      AxisLabel(f, platform::FormatC("%dHz", static_cast<int>(f)));
    else
      AxisLabel(f, platform::FormatC("%dkHz", static_cast<int>(f / 1000.0)));
  }
  for (double f = 10.0; f < stop; f *= 10.0) {
    if (f >= 1000000.0)
      AxisLabel(f, platform::FormatC("%dMHz", static_cast<int>(f / 1000000.0)));
    else if (f >= 1000.0)
      AxisLabel(f, platform::FormatC("%dkHz", static_cast<int>(f / 1000.0)));
    else
      AxisLabel(f, platform::FormatC("%dHz", static_cast<int>(f)));
  }
  // 1, 2, .. 9, 10, 20, .. 90, 100, ...: whole numbers, so the steps add
  // up exactly.
  for (double f = 1.0; f < stop;) {
    if (f >= start) {
      const int x = m_State.FreqToX(f);
      Line(PictureOp::kGridPen, x, 0, x, h);
    }
    double step = 1.0;
    // Finds the decade f lies in: 90 gives step 10 and leads to 100, from where the step is 100.
    // The cap bounds the search for very high frequencies.
    while (step < 10000000.0 && f >= step * 10.0)
      step *= 10.0;
    f += step;
  }
}

void CSpectrumPicture::DrawNotesGrid()
{
  static const char* const kNames[] = {"A", "B", "C", "D", "E", "F", "G"};
  // Semitones from A to each note of the octave.
  static const int kSteps[] = {0, 2, 3, 5, 7, 8, 10};
  // The twelfth root of two, the frequency ratio of one semitone.
  constexpr double r = 1.0594630943592953;
  const int bottom = m_State.GetClientBottom() - m_State.m_nBottomMargin;
  // Each octave restarts from a, which doubles exactly, so rounding from the repeated
  // multiplication stays within one octave. The tenth octave starts at 27.5 * 512 = 14080 Hz.
  double a = 27.5;
  for (int octave = 0; octave < 10; ++octave) {
    double note = a;
    int at = 0;
    for (int i = 0; i < 7; ++i) {
      // at counts the semitones already applied to note, so only the difference is multiplied in:
      // one from B to C, two from C to D. The first C comes out at about 32.70 Hz.
      while (at < kSteps[i]) {
        note *= r;
        ++at;
      }
      const int x = m_State.FreqToX(note);
      Line(PictureOp::kNotesPen, x, 0, x, bottom);
      Text(x + 2.0, 1, kNames[i]);
    }
    a *= 2.0;
  }
}

void CSpectrumPicture::DrawRecord(int index)
{
  const SpectrumRecord& rec = m_State.m_records[index];
  const double band = rec.freqStop - rec.freqStart;
  // The negated comparison also stops a NaN band; the bin arithmetic below divides by band and
  // needs it positive and finite.
  if (!rec.HasValues() || !rec.visible || !(band > 0.0) || !std::isfinite(band))
    return;
  // Relies on the three record pens being consecutive in PictureOp::Object.
  const PictureOp::Object pen = static_cast<PictureOp::Object>(PictureOp::kRecordPen0 + index);
  const int laneH = (m_State.GetClientBottom() - m_State.m_nBottomMargin) / rec.channels;
  const int level = m_State.m_nLevel;
  const int margin = m_State.m_nLeftMargin;
  const int style = m_State.m_nDisplayStyle;
  // Bins at the view's edges, widened by ten on either side so that lines run in from and out to
  // points beyond the view. With a band of 0 to 22050 Hz, 8192 bins and a view from 1000 Hz, 371.5
  // - 10 gives bin 361.
  const double firstD = std::trunc((m_State.m_dViewStart - rec.freqStart) / band * rec.bins - 10.0);
  const double lastD = std::trunc((m_State.m_dViewStop - rec.freqStart) / band * rec.bins + 10.0);
  // Limited while still double, because converting an out-of-range double to int is undefined.
  const int first = static_cast<int>(std::clamp(firstD, 0.0, static_cast<double>(rec.bins)));
  const int last = static_cast<int>(std::clamp(lastD, 0.0, static_cast<double>(rec.bins - 1)));
  // Many bins may share a pixel column (a wide view of a large FFT). On
  // one column a chain of line points covers every pixel between its
  // lowest and highest point, so a column's run is drawn as three lines
  // (to the run's top, its bottom and its last point); the outline style's
  // verticals on one column as the longest of them. The filled style's
  // rectangles of zero width draw nothing and are left out.
  // Every channel's bins stand at the same pixels.
  std::vector<int> xs;
  xs.reserve(static_cast<size_t>(std::max(last - first, 0)));
  const CFrequencyEditorState::CAxisMap axis = m_State.GetAxisMap();
  for (int b = first; b < last; ++b)
    xs.push_back(axis.ToX(rec.freqStart + static_cast<double>(b) / rec.bins * band));
  for (int c = 0; c < rec.channels; ++c) {
    const double laneBottom = static_cast<double>(c + 1) * laneH;
    const int bottomY = Pixel(laneBottom);
    // The pixel row of a value: 1.0 on the lane top, 10^(-level/20) on its
    // bottom; zero, negative and NaN values on the bottom. It falls as the
    // value rises, so a column's top and bottom are its largest and
    // smallest values.
    auto rowOf = [&](double v) {
      // With laneH = 200 and level = 100, a value of 0.1 (-20 dB) lies 1 * 200 / 100 * 20 = 40
      // pixels below the lane top.
      double y = v > 0.0 ? c * laneH - std::log10(v) * laneH / level * 20.0 : laneBottom;
      // Negated to catch NaN too, which a level of 0 yields for a value of exactly 1.0.
      if (!(y <= laneBottom))
        y = laneBottom;
      return Pixel(y);
    };
    int prevX = margin;
    bool run = false;
    int runX = 0, runFirst = 0;
    bool runMore = false;  // bins after the run's first one
    double vHigh = 0.0, vLow = 0.0, vLast = 0.0;
    // Ends the current column. In style 1 the first bin's line is already in the list, so only
    // later bins add something: a first row of 50 followed by rows 20, 80 and 60 adds lines to 20,
    // 80 and 60. Ending on the last row matters, because the next column's line starts there.
    auto flush = [&] {
      if (run && runMore) {
        const int top = std::min(runFirst, rowOf(vHigh));
        const int bottom = std::max(runFirst, rowOf(vLow));
        if (style == 1) {
          const int lastY = rowOf(vLast);
          // If the later bins all share the first one's row, the column is already complete.
          if (top != runFirst || bottom != runFirst || lastY != runFirst) {
            LineTo(pen, runX, top);
            LineTo(pen, runX, bottom);
            LineTo(pen, runX, lastY);
          }
        } else {
          Line(pen, runX, top, runX, bottomY);
        }
      }
      run = false;
      runMore = false;
    };
    // Collects values instead of rows, so flush takes the logarithm of at most three of them,
    // however many bins share the column.
    auto extend = [&](double v) {
      const double key = v > 0.0 ? v : 0.0;  // NaN and below zero sit with zero
      if (!runMore) {
        vHigh = vLow = key;
        runMore = true;
      } else {
        vHigh = std::max(vHigh, key);
        vLow = std::min(vLow, key);
      }
      vLast = v;
    };
    for (int b = first; b < last; ++b) {
      const double v = rec.Value(b, c);
      const int x = xs[b - first];
      if (style == 1) {
        // Bins left of the margin draw nothing but move the start point to the margin at their own
        // row; the last of them sets where the visible line begins.
        if (b != first && x >= margin) {
          if (run && x == runX) {
            extend(v);
          } else {
            flush();
            runFirst = rowOf(v);
            LineTo(pen, x, runFirst);
            run = true;
            runX = x;
          }
        } else {
          flush();
          MoveTo(b == first ? x : margin, rowOf(v));
        }
      } else {
        // In the bar styles a bin spans from the previous bin's column to its own. The first bin
        // has no predecessor and hidden bins have no visible width, so both only set prevX.
        if (x < margin || b == first) {
          prevX = x;
          continue;
        }
        // Cuts the first visible bar at the margin when its left edge lies behind it.
        prevX = std::max(prevX, margin);
        if (style == 2) {
          if (prevX == x) {
            if (run && runX == x) {
              extend(v);
            } else {
              flush();
              run = true;
              runX = x;
              runFirst = rowOf(v);
              // Unlike in style 1, the first bin is collected too, since nothing has been drawn
              // for it yet and flush must emit the column even for a single bin.
              extend(v);
            }
          } else {
            flush();
            const int iy = rowOf(v);
            MoveTo(prevX, bottomY);
            LineTo(pen, prevX, iy);
            LineTo(pen, x, iy);
            LineTo(pen, x, bottomY);
          }
        } else if (prevX != x) {
          FillFrame(prevX, rowOf(v), x, bottomY);
        }
      }
      prevX = x;
    }
    // The last column's run is still pending, as no later bin has ended it.
    flush();
  }
}

void CSpectrumPicture::DrawMarker()
{
  const double f = m_State.m_dMarkerFreq;
  // Zero, negative and NaN frequencies all mean no marker.
  if (!(f > 0.0))
    return;
  const int x = m_State.FreqToX(f);
  Line(PictureOp::kMarkerPen, x, 0, x, m_State.GetClientBottom() - m_State.m_nBottomMargin);
  Text(x + 2.0, 1, platform::FormatC("%2.2f Hz", f));
}
