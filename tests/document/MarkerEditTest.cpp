// The edits of loops, markers and the volume envelope that the marker,
// loop and automation commands make: each kind on a small sound, what it
// leaves, and the kinds that must report that they change nothing (so
// that the command leaves no undo record and no History line).

#include "document/MarkerEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/LoopNote.h"
#include "wave/Wave.h"

namespace {

using namespace markeredit;

// One envelope point copied out by value. The defaulted comparison is exact in all three fields,
// floats included, so whole envelopes can be compared as vectors.
struct Point {
  int position;
  float value;
  int curve;
  bool operator==(const Point&) const = default;
};

// Copies the points in index order, so a snapshot taken before an edit does not follow later
// changes to the automation.
std::vector<Point> PointsOf(const CVolumeAutomation& automation, int channel)
{
  std::vector<Point> points;
  for (int i = 0; i < automation.GetPointCount(channel); ++i)
    points.push_back({automation.GetPointPosition(i, channel), automation.GetPointValue(i, channel),
                      automation.GetPointCurve(i, channel)});
  return points;
}

// Keeps the order in which the wave stores its markers and does not sort, so the tests can check
// that order too.
std::vector<int> MarkerPositions(const CWave& wave)
{
  std::vector<int> positions;
  for (int i = 0; i < wave.m_Markers.GetCount(); ++i)
    positions.push_back(wave.m_Markers.GetPosition(i));
  return positions;
}

class MarkerEditTest : public testing::Test {
protected:
  // A failed assertion here returns only from this helper, not from the calling test. The place is
  // left alone, so the cursor, selection and picked items carry over when a test calls this twice.
  void Make(int frames, int channels = 2)
  {
    ASSERT_TRUE(m_Wave.Create(44100, channels, 16, frames, 1));
    m_Wave.SetChannelEnable(0, 0); // every channel on
  }
  // Applies kind and checks that WouldChange said beforehand what Apply did.
  bool Edit(int kind)
  {
    // Must run before Apply, which alters the very wave that the prediction is based on.
    const bool predicted = WouldChange(m_Wave, kind, m_Place);
    const bool applied = Apply(m_Wave, kind, m_Place);
    EXPECT_EQ(predicted, applied) << "kind " << kind;
    return applied;
  }
  // Goes through Edit, so it needs a wave with no envelope yet: creating a second one reports no
  // change and would fail the assertion.
  void Envelope() { ASSERT_TRUE(Edit(kVolumeCreate)); }

