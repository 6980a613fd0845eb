/*
 * Feeds synthetic sample blocks to the oscilloscope's display state and checks the returned lines,
 * polylines and sonogram colours by coordinate, so no window or audio device is involved. A
 * command selects the display, Draw turns a block into a picture for the current one, and
 * SonogramColumn gives the colours that CSonogramImage scrolls in from the right. The constructor
 * flag tells an output (true) from an input (false), which matters for a null block and for the
 * flower pan. Most pictures are 400 × 200, so two channels get bands of 100 rows each.
 */
#include "analysis/OscilloscopeDisplays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
using S = COscilloscopeState;

// A planar block of frames × channels from fn(frame, channel).
struct Samples {
  // The block refers to this storage, so the object must outlive each use of its block; a copied
  // Samples would still refer to the original's data.
  std::vector<float> data;
  OscilloscopeBlock block;
  template <class Fn>
  Samples(int frames, int channels, Fn fn) : data(static_cast<size_t>(frames) * channels) {
    // Channels lie one after another, not interleaved: in an 800-frame block, frame 10 of channel
    // 1 is at index 810.
    for (int c = 0; c < channels; ++c)
      for (int i = 0; i < frames; ++i)
        data[static_cast<size_t>(c) * frames + i] = fn(i, c);
    block = {data.data(), frames, channels, frames};
  }
};

// Exactly 32 cycles in 512 frames, a period of 16 samples, so a 512-point transform has its peak
// on bin 32 and not between two bins.
float Bin32(int i) { return static_cast<float>(std::sin(2 * kPi * 32 * i / 512.0)); }

TEST(OscilloscopeStateTest, CommandsSetTheDisplayAndItsCheckMarks) {
  const int all[] = {S::kCmdPersistence, S::kCmdSample,        S::kCmdPanning,        S::kCmdFft,
                     S::kCmdFlowerPan,   S::kCmdSonogramBw,    S::kCmdSonogramColour};
  struct Case {
    int command;
    OscilloscopeType type;
    int checked;
  };
  // Sample comes last because a new state already starts there; at the end it has to be reached by
  // its command.
  const Case cases[] = {{S::kCmdPanning, OscilloscopeType::Panning, S::kCmdPanning},
                        {S::kCmdFft, OscilloscopeType::Fft, S::kCmdFft},
                        {S::kCmdFlowerPan, OscilloscopeType::FlowerPan, S::kCmdFlowerPan},
                        {S::kCmdSonogramBw, OscilloscopeType::Sonogram, S::kCmdSonogramBw},
                        {S::kCmdSonogramColour, OscilloscopeType::Sonogram, S::kCmdSonogramColour},
                        {S::kCmdSample, OscilloscopeType::Sample, S::kCmdSample}};
  S state(true);
  EXPECT_TRUE(state.IsChecked(S::kCmdSample));
  for (const Case& c : cases) {
    ASSERT_TRUE(state.OnCommand(c.command));
    EXPECT_EQ(state.GetType(), c.type);
    // The state is carried from case to case, so this also proves that the previous display's mark
    // was cleared.
    for (int id : all)
      EXPECT_EQ(state.IsChecked(id), id == c.checked) << c.command << " " << id;
  }
  EXPECT_TRUE(state.ClearsEachTick());
  state.OnCommand(S::kCmdPersistence);
  EXPECT_TRUE(state.IsChecked(S::kCmdPersistence));
  EXPECT_FALSE(state.ClearsEachTick());
  EXPECT_TRUE(state.IsChecked(S::kCmdSample));  // persistence leaves the type alone
  state.OnCommand(S::kCmdPersistence);
  EXPECT_TRUE(state.ClearsEachTick());
  EXPECT_FALSE(state.OnCommand(32837));
}

TEST(OscilloscopeStateTest, WheelMovesTheSonogramOffsetWithinItsRange) {
  struct Case {
    int steps;  // signed wheel steps from 100
    double expected;
  };
  // A step is 5 and the range is 30 to 110. Three steps up would give 115 and stop at 110; 14 down
  // land exactly on 30, and 20 down would give 0 but stay at 30.
  for (const Case& c : {Case{1, 105}, Case{2, 110}, Case{3, 110}, Case{-1, 95}, Case{-14, 30}, Case{-20, 30}}) {
    S state(true);
    state.OnCommand(S::kCmdSonogramColour);
    for (int i = 0; i < std::abs(c.steps); ++i)
      EXPECT_TRUE(state.OnMouseWheel(c.steps > 0 ? 120 : -120));
    EXPECT_EQ(state.GetSonogramOffset(), c.expected) << c.steps;
  }
  S other(true);
  other.OnCommand(S::kCmdFft);
  EXPECT_FALSE(other.OnMouseWheel(-120));
  EXPECT_EQ(other.GetSonogramOffset(), 100.0);
}

