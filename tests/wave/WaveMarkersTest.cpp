/*
 * Runs CWave's marker functions on small generated sounds and compares the resulting marker
 * positions, and the frames themselves where regions move, with lists worked out by hand. The
 * region tests fill channel 0 with its own frame numbers, so reading that channel back after a
 * swap or shuffle tells where a frame came from. Peak marking is checked against a second, slower
 * implementation kept here as a reference. The shuffle test depends on a shared random sequence,
 * which has to be seeded right before a shuffle for its result to be repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Random15.h"
#include "wave/Wave.h"

namespace {

// Gives the positions in the order the list stores them, so a test that compares with this also
// pins the storage order.
std::vector<int> Markers(const CWave& wave)
{
  std::vector<int> out;
  for (int i = 0; i < wave.m_Markers.GetCount(); ++i)
    out.push_back(wave.m_Markers.GetPosition(i));
  return out;
}

// For checks after regions have moved, where the set of positions matters and the order in the
// list does not. The result can also be fed to std::binary_search, which needs sorted input.
std::vector<int> SortedMarkers(const CWave& wave)
{
  std::vector<int> out = Markers(wave);
  std::sort(out.begin(), out.end());
  return out;
}

// Takes a copy of the interleaved buffer, so the values stay comparable after the sound is changed
// in place or gets a new buffer.
std::vector<float> Samples(const CWave& wave)
{
  return std::vector<float>(wave.m_pSamples, wave.m_pSamples + wave.GetSampleCount());
}

// A sound whose every frame is told apart by its value: f in channel 0,
// -f in the others.
void Numbered(CWave& wave, int frames, int channels = 2)
{
  // A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
  // whatever sound it has. The values run far outside -1 to 1, but a float holds whole numbers of
  // this size exactly, so Order can cast them back without loss.
  ASSERT_TRUE(wave.Create(1000, channels, 16, frames, 1));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      wave.SetSample(f, c, static_cast<float>(c == 0 ? f : -f));
}

// The frame numbers of channel 0, in order.
std::vector<int> Order(const CWave& wave)
{
  std::vector<int> out;
  for (int f = 0; f < wave.GetFrameCount(); ++f)
    out.push_back(static_cast<int>(wave.GetSample(f, 0)));
  return out;
}

// Half open: Range(0, 3) is 0, 1, 2, and equal ends give an empty list. This matches the [start,
// end) regions the expected orders are built from.
std::vector<int> Range(int from, int to)
{
  std::vector<int> out;
  for (int f = from; f < to; ++f)
    out.push_back(f);
  return out;
}

// Strings the parts together in the order given, so an expected order reads as the list of source
// regions in their new places.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
  std::vector<int> out;
  for (const std::vector<int>& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The zero crossings before each peak, found by walking back from it.
std::vector<int> PlainPeaks(const CWave& wave)
{
  // A quarter of a second in frames, rounded down: 250 at a rate of 1000. With the loop's own step
  // added, the search resumes 251 frames after a hit.
  const int holdOff = static_cast<int>(wave.GetSampleRate() * 0.25);
  float peak = 0.0f;
  // The order of the arguments to std::max matters: with peak first, a NaN sample compares false
  // and the old peak is kept. Swapped, one NaN would become the peak.
  for (int f = 0; f < wave.GetFrameCount(); ++f)
    peak = std::max(peak, std::fabs(wave.GetSample(f, 0)));
  const float threshold = peak * 0.7f;
  std::vector<int> out;
  for (int f = 0; f < wave.GetFrameCount(); ++f) {
    const float x = wave.GetSample(f, 0);
    // Written as a negated comparison so that NaN is skipped like a quiet sample. With a peak of 0
    // the threshold is 0 as well, and a silent sample passes.
    if (!(std::fabs(x) >= threshold))
      continue;
    // Walks back to the nearest sample of the opposite sign or zero. The negated tests let the
    // walk pass over NaN. A sample that is itself 0 takes the else branch and stops at once, so g
    // stays f.
    int g = f;
    if (x > 0.0f)
      while (g >= 0 && !(wave.GetSample(g, 0) <= 0.0f))
        --g;
    else
      while (g >= 0 && !(wave.GetSample(g, 0) >= 0.0f))
        --g;
    // A walk that runs off the front leaves g at -1: no marker is added, but the hold-off below
    // still applies, so the following frames are not tried again.
    if (g >= 0)
      out.push_back(g);
    f += holdOff;
  }
  return out;
}

}  // namespace

// At 120 beats a minute one beat lasts 44100 * 60 / 120 = 22050 frames. The ends are passed in
// reverse, and the marker that falls exactly on the larger end, 88200, is included.
TEST(WaveSetMarkersAtBpm, PutsAMarkerOnEveryPeriodFromTheSmallerEnd)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 1, 16, 100000, 1));
  EXPECT_TRUE(wave.SetMarkersAtBpm(88200, 0, 120.0f, 1.0f));
  EXPECT_EQ(Markers(wave), (std::vector<int>{0, 22050, 44100, 66150, 88200}));
}

// Two beats are 44100 frames, so the third marker would be at 88200 in a sound of 50000 and is
// dropped. A range that starts past the end still counts as success and adds nothing.
TEST(WaveSetMarkersAtBpm, PutsNoMarkerPastTheEnd)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 1, 16, 50000, 1));
  EXPECT_TRUE(wave.SetMarkersAtBpm(0, 200000, 120.0f, 2.0f));
  EXPECT_EQ(Markers(wave), (std::vector<int>{0, 44100}));
  wave.m_Markers.RemoveAll();
  EXPECT_TRUE(wave.SetMarkersAtBpm(60000, 70000, 120.0f, 0.1f));
  EXPECT_TRUE(Markers(wave).empty());
}

TEST(WaveSetMarkersAtBpm, RefusesATempoOrPeriodThatMeansNothing)
{
  struct Case {
    float bpm, beats;
  };
  // The last two cases have positive values but a period under one frame: 44100 * 60 / 1e7 is
  // about 0.26, and 22050 * 1e-5 about 0.22. Such a period could not advance from one frame to the
  // next.
  for (const Case& c : {Case{0.0f, 1.0f}, Case{120.0f, 0.0f}, Case{-120.0f, 1.0f}, Case{std::nanf(""), 1.0f},
                        Case{1e7f, 1.0f}, Case{120.0f, 1e-5f}}) {
    CWave wave;
    ASSERT_TRUE(wave.Create(44100, 1, 16, 100000, 1));
    EXPECT_FALSE(wave.SetMarkersAtBpm(0, 99999, c.bpm, c.beats)) << c.bpm << " " << c.beats;
    EXPECT_EQ(wave.m_Markers.GetCount(), 0);
  }
}

// N regions need N + 1 markers. Reversed ends are accepted: 800 frames in 4 parts give steps of
// 200. Uneven divisions truncate each position from the exact value, so 10 / 3 gives 3.33 and
// 6.67, stored as 3 and 6, and rounding does not add up.
TEST(WaveSetNRegions, MarksEqualRegionsAndTheirEnd)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 1, 16, 1000, 1));
  EXPECT_TRUE(wave.SetNRegions(900, 100, 4));
  EXPECT_EQ(Markers(wave), (std::vector<int>{100, 300, 500, 700, 900}));
  wave.m_Markers.RemoveAll();
  EXPECT_TRUE(wave.SetNRegions(0, 10, 3));
  EXPECT_EQ(Markers(wave), (std::vector<int>{0, 3, 6, 10}));
}

TEST(WaveSetNRegions, RefusesBadRanges)
{
  struct Case {
    int a, b, n;
  };
  // In order: no regions, an empty range, a negative start, and an end of 1000 in a sound whose
  // last frame is 999.
  for (const Case& c : {Case{100, 900, 0}, Case{100, 100, 4}, Case{-1, 900, 4}, Case{100, 1000, 4}}) {
    CWave wave;
    ASSERT_TRUE(wave.Create(44100, 1, 16, 1000, 1));
    EXPECT_FALSE(wave.SetNRegions(c.a, c.b, c.n));
    EXPECT_EQ(wave.m_Markers.GetCount(), 0);
  }
}

// The step comes from the frame count and not from the last frame: 1000 / 4 puts the second marker
// at 250, where 999 / 4 would give 249. The closing marker would land on the frame count and is
// moved to the last frame.
TEST(WaveSetNRegionsWhole, DividesTheWholeSound)
{
  struct Case {
    int frames, n;
    std::vector<int> markers;
  };
  const Case cases[] = {{1000, 4, {0, 250, 500, 750, 999}},
                        {800, 8, {0, 100, 200, 300, 400, 500, 600, 700, 799}},
                        {10, 3, {0, 3, 6, 9}}};
  for (const Case& c : cases) {
    CWave wave;
    ASSERT_TRUE(wave.Create(44100, 1, 16, c.frames, 1));
    EXPECT_TRUE(wave.SetNRegionsWhole(c.n));
    EXPECT_EQ(Markers(wave), c.markers);
  }
  CWave wave;
  // A single region is refused although a count of 3 or more works above; the call after Create
  // shows that a sound with no frames is refused for a valid count too.
  EXPECT_FALSE(wave.SetNRegionsWhole(1));
  ASSERT_TRUE(wave.Create(44100, 1, 16, 0, 1));
  EXPECT_FALSE(wave.SetNRegionsWhole(4));
  EXPECT_EQ(wave.m_Markers.GetCount(), 0);
}

TEST(WaveMarkerClipboard, CopiesRelativeToTheRangeAndPastesInsideTheSound)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(44100, 1, 16, 1000, 1));
  wave.m_Markers.Add(100, nullptr);
  wave.m_Markers.Add(200, "two");
  wave.m_Markers.Add(300, nullptr);
  wave.PasteMarkers(500);  // no clipboard yet
  EXPECT_EQ(wave.m_Markers.GetCount(), 3);
  // The ends come reversed. Markers 200 and 300 lie in the range and are kept as offsets 50 and
  // 150 from its start, 150. The return value is the number of markers in the sound, 3, not the 2
  // that were copied.
  EXPECT_EQ(wave.CopyMarkers(350, 150), 3);
  ASSERT_NE(wave.m_pMarkerClipboard, nullptr);
  EXPECT_EQ(wave.m_pMarkerClipboard->GetCount(), 2);
  // Offsets 50 and 150 land on 850 and 950, and the name travels with its marker: index 3 is the
  // pasted copy of "two".
  wave.PasteMarkers(800);
  EXPECT_EQ(Markers(wave), (std::vector<int>{100, 200, 300, 850, 950}));
  EXPECT_STREQ(wave.m_Markers.GetName(3), "two");
  wave.PasteMarkers(900);  // 1050 would lie past the end
  EXPECT_EQ(Markers(wave), (std::vector<int>{100, 200, 300, 850, 950, 950}));
  // A paste position outside frames 0 to 999 adds nothing, so the count stays at 6.
  wave.PasteMarkers(1000);
  wave.PasteMarkers(-1);
  EXPECT_EQ(wave.m_Markers.GetCount(), 6);
  // Copying again empties the clipboard first.
  EXPECT_EQ(wave.CopyMarkers(0, 50), 6);
  EXPECT_EQ(wave.m_pMarkerClipboard->GetCount(), 0);
}

// The burst peaks at about 0.93, so the threshold is about 0.65; frame 1002 reaches 0.76. After
// the hold-off the search resumes at 1253, where the decay has brought the tone below 0.02, so one
// marker is the full result. The sign loop covers a burst that starts downwards.
TEST(WaveMarkPeaks, MarksTheZeroCrossingBeforeABurstWhicheverWayItStarts)
{
  for (float sign : {1.0f, -1.0f}) {
    CWave wave;
    ASSERT_TRUE(wave.Create(1000, 2, 16, 3000, 1));
    // A decaying tone burst from frame 1000; channel 1 is loud elsewhere and
    // must not count.
    for (int f = 1000; f < 1400; ++f)
      wave.SetSample(f, 0,
                     sign * static_cast<float>(std::sin((f - 999) * 0.3) * std::exp(-(f - 1000) / 60.0)));
    for (int f = 2000; f < 2100; ++f)
      wave.SetSample(f, 1, 0.9f);
    ASSERT_TRUE(wave.MarkPeaks());
    // The first sample at 0.7 of the peak is at 1002; the crossing
    // before it is the last frame of silence.
    EXPECT_EQ(Markers(wave), std::vector<int>{999}) << sign;
    EXPECT_EQ(Markers(wave), PlainPeaks(wave));
  }
}

// The reference walks back from a hit, which is slow but easy to check. The offsets leave
// stretches with no crossing, and the third signal adds a NaN every 997 frames, so the comparison
// covers the case where the nearest crossing is far behind.
TEST(WaveMarkPeaks, MatchesTheWalkBackOnSignalsWithOffsets)
{
  for (int kind = 0; kind < 3; ++kind) {
    CWave wave;
    ASSERT_TRUE(wave.Create(800, 1, 16, 20000, 1));
    for (int f = 0; f < 20000; ++f) {
      double x = std::sin(f * 0.05) * std::sin(f * 0.0011);
      if (kind == 1)
        x += 0.3;  // long stretches that never cross zero
      if (kind == 2)
        x = f % 997 == 0 ? std::nan("") : x - 0.2;
      wave.SetSample(f, 0, static_cast<float>(x));
    }
    ASSERT_TRUE(wave.MarkPeaks());
    EXPECT_EQ(Markers(wave), PlainPeaks(wave)) << kind;
    // Two empty lists would compare equal, so a minimum number of markers is required as well.
    EXPECT_GT(wave.m_Markers.GetCount(), 3) << kind;
  }
}

// Peak and threshold are both 0, so the first frame looked at counts as a peak and is its own
// crossing. The next look is 250 + 1 frames later: 0, 251, 502, 753, and 1004 is past the end.
TEST(WaveMarkPeaks, ASilentChannelGivesAMarkerAfterEveryHoldOff)
{
  CWave wave;
  ASSERT_TRUE(wave.Create(1000, 1, 16, 1000, 1));
  ASSERT_TRUE(wave.MarkPeaks());
  EXPECT_EQ(Markers(wave), (std::vector<int>{0, 251, 502, 753}));
}

TEST(WaveSwapRegions, ExchangesTwoRegionsAndSwappingBackRestoresTheSound)
{
  CWave wave;
  Numbered(wave, 1000);
  for (int m : {100, 300, 600})
    wave.m_Markers.AddAt(m);
  wave.m_ChannelEnable[1] = 0;  // every channel moves all the same
  const std::vector<float> before = Samples(wave);

  // A region runs from its start to the next marker or the end of the sound. The 400 frames from
  // 600 move to 100, the middle 300 frames shift to 500, and the 200 frames from 100 end up at
  // 800, which gives the markers 100, 500 and 800.
  wave.SwapRegions(600, 100);  // [100, 300) and [600, 1000)
  ASSERT_EQ(wave.GetFrameCount(), 1000);
  EXPECT_EQ(Order(wave), Join({Range(0, 100), Range(600, 1000), Range(300, 600), Range(100, 300)}));
  for (int f = 0; f < 1000; ++f)
    ASSERT_EQ(wave.GetSample(f, 1), -wave.GetSample(f, 0)) << f;
  EXPECT_EQ(SortedMarkers(wave), (std::vector<int>{100, 500, 800}));
  EXPECT_EQ(wave.m_ChannelEnable[1], 0);

  // The starts have to be the new ones: the exchanged regions now begin at 100 and 800. The old
  // numbers 100 and 600 would name a different pair.
  wave.SwapRegions(100, 800);
  EXPECT_EQ(Samples(wave), before);
  EXPECT_EQ(SortedMarkers(wave), (std::vector<int>{100, 300, 600}));
}

TEST(WaveSwapRegions, HandlesNeighboursAndRegionsWithSoundAfterThem)
{
  struct Case {
    std::vector<int> markers;
    int a, b;
    std::vector<int> order;
    std::vector<int> after;
  };
  const Case cases[] = {
      // Neighbours: [100, 300) and [300, 500), then [500, 1000) follows.
      {{100, 300, 500},
       100,
       300,
       Join({Range(0, 100), Range(300, 500), Range(100, 300), Range(500, 1000)}),
       {100, 300, 500}},
      // Uneven neighbours.
      {{0, 10, 700}, 0, 10, Join({Range(10, 700), Range(0, 10), Range(700, 1000)}), {0, 690, 700}},
      // The last region runs to the end.
      {{0, 999}, 0, 999, Join({Range(999, 1000), Range(0, 999)}), {0, 1}},
      // A start between markers gets a marker of its own.
      {{100, 300},
       100,
       500,
       Join({Range(0, 100), Range(500, 1000), Range(300, 500), Range(100, 300)}),
       {100, 600, 800}},
  };
  for (const Case& c : cases) {
    CWave wave;
    Numbered(wave, 1000);
    for (int m : c.markers)
      wave.m_Markers.AddAt(m);
    // In the last case 500 is no marker, so the second region is [500, 1000). Its 500 frames go to
    // 100, the rest follows at 600 and 800, and the two markers become three.
    wave.SwapRegions(c.a, c.b);
    EXPECT_EQ(Order(wave), c.order) << c.a << " " << c.b;
    EXPECT_EQ(SortedMarkers(wave), c.after) << c.a << " " << c.b;
  }
}

TEST(WaveSwapRegions, LeavesTheSoundAloneWhenThereIsNothingToSwap)
{
  struct Case {
    int a, b;
  };
  // Markers at 100 and 600: 100 and 300 overlap (the region of 100 reaches
  // 600); the others are the same start or outside the sound.
  for (const Case& c : {Case{100, 100}, Case{100, 300}, Case{-5, 600}, Case{100, 1000}}) {
    CWave wave;
    Numbered(wave, 1000);
    wave.m_Markers.AddAt(100);
    wave.m_Markers.AddAt(600);
    const std::vector<float> before = Samples(wave);
    wave.SwapRegions(c.a, c.b);
    EXPECT_EQ(Samples(wave), before) << c.a << " " << c.b;
    // Compared unsorted and in full: a refused swap must not leave behind the extra marker that a
    // start between markers, such as 300, would get in a successful one.
    EXPECT_EQ(Markers(wave), (std::vector<int>{100, 600}));
  }
}

TEST(WaveScrambleRegions, ShufflesWithoutLosingOrDoublingAFrame)
{
  CWave wave;
  Numbered(wave, 5000, 3);
  // Makes the opening 250 frames a region with a marker of its own. The other positions are added
  // out of order on purpose, so the shuffle cannot rely on a sorted list.
  wave.m_Markers.AddAt(0);
  for (int m : {4100, 250, 1777, 3000, 999, 2500})
    wave.m_Markers.AddAt(m);
  platform::SeedRandom15(7);
  EXPECT_EQ(wave.ScrambleRegions(10), 10);
  ASSERT_EQ(wave.GetFrameCount(), 5000);
  const std::vector<int> order = Order(wave);
  EXPECT_NE(order, Range(0, 5000));
  // Sorting the shuffled numbers has to give 0 to 4999 again; a lost frame would leave a gap and a
  // doubled one a repeat.
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, Range(0, 5000));
  for (int f = 0; f < 5000; ++f)
    ASSERT_EQ(wave.GetSample(f, 2), -wave.GetSample(f, 0));
  // The markers still cut the sound into its regions: runs of consecutive
  // frames start exactly at markers.
  EXPECT_EQ(wave.m_Markers.GetCount(), 7);
  const std::vector<int> markers = SortedMarkers(wave);
  for (int f = 1; f < 5000; ++f) {
    // Checks one direction: a jump in the numbering must sit on a marker. A marker without a jump
    // is allowed, because two regions can end up next to each other in their old order.
    if (order[static_cast<size_t>(f)] != order[static_cast<size_t>(f - 1)] + 1) {
      ASSERT_TRUE(std::binary_search(markers.begin(), markers.end(), f)) << f;
    }
  }

  // The same seed gives the same shuffle.
  CWave again;
  Numbered(again, 5000, 3);
  again.m_Markers.AddAt(0);
  for (int m : {4100, 250, 1777, 3000, 999, 2500})
    again.m_Markers.AddAt(m);
  // The generator's state is shared and the first shuffle has moved it on, so it must be seeded
  // again here for the two runs to draw the same numbers.
  platform::SeedRandom15(7);
  again.ScrambleRegions(10);
  EXPECT_EQ(Order(again), order);
}

TEST(WaveScrambleRegions, DoesNothingWithoutMarkersOrWithANegativeCount)
{
  CWave wave;
  Numbered(wave, 100);
  EXPECT_EQ(wave.ScrambleRegions(10), 0);
  wave.m_Markers.AddAt(10);
  wave.m_Markers.AddAt(50);
  // The return value is 2 although no frame moves, so it cannot be used to tell whether the order
  // changed.
  EXPECT_EQ(wave.ScrambleRegions(-1), 2);
  EXPECT_EQ(Order(wave), Range(0, 100));
}