  CWave m_Wave;
  // Shared by every Edit of a test. Values persist between edits, so a test sets only what differs
  // for the next kind.
  CMarkerEditPlace m_Place;
};

TEST_F(MarkerEditTest, EveryKindHasItsHistoryLabel)
{
  EXPECT_STREQ(Label(kLoopCreate), "Loop points created");
  EXPECT_STREQ(Label(kLoopDeleteAll), "All loop points suppr");
  EXPECT_STREQ(Label(kMarkerDelete), "Marker deleted");
  EXPECT_STREQ(Label(kAutoSlice), "Auto slice region");
  EXPECT_STREQ(Label(kVolumeCreate), "Volume created");
  EXPECT_STREQ(Label(kVolumePointSmooth), "Volume point smooth");
  EXPECT_STREQ(Label(kVolumeCopyToAll), "Volume add");
  EXPECT_EQ(Label(-1), nullptr);
  EXPECT_EQ(Label(kKindCount), nullptr);
  // Depends on the numbering of the kinds: those from 8 upwards edit the automation, the lower
  // ones loops and markers. A kind inserted in the middle would break this split.
  for (int kind = 0; kind < kKindCount; ++kind)
    EXPECT_EQ(ChangesAutomation(kind), kind >= 8) << kind;
}

TEST_F(MarkerEditTest, LoopCoversTheOrderedSelectionOrTheWholeSound)
{
  Make(1000);
  // Equal ends mean an empty selection, so the loop falls back to the whole sound. The loop end is
  // inclusive: 1000 frames give 0 to 999.
  m_Place.nSelStart = m_Place.nSelStop = 300;
  ASSERT_TRUE(Edit(kLoopCreate));
  EXPECT_EQ(m_Wave.m_Loops.GetLoopCount(), 1);
  EXPECT_EQ(m_Wave.m_Loops.GetLoopStart(0), 0);
  EXPECT_EQ(m_Wave.m_Loops.GetLoopEnd(0), 999);
  EXPECT_FALSE(Edit(kLoopCreate)) << "the same loop again changes nothing";

  // A selection dragged backwards: 700 to 200 must be stored as 200 to 700.
  m_Place.nSelStart = 700;
  m_Place.nSelStop = 200;
  ASSERT_TRUE(Edit(kLoopCreate));
  EXPECT_EQ(m_Wave.m_Loops.GetLoopStart(0), 200);
  EXPECT_EQ(m_Wave.m_Loops.GetLoopEnd(0), 700);

  ASSERT_TRUE(Edit(kLoopDeleteAll));
  EXPECT_FALSE(m_Wave.m_Loops.HasLoops());
  EXPECT_FALSE(Edit(kLoopDeleteAll)) << "no loop to delete";
}

TEST_F(MarkerEditTest, MarkersAreAddedRemovedAndPlacedOnTheGrid)
{
  Make(1000);
  m_Place.nCursor = 123;
  ASSERT_TRUE(Edit(kMarkerCreate));
  m_Place.nSelStart = m_Place.nSelStop = 50;
  ASSERT_TRUE(Edit(kMarkSelection));
  // Markers stay in the order they were added, not sorted by position, and two may share a frame.
  EXPECT_EQ(MarkerPositions(m_Wave), (std::vector<int>{123, 50, 50})) << "an empty selection marks twice";

  m_Place.nPickedItem = 0;
  ASSERT_TRUE(Edit(kMarkerDelete));
  EXPECT_EQ(MarkerPositions(m_Wave), (std::vector<int>{50, 50}));
  // Two markers are left, at indices 0 and 1, so 2 is just past the end.
  m_Place.nPickedItem = 2;
  EXPECT_FALSE(Edit(kMarkerDelete)) << "no such marker";
  m_Place.nPickedItem = -1;
  EXPECT_FALSE(Edit(kMarkerDelete)) << "nothing picked";

  ASSERT_TRUE(Edit(kMarkerDeleteAll));
  EXPECT_EQ(m_Wave.m_Markers.GetCount(), 0);
  EXPECT_FALSE(Edit(kMarkerDeleteAll));

  // The selection is reversed again. Its 400 frames in 4 parts give a step of 100, and both ends
  // get a marker, so 4 grid lines make 5 markers.
  m_Place.nSelStart = 800;
  m_Place.nSelStop = 400;
  m_Place.nGridLines = 4;
  ASSERT_TRUE(Edit(kMarkerGrid));
  EXPECT_EQ(MarkerPositions(m_Wave), (std::vector<int>{400, 500, 600, 700, 800}));
  m_Place.nSelStop = 800;
  EXPECT_FALSE(Edit(kMarkerGrid)) << "an empty selection has no grid";
}

TEST_F(MarkerEditTest, AutoSliceMarksThePeaks)
{
  // One channel, so that an index into the samples is also the frame number.
  Make(44100, 1);
  m_Wave.m_pSamples[100] = 0.9f;
  m_Wave.m_pSamples[30000] = -0.8f;
  ASSERT_TRUE(Edit(kAutoSlice));
  // Each marker lands one frame before its peak, and the negative peak counts by its magnitude.
  EXPECT_EQ(MarkerPositions(m_Wave), (std::vector<int>{99, 29999}));
}

TEST_F(MarkerEditTest, PositionsOutsideTheSoundChangeNothing)
{
  Make(0);
  for (int kind : {kLoopCreate, kMarkerCreate, kMarkSelection, kMarkerGrid, kAutoSlice, kVolumeCreate})
    EXPECT_FALSE(Edit(kind)) << kind;
  EXPECT_EQ(m_Wave.m_Markers.GetCount(), 0);
  EXPECT_FALSE(m_Wave.m_Loops.HasLoops());
  EXPECT_FALSE(m_Wave.m_Automation.IsActive());

  // Valid frames are now 0 to 99, so a cursor at 100 is the first position refused.
  Make(100);
  m_Place.nCursor = 100;
  EXPECT_FALSE(Edit(kMarkerCreate));
  m_Place.nSelStart = 10;
  // The selection starts inside the sound but ends beyond it. It is refused whole, not cut back to
  // the last frame.
  m_Place.nSelStop = 150;
  EXPECT_FALSE(Edit(kMarkSelection));
  EXPECT_FALSE(Edit(kLoopCreate));
}

TEST_F(MarkerEditTest, DefaultEnvelopeRisesHoldsAndFalls)
{
  Make(1000);
  Envelope();
  // The inner points sit at a quarter and three quarters of 1000 frames, the last on frame 999.
  // The length, by contrast, is the full frame count.
  const std::vector<Point> expected = {{0, 0.0f, 0}, {250, 0.5f, 0}, {750, 0.5f, 0}, {999, 0.0f, 0}};
  ASSERT_EQ(m_Wave.m_Automation.GetChannelCount(), 2);
  EXPECT_EQ(PointsOf(m_Wave.m_Automation, 0), expected);
  EXPECT_EQ(PointsOf(m_Wave.m_Automation, 1), expected);
  EXPECT_EQ(m_Wave.m_Automation.GetLength(), 1000);
  EXPECT_FALSE(Edit(kVolumeCreate)) << "an envelope exists";
}

TEST_F(MarkerEditTest, DefaultEnvelopeNeedsFourFramesAndCountsLongSoundsIn64Bits)
{
  CVolumeAutomation automation;
  EXPECT_FALSE(CreateDefaultEnvelope(automation, 3, 1));
  EXPECT_FALSE(automation.IsActive());
  ASSERT_TRUE(CreateDefaultEnvelope(automation, 4, 1));
  EXPECT_EQ(PointsOf(automation, 0).front().position, 0);
  EXPECT_EQ(PointsOf(automation, 0).back().position, 3);

  CVolumeAutomation longer;
  // The three-quarter point needs 3,000,000,000 before the division by 4, while a signed 32-bit
  // integer ends at 2,147,483,647.
  const int frames = 1'000'000'000; // 3 x frames is past 32 bits
  ASSERT_TRUE(CreateDefaultEnvelope(longer, frames, 1));
  const std::vector<Point> expected = {
      {0, 0.0f, 0}, {250'000'000, 0.5f, 0}, {750'000'000, 0.5f, 0}, {frames - 1, 0.0f, 0}};
  EXPECT_EQ(PointsOf(longer, 0), expected);
}

TEST_F(MarkerEditTest, EnvelopeWideEdits)
{
  Make(1000);
  // Without an envelope there is nothing to delete, reset or reverse.
  EXPECT_FALSE(Edit(kVolumeDeleteAll));
  EXPECT_FALSE(Edit(kVolumeReset));
  EXPECT_FALSE(Edit(kVolumeReverse));
  Envelope();

  m_Wave.SetChannelEnable(2, 1); // channel 1 off
  ASSERT_TRUE(Edit(kVolumeReverse));
  // Reverse mirrors the values, not the time: each becomes 1 minus itself, so 0 turns into 1 and
  // 0.5 stays, while the positions keep their order.
  EXPECT_EQ(PointsOf(m_Wave.m_Automation, 0),
            (std::vector<Point>{{0, 1.0f, 0}, {250, 0.5f, 0}, {750, 0.5f, 0}, {999, 1.0f, 0}}));
  EXPECT_EQ(PointsOf(m_Wave.m_Automation, 1)[0].value, 0.0f) << "a disabled channel stays";
  m_Wave.SetChannelEnable(2, 0); // channel 0 off too
  EXPECT_FALSE(Edit(kVolumeReverse)) << "no channel enabled";

  // Both channels are still disabled here, yet reset reaches them: unlike reverse, it ignores the
  // enable state. It leaves just the two end points, at 0.5.
  ASSERT_TRUE(Edit(kVolumeReset));
  for (int c = 0; c < 2; ++c)
    EXPECT_EQ(PointsOf(m_Wave.m_Automation, c), (std::vector<Point>{{0, 0.5f, 0}, {999, 0.5f, 0}}));
  ASSERT_TRUE(Edit(kVolumeDeleteAll));
  EXPECT_FALSE(m_Wave.m_Automation.IsActive());
}

// One row of the table below. The last field is read only when the edit changes a point without
// deleting it, so the other rows leave it empty.
struct PointCase {
  int kind;
  int point;
  int channel;
  bool changes;
  Point after; // the point afterwards (at the same index, when it stays)
};

class MarkerEditPointTest : public MarkerEditTest, public testing::WithParamInterface<PointCase> {};

// Compares channel 1 before and after a single edit. Rows that name another channel expect no
// change, so channel 1 must then stay as it was.
TEST_P(MarkerEditPointTest, PickedPointEdits)
{
  const PointCase& c = GetParam();
  Make(1000);
  Envelope();
  m_Place.nPickedPoint = c.point;
  m_Place.nPickedChannel = c.channel;
  const std::vector<Point> before = PointsOf(m_Wave.m_Automation, 1);
  EXPECT_EQ(Edit(c.kind), c.changes);
  const std::vector<Point> after = PointsOf(m_Wave.m_Automation, 1);
  EXPECT_EQ(PointsOf(m_Wave.m_Automation, 0).size(), 4u) << "only the picked channel changes";
  if (!c.changes) {
    EXPECT_EQ(after, before);
    return;
  }
  // Deleting closes the gap: with point 1 gone, index 1 holds the former point 2.
  if (c.kind == kVolumePointDelete) {
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[static_cast<size_t>(c.point)], before[static_cast<size_t>(c.point) + 1]);
    return;
  }
  // The row with point -1 has already returned above, so the index cannot be negative here.
  EXPECT_EQ(after[static_cast<size_t>(c.point)], c.after);
}