TEST(OscilloscopeStateTest, SampleDisplayFollowsTheBlock) {
  S state(true);
  // A band is 100 rows high with its centre at 50, and full scale is 50 rows: the 1.0 at frame 10
  // lands on 50 − 50 = 0, and −0.5 in channel 1 on 150 + 25 = 175.
  const Samples s(800, 2, [](int i, int c) { return c == 0 ? (i == 10 ? 1.0f : 0.0f) : -0.5f; });
  const LivePicture p = state.Draw(&s.block, 400, 200);
  // Channel 0: grey centre; channel 1: black separator at 100, grey centre.
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[0].colour, S::kGrey);
  EXPECT_EQ(p.lines[0].from.y, 50.0);
  EXPECT_EQ(p.lines[1].colour, S::kBlack);
  EXPECT_EQ(p.lines[1].from.y, 100.0);
  EXPECT_EQ(p.lines[2].from.y, 150.0);
  ASSERT_EQ(p.polylines.size(), 2u);
  ASSERT_EQ(p.polylines[0].points.size(), 800u);
  EXPECT_EQ(p.polylines[0].colour, S::kBlue);
  EXPECT_EQ(p.polylines[0].points[10].y, 0.0);  // full scale reaches the band's top
  EXPECT_EQ(p.polylines[0].points[11].y, 50.0);
  EXPECT_EQ(p.polylines[0].points[3].x, 1.0);  // 3 × 400 / 800, integer
  EXPECT_EQ(p.polylines[1].points[0].y, 175.0);
}

// A closed input (or an output with nothing playing) draws flat centre lines.
TEST(OscilloscopeStateTest, SampleDisplayWithoutSignalIsFlat) {
  for (bool output : {false, true}) {
    S state(output);
    const LivePicture p = state.Draw(nullptr, 400, 200);
    ASSERT_EQ(p.polylines.size(), 2u);
    for (int c = 0; c < 2; ++c)
      for (const LivePoint& q : p.polylines[static_cast<size_t>(c)].points)
        EXPECT_EQ(q.y, 50.0 + 100.0 * c);
  }
}

TEST(OscilloscopeStateTest, PanningFanAndFlower) {
  // The four frames are left only, right only, centred and silent. The expected ends fit a line of
  // length m × 200 from (200, 200), turned by d × 90° from the vertical, with d = right − left and
  // m the mean of both.
  const Samples s(4, 2, [](int i, int c) {
    const float l[] = {1.0f, 0.0f, 0.5f, 0.0f}, r[] = {0.0f, 1.0f, 0.5f, 0.0f};
    return c == 0 ? l[i] : r[i];
  });
  S output(true);
  LivePicture fan = output.DrawPanning(&s.block, 400, 200, false);
  ASSERT_EQ(fan.lines.size(), 5u);  // the axis, then one line per frame
  EXPECT_EQ(fan.lines[0].colour, S::kBlack);
  EXPECT_EQ(fan.lines[0].from.x, 200.0);
  // Left only: d = -1, m = 0.5: up and to the left.
  EXPECT_NEAR(fan.lines[1].to.x, 200 - 100, 1e-9);
  EXPECT_NEAR(fan.lines[1].to.y, 200 - 100 * std::cos(-kPi / 2), 1e-9);
  EXPECT_NEAR(fan.lines[2].to.x, 300, 1e-9);
  EXPECT_NEAR(fan.lines[3].to.x, 200, 1e-9);  // centred: straight up
  EXPECT_NEAR(fan.lines[3].to.y, 100, 1e-9);
  EXPECT_EQ(fan.lines[4].to.y, 200.0);  // silence stays at the origin
  for (size_t i = 1; i < fan.lines.size(); ++i) {
    EXPECT_EQ(fan.lines[i].from.x, 200.0);
    EXPECT_EQ(fan.lines[i].from.y, 200.0);
  }

  output.OnCommand(S::kCmdFlowerPan);
  const LivePicture flower = output.Draw(&s.block, 400, 200);
  // One joined line replaces the separate rays: the origin, then a point per frame, so points[3]
  // belongs to frame 2, the centred one.
  ASSERT_EQ(flower.polylines.size(), 1u);
  ASSERT_EQ(flower.polylines[0].points.size(), 5u);
  EXPECT_EQ(flower.polylines[0].points[0].x, 200.0);
  EXPECT_EQ(flower.polylines[0].points[0].y, 200.0);
  EXPECT_NEAR(flower.polylines[0].points[3].y, 100, 1e-9);

  // The input's flower pan is its fan, which leaves out frame 0.
  S input(false);
  input.OnCommand(S::kCmdFlowerPan);
  const LivePicture inputFlower = input.Draw(&s.block, 400, 200);
  EXPECT_TRUE(inputFlower.polylines.empty());
  // The axis plus frames 1 to 3. With frame 0 left out, lines[1] is the right-only frame and ends
  // at x = 300.
  ASSERT_EQ(inputFlower.lines.size(), 4u);
  EXPECT_NEAR(inputFlower.lines[1].to.x, 300, 1e-9);
}

