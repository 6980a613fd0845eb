// The spectrum picture as geometry: grid lanes, both frequency axes, the
// notes grid, the records in the three styles and the marker.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/FrequencyEditorState.h"
#include "analysis/SpectrumPicture.h"
#include "tests/analysis/AnalysisFixtures.h"

using analysistest::MakeRecord;

namespace {

// Client 1040 x 440: plot width 1000, lane area 420 pixels high.
void Prepare(CFrequencyEditorState& s, int channels)
{
  // The margins follow from these numbers: 40 pixels left of the plot (1040 - 1000) and 20 below
  // the lanes (440 - 420). The expected positions in the tests that call this are worked out from
  // them.
  s.SetClientSize(1040, 440);
  MakeRecord(s.m_records[0], channels, std::vector<double>(16 * channels, 0.1), 0.001, 22050.0);
}

// Keeps the drawing order, so a test can check the order of labels as well as their presence.
std::vector<std::string> Texts(const std::vector<PictureOp>& ops)
{
  std::vector<std::string> out;
  for (const PictureOp& op : ops)
    if (op.kind == PictureOp::kText)
      out.push_back(op.text);
  return out;
}

// Lines as (x0, y0, x1, y1) from each MoveTo and the LineTo after it.
struct Segment {
  int x0, y0, x1, y1;
  PictureOp::Object pen;
};
// Follows the pen position through the operations. A LineTo without a MoveTo before it starts
// where the previous line ended, so a polyline comes out as joined segments. Other operations
// leave the position alone, and the pen is taken from the LineTo, not from the MoveTo.
std::vector<Segment> Segments(const std::vector<PictureOp>& ops)
{
  std::vector<Segment> out;
  int x = 0, y = 0;
  for (const PictureOp& op : ops) {
    if (op.kind == PictureOp::kMoveTo) {
      x = op.x0;
      y = op.y0;
    } else if (op.kind == PictureOp::kLineTo) {
      out.push_back({x, y, op.x0, op.y0, op.object});
      x = op.x0;
      y = op.y0;
    }
  }
  return out;
}

}  // namespace

TEST(SpectrumPicture, GridLinesEveryTenDecibelsPerLane)
{
  for (int channels : {1, 2}) {
    CFrequencyEditorState s;
  Prepare(s, channels);
    CSpectrumPicture picture(s);
    picture.DrawGrid();
    std::vector<int> lanes;  // y of the horizontal plot lines
    std::vector<int> separators;
    for (const Segment& g : Segments(picture.Ops())) {
      if (g.y0 != g.y1)
        continue;
      // The x range tells the two kinds of horizontal line apart. Lane lines start at the plot's
      // left edge and run to 1080, past the client edge, while separators span the client width
      // from 0.
      if (g.x0 == 40 && g.x1 == 1080)
        lanes.push_back(g.y0);
      else if (g.x0 == 0 && g.x1 == 1040)
        separators.push_back(g.y0);
    }
    // The expected positions are truncated to int below, so a product a hair under a whole number
    // would lose a pixel. Regrouping these factors could therefore shift an expected line.
    const double s10 = 420.0 / 150 / channels * 10.0;  // 28 pixels mono, 14 stereo
    // Fourteen lines stand for -10 to -140 dB. The fifteenth step, -150 dB, is the lane's bottom,
    // where the separators are expected instead.
    ASSERT_EQ(lanes.size(), 14u * channels) << channels;
    for (int c = 0; c < channels; ++c) {
      const int top = c * 420 / channels;
      for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(lanes[c * 14 + i - 1], static_cast<int>(i * s10) + top) << channels << " " << i;
      // Each lane ends in two separators on adjacent rows: 420 and 421 for mono, 210 and 211 and
      // then 420 and 421 for stereo.
      EXPECT_EQ(separators[2 * c], static_cast<int>(15 * s10) + top);
      EXPECT_EQ(separators[2 * c + 1], static_cast<int>(15 * s10) + top + 1);
    }
    const std::vector<std::string> texts = Texts(picture.Ops());
    // One label per lane, hence the count equals the number of channels.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-10dB"), channels);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-140dB"), channels);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "-150dB"), 0);
  }
}

