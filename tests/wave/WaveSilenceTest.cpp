/*
 * Checks the silence operations of CWave: trimming both ends, cutting long silent runs, and
 * setting markers around them. Most tests lay out loud and silent stretches with Build, run one
 * operation, and compare the samples, markers, loops or automation that remain with positions
 * worked out by hand. Build is called at 1000 Hz, so 0.1 s is a run of 100 frames. Since every
 * loud frame has its own value, comparing samples shows which frames were kept and in what order,
 * not just how many.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "wave/Wave.h"

namespace {

// A piece of a test sound: `frames` frames, loud (a distinct value per
// frame) or silent (zero).
struct Piece {
  bool loud;
  int frames;
};

// The pieces one after the other at `rate`, stereo; loud frame f holds
// 0.5 + f / 1e6 in channel 0 and minus that in channel 1.
void Build(CWave& wave, int rate, const std::vector<Piece>& pieces)
{
  int frames = 0;
  for (const Piece& p : pieces)
    frames += p.frames;
  // A failed ASSERT only returns from Build, so the calling test would still go on. The macro also
  // needs the function it stands in to return void.
  ASSERT_TRUE(wave.Create(rate, 2, 16, frames, 1));
  int f = 0;
  for (const Piece& p : pieces)
    for (int i = 0; i < p.frames; ++i, ++f) {
      // f keeps counting through silent pieces, so a loud value tells the frame's index in the
      // whole sound: frame 400 holds 0.5004. Steps of 1e-6 are well above the float spacing just
      // over 0.5 (about 6e-8), so neighbours stay distinct.
      const float x = p.loud ? static_cast<float>(0.5 + f / 1e6) : 0.0f;
      wave.SetSample(f, 0, x);
      wave.SetSample(f, 1, -x);
    }
}

// Copies channel 0 of the half-open range from `from` up to but not including `to`; a negative
// `to` means the end of the sound.
std::vector<float> Channel0(const CWave& wave, int from = 0, int to = -1)
{
  if (to < 0)
    to = wave.GetFrameCount();
  std::vector<float> out;
  for (int f = from; f < to; ++f)
    out.push_back(wave.GetSample(f, 0));
  return out;
}

std::vector<int> Markers(const CWave& wave)
{
  std::vector<int> out;
  for (int i = 0; i < wave.m_Markers.GetCount(); ++i)
    out.push_back(wave.m_Markers.GetPosition(i));
  return out;
}

}  // namespace

// The first loud sample is in channel 1 and the last in channel 0, so one loud channel is enough
// to keep a frame. Frames 100 to 200 stay, both included, which makes 101. The marker at 150 moves
// to 50; those at 50 and 900 lay in the cut ends and go.
TEST(WaveTrimSilence, KeepsTheFramesFromTheFirstToTheLastLoudOne)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 2, 16, 1000, 1));
  wave.SetSample(100, 1, -0.5f);
  wave.SetSample(200, 0, 0.5f);
  wave.SetSample(150, 0, 0.001f);  // below -50 dB (0.00316)
  wave.m_Markers.AddAt(50);
  wave.m_Markers.AddAt(150);
  wave.m_Markers.AddAt(900);
  wave.TrimSilence(-50.0f);
  ASSERT_EQ(wave.GetFrameCount(), 101);
  EXPECT_EQ(wave.GetSample(0, 1), -0.5f);
  EXPECT_EQ(wave.GetSample(100, 0), 0.5f);
  EXPECT_EQ(wave.GetSample(50, 0), 0.001f);
  EXPECT_EQ(Markers(wave), std::vector<int>{50});
}

TEST(WaveTrimSilence, ASilentOrAllLoudSoundStaysAsItIs)
{
  // Level 0 has no loud frame at all, and must not be trimmed down to nothing; level 0.5 is loud
  // from the first frame to the last.
  for (float level : {0.0f, 0.5f}) {
    CWave wave;
    ASSERT_TRUE(wave.Create(44100, 1, 16, 500, 1));
    for (int f = 0; f < 500; ++f)
      wave.SetSample(f, 0, f % 2 ? level : -level);
    wave.TrimSilence(-50.0f);
    EXPECT_EQ(wave.GetFrameCount(), 500) << level;
  }
}

TEST(WaveRemoveSilences, CutsAGapAndMovesTheMarkersAfterIt)
{
  CWave wave;
  Build(wave, 1000, {{true, 100}, {false, 300}, {true, 100}});
  // Taken before the cut, because RemoveSilences changes the wave in place: frames 0 to 99
  // followed by 400 to 499.
  const std::vector<float> expected = [&] {
    std::vector<float> v = Channel0(wave, 0, 100);
    const std::vector<float> tail = Channel0(wave, 400, 500);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  }();
  wave.m_Markers.AddAt(50);
  wave.m_Markers.AddAt(250);  // inside the gap
  wave.m_Markers.AddAt(400);  // first loud frame after it
  wave.m_Markers.AddAt(450);
  EXPECT_TRUE(wave.RemoveSilences(-60.0f, 0.1f));
  ASSERT_EQ(wave.GetFrameCount(), 200);
  EXPECT_EQ(Channel0(wave), expected);
  EXPECT_EQ(wave.GetSample(100, 1), -expected[100]);
  // The gap took 300 frames, so 400 becomes 100 and 450 becomes 150, while 250 is dropped. The
  // extra parentheses keep the macro from splitting its arguments at the commas in the braces.
  EXPECT_EQ(Markers(wave), (std::vector<int>{50, 100, 150}));
}

TEST(WaveRemoveSilences, AGapAtTheEndKeepsItsFirstFrameAndTheLoopsStayInside)
{
  CWave wave;
  Build(wave, 1000, {{true, 100}, {false, 300}});
  wave.m_Markers.AddAt(100);  // the gap's first frame, which stays
  wave.m_Markers.AddAt(300);
  wave.m_Loops.SetSingleLoop(50, 350);
  EXPECT_TRUE(wave.RemoveSilences(-60.0f, 0.1f));
  // 100 loud frames plus the one silent frame that a gap at the end leaves behind.
  ASSERT_EQ(wave.GetFrameCount(), 101);
  EXPECT_EQ(wave.GetSample(100, 0), 0.0f);
  EXPECT_EQ(Markers(wave), std::vector<int>{100});
  EXPECT_EQ(wave.m_Loops.GetLoopStart(0), 50);
  // The loop end at 350 was in the removed part, so it is pulled back to the last remaining frame.
  EXPECT_EQ(wave.m_Loops.GetLoopEnd(0), 100);
}

TEST(WaveRemoveSilences, CutsEveryLongGapWholeAndKeepsTheShortOnes)
{
  CWave wave;
  Build(wave, 1000,
        {{false, 120},
         {true, 10},
         {false, 200},
         {true, 10},
         {false, 99},
         {true, 10},
         {false, 100},
         {true, 10}});
  // Expected: every frame but those of silent runs of 100 frames or more.
  std::vector<float> expected;
  // Must stay the same as the list given to Build above, or the offsets in f point at the wrong
  // frames. The runs of 99 and 100 frames test both sides of the limit.
  const std::vector<Piece> pieces = {{false, 120}, {true, 10}, {false, 200}, {true, 10},
                                     {false, 99},  {true, 10}, {false, 100}, {true, 10}};
  int f = 0;
  for (const Piece& p : pieces) {
    if (p.loud || p.frames < 100)
      for (int i = 0; i < p.frames; ++i)
        expected.push_back(wave.GetSample(f + i, 0));
    f += p.frames;
  }
  EXPECT_TRUE(wave.RemoveSilences(-60.0f, 0.1f));
  EXPECT_EQ(Channel0(wave), expected);
}

TEST(WaveRemoveSilences, NotANumberCountsAsSilence)
{
  CWave wave;
  Build(wave, 1000, {{true, 10}, {false, 150}, {true, 10}});
  // The gap covers frames 10 to 159. If these values counted as loud, they would split it into
  // runs far shorter than 100 frames and nothing would be cut.
  for (int f = 20; f < 150; f += 7)
    wave.SetSample(f, 1, std::nanf(""));
  EXPECT_TRUE(wave.RemoveSilences(-60.0f, 0.1f));
  EXPECT_EQ(wave.GetFrameCount(), 20);
}

TEST(WaveRemoveSilences, TheAutomationFollowsTheCut)
{
  CWave wave;
  Build(wave, 1000, {{true, 100}, {false, 300}, {true, 100}});
  wave.m_Automation.SetLength(500);
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  ASSERT_TRUE(wave.m_Automation.AddChannel());
  ASSERT_TRUE(wave.m_Automation.InsertPoint(200, 0.25f, 0, 0));  // inside the gap
  ASSERT_TRUE(wave.m_Automation.InsertPoint(450, 0.75f, 0, 0));
  EXPECT_TRUE(wave.RemoveSilences(-60.0f, 0.1f));
  EXPECT_EQ(wave.m_Automation.GetLength(), 200);
  // Start point, the inserted point moved from 450 to 150, and end point; the one at 200 went with
  // the gap. Channel 1 had nothing inserted, yet its end point must also move to 199, the last
  // frame of the new length.
  ASSERT_EQ(wave.m_Automation.GetPointCount(0), 3);
  EXPECT_EQ(wave.m_Automation.GetPointPosition(1, 0), 150);
  EXPECT_EQ(wave.m_Automation.GetPointPosition(2, 0), 199);
  EXPECT_EQ(wave.m_Automation.GetPointPosition(1, 1), 199);
}

TEST(WaveRemoveSilences, RefusesARunShorterThanOneFrame)
{
  // At 1000 Hz, 0.0005 s is half a frame. The call must return false and leave all 320 frames in
  // place.
  for (float seconds : {0.0f, -1.0f, 0.0005f, std::nanf("")}) {
    CWave wave;
    Build(wave, 1000, {{true, 10}, {false, 300}, {true, 10}});
    EXPECT_FALSE(wave.RemoveSilences(-60.0f, seconds)) << seconds;
    EXPECT_EQ(wave.GetFrameCount(), 320) << seconds;
  }
}

TEST(WaveRemoveSilences, ALeadingGapGoesWhole)
{
  CWave wave;
  Build(wave, 1000, {{false, 300}, {true, 100}});
  EXPECT_TRUE(wave.RemoveSilences(-60.0f, 0.1f));
  EXPECT_EQ(wave.GetFrameCount(), 100);
  // The first loud frame was number 300, so nothing of the gap is left in front of it, unlike a
  // gap at the end. The comparison allows for rounding because this sum is done in float and
  // Build's in double.
  EXPECT_FLOAT_EQ(wave.GetSample(0, 0), 0.5f + 300 / 1e6f);
}

TEST(WaveMarkSilenceGaps, MarksEachGapByMode)
{
  struct Case {
    std::vector<Piece> pieces;
    int mode;
    std::vector<int> markers;
  };
  const std::vector<Piece> middle = {{true, 100}, {false, 300}, {true, 100}};
  const std::vector<Piece> leading = {{false, 300}, {true, 100}};
  const std::vector<Piece> trailing = {{true, 100}, {false, 300}};
  const std::vector<Piece> short_ = {{true, 100}, {false, 99}, {true, 100}};
  // The middle gap covers frames 100 to 399. Mode 0 marks its centre (249), mode 1 the last loud
  // frame before it (99), mode 2 the first loud one after it (400), mode 3 both, and mode 4
  // nothing. A leading gap has no frame before it, so mode 3 gives only 300. A trailing gap gets
  // no marker in mode 3, not even at 99, and 99 frames are too short to count.
  const Case cases[] = {
      {middle, 0, {249}},  {middle, 1, {99}}, {middle, 2, {400}},  {middle, 3, {99, 400}}, {middle, 4, {}},
      {leading, 0, {149}}, {leading, 1, {}},  {leading, 3, {300}}, {trailing, 3, {}},      {short_, 3, {}},
  };
  for (const Case& c : cases) {
    CWave wave;
    Build(wave, 1000, c.pieces);
    wave.MarkSilenceGaps(-60.0f, 0.1f, c.mode);
    EXPECT_EQ(Markers(wave), c.markers) << "mode " << c.mode << ", " << c.pieces.size() << " pieces";
  }
}

TEST(WaveMarkSilenceGaps, DoesNothingForARunShorterThanOneFrame)
{
  // 0.0009 s is 0.9 of a frame at 1000 Hz. Mode 3 would mark both edges of the 10-frame gap if the
  // length were rounded up to one frame.
  for (float seconds : {0.0f, 0.0009f}) {
    CWave wave;
    Build(wave, 1000, {{true, 10}, {false, 10}, {true, 10}});
    wave.MarkSilenceGaps(-60.0f, seconds, 3);
    EXPECT_EQ(wave.m_Markers.GetCount(), 0) << seconds;
  }
}