// The rows start from the default envelope, whose points are all linear, curve 0. Smooth gives
// curve 1, hold 2 and curve 3, with position and value kept; reset brings the value to 0.5.
INSTANTIATE_TEST_SUITE_P(Kinds, MarkerEditPointTest,
                         testing::Values(PointCase{kVolumePointDelete, 1, 1, true, {}},
                                         PointCase{kVolumePointDelete, 0, 1, false, {}}, // the ends stay
                                         PointCase{kVolumePointDelete, 3, 1, false, {}},
                                         PointCase{kVolumePointDelete, 4, 1, false, {}}, // no such point
                                         PointCase{kVolumePointReset, 0, 1, true, {0, 0.5f, 0}},
                                         PointCase{kVolumePointReset, 1, 1, false, {}}, // already at unity
                                         PointCase{kVolumePointHold, 1, 1, true, {250, 0.5f, 2}},
                                         PointCase{kVolumePointSmooth, 2, 1, true, {750, 0.5f, 1}},
                                         PointCase{kVolumePointCurve, 0, 1, true, {0, 0.0f, 3}},
                                         PointCase{kVolumePointLinear, 1, 1, false, {}}, // already linear
                                         PointCase{kVolumePointHold, 1, 2, false, {}},   // no such channel
                                         PointCase{kVolumePointHold, -1, -1, false, {}}));