TEST(SpectrumPicture, LinearAxisLabelsTheKilohertzInTheView)
{
  CFrequencyEditorState s;
  Prepare(s, 1);
  s.m_bXLog = false;
  s.m_dViewStart = 100.0;
  // 2 kHz is exactly the end of the view, and the expected list shows that it gets no label there.
  s.m_dViewStop = 2000.0;
  CSpectrumPicture picture(s);
  picture.DrawGrid();
  std::vector<std::string> axis;
  for (const std::string& t : Texts(picture.Ops()))
    if (t.find("Hz") != std::string::npos)
      axis.push_back(t);
  EXPECT_EQ(axis, std::vector<std::string>{"1kHz"});
  // Wide views step by 2 kHz once 15 pixels per kHz would not fit.
  s.m_dViewStart = 0.001;
  // 1000 pixels over 70 kHz leave about 14.3 pixels per kHz, just under the limit of 15, so the
  // odd kilohertz drop out.
  s.m_dViewStop = 70000.0;
  CSpectrumPicture wide(s);
  wide.DrawGrid();
  const std::vector<std::string> t = Texts(wide.Ops());
  EXPECT_NE(std::find(t.begin(), t.end(), "2kHz"), t.end());
  // The search compares whole strings, so a label such as 11kHz could not be taken for 1kHz.
  EXPECT_EQ(std::find(t.begin(), t.end(), "1kHz"), t.end());
}

TEST(SpectrumPicture, LogAxisLabelsAndDecadeLines)
{
  CFrequencyEditorState s;
  Prepare(s, 1);
  s.m_dViewStart = 10.0;
  s.m_dViewStop = 22050.0;
  CSpectrumPicture picture(s);
  picture.DrawGrid();
  std::vector<std::string> axis;
  for (const std::string& t : Texts(picture.Ops()))
    if (t.find("Hz") != std::string::npos)
      axis.push_back(t);
  // The list is in drawing order, not in order of frequency: the fives of the decades come first,
  // then the decades themselves. 50 kHz is missing because the view ends at 22050 Hz.
  EXPECT_EQ(axis, (std::vector<std::string>{"50Hz", "500Hz", "5kHz", "10Hz", "100Hz", "1kHz", "10kHz"}));
  std::set<int> full;  // x of the lines over the whole lane area
  for (const Segment& g : Segments(picture.Ops()))
    if (g.x0 == g.x1 && g.y0 == 0 && g.y1 == 420)
      full.insert(g.x0);
  std::set<int> expected;
  // Multiples 1 to 9 of each decade from 10 Hz, cut off by the view: 20000 still fits, 30000 does
  // not. The positions come from FreqToX itself, so this checks which frequencies get a line and
  // not the mapping to pixels.
  for (double f : {10., 20., 30., 40., 50., 60., 70., 80., 90., 100., 200., 300., 400., 500., 600., 700., 800., 900.,
                   1000., 2000., 3000., 4000., 5000., 6000., 7000., 8000., 9000., 10000., 20000.})
    expected.insert(s.FreqToX(f));
  EXPECT_EQ(full, expected);
}

TEST(SpectrumPicture, NotesGridLettersAtTheirFrequencies)
{
  CFrequencyEditorState s;
  Prepare(s, 1);
  s.m_bNotesGrid = true;
  s.m_dViewStart = 10.0;
  s.m_dViewStop = 22050.0;
  CSpectrumPicture picture(s);
  picture.DrawNotesGrid();
  const std::vector<std::string> texts = Texts(picture.Ops());
  // Seventy is ten octaves of seven letters. Octaves start at A, which puts C at index 2.
  ASSERT_EQ(texts.size(), 70u);
  EXPECT_EQ(texts[0], "A");
  EXPECT_EQ(texts[2], "C");
  std::vector<Segment> lines = Segments(picture.Ops());
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[0].x0, s.FreqToX(27.5));
  // Index 7 * k is the A at 27.5 * 2^k Hz, so k = 3 gives 27.5 * 8 = 220.
  EXPECT_EQ(lines[7 * 3].x0, s.FreqToX(220.0));               // A of the fourth octave
  // C is two letters but three semitones above A: 220 * 2^(3/12) = 261.6256 Hz.
  EXPECT_EQ(lines[7 * 3 + 2].x0, s.FreqToX(261.6255653005986));  // middle C
  EXPECT_EQ(lines[0].pen, PictureOp::kNotesPen);
}

