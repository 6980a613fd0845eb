/*
 * Feeds synthetic blocks to the four analyzer bars and checks when they refresh, what they measure
 * and what they draw. Process takes planar audio and adds up its duration; once a bar's period is
 * reached the bar updates its result and its update count rises. Picture then turns the latest
 * result into lines, polylines, pixels and texts for a given size. A test must therefore feed
 * enough audio to pass the period before it reads a result. Expected values come from closed
 * formulas or from a slow direct transform.
 */
#include "analysis/AnalyzerBars.h"

#include "dsp/WindowFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A planar block of frames × channels built from fn(frame, channel).
struct Block {
  // Owns the samples, one vector for each channel; the pointer table below refers into these
  // vectors.
  std::vector<std::vector<float>> data;
  std::vector<const float*> pointers;
  template <class Fn>
  Block(int frames, int channels, Fn fn) : data(static_cast<size_t>(channels)) {
    for (int c = 0; c < channels; ++c) {
      data[static_cast<size_t>(c)].resize(static_cast<size_t>(frames));
      for (int i = 0; i < frames; ++i)
        data[static_cast<size_t>(c)][static_cast<size_t>(i)] = fn(i, c);
    }
    // Runs after every channel has its final size, because a later resize could move the samples
    // and leave the pointers dangling.
    for (auto& ch : data)
      pointers.push_back(ch.data());
  }
  const float* const* p() const { return pointers.data(); }
  int frames() const { return data.empty() ? 0 : static_cast<int>(data[0].size()); }
  int channels() const { return static_cast<int>(data.size()); }
};

// One call hands over one block, so the number of calls to Feed is the block number the refresh
// tests count.
void Feed(CAnalyzerBar& bar, const Block& b) { bar.Process(b.p(), b.frames(), b.channels()); }

// 1378.125 Hz at 44.1 kHz: exactly 64 periods in a 2048-frame block.
float BinSine(int i, double amplitude) { return static_cast<float>(amplitude * std::sin(2 * kPi * 64 * i / 2048.0)); }

TEST(AnalyzerBarTest, ChannelColours) {
  // Odd channels share one colour and even channels another, except channel 2, which has its own.
  const uint32_t expected[] = {0x000064, 0x640000, 0x006400, 0x640000, 0x000064, 0x640000,
                               0x000064, 0x640000, 0x000064, 0x640000, 0x000064, 0x640000,
                               0x000064, 0x640000, 0x000064, 0x640000};
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(CAnalyzerBar::GetColor(c), expected[c]) << c;
}

// 2048-frame blocks at 44.1 kHz (46.4 ms each): which block numbers (from
// 1) refresh each bar.
TEST(AnalyzerBarTest, RefreshCountsAudioMilliseconds) {
  struct Case {
    std::unique_ptr<CAnalyzerBar> bar;
    std::vector<int> refreshes;
  };
  // The counts show that time left over at a refresh is dropped. Two blocks last 92.9 ms; if a 50
  // ms period carried the remaining 42.9 ms over, block 3 would refresh as well, but only the even
  // blocks do. In the same way the panning bar refreshes at every third block, and the RMS bar
  // needs eleven, or 511 ms.
  std::vector<Case> cases;
  cases.push_back({std::make_unique<CSpectrumBar>(), {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}});
  cases.push_back({std::make_unique<CScopeBar>(), {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}});
  cases.push_back({std::make_unique<CPanningBar>(), {3, 6, 9, 12, 15, 18, 21}});
  cases.push_back({std::make_unique<CRmsBar>(), {11, 22}});
  const Block b(2048, 2, [](int i, int) { return BinSine(i, 0.5); });
  for (auto& c : cases) {
    c.bar->SetSampleRate(44100);
    std::vector<int> got;
    for (int n = 1; n <= 22; ++n) {
      // Comparing the count before and after a single block tells whether that very block caused
      // the refresh.
      const uint64_t before = c.bar->GetUpdateCount();
      Feed(*c.bar, b);
      if (c.bar->GetUpdateCount() != before)
        got.push_back(n);
    }
    EXPECT_EQ(got, c.refreshes) << c.bar->GetPeriodMs();
  }
}

TEST(AnalyzerBarTest, SampleRateSetsTheBlockLength) {
  CSpectrumBar bar;
  bar.SetSampleRate(8000);  // 400 frames = 50 ms: every block refreshes
  const Block b(400, 1, [](int, int) { return 0.0f; });
  for (int n = 0; n < 3; ++n)
    Feed(bar, b);
  EXPECT_EQ(bar.GetUpdateCount(), 3u);
  bar.SetSampleRate(0);  // ignored: the rate stays
  EXPECT_EQ(bar.GetSampleRate(), 8000.0);
}