TEST(OscilloscopeStateTest, PanningNeedsAStereoBlock) {
  const Samples mono(64, 1, [](int, int) { return 0.5f; });
  for (bool output : {false, true}) {
    S state(output);
    // The cast gives both list elements the same type; with a bare nullptr the loop's list type
    // could not be deduced.
    for (const OscilloscopeBlock* b : {&mono.block, static_cast<const OscilloscopeBlock*>(nullptr)}) {
      const LivePicture p = state.DrawPanning(b, 400, 200, false);
      EXPECT_EQ(p.lines.size(), 1u);  // the axis only
      EXPECT_TRUE(p.polylines.empty());
    }
  }
}

TEST(OscilloscopeStateTest, FftPeaksAtTheSineColumn) {
  S state(true);
  // 4096 frames: only the first 512 are read, so what follows changes nothing.
  const Samples s(4096, 2, [](int i, int c) { return c == 0 && i < 512 ? Bin32(i) : (i < 512 ? 0.0f : 1.0f); });
  const Samples shortBlock(512, 2, [](int i, int c) { return c == 0 ? Bin32(i) : 0.0f; });
  state.OnCommand(S::kCmdFft);
  const LivePicture p = state.Draw(&s.block, 400, 200);
  const LivePicture q = state.Draw(&shortBlock.block, 400, 200);
  ASSERT_EQ(p.polylines.size(), 2u);
  ASSERT_EQ(p.lines.size(), 1u);  // the separator at 100
  EXPECT_EQ(p.lines[0].from.y, 100.0);
  const auto& pts = p.polylines[0].points;
  ASSERT_EQ(pts.size(), 256u);
  size_t top = 0;
  // Smaller y is higher on the screen, so the strongest bin is the one with the least y.
  for (size_t k = 0; k < pts.size(); ++k) {
    if (pts[k].y < pts[top].y)
      top = k;
    ASSERT_EQ(pts[k].y, q.polylines[0].points[k].y) << k;
  }
  EXPECT_EQ(top, 32u);
  // The value is 20 × log10(256) − 47 = 1.16, which negated and truncated gives −1: the peak lies
  // one row above the picture and is not clamped to its band.
  EXPECT_EQ(pts[32].x, 50.0);  // (32 × 400 / 512) × 2
  // Hanning: 2 |X| = 256 for a full-scale sine on its bin.
  EXPECT_EQ(pts[32].y, static_cast<int>(-(20 * std::log10(256.0) - 47) / 100 * 100));
  // The comparison above covers channel 0. Channel 1 is 1.0 from frame 512 on, so it would leave
  // the floor if those frames were read.
  for (const LivePoint& pt : p.polylines[1].points)
    EXPECT_EQ(pt.y, 200.0);  // the silent channel lies on its band's floor
}

TEST(OscilloscopeStateTest, FftWithoutSignal) {
  // A null block gives an output no curves at all, while an input still gets one per channel, each
  // on its floor at 100 or 200.
  S output(true);
  EXPECT_TRUE(output.DrawFft(nullptr, 400, 200).polylines.empty());
  S input(false);  // a closed input draws empty spectra on the floors
  const LivePicture p = input.DrawFft(nullptr, 400, 200);
  ASSERT_EQ(p.polylines.size(), 2u);
  EXPECT_EQ(p.polylines[0].points[7].y, 100.0);
  EXPECT_EQ(p.polylines[1].points[7].y, 200.0);
}