TEST(SpectrumPicture, LineStylePointsWithFloorAndOverflow)
{
  CFrequencyEditorState s;
  s.SetClientSize(1040, 220);  // 200-pixel lane
  s.m_bXLog = false;
  // With 100 dB over a 200-pixel lane, one decibel is 2 pixels. The heights expected below rest on
  // this scale.
  s.m_nLevel = 100;
  // Four bins over 0 .. 400 Hz; view over all of it.
  MakeRecord(s.m_records[0], 1, {1.0, 0.1, 0.0, 10.0}, 0.0, 400.0);
  // The view starts just above 0 Hz, so bin 0 lies left of it. The line style still uses that bin
  // as the starting point of the curve.
  s.m_dViewStart = 0.001;
  s.m_dViewStop = 400.0;
  CSpectrumPicture picture(s);
  picture.DrawRecord(0);
  const std::vector<PictureOp>& ops = picture.Ops();
  // Bins 0 .. last - 1 = 0 .. 2 are drawn: move to bin 0, lines to 1 and 2.
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, PictureOp::kMoveTo);
  EXPECT_EQ(ops[0].y0, 0);     // 1.0 on the lane top
  EXPECT_EQ(ops[1].y0, 40);    // -20 dB of 100 over 200 pixels
  // Zero has no finite decibel value, so it must be brought to the floor before it becomes a
  // coordinate.
  EXPECT_EQ(ops[2].y0, 200);   // zero on the lane bottom
  // Four bins over 400 Hz are 100 Hz apart, so bin 1 stands at 100 Hz.
  EXPECT_EQ(ops[1].x0, s.FreqToX(100.0));
  EXPECT_EQ(ops[1].object, PictureOp::kRecordPen0);
  // A value above 1.0 rises above the lane.
  MakeRecord(s.m_records[0], 1, {10.0, 10.0, 10.0, 10.0}, 0.0, 400.0);
  CSpectrumPicture over(s);
  over.DrawRecord(0);
  // 10.0 is +20 dB, 40 pixels above the lane top at 0. The value is not clamped, unlike the floor
  // at the other end.
  EXPECT_EQ(over.Ops()[1].y0, -40);
}

TEST(SpectrumPicture, RectangleStylesOutlineAndFill)
{
  CFrequencyEditorState s;
  s.SetClientSize(1040, 220);
  s.m_bXLog = false;
  s.m_nLevel = 100;
  MakeRecord(s.m_records[0], 1, {0.1, 0.1, 0.1, 0.1}, 0.0, 400.0);
  s.m_dViewStart = 0.001;
  s.m_dViewStop = 400.0;
  // Style 2 draws outlines with lines, style 3 below fills frames. The line style test leaves this
  // field at its default.
  s.m_nDisplayStyle = 2;
  CSpectrumPicture outline(s);
  outline.DrawRecord(0);
  std::vector<Segment> lines = Segments(outline.Ops());
  // Bins 1 and 2 each: up, across, down.
  ASSERT_EQ(lines.size(), 6u);
  const int x1 = s.FreqToX(100.0), x2 = s.FreqToX(200.0);
  // A bin's rectangle reaches from the previous bin's x to its own. For bin 1 the left side would
  // fall outside the plot without the raise to 40.
  EXPECT_EQ(lines[0].x0, 40);  // bin 0 lies left of the plot: prevX raised to 40
  EXPECT_EQ(lines[0].y0, 200);
  EXPECT_EQ(lines[0].y1, 40);
  EXPECT_EQ(lines[1].x1, x1);
  // The second rectangle goes up where the first came down, so neighbours share an edge without a
  // gap.
  EXPECT_EQ(lines[3].x0, x1);
  EXPECT_EQ(lines[4].x1, x2);
  s.m_nDisplayStyle = 3;
  CSpectrumPicture filled(s);
  filled.DrawRecord(0);
  // Filled bins are one operation each, so index 1 is bin 2, from x1 to x2, with the same top and
  // bottom as the outline.
  ASSERT_EQ(filled.Ops().size(), 2u);
  EXPECT_EQ(filled.Ops()[1].kind, PictureOp::kFillFrame);
  EXPECT_EQ(filled.Ops()[1].x0, x1);
  EXPECT_EQ(filled.Ops()[1].x1, x2);
  EXPECT_EQ(filled.Ops()[1].y0, 40);
  EXPECT_EQ(filled.Ops()[1].y1, 200);
}

TEST(SpectrumPicture, RecordsWithoutValuesOrBandDrawNothing)
{
  CFrequencyEditorState s;
  s.SetClientSize(1040, 440);
  // Start and stop are both 100 Hz, so the bins have no spacing to be placed by.
  MakeRecord(s.m_records[0], 1, {0.5, 0.5}, 100.0, 100.0);  // no band width
  s.m_records[1].visible = true;                          // no values
  MakeRecord(s.m_records[2], 1, {0.5, 0.5}, 0.0, 100.0);  // hidden
  for (int i = 0; i < 3; ++i) {
    CSpectrumPicture picture(s);
    picture.DrawRecord(i);
    EXPECT_TRUE(picture.Ops().empty()) << i;
  }
  // Without channels the grid is the margins and the axis only.
  CFrequencyEditorState none;
  none.SetClientSize(1040, 440);
  CSpectrumPicture grid(none);
  grid.DrawGrid();
  for (const std::string& t : Texts(grid.Ops()))
    EXPECT_EQ(t.find("dB"), std::string::npos) << t;
}