TEST(RmsBarTest, ReadsTheLevelOfEachChannel) {
  struct Case {
    double amplitude;
    const char* left;
  };
  // A sine's RMS is its amplitude divided by the square root of two: 1.0 gives 70.71% and 0.5
  // gives 35.36%. Each block holds whole periods, so no partial cycle disturbs the figure.
  const Case cases[] = {{1.0, "L : 70.71%"}, {0.5, "L : 35.36%"}, {0.0, "L : 0.00%"}};
  for (const Case& c : cases) {
    CRmsBar bar;
    const Block b(2048, 3, [&](int i, int ch) { return ch == 0 ? BinSine(i, c.amplitude) : ch == 2 ? 0.25f : 0.0f; });
    // Eleven blocks are 511 ms, just past the 500 ms period, which gives exactly one update.
    for (int n = 0; n < 11; ++n)
      Feed(bar, b);
    ASSERT_EQ(bar.GetUpdateCount(), 1u);
    const LivePicture p = bar.Picture(100, 100);
    // One title line plus one line for each of the three channels.
    ASSERT_EQ(p.texts.size(), 4u);
    EXPECT_EQ(p.texts[0].text, "RMS: 500 ms");
    EXPECT_EQ(p.texts[1].text, c.left);
    EXPECT_EQ(p.texts[1].colour, 0x000064u);
    EXPECT_EQ(p.texts[2].text, "R : 0.00%");
    EXPECT_EQ(p.texts[3].text, "02: 25.000000 %");
    EXPECT_EQ(p.texts[3].at.y, 15.0 + 24.0);
  }
}

TEST(RmsBarTest, SumsRestartAfterEachRefresh) {
  CRmsBar bar;
  const Block loud(2048, 1, [](int, int) { return 1.0f; });
  const Block quiet(2048, 1, [](int, int) { return 0.5f; });
  for (int n = 0; n < 11; ++n)
    Feed(bar, loud);
  EXPECT_NEAR(bar.GetRms(0), 1.0, 1e-12);
  for (int n = 0; n < 11; ++n)
    Feed(bar, quiet);
  // Had the loud blocks stayed in the sum, the result would be the root of (1 + 0.25) / 2, about
  // 0.79, and not 0.5.
  EXPECT_NEAR(bar.GetRms(0), 0.5, 1e-12);
}

// 2 |X_k| of the windowed, zero-padded block by the defining sum.
std::vector<double> DirectSpectrum(const std::vector<float>& x, int n) {
  // The window always spans n points, even when the block is shorter, so a short block meets only
  // the window's rising start.
  std::vector<double> window(static_cast<size_t>(n));
  CWindowFunction::Generate(window.data(), n, CWindowFunction::kBlackmannHarris);
  std::vector<double> out(static_cast<size_t>(n / 2));
  for (int k = 0; k < n / 2; ++k) {
    long double re = 0, im = 0;
    // Stopping at the end of x is the same as padding with zeros, since the missing frames would
    // add nothing to the sums.
    for (int i = 0; i < n && i < static_cast<int>(x.size()); ++i) {
      const long double v = static_cast<long double>(x[static_cast<size_t>(i)]) * window[static_cast<size_t>(i)];
      re += v * std::cos(-2.0L * kPi * k * i / n);
      im += v * std::sin(-2.0L * kPi * k * i / n);
    }
    out[static_cast<size_t>(k)] = static_cast<double>(2.0L * std::sqrt(re * re + im * im));
  }
  return out;
}

// A long block uses its first 1024 frames; a short one is zero-padded.
TEST(SpectrumBarTest, MatchesTheDirectTransform) {
  // The sizes cover a block that is cut (2048), one that fits exactly (1024) and two that are
  // padded (700 and 13).
  for (int frames : {2048, 1024, 700, 13}) {
    CSpectrumBar bar;
    const Block b(frames, 2, [](int i, int c) {
      return c == 0 ? static_cast<float>(0.5 * std::sin(2 * kPi * 1000.0 * i / 44100.0)) : 0.1f * ((i * 7) % 5 - 2);
    });
    // At 44.1 kHz 13 frames last about 0.3 ms, so many feeds are needed before the first refresh.
    // The reference is computed from a single block, so the bar must transform one block and not a
    // run of them.
    while (bar.GetUpdateCount() == 0)
      Feed(bar, b);
    for (int c = 0; c < 2; ++c) {
      const std::vector<double> ref = DirectSpectrum(b.data[static_cast<size_t>(c)], 1024);
      // The tolerance is relative for large magnitudes and falls back to an absolute 1e-9 near
      // zero.
      for (int k = 0; k < 512; ++k)
        ASSERT_NEAR(bar.GetMagnitude(k, c), ref[static_cast<size_t>(k)], 1e-9 * (1 + ref[static_cast<size_t>(k)]))
            << frames << " " << c << " " << k;
    }
  }
}