TEST(OscilloscopeStateTest, SonogramHeightFollowsTheChannels) {
  EXPECT_EQ(S::SonogramClientHeight(1), 256);
  EXPECT_EQ(S::SonogramClientHeight(2), 512);
  EXPECT_EQ(S::SonogramClientHeight(3), 0);
  EXPECT_EQ(S::SonogramClientHeight(0), 0);
}

TEST(OscilloscopeStateTest, SonogramColumnColours) {
  const Samples s(512, 2, [](int i, int c) { return c == 1 ? Bin32(i) : 0.0f; });
  S state(true);
  state.OnCommand(S::kCmdSonogramColour);
  // Bin 32 of channel 1 is at row 511 − 32 = 479. Its level is 48.16 − 100 = −51.84, which cut
  // towards zero gives −51.
  std::vector<SonoRgb> column = state.SonogramColumn(&s.block, 400, 512);
  ASSERT_EQ(column.size(), 512u);
  // Channel 1's band is rows 256..511, low frequencies at the bottom.
  // 48.2 dB at offset 100 is 51 dB below the ramp's top.
  EXPECT_EQ(column[511 - 32], LevelToColour(-51));
  // Row 100 is in channel 0's band. The ramp is flat from −119 dB down, so −300 stands for silence
  // without an exact level.
  EXPECT_EQ(column[100], LevelToColour(-300));  // a silent bin
  // Eleven steps of 5 bring the offset from 100 to 45, which puts the sine about 3 dB above the
  // ramp's top.
  for (int i = 0; i < 11; ++i)
    state.OnMouseWheel(-120);  // offset 45: the sine saturates
  column = state.SonogramColumn(&s.block, 400, 512);
  EXPECT_EQ(column[511 - 32], (SonoRgb{255, 0, 0}));

  state.OnCommand(S::kCmdSonogramBw);
  column = state.SonogramColumn(&s.block, 400, 512);
  EXPECT_EQ(column[511 - 32], (SonoRgb{0, 0, 0}));  // strong: dark
  EXPECT_EQ(column[100], (SonoRgb{255, 255, 255}));  // silent: white
}

TEST(OscilloscopeStateTest, SonogramColumnStaysInsideTheClient) {
  const Samples three(512, 3, [](int i, int) { return Bin32(i); });
  S state(true);
  // Three bands would need 768 rows, but the column is as long as the client is high: 600 cuts
  // into the third band, 200 into the first.
  EXPECT_EQ(state.SonogramColumn(&three.block, 400, 600).size(), 600u);
  EXPECT_EQ(state.SonogramColumn(&three.block, 400, 200).size(), 200u);
  EXPECT_TRUE(state.SonogramColumn(&three.block, 0, 600).empty());
  EXPECT_TRUE(state.SonogramColumn(nullptr, 400, 512).empty());  // output, nothing playing
  // A closed input still yields a full column, so its sonogram can keep scrolling; the empty
  // column of a silent output adds nothing to the image.
  S input(false);
  EXPECT_EQ(input.SonogramColumn(nullptr, 400, 512).size(), 512u);
}

TEST(SonogramImageTest, ColumnsScrollToTheLeft) {
  CSonogramImage image;
  image.Resize(3, 2);
  EXPECT_EQ(image.Pixel(0, 0), 0xFFFFFFu);
  image.AddColumn({{255, 0, 0}, {0, 0, 255}});
  // Pixel packs red in the high byte, the reverse of the colour values live::ImagePixel takes.
  EXPECT_EQ(image.Pixel(2, 0), 0xFF0000u);
  EXPECT_EQ(image.Pixel(2, 1), 0x0000FFu);
  EXPECT_EQ(image.Pixel(1, 0), 0xFFFFFFu);
  image.AddColumn({{0, 255, 0}});  // a short column leaves the lower rows
  EXPECT_EQ(image.Pixel(1, 0), 0xFF0000u);
  EXPECT_EQ(image.Pixel(2, 0), 0x00FF00u);
  EXPECT_EQ(image.Pixel(1, 1), 0x0000FFu);
  image.AddColumn({});
  EXPECT_EQ(image.Pixel(2, 0), 0x00FF00u);  // nothing to add: no scroll
  image.Resize(0, 5);
  // With no width there is no column to write to, so the call must leave the image as it is.
  image.AddColumn({{1, 2, 3}});
  EXPECT_EQ(image.GetWidth(), 0);
}

}  // namespace