TEST(SpectrumPicture, DrawAllOrdersMemoriesUnderTheCurrentAndTheMarkerLast)
{
  CFrequencyEditorState s;
  Prepare(s, 1);
  // Both memories must hold something drawable, otherwise their pens would be missing from the
  // order checked below.
  s.Memorize(1);
  s.Memorize(2);
  s.m_dMarkerFreq = 1000.0;
  CSpectrumPicture picture(s);
  const std::vector<PictureOp> ops = picture.DrawAll();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().kind, PictureOp::kFill);
  EXPECT_EQ(ops.front().object, PictureOp::kBackgroundBrush);
  std::vector<PictureOp::Object> order;
  // Repeats of the same pen in a row are collapsed, so the list has one entry per run. A record
  // drawn in two separate runs would show up twice and fail. The range test relies on the three
  // record pens being consecutive in the enum.
  for (const PictureOp& op : ops)
    if (op.kind == PictureOp::kLineTo && op.object >= PictureOp::kRecordPen0 && op.object <= PictureOp::kRecordPen2 &&
        (order.empty() || order.back() != op.object))
      order.push_back(op.object);
  EXPECT_EQ(order, (std::vector<PictureOp::Object>{PictureOp::kRecordPen2, PictureOp::kRecordPen1,
                                                     PictureOp::kRecordPen0}));
  EXPECT_EQ(ops.back().kind, PictureOp::kText);
  EXPECT_EQ(ops.back().text, "1000.00 Hz");
  // The marker ends the list with its line followed by its label, hence the second operation from
  // the end.
  EXPECT_EQ(ops[ops.size() - 2].object, PictureOp::kMarkerPen);
  EXPECT_EQ(ops[ops.size() - 2].x0, s.FreqToX(1000.0));
  // No marker line at 0 Hz or below.
  s.m_dMarkerFreq = 0.0;
  CSpectrumPicture none(s);
  none.DrawMarker();
  EXPECT_TRUE(none.Ops().empty());
}

TEST(SpectrumPicture, BinsSharingAColumnDrawItsWholeSpanInFewLines)
{
  CFrequencyEditorState s;
  s.SetClientSize(100, 220);  // 60-pixel plot, 200-pixel lane
  s.m_bXLog = false;
  s.m_nLevel = 100;
  std::vector<double> values(4096);
  // Since 7919 and 101 share no factor, 101 bins in a row take each level from 0 to -100 dB once,
  // in a scattered order. Bin 1 gives 7919 % 101 = 41, which is -41 dB and a y near 82. Neighbours
  // thus differ strongly and a lost extreme shows.
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = std::pow(10.0, -5.0 * ((i * 7919) % 101) / 100.0);  // 0 .. -100 dB
  MakeRecord(s.m_records[0], 1, values, 0.0, 4096.0);
  s.m_dViewStart = 0.001;
  s.m_dViewStop = 4096.0;
  CSpectrumPicture picture(s);
  picture.DrawRecord(0);
  size_t lines = 0;
  // Only LineTo ends are collected. Bin 0 is the MoveTo and is left out here, which is why the
  // expected loop starts at bin 1.
  std::map<int, std::pair<int, int>> span;  // column: lowest and highest y reached
  for (const PictureOp& op : picture.Ops()) {
    if (op.kind != PictureOp::kLineTo)
      continue;
    ++lines;
    // try_emplace sets both bounds to y for a new column and leaves an existing pair alone. The
    // min and max below then widen it.
    auto [it, fresh] = span.try_emplace(op.x0, op.y0, op.y0);
    it->second.first = std::min(it->second.first, op.y0);
    it->second.second = std::max(it->second.second, op.y0);
  }
  // About 68 bins fall on each pixel column. Four lines for each of the 61 columns from 40 to 100
  // make 244 at most, against more than 4000 with one line per bin.
  EXPECT_LE(lines, 4u * 61u);
  // Every column spans exactly its bins' points.
  std::map<int, std::pair<int, int>> expected;
  // Stops before bin 4095, because the line style does not draw the last bin.
  for (int b = 1; b < 4095; ++b) {
    const int x = s.FreqToX(static_cast<double>(b));
    if (x < 40)
      continue;
    // The result is truncated, so regrouping the factors could move a point by a pixel and break
    // the exact comparison.
    const int y = static_cast<int>(-std::log10(values[b]) * 200.0 / 100.0 * 20.0);
    auto [it, fresh] = expected.try_emplace(x, y, y);
    it->second.first = std::min(it->second.first, y);
    it->second.second = std::max(it->second.second, y);
  }
  EXPECT_EQ(span, expected);
}