TEST_F(MarkerEditTest, CloneCopiesThePickedChannelToTheOthers)
{
  Make(1000);
  Envelope();
  m_Place.nPickedPoint = 1;
  m_Place.nPickedChannel = 1;
  // Makes channel 1 differ from channel 0 first; otherwise the two would be equal even if nothing
  // were copied.
  ASSERT_TRUE(Edit(kVolumePointHold));
  ASSERT_TRUE(Edit(kVolumeCopyToAll));
  EXPECT_EQ(PointsOf(m_Wave.m_Automation, 0), PointsOf(m_Wave.m_Automation, 1));
  EXPECT_EQ(PointsOf(m_Wave.m_Automation, 0)[1].curve, 2);
  m_Place.nPickedChannel = 5;
  EXPECT_FALSE(Edit(kVolumeCopyToAll));

  Make(1000, 1);
  // Envelope asserts that creation succeeds, which it cannot while an older envelope exists.
  m_Wave.m_Automation.Clear();
  Envelope();
  m_Place.nPickedChannel = 0;
  EXPECT_FALSE(Edit(kVolumeCopyToAll)) << "one channel has no other to copy to";
}

TEST(LoopNoteTest, NamesAndHexText)
{
  struct Case {
    int note;
    const char* name;
    const char* hex;
  };
  // The octave is the note divided by 12, less 1: 60 / 12 - 1 = 4. Natural notes carry a space
  // where the sharp sign would stand.
  for (const Case& c : {Case{60, "C 4", "3C"}, Case{0, "C -1", "00"}, Case{127, "G 9", "7F"},
                        Case{61, "C#4", "3D"}, Case{71, "B 4", "47"}}) {
    EXPECT_EQ(loopnote::NoteName(c.note), c.name) << c.note;
    EXPECT_EQ(loopnote::HexText(c.note), c.hex) << c.note;
  }
  // Names exist for 0 to 127 only and are empty outside, whereas the hex text still works for 255.
  EXPECT_EQ(loopnote::NoteName(128), "");
  EXPECT_EQ(loopnote::NoteName(-1), "");
  EXPECT_EQ(loopnote::HexText(255), "FF");
}

TEST(LoopNoteTest, HexReadsAsTheCLibraryDoes)
{
  struct Case {
    const char* text;
    long long value;
  };
  // Leading spaces, a sign, a 0x prefix and either letter case are accepted. Reading stops at the
  // first other character, so "7fz" gives 7 x 16 + 15 = 127; no digits give 0, and too large a
  // number is held at 2147483647.
  for (const Case& c :
       {Case{"FF", 255}, Case{"ff", 255}, Case{"100", 256}, Case{" 3c", 60}, Case{"0x10", 16}, Case{"-1", -1},
        Case{"zz", 0}, Case{"", 0}, Case{"7fz", 127}, Case{"FFFFFFFFFFFFFFFFFF", 2147483647}})
    EXPECT_EQ(loopnote::ParseHex(c.text), c.value) << c.text;
}

} // namespace
