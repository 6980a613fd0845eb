/*
 * Checks the editor's two-level cache of sample extremes, and the pixel peaks built for each
 * column of the view, against plain loops over the samples. Level 1 keeps a maximum and a minimum
 * per channel for each 64 frames, level 2 for each 4096. The zoom decides the source of a column:
 * samples below 64 frames per column, level 1 from 64, level 2 from 4096. UpdatePeakCache has to
 * run after the samples change and before UpdateDisplayPeaks, or cached columns show the older
 * sound. One test breaks that order on purpose to check the bounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "document/SampleEditor.h"
#include "document/SkinSettings.h"
#include "wave/Wave.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Deterministic samples in about -1.5..1.5, so some lie beyond full scale.
void FillNoise(CWave& wave, uint32_t seed)
{
  uint32_t state = seed;
  for (int64_t i = 0; i < wave.GetSampleCount(); ++i) {
    // Unsigned arithmetic wraps, so the sequence is well defined and the same on each run for a
    // given seed.
    state = state * 1664525u + 1013904223u;
    // The shift leaves 24 bits, 0 to 16777215. Subtracting 2^23 centres them on zero, dividing by
    // 2^23 gives -1 up to just below 1, and the last factor widens that to 1.5. A float holds 24
    // bits exactly.
    wave.m_pSamples[i] = static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / (1 << 23) * 1.5f;
  }
}

// The maximum comes first, the same order as in the cache and in the display array.
struct Pair {
  float max;
  float min;
};

// The extremes of frames [first, first + count) of one channel, by the
// plain rule: running values start at -1 and +1.
Pair Reference(const CWave& wave, int channel, int64_t first, int64_t count)
{
  // A range without frames returns these start values unchanged, a maximum below the minimum.
  Pair p{-1.0f, 1.0f};
  // The range is cut to the sound, so a partial last block counts only the frames it has, and a
  // start beyond the end yields the empty result.
  for (int64_t f = std::max<int64_t>(first, 0); f < std::min<int64_t>(first + count, wave.GetFrameCount());
       ++f) {
    const float v = wave.GetSample(f, channel);
    p.max = std::max(p.max, v);
    p.min = std::min(p.min, v);
  }
  return p;
}

// Display peaks computed straight from the samples. A cache-backed column
// covers whole blocks from the block holding its first frame, so its span
// starts at first rounded down to align.
std::vector<int16_t> ReferenceDisplay(const CSampleEditor& editor, const CWave& wave, int64_t align)
{
  const int channels = wave.GetChannelCount();
  // Columns are the outer order and channels the inner one, with a top and a bottom value for
  // each.
  std::vector<int16_t> out(static_cast<size_t>(channels) * editor.m_nWidth * 2);
  for (int c = 0; c < channels; ++c) {
    const int half = editor.m_lanes[c].nHeight / 2;
    int16_t prevTop = 0, prevBottom = 0;
    for (int x = 0; x < editor.m_nWidth; ++x) {
      const int64_t first = editor.m_nFirstFrame + static_cast<int64_t>(x) * editor.m_nZoom;
      // With first = 100 and align = 64 the span begins at 64. Its length remains one zoom step,
      // so the whole span shifts to the left and does not grow.
      const Pair p = Reference(wave, c, first / align * align, editor.m_nZoom);
      // Limiting after the amplification keeps the product with half inside the lane and inside 16
      // bits.
      const float max = std::clamp(p.max * editor.m_nAmpZoom, -1.0f, 1.0f);
      const float min = std::clamp(p.min * editor.m_nAmpZoom, -1.0f, 1.0f);
      // The cast drops the fraction toward zero for both signs, so 16.5 becomes 16 and -16.5
      // becomes -16. The editor has to round the same way to match.
      int16_t top = static_cast<int16_t>(half * max);
      int16_t bottom = static_cast<int16_t>(half * min);
      // Neighbouring columns are made to touch, so that the drawn wave has no gaps. After a column
      // at 50/50, a column at -50/-50 has its top raised to 50 and spans 50 to -50. The first
      // column has no neighbour to join.
      if (x > 0) {
        if (top < prevBottom)
          top = prevBottom;
        if (bottom > prevTop)
          bottom = prevTop;
      }
      out[(static_cast<size_t>(x) * channels + c) * 2] = top;
      out[(static_cast<size_t>(x) * channels + c) * 2 + 1] = bottom;
      // The adjusted values are carried on, not the raw ones. With raw values, the column after a
      // downward jump would be stretched a second time.
      prevTop = top;
      prevBottom = bottom;
    }
  }
  return out;
}

std::vector<int16_t> Display(const CSampleEditor& editor)
{
  // The count is in single values, not in columns or pairs.
  return std::vector<int16_t>(editor.m_pDisplayPeaks, editor.m_pDisplayPeaks + editor.m_nDisplayPeakCount);
}

class PeaksTest : public ::testing::Test {
protected:
  // May be called repeatedly in one test, each time with a new silent sound. Building the cache is
  // left to the test, since the samples are filled in afterwards.
  void Make(int frames, int channels, int width = 200, int height = 300)
  {
    ASSERT_TRUE(m_Wave.Create(44100, channels, 16, frames, 3));
    m_Editor.SetWave(&m_Wave);
    m_Editor.SetSkin(&m_Skin);
    m_Editor.SetClientRect({0, 0, width, height});
  }
  Pair Level1(int64_t entry, int channel) const
  {
    const int channels = m_Wave.GetChannelCount();
    // Pairs of all channels of one entry lie side by side: with two channels, entry 1 of channel 1
    // is pair 3, floats 6 and 7. The channel count comes from the wave, so the index fits only a
    // cache built for that same count.
    return {m_Editor.m_pPeak1[(entry * channels + channel) * 2],
            m_Editor.m_pPeak1[(entry * channels + channel) * 2 + 1]};
  }
  Pair Level2(int64_t entry, int channel) const
  {
    const int channels = m_Wave.GetChannelCount();
    return {m_Editor.m_pPeak2[(entry * channels + channel) * 2],
            m_Editor.m_pPeak2[(entry * channels + channel) * 2 + 1]};
  }

  CWave m_Wave;
  CSkinSettings m_Skin;
  CSampleEditor m_Editor;
};

struct Shape {
  int frames;
  int channels;
};

TEST_F(PeaksTest, CacheMatchesAPlainPassForOddShapes)
{
  // The frame counts include an empty sound and both sides of the 64 and 4096 limits. One editor
  // goes through them all, so the cache has to shrink as well as grow.
  const Shape shapes[] = {{0, 1},      {1, 1},    {63, 2},
                          {64, 2},     {65, 3},   {813, 5},
                          {4096, 1},   {4097, 2}, {64 * 64 * 3 + 17, 7},
                          {20000, 16}, {13, 13},  {9000, 6}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.frames << " frames, " << s.channels << " channels");
    Make(s.frames, s.channels);
    FillNoise(m_Wave, static_cast<uint32_t>(s.frames * 31 + s.channels));
    m_Editor.UpdatePeakCache();
    // The extra entry takes the partial last block and exists even when nothing is left for it: 65
    // frames give 2 entries, and 0 frames give 1. For 4096 frames level 1 has 65 entries and level
    // 2 has 2.
    const int64_t n1 = s.frames / 64 + 1;
    const int64_t n2 = n1 / 64 + 1;
    ASSERT_EQ(m_Editor.GetPeak1EntryCount(), n1);
    ASSERT_EQ(m_Editor.GetPeak2EntryCount(), n2);
    // Sizes are in bytes, four per float: 63 frames in 2 channels take 2 x 2 x 1 x 4 = 16.
    EXPECT_EQ(m_Editor.m_nPeak1Size, s.channels * 2 * n1 * 4);
    EXPECT_EQ(m_Editor.m_nPeak2Size, s.channels * 2 * n2 * 4);
    for (int c = 0; c < s.channels; ++c) {
      for (int64_t e = 0; e < n1; ++e) {
        const Pair want = Reference(m_Wave, c, e * 64, 64);
        const Pair got = Level1(e, c);
        // Exact comparison is right here, because a maximum or minimum picks one of its inputs and
        // does no rounding.
        ASSERT_EQ(got.max, want.max) << "level 1 entry " << e << " channel " << c;
        ASSERT_EQ(got.min, want.min) << "level 1 entry " << e << " channel " << c;
      }
      for (int64_t e = 0; e < n2; ++e) {
        // Level 2 is compared with the samples themselves, not with level 1, so an error in
        // merging the levels cannot hide.
        const Pair want = Reference(m_Wave, c, e * 4096, 4096);
        const Pair got = Level2(e, c);
        ASSERT_EQ(got.max, want.max) << "level 2 entry " << e << " channel " << c;
        ASSERT_EQ(got.min, want.min) << "level 2 entry " << e << " channel " << c;
      }
    }
  }
}

TEST_F(PeaksTest, ALongSoundBuiltInPartsMatchesAPlainPassEverywhere)
{
  // Long enough to be split among threads where the machine has cores for
  // them, with a partial last block; the entries at every part boundary
  // are where a wrong split would show.
  constexpr int kFrames = 64 * (3 << 16) + 37;
  constexpr int kChannels = 1;
  Make(kFrames, kChannels);
  FillNoise(m_Wave, 77);
  m_Editor.UpdatePeakCache();
  const int64_t n1 = kFrames / 64 + 1;
  ASSERT_EQ(m_Editor.GetPeak1EntryCount(), n1);
  // The step changes with the entry, visiting 0, 1, 3, 7, 15 and so on, which spares a full pass
  // over 196609 entries and follows no fixed block pattern.
  for (int64_t e = 0; e < n1; e += 1 + (e % 4093)) {
    for (int c = 0; c < kChannels; ++c) {
      const Pair want = Reference(m_Wave, c, e * 64, 64);
      ASSERT_EQ(Level1(e, c).max, want.max) << "entry " << e << " channel " << c;
      ASSERT_EQ(Level1(e, c).min, want.min) << "entry " << e << " channel " << c;
    }
  }
  for (int64_t part = 1; part <= 4; ++part)
    for (int64_t e : {part * n1 / 4 - 1, part * n1 / 4, n1 / part - 1, n1 / part})
      for (int c = 0; c < kChannels; ++c) {
        // Part 4 of 4 and n1 / 1 both give n1, one past the last entry. The entry before it,
        // holding the partial block of 37 frames, is checked.
        if (e < 0 || e >= n1)
          continue;
        const Pair want = Reference(m_Wave, c, e * 64, 64);
        ASSERT_EQ(Level1(e, c).max, want.max) << "entry " << e << " channel " << c;
        ASSERT_EQ(Level1(e, c).min, want.min) << "entry " << e << " channel " << c;
      }
  const int64_t n2 = m_Editor.GetPeak2EntryCount();
  ASSERT_EQ(n2, n1 / 64 + 1);
  for (int64_t e = 0; e < n2; e += 7)
    for (int c = 0; c < kChannels; ++c) {
      const Pair want = Reference(m_Wave, c, e * 4096, 4096);
      ASSERT_EQ(Level2(e, c).max, want.max) << "level 2 entry " << e;
    }
}

TEST_F(PeaksTest, ExactMultipleOf64HasAnEmptyLastEntry)
{
  Make(64 * 3, 1);
  FillNoise(m_Wave, 1);
  m_Editor.UpdatePeakCache();
  // 192 / 64 + 1 = 4, and the fourth entry covers no frames, so it must keep the start values.
  ASSERT_EQ(m_Editor.GetPeak1EntryCount(), 4);
  EXPECT_EQ(Level1(3, 0).max, -1.0f);
  EXPECT_EQ(Level1(3, 0).min, 1.0f);
}

TEST_F(PeaksTest, RunningExtremesStartAtFullScale)
{
  Make(128, 1);
  for (int f = 0; f < 64; ++f)
    m_Wave.SetSample(f, 0, 2.0f); // all above full scale
  m_Editor.UpdatePeakCache();
  EXPECT_EQ(Level1(0, 0).max, 2.0f);
  // The minimum is 1 although each sample in the block is 2, because the running value starts at 1
  // and no sample is lower.
  EXPECT_EQ(Level1(0, 0).min, 1.0f);
  // The second block was never written. Its zeros lie inside the start values, so both extremes
  // move to 0.
  EXPECT_EQ(Level1(1, 0).max, 0.0f); // silence
  EXPECT_EQ(Level1(1, 0).min, 0.0f);
}

TEST_F(PeaksTest, NonFiniteSamplesCountAsClippedAndNeverReachTheCache)
{
  Make(64 * 5 + 10, 2);
  // The four positions fall in blocks 0, 1, 2 and 5 of level 1, spread over both channels.
  m_Wave.SetSample(3, 0, kNaN);
  m_Wave.SetSample(70, 1, kInf);
  m_Wave.SetSample(130, 0, -kInf);
  m_Wave.SetSample(64 * 5 + 4, 1, kNaN); // in the partial last block
  m_Editor.UpdatePeakCache();
  // A NaN has no sign and counts as clipped both ways. An infinity moves only the extreme on its
  // own side, as blocks 1 and 2 show.
  EXPECT_EQ(Level1(0, 0).max, FLT_MAX);
  EXPECT_EQ(Level1(0, 0).min, -FLT_MAX);
  EXPECT_EQ(Level1(0, 1).max, 0.0f); // the other channel of the block is untouched
  EXPECT_EQ(Level1(1, 1).max, FLT_MAX);
  EXPECT_EQ(Level1(1, 1).min, 0.0f);
  EXPECT_EQ(Level1(2, 0).max, 0.0f);
  EXPECT_EQ(Level1(2, 0).min, -FLT_MAX);
  EXPECT_EQ(Level1(5, 1).max, FLT_MAX);
  EXPECT_EQ(Level1(5, 1).min, -FLT_MAX);
  // The byte size divided by four is the number of floats, so this walks the whole array, with the
  // empty and partial entries.
  for (int64_t i = 0; i < m_Editor.m_nPeak1Size / 4; ++i)
    EXPECT_TRUE(std::isfinite(m_Editor.m_pPeak1[i])) << i;
  for (int64_t i = 0; i < m_Editor.m_nPeak2Size / 4; ++i)
    EXPECT_TRUE(std::isfinite(m_Editor.m_pPeak2[i])) << i;
}

TEST_F(PeaksTest, NonFiniteSamplesDrawToTheLaneEdgeAtEveryLevel)
{
  // These zooms draw from the samples twice, then from level 1 and from level 2. Frame 0 is in the
  // first column each time.
  const int zooms[] = {1, 16, 64, 4096};
  for (int zoom : zooms) {
    SCOPED_TRACE(zoom);
    Make(64 * 64 * 4, 1, 10, 200);
    m_Wave.SetSample(0, 0, kNaN);
    m_Editor.UpdatePeakCache();
    m_Editor.m_nZoom = zoom;
    m_Editor.UpdateDisplayPeaks();
    // One lane of 200 pixels has a half height of 100, and the huge extremes are limited to full
    // scale before they are scaled.
    EXPECT_EQ(m_Editor.m_pDisplayPeaks[0], 100);
    EXPECT_EQ(m_Editor.m_pDisplayPeaks[1], -100);
  }
}

TEST_F(PeaksTest, AlternatingSamplesAtZoomOneOverlapColumnByColumn)
{
  Make(1000, 1, 6, 200);
  for (int f = 0; f < 1000; ++f)
    m_Wave.SetSample(f, 0, f % 2 == 0 ? 0.5f : -0.5f);
  m_Editor.UpdatePeakCache();
  m_Editor.UpdateDisplayPeaks();
  const int q = 50; // half (100) x 0.5
  // Column 0 is q/q. Column 1 is -q/-q by itself and has its top raised to the previous bottom.
  // Column 2 is q/q and already touches column 1, so it stays a single point, and the pattern
  // repeats.
  const std::vector<int16_t> want = {q, q, q, -q, q, q, q, -q, q, q, q, -q};
  EXPECT_EQ(Display(m_Editor), want);
}

TEST_F(PeaksTest, AmpZoomIsLimitedToTheLaneEdge)
{
  Make(1000, 1, 4, 200);
  for (int f = 0; f < 1000; ++f)
    m_Wave.SetSample(f, 0, 0.0001f);
  // 0.0001 x 16384 = 1.6384, beyond full scale, so the limit applies.
  m_Editor.m_nAmpZoom = 16384;
  m_Editor.UpdatePeakCache();
  m_Editor.UpdateDisplayPeaks();
  EXPECT_EQ(m_Editor.m_pDisplayPeaks[0], 100); // top = half exactly
}

struct ViewCase {
  int zoom;
  int first;
  int amp;
  int64_t align; // block alignment of the source
};

TEST_F(PeaksTest, DisplayPeaksMatchThePlainRuleAtEveryLevel)
{
  // Some first frames lie inside a block on purpose: 5000 at zoom 8192 starts from block 4096. The
  // last zoom, 4194304, is larger than the whole sound of 163939 frames, so the first column holds
  // all of it and the rest are empty.
  const ViewCase views[] = {
      {1, 0, 1, 1},          {2, 3, 1, 1},         {32, 1000, 4, 1},      {64, 0, 1, 64},
      {64, 100, 2, 64},      {512, 64 * 7, 1, 64}, {2048, 33, 1, 64},     {4096, 0, 1, 4096},
      {8192, 5000, 1, 4096}, {65536, 0, 8, 4096},  {1 << 22, 0, 1, 4096},
  };
  for (int channels : {1, 2, 3}) {
    Make(64 * 64 * 40 + 99, channels, 97, 301);
    FillNoise(m_Wave, static_cast<uint32_t>(channels));
    m_Editor.UpdatePeakCache();
    for (const ViewCase& v : views) {
      SCOPED_TRACE(testing::Message() << channels << " ch, zoom " << v.zoom << ", first " << v.first);
      m_Editor.m_nZoom = v.zoom;
      m_Editor.m_nFirstFrame = v.first;
      m_Editor.m_nAmpZoom = v.amp;
      // Cleared first, so that the check below proves this update asked for the redraw.
      m_Editor.m_bRedraw = 0;
      m_Editor.UpdateDisplayPeaks();
      EXPECT_EQ(m_Editor.m_bRedraw, 1);
      ASSERT_EQ(m_Editor.m_nDisplayPeakCount, channels * 97 * 2);
      EXPECT_EQ(Display(m_Editor), ReferenceDisplay(m_Editor, m_Wave, v.align));
    }
  }
}

TEST_F(PeaksTest, LanesShareTheHeightByIntegerDivision)
{
  Make(100, 3, 10, 100);
  m_Editor.UpdateDisplayPeaks();
  // 100 / 3 leaves one row over, which belongs to no lane: the third lane ends at 66 + 33 = 99.
  EXPECT_EQ(m_Editor.m_lanes[0].nHeight, 33);
  EXPECT_EQ(m_Editor.m_lanes[0].nTop, 0);
  EXPECT_EQ(m_Editor.m_lanes[1].nTop, 33);
  EXPECT_EQ(m_Editor.m_lanes[2].nTop, 66);
}

TEST_F(PeaksTest, ZoomedInBuildsNoPeaksButSizesTheArray)
{
  Make(100, 2, 50);
  m_Editor.m_nZoom = -4;
  m_Editor.UpdateDisplayPeaks();
  // Two channels, 50 columns and two values each. The array has its full size even though no peaks
  // are computed at a negative zoom.
  EXPECT_EQ(m_Editor.m_nDisplayPeakCount, 2 * 50 * 2);
  // A view without width must give an empty array.
  m_Editor.SetClientRect({0, 0, 0, 100});
  m_Editor.UpdateDisplayPeaks();
  EXPECT_EQ(m_Editor.m_nDisplayPeakCount, 0);
}

// The sound changed after the last cache rebuild: the cache is read only
// within its own size and layout (AddressSanitizer guards the bounds).
TEST_F(PeaksTest, StaleCacheIsNeverReadPastItsSize)
{
  Make(64 * 64 * 2, 2, 100);
  FillNoise(m_Wave, 9);
  m_Editor.UpdatePeakCache();

  // Longer, same layout: columns past the cached entries stay empty
  // ({-1, +1} contributes nothing: top -half, bottom +half).
  ASSERT_TRUE(m_Wave.Create(44100, 2, 16, 64 * 64 * 50, 3));
  // The cache still describes 8192 frames, 129 entries on level 1 and 3 on level 2. Frame 40960
  // would need entry 640 or entry 10, both past the end.
  m_Editor.m_nFirstFrame = 64 * 64 * 10;
  for (int zoom : {64, 4096}) {
    m_Editor.m_nZoom = zoom;
    m_Editor.UpdateDisplayPeaks();
    // Two lanes share 300 pixels, so half a lane is 75. An empty column has its top below its
    // bottom.
    EXPECT_EQ(m_Editor.m_pDisplayPeaks[0], -75);
    EXPECT_EQ(m_Editor.m_pDisplayPeaks[1], 75);
  }
  m_Editor.m_nFirstFrame = 0;

  // Another channel count: the cache is ignored, the samples are used.
  ASSERT_TRUE(m_Wave.Create(44100, 5, 16, 64 * 64 * 3, 3));
  FillNoise(m_Wave, 10);
  for (int zoom : {64, 4096}) {
    m_Editor.m_nZoom = zoom;
    m_Editor.UpdateDisplayPeaks();
    // Alignment 1 stands for columns built from the samples, since entries laid out for two
    // channels cannot be indexed for five.
    EXPECT_EQ(Display(m_Editor), ReferenceDisplay(m_Editor, m_Wave, 1));
  }
}

TEST_F(PeaksTest, DisplayPeaksAreContinuousOnNoise)
{
  Make(64 * 64 * 8, 2, 300);
  FillNoise(m_Wave, 77);
  // Channel 1 becomes faint noise of about 0.015 around a level that jumps between -0.5 and 0.5
  // every 1000 frames. At those jumps neighbouring columns would not meet unless they were joined.
  for (int f = 0; f < m_Wave.GetFrameCount(); ++f)
    m_Wave.SetSample(f, 1, m_Wave.GetSample(f, 1) * 0.01f + (f / 1000 % 2 ? 0.5f : -0.5f));
  m_Editor.UpdatePeakCache();
  for (int zoom : {1, 8, 64, 128}) {
    m_Editor.m_nZoom = zoom;
    m_Editor.UpdateDisplayPeaks();
    for (int c = 0; c < 2; ++c)
      for (int x = 1; x < 300; ++x) {
        const int16_t* prev = m_Editor.m_pDisplayPeaks + ((x - 1) * 2 + c) * 2;
        const int16_t* cur = m_Editor.m_pDisplayPeaks + (x * 2 + c) * 2;
        // The two conditions together say that the vertical spans of adjacent columns share at
        // least one value.
        EXPECT_GE(cur[0], prev[1]);
        EXPECT_LE(cur[1], prev[0]);
      }
  }
}

} // namespace