TEST(SpectrumBarTest, PeakSitsAtTheSineBin) {
  CSpectrumBar bar;
  // Bin 23 of 1024 at 44.1 kHz: 990.5 Hz.
  const Block b(2048, 1, [](int i, int) { return static_cast<float>(std::sin(2 * kPi * 23 * i / 1024.0)); });
  // One block is 46.4 ms and does not refresh the bar yet; the second one does.
  Feed(bar, b);
  Feed(bar, b);
  int peak = 0;
  for (int k = 1; k < 512; ++k)
    if (bar.GetMagnitude(k, 0) > bar.GetMagnitude(peak, 0))
      peak = k;
  EXPECT_EQ(peak, 23);
  const LivePicture p = bar.Picture(300, 100);
  ASSERT_EQ(p.polylines.size(), 1u);
  const LivePolyline& line = p.polylines[0];
  EXPECT_EQ(line.width, 2);
  EXPECT_EQ(line.colour, 0x000064u);
  ASSERT_EQ(line.points.size(), 512u);
  // Height runs from 47 dB at the top to 53 dB below zero at the bottom.
  const double m = bar.GetMagnitude(23, 0);
  // The picture is 100 high and spans 100 dB, so one dB is one unit: 47 dB lies at y = 0, 0 dB at
  // 47 and -53 dB at 100.
  EXPECT_NEAR(line.points[23].y, -(20 * std::log10(m) - 47) / 100 * 100, 1e-9);
  // The linear position 2 * 23 * 300 / 1024 = 13.48 is spread on a log scale over the width, which
  // puts bin 23 at about x = 136.8.
  EXPECT_NEAR(line.points[23].x, std::log10(2.0 * 23 * 300 / 1024) * 300 / std::log10(300.0), 1e-9);
  // Bin 0 has no logarithm and is expected at the left edge.
  EXPECT_EQ(line.points[0].x, 0.0);
  for (const LivePoint& q : line.points)
    EXPECT_LE(q.y, 100.0);
}

// The vertical grid lines end at half the sample rate; five horizontal
// lines come first.
TEST(SpectrumBarTest, GridStopsAtHalfTheRate) {
  struct Case {
    int rate;
    size_t verticals;
    double lastFrequency;
  };
  // The counts fit steps of 100 Hz up to 1 kHz (10 lines), of 1 kHz up to 10 kHz (9 more) and of
  // 10 kHz above. Half of 44100 leaves room for 20 kHz, making 20 lines; 22050 stops at 10 kHz
  // with 19; 96000 reaches 40 kHz with 22.
  for (const Case& c : {Case{44100, 20, 20000}, Case{22050, 19, 10000}, Case{96000, 22, 40000}}) {
    CSpectrumBar bar;
    bar.SetSampleRate(c.rate);
    const LivePicture p = bar.Picture(300, 100);
    ASSERT_EQ(p.lines.size(), 5 + c.verticals) << c.rate;
    EXPECT_EQ(p.lines[4].from.y, 80.0);
    const double x = 2.0 * 300 * c.lastFrequency / c.rate;
    EXPECT_NEAR(p.lines.back().from.x, std::log10(x) * 300 / std::log10(300.0), 1e-9) << c.rate;
    // The first line (100 Hz) stays linear.
    EXPECT_NEAR(p.lines[5].from.x, 2.0 * 300 * 100 / c.rate, 1e-12);
    ASSERT_EQ(p.texts.size(), 3u);
    EXPECT_EQ(p.texts[0].text, "100");
    EXPECT_EQ(p.texts[2].text, "10k");
    EXPECT_EQ(p.texts[2].at.y, 87.0);
  }
}

