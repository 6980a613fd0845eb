/*
 * Renders synthetic sounds into a CSonogram and checks the picture byte by byte, along with the
 * axis ticks, title, saturation limits and stored settings. The rendering tests set the public
 * fields first, hand over the wave with SetSample, call Render and then read the image back
 * through PixelAt. Expected colours come from direct sums or from constant signals whose magnitude
 * is known in advance. The wave is passed as a raw pointer and stays owned by the test, so it has
 * to outlive every Render that reads it.
 */
#include "analysis/Sonogram.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/AnalysisSettings.h"
#include "analysis/LevelToColour.h"
#include "dsp/WindowFunction.h"
#include "state/Profile.h"
#include "tests/analysis/DirectTransform.h"
#include "tests/support/ByteFile.h"

namespace {

using analysis_test::DirectMagnitudes;
using analysis_test::MakeWave;

struct Px {
  int r, g, b;
};

// The image is read as packed rows of three bytes per pixel with no padding, row 0 at the top.
// With a width of 40, x = 3 in row 2 starts at byte (2 * 40 + 3) * 3 = 249. Nothing is bounds
// checked, so callers must stay inside the rendered width and height.
Px PixelAt(const CSonogram& s, int x, int row) {
  const uint8_t* p = s.GetImage().data() + (static_cast<size_t>(row) * s.GetImageWidth() + x) * 3;
  return {p[0], p[1], p[2]};
}

// A chirp in channel 0 and a quieter two-tone in channel 1.
float ChirpSample(int f, int c) {
  // The divisor must match the 8000 Hz rate the waves are made with, or the tones below are not at
  // their stated frequencies.
  const double t = f / 8000.0;
  // The phase 200t + 1500t² sweeps the frequency as 200 + 3000t Hz, so 6000 frames run from 200 to
  // 2450 Hz, below the 4000 Hz limit of this rate.
  if (c == 0) return static_cast<float>(0.8 * std::sin(2 * M_PI * (200 * t + 1500 * t * t)));
  return static_cast<float>(0.01 * std::sin(2 * M_PI * 900 * t) + 0.3 * std::sin(2 * M_PI * 2500 * t));
}

TEST(Sonogram, SetSampleRefusesNullAndSwapsTheRange) {
  CSonogram s;
  EXPECT_FALSE(s.SetSample(nullptr, 0, 10));
  auto wave = MakeWave(100, 3, [](int, int) { return 0.0f; });
  ASSERT_TRUE(s.SetSample(wave.get(), 80, 20));
  EXPECT_EQ(s.m_nStart, 20);
  EXPECT_EQ(s.m_nEnd, 80);
  EXPECT_EQ(s.m_nChannels, 3);
  EXPECT_EQ(s.Render(), CSonogram::RenderResult::kDone);
  CSonogram none;
  // Without a source Render reports that result instead of an empty picture.
  EXPECT_EQ(none.Render(), CSonogram::RenderResult::kNoSource);
}

// Every painted pixel against the same picture made from direct sums; only
// truncation ties may land on the neighbouring ramp step.
TEST(Sonogram, MatchesADirectTransformInColourAndGrey) {
  auto wave = MakeWave(6000, 2, ChirpSample, 8000);
  for (bool grey : {false, true}) {
    CSonogram s;
    // The size counts bins per channel, and each block spans twice as many frames: 32 bins need 64
    // frames. Two channels of 32 rows give the image height of 64.
    s.m_nFftSize = 32;
    s.m_nColumns = 40;
    s.m_nWindow = CWindowFunction::kHanning;
    s.m_bBlackWhite = grey;
    ASSERT_TRUE(s.SetSample(wave.get(), 0, 5999));
    ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
    ASSERT_EQ(s.GetImageWidth(), 40);
    ASSERT_EQ(s.GetImageHeight(), 64);

    const int n = 64;
    std::vector<double> window(n);
    CWindowFunction::Generate(window.data(), n, CWindowFunction::kHanning);
    // Whole-number division: 5999 / 40 gives 149 frames between columns.
    const int step = 5999 / 40;
    int compared = 0, off = 0;
    for (int c = 0; c < 2; ++c) {
      for (int x = 0; x < 40; ++x) {
        // Blocks are centred on their column and clamped at the start: column 0 would begin at -32
        // and is moved to 0, while column 1 begins at 149 - 32 = 117.
        int b = x * step - n / 2;
        if (b < 0) b = 0;
        if (b + n >= 6000) continue;
        const auto m = DirectMagnitudes(*wave, b, n, c, window);
        for (int k = 0; k < 32; ++k) {
          Px want;
          // Keeps log10 away from zero, which would give minus infinity.
          const double mk = m[k] == 0.0 ? 1e-10 : m[k];
          if (grey) {
            // Louder is darker: magnitude 1 gives grey 50 and 0.001 gives 30 * 3 + 50 = 140. The
            // clamp comes before the cast so the value fits one byte.
            const int g = static_cast<int>(std::clamp(std::trunc(-30 * std::log10(mk) + 50), 0.0, 255.0));
            want = {g, g, g};
          } else {
            const SonoRgb rgb = LevelToColour(static_cast<int>(std::trunc(20 * std::log10(mk) - 70.0)));
            want = {rgb.r, rgb.g, rgb.b};
          }
          // Bin 0 is the bottom row of its channel's band. For channel 0 it lies in row 31; the
          // highest bin of channel 1 lies in row 32, directly below it.
          const Px got = PixelAt(s, x, (c + 1) * 32 - k - 1);
          ++compared;
          if (got.r != want.r || got.g != want.g || got.b != want.b) {
            ++off;
            EXPECT_LE(std::abs(got.r - want.r), 3);
            EXPECT_LE(std::abs(got.g - want.g), 5);
          }
        }
      }
    }
    // All 40 columns fit inside the sound, so 2 * 40 * 32 = 2560 pixels are compared. The lower
    // bound keeps the test from passing with nearly everything skipped, and 1 percent allows 25
    // deviations.
    EXPECT_GT(compared, 2000);
    EXPECT_LE(off, compared / 100) << "grey " << grey;
  }
}

TEST(Sonogram, GreyLevelsOfKnownMagnitudes) {
  // A constant a through the rectangular window puts 2 a N into bin 0.
  for (auto [m, grey] : {std::pair{1.0, 50}, std::pair{0.001, 140}}) {
    const int n = 16;
    // For m = 1 the sample is 1 / 32; sixteen of them sum to 0.5, which doubles to the wanted
    // magnitude of 1.
    const float a = static_cast<float>(m / (2.0 * n));
    auto wave = MakeWave(200, 1, [&](int, int) { return a; });
    CSonogram s;
    s.m_nFftSize = n / 2;
    s.m_nColumns = 4;
    s.m_nWindow = CWindowFunction::kRectangular;
    s.m_bBlackWhite = true;
    ASSERT_TRUE(s.SetSample(wave.get(), 50, 150));
    ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
    // With 8 bins, row 7 is bin 0 and row 0 is the highest bin.
    const Px dc = PixelAt(s, 0, n / 2 - 1);
    // The tolerance of 1 covers the rounding of the sample to float, which can push the truncated
    // level across a whole number.
    EXPECT_NEAR(dc.r, grey, 1) << m;
    // The other bins hold rounding noise at most: white.
    EXPECT_EQ(PixelAt(s, 0, 0).r, 255);
  }
}

TEST(Sonogram, SeventyDecibelsAtSaturationSeventyIsPureRed) {
  const int n = 16;
  // 20 * log10(3200) is about 70.1 dB. Minus 70 this truncates to level 0, and the extra 0.1 dB
  // keeps rounding from dropping it below. Each sample is 100, so the test also relies on samples
  // above full scale not being limited.
  const float a = static_cast<float>(3200.0 / (2.0 * n));
  auto wave = MakeWave(200, 1, [&](int, int) { return a; });
  CSonogram s;
  s.m_nFftSize = n / 2;
  s.m_nColumns = 4;
  s.m_nWindow = CWindowFunction::kRectangular;
  ASSERT_TRUE(s.SetSample(wave.get(), 50, 150));
  ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
  const Px dc = PixelAt(s, 2, n / 2 - 1);
  EXPECT_EQ(dc.r, 255);
  EXPECT_EQ(dc.g, 0);
  EXPECT_EQ(dc.b, 0);
}

// Compares the full height, so every channel band, and the strip if it is shown, takes part.
bool ColumnsEqual(const CSonogram& s, int a, int b) {
  for (int row = 0; row < s.GetImageHeight(); ++row) {
    const Px p = PixelAt(s, a, row), q = PixelAt(s, b, row);
    if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
  }
  return true;
}

// Detects columns for which no block was painted. This works for colour pictures, where unpainted
// columns are black.
bool ColumnBlack(const CSonogram& s, int x) {
  for (int row = 0; row < s.GetImageHeight(); ++row) {
    const Px p = PixelAt(s, x, row);
    if (p.r || p.g || p.b) return false;
  }
  return true;
}

TEST(Sonogram, ARangeShorterThanTheColumnsRepeatsOneBlock) {
  auto wave = MakeWave(4000, 1, ChirpSample, 8000);
  CSonogram s;
  s.m_nFftSize = 16;
  s.m_nColumns = 64;
  // 50 frames over 64 columns give a step of 50 / 64 = 0, so all columns analyse the same block.
  ASSERT_TRUE(s.SetSample(wave.get(), 1000, 1050));
  ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
  // Without this check an entirely unpainted picture would pass the comparison below.
  ASSERT_FALSE(ColumnBlack(s, 0));
  for (int x = 1; x < 64; ++x) EXPECT_TRUE(ColumnsEqual(s, 0, x)) << x;
}

TEST(Sonogram, EarlyColumnsClampToFrameZeroAndLateOnesStayBlack) {
  auto wave = MakeWave(1000, 1, ChirpSample, 8000);
  CSonogram s;
  s.m_nFftSize = 64;  // blocks of 128 frames, centred
  s.m_nColumns = 100;
  ASSERT_TRUE(s.SetSample(wave.get(), 0, 999));
  ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
  // step 9: columns 0..7 start below frame 0 and all analyse frames 0..127.
  for (int x = 1; x <= 7; ++x) EXPECT_TRUE(ColumnsEqual(s, 0, x)) << x;
  // Column 8 is the first with a start of its own: 8 * 9 - 64 = 8.
  EXPECT_FALSE(ColumnsEqual(s, 0, 8));
  // A range reaching past the sound: blocks at its end are left out.
  auto shortWave = MakeWave(500, 1, ChirpSample, 8000);
  ASSERT_TRUE(s.SetSample(shortWave.get(), 0, 999));
  ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
  // b + 128 = 9x + 64 reaches 500 from x = 49 on.
  EXPECT_FALSE(ColumnBlack(s, 48));
  for (int x = 49; x < 100; ++x) EXPECT_TRUE(ColumnBlack(s, x)) << x;
}

TEST(Sonogram, TheStripPlotsEachChannelInsideItsOwnRows) {
  // Channel 0 silent, channel 1 at +0.7 (which would reach past its strip).
  auto wave = MakeWave(2000, 2, [](int, int c) { return c == 0 ? 0.0f : 0.7f; });
  CSonogram s;
  s.m_nFftSize = 8;
  s.m_nColumns = 10;
  // The strip adds to the image height, so it is switched on before Render.
  s.ToggleStrip();
  ASSERT_EQ(s.m_nStripHeight, 100);
  ASSERT_TRUE(s.SetSample(wave.get(), 0, 1999));
  ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
  ASSERT_EQ(s.GetImageHeight(), 2 * (8 + 100));
  // Both 8-row bands come first, then the strips: rows 16 to 115 for channel 0 and 116 to 215 for
  // channel 1.
  const int stripTop = 2 * 8;
  for (int x = 0; x < 10; ++x) {
    // Silence is drawn on the middle row of channel 0's strip, row 66. Channel 1 has no pixel to
    // show because its line would fall outside its own strip.
    const Px mid = PixelAt(s, x, stripTop + 50);
    EXPECT_EQ(mid.b, 150) << x;
    for (int row = stripTop; row < s.GetImageHeight(); ++row) {
      if (row == stripTop + 50) continue;
      EXPECT_EQ(PixelAt(s, x, row).b, 0) << x << " " << row;
    }
  }
  s.ToggleStrip();
  EXPECT_EQ(s.m_nStripHeight, 0);
}

TEST(Sonogram, AnOversizedPictureIsRefusedAndTheOldOneKept) {
  auto wave = MakeWave(3000, 2, ChirpSample, 8000);
  CSonogram s;
  s.m_nFftSize = 16;
  s.m_nColumns = 20;
  ASSERT_TRUE(s.SetSample(wave.get(), 0, 2999));
  ASSERT_EQ(s.Render(), CSonogram::RenderResult::kDone);
  // A copy, not a reference, so the later comparison would notice a changed image.
  const std::vector<uint8_t> before = s.GetImage();
  s.m_nFftSize = 262144;
  s.m_nColumns = 1 << 20;  // 2^20 x 2 x 262144 x 3 bytes: far above the limit
  EXPECT_EQ(s.Render(), CSonogram::RenderResult::kMemoryError);
  EXPECT_EQ(s.GetImage(), before);
  // The width reported belongs to the kept picture, not to the new m_nColumns.
  EXPECT_EQ(s.GetImageWidth(), 20);
}

TEST(Sonogram, AxisLabelsStandAtTheirFrequency) {
  struct AxisCase {
    int rate;
    int ticksPerChannel;
  };
  // The expected count is the rate divided by 4000 in whole numbers: 44100 gives 11, 11025 gives 2
  // and 3999 gives none.
  for (const AxisCase& ac : {AxisCase{44100, 11}, AxisCase{11025, 2}, AxisCase{48000, 12}, AxisCase{3999, 0},
                             AxisCase{8000, 2}}) {
    auto wave = MakeWave(10, 2, [](int, int) { return 0.0f; }, ac.rate);
    CSonogram s;
    s.m_nFftSize = 256;
    ASSERT_TRUE(s.SetSample(wave.get(), 0, 9));
    const int height = 1024;  // two bands of 512 pixels
    // Ticks depend on the height passed in and the wave's rate; no Render is needed first.
    const auto ticks = s.GetAxisTicks(height);
    ASSERT_EQ(static_cast<int>(ticks.size()), 2 * ac.ticksPerChannel) << ac.rate;
    for (const auto& t : ticks) {
      const double hz = t.kHz * 1000.0;
      // y grows downwards from 0 Hz at the bottom of the channel's band. At 44100 Hz, 20 kHz in
      // channel 0 lies at 512 - 512 * 20000 / 22050, about 47.6.
      const double wantY = (t.channel + 1) * 512.0 - 512.0 * hz / (ac.rate / 2.0);
      EXPECT_NEAR(t.y, wantY, 1.0) << ac.rate << " " << t.label;
      EXPECT_EQ(t.label, std::to_string(t.kHz) + " kHz");
    }
    if (ac.rate == 44100) {
      EXPECT_EQ(ticks.front().label, "0 kHz");
      EXPECT_EQ(ticks[10].label, "20 kHz");
      EXPECT_EQ(ticks[0].y, 512);
      // Ticks are grouped by channel, so index 11 is the 0 kHz tick of channel 1.
      EXPECT_EQ(ticks[11].y, 1024);
    }
  }
}

TEST(Sonogram, TitleNamesTheSoundAndRange) {
  auto wave = MakeWave(10, 1, [](int, int) { return 0.0f; });
  wave->SetFileName("/tmp/song.wav");
  CSonogram s;
  ASSERT_TRUE(s.SetSample(wave.get(), 9, 2));
  EXPECT_EQ(s.GetTitle(), "Sonogram for /tmp/song.wav at 2 to 9");
}

TEST(Sonogram, SaturationStaysBetween30And110) {
  CSonogram s;
  // Increasing lowers the number, because it is subtracted from the level in dB: a smaller value
  // moves every level up the colour ramp. Steps are 10 wide and stop at 30.
  for (int i = 0; i < 10; ++i) s.IncreaseSaturation();
  EXPECT_DOUBLE_EQ(s.m_dSaturation, 30.0);
  s.DecreaseSaturation();
  EXPECT_DOUBLE_EQ(s.m_dSaturation, 40.0);
  for (int i = 0; i < 10; ++i) s.DecreaseSaturation();
  EXPECT_DOUBLE_EQ(s.m_dSaturation, 110.0);
}

TEST(Sonogram, SettingsRoundTripAndBadValuesReadAsDefaults) {
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  CSonogram s;
  s.m_bBlackWhite = true;
  s.m_nFftSize = 1024;
  s.m_nColumns = 333;
  s.m_nWindow = 2;
  s.m_dSaturation = 50.0;
  s.SaveSettings(profile);
  CSonogram t;
  t.LoadSettings(profile);
  EXPECT_TRUE(t.m_bBlackWhite);
  EXPECT_EQ(t.m_nFftSize, 1024);
  EXPECT_EQ(t.m_nColumns, 333);
  EXPECT_EQ(t.m_nWindow, 2);
  EXPECT_DOUBLE_EQ(t.m_dSaturation, 50.0);
  // The value is stored as text with six decimals.
  EXPECT_EQ(profile.GetProfileString("Sonogram", "Saturation"), "50.000000");

  // Each value breaks one rule: 300 is not a power of two, 0 columns are too few, 10 is no window,
  // and 5.0 is below the lowest saturation of 30. Each falls back to its own default. Key names
  // must match exactly, or the defaults would be read for the wrong reason.
  profile.WriteProfileInt("Sonogram", "FFT data size", 300);
  profile.WriteProfileInt("Sonogram", "FFT data lenght", 0);
  profile.WriteProfileInt("Sonogram", "Window", 10);
  profile.WriteProfileString("Sonogram", "Saturation", "5.0");
  CSonogram u;
  u.LoadSettings(profile);
  EXPECT_EQ(u.m_nFftSize, 256);
  EXPECT_EQ(u.m_nColumns, 1024);
  EXPECT_EQ(u.m_nWindow, 5);
  EXPECT_DOUBLE_EQ(u.m_dSaturation, 70.0);
}

}  // namespace