TEST(ScopeBarTest, CopiesTheRefreshingBlock) {
  CScopeBar bar;
  // The two blocks have opposite ramps and different constants, so the copy shows which one it was
  // taken from.
  const Block first(2048, 2, [](int i, int c) { return c == 0 ? i / 4096.0f : -0.5f; });
  const Block second(2048, 2, [](int i, int c) { return c == 0 ? -i / 4096.0f : 0.25f; });
  Feed(bar, first);
  EXPECT_EQ(bar.GetCopyFrames(), 0);  // no refresh yet
  Feed(bar, second);
  ASSERT_EQ(bar.GetCopyFrames(), 2048);
  ASSERT_EQ(bar.GetCopyChannels(), 2);
  for (int i = 0; i < 2048; ++i) {
    ASSERT_EQ(bar.GetCopy(i, 0), second.data[0][static_cast<size_t>(i)]);
    ASSERT_EQ(bar.GetCopy(i, 1), 0.25f);
  }
  Feed(bar, first);  // between refreshes the copy stays
  EXPECT_EQ(bar.GetCopy(0, 1), 0.25f);

  const LivePicture p = bar.Picture(300, 100);
  ASSERT_EQ(p.lines.size(), 3u);  // at 25, 50, 75
  EXPECT_EQ(p.lines[1].from.y, 50.0);
  ASSERT_EQ(p.polylines.size(), 2u);
  ASSERT_EQ(p.polylines[1].points.size(), 2048u);
  EXPECT_EQ(p.polylines[1].width, 1);
  EXPECT_EQ(p.polylines[1].colour, 0x640000u);
  // Channel 1's centre is 75; 0.25 lifts it by a quarter of 25.
  EXPECT_DOUBLE_EQ(p.polylines[1].points[10].y, 75.0 - 0.25 * 25.0);
  // Frame 1024 of 2048 lies halfway across the width of 300.
  EXPECT_DOUBLE_EQ(p.polylines[0].points[1024].x, 150.0);
  EXPECT_EQ(p.texts[1].text, "Right");
  EXPECT_EQ(p.texts[1].at.y, 52.0);
}

TEST(ScopeBarTest, OversizedBlocksAreCut) {
  CScopeBar bar;
  bar.SetSampleRate(44100);
  // Each sample encodes its own place as channel * 10000 + frame, so the last kept one, frame 4095
  // of channel 15, must read 154095. At 8192 frames the block lasts 186 ms and refreshes the bar
  // by itself.
  const Block huge(8192, 18, [](int i, int c) { return static_cast<float>(c * 10000 + i); });
  Feed(bar, huge);
  EXPECT_EQ(bar.GetCopyFrames(), CAnalyzerBar::kMaxFrames);
  EXPECT_EQ(bar.GetCopyChannels(), CAnalyzerBar::kMaxChannels);
  EXPECT_EQ(bar.GetCopy(4095, 15), 154095.0f);
  EXPECT_TRUE(bar.Picture(300, 100).polylines.size() == 16u);
}

// Left only lies up and to the left, right only up and to the right, a
// centred signal straight up; silent frames have no direction.
TEST(PanningBarTest, PlacesEachFrameByItsDirection) {
  CPanningBar bar;
  bar.SetSampleRate(40960);  // 4096 frames: 100 ms
  // Frames repeat in fours: left only, right only, both equal, silent. The first three pixels are
  // therefore one of each audible kind.
  const Block b(4096, 2, [](int i, int c) {
    switch (i % 4) {
      case 0: return c == 0 ? 0.5f : 0.0f;
      case 1: return c == 0 ? 0.0f : 0.5f;
      case 2: return 0.5f;
      default: return 0.0f;
    }
  });
  Feed(bar, b);
  ASSERT_EQ(bar.GetUpdateCount(), 1u);
  EXPECT_EQ(bar.GetPairCount(), 4096 - 4096 / 4);  // the silent frames (i % 4 == 3) are left out
  const LivePicture p = bar.Picture(100, 100);
  ASSERT_EQ(p.pixels.size(), static_cast<size_t>(bar.GetPairCount()));
  const LivePixel left = p.pixels[0], right = p.pixels[1], centre = p.pixels[2];
  EXPECT_LT(left.x, 50);
  EXPECT_LT(left.y, 75);
  EXPECT_GT(right.x, 50);
  EXPECT_LT(right.y, 75);
  EXPECT_EQ(centre.x, 50);
  // The distance from the origin at (50, 75) is the root of 0.25 + 0.25, about 0.707, which gives
  // y = 22 after rounding.
  EXPECT_EQ(centre.y, static_cast<int>(std::lround(75 - std::sqrt(0.5) * 75)));
  // A signal on the left only leans one radian from the vertical with length 0.5: 50 - 0.841 * 25
  // rounds to 29.
  EXPECT_EQ(left.x, static_cast<int>(std::lround(50 - std::sin(1.0) * 0.5 * 50)));
  EXPECT_EQ(left.colour, 0x640000u);
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[2].to.x, 90.0);
  EXPECT_EQ(p.lines[2].to.y, 35.0);
}

TEST(PanningBarTest, MonoDrawsNoPairs) {
  CPanningBar bar;
  // 4410 frames are 100 ms at 44.1 kHz, so one block is enough for a refresh. The stereo block
  // comes first so that there are pairs for the mono block to clear.
  const Block stereo(4410, 2, [](int, int) { return 0.5f; });
  Feed(bar, stereo);
  ASSERT_GT(bar.GetPairCount(), 0);
  const Block mono(4410, 1, [](int, int) { return 0.5f; });
  Feed(bar, mono);
  EXPECT_EQ(bar.GetPairCount(), 0);
  EXPECT_TRUE(bar.Picture(100, 100).pixels.empty());
}

}  // namespace
