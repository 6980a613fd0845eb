// The analysis window's rules without a window: settings, the frequency
// axis, zoom, the scroll bar, stepping, memories, configuration, level.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "analysis/FrequencyEditorState.h"
#include "tests/analysis/AnalysisFixtures.h"

using analysistest::MakeRecord;

namespace {

// A profile held in memory. The map answers reads and takes writes; the vector keeps the order of
// the writes, which a sorted map would lose.
struct FakeProfile {
  std::map<std::string, int> values;
  std::vector<std::string> written;
  // Both functions capture this, so the FakeProfile must outlive the profile it hands out.
  CFrequencyEditorProfile Get()
  {
    return {[this](const char* key, int def) {
              auto it = values.find(key);
              return it == values.end() ? def : it->second;
            },
            [this](const char* key, int v) {
              values[key] = v;
              written.push_back(key);
            }};
  }
};

// A state with a 1040 x 440 client (plot width 1000) and a current FFT
// record over 0.001 .. 22050 Hz.
void Prepare(CFrequencyEditorState& s)
{
  s.SetClientSize(1040, 440);
  MakeRecord(s.m_records[0], 1, std::vector<double>(8192, 0.5), 0.001, 22050.0);
}

}  // namespace

TEST(FrequencyEditorState, SettingsReadWithDefaultsForValuesOutOfRange)
{
  // A stored number out of range gives the default and is not pulled to the nearest limit: level
  // 301 becomes 150, not 300. A switch is on only for exactly 1, so 2 and 5 read as off.
  struct Case {
    std::map<std::string, int> stored;
    int style, level, window, fft, dft, data;
    bool xlog, computeFft;
  } cases[] = {
      {{}, 1, 150, 4, 8192, 1024, 4096, true, true},
      {{{"XLog scale", 0}, {"Display style", 3}, {"Level", 60}, {"Windowing", 9}, {"Compute FFT", 0},
        {"FFT size", 262144}, {"DFT size", 1}, {"DFT data size", 1 << 24}},
       3, 60, 9, 262144, 1, 1 << 24, false, false},
      {{{"XLog scale", 2}, {"Display style", 4}, {"Level", 9}, {"Windowing", -1}, {"Compute FFT", 5},
        {"FFT size", 1000}, {"DFT size", 0}, {"DFT data size", (1 << 24) + 1}},
       1, 150, 4, 8192, 1024, 4096, false, false},
      {{{"Display style", 0}, {"Level", 301}, {"Windowing", 10}, {"FFT size", 4}, {"DFT size", (1 << 20) + 1}},
       1, 150, 4, 8192, 1024, 4096, true, true},
      {{{"FFT size", 524288}}, 1, 150, 4, 8192, 1024, 4096, true, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    FakeProfile profile;
    profile.values = cases[i].stored;
    CFrequencyEditorState s;
    s.ReadSettings(profile.Get());
    EXPECT_EQ(s.m_nDisplayStyle, cases[i].style) << i;
    EXPECT_EQ(s.m_nLevel, cases[i].level) << i;
    EXPECT_EQ(s.m_nWindow, cases[i].window) << i;
    // A new state holds 16384, so 8192 here shows that reading an empty profile assigns the
    // default.
    EXPECT_EQ(s.m_nFftSize, cases[i].fft) << i;
    EXPECT_EQ(s.m_nDftSize, cases[i].dft) << i;
    EXPECT_EQ(s.m_nDftDataSize, cases[i].data) << i;
    EXPECT_EQ(s.m_bXLog, cases[i].xlog) << i;
    EXPECT_EQ(s.m_bComputeFft, cases[i].computeFft) << i;
  }
}

TEST(FrequencyEditorState, SettingsWrittenAllEightInOrder)
{
  FakeProfile profile;
  CFrequencyEditorState s;
  s.m_bXLog = false;
  s.m_nLevel = 200;
  s.WriteSettings(profile.Get());
  EXPECT_EQ(profile.written, (std::vector<std::string>{"XLog scale", "Display style", "Level", "Windowing",
                                                       "Compute FFT", "FFT size", "DFT size", "DFT data size"}));
  EXPECT_EQ(profile.values["XLog scale"], 0);
  EXPECT_EQ(profile.values["Level"], 200);
  EXPECT_EQ(profile.values["FFT size"], 16384);  // the constructor's value
}

TEST(FrequencyEditorState, FrequencyAxisBothWays)
{
  CFrequencyEditorState s;
  Prepare(s);
  s.m_dViewStart = 100.0;
  s.m_dViewStop = 10000.0;
  s.m_bXLog = true;
  EXPECT_EQ(s.FreqToX(100.0), 40);
  // On the logarithmic axis 1000 Hz is one of the two decades from 100 to 10000: 40 + 1000 * 1 / 2
  // = 540.
  EXPECT_EQ(s.FreqToX(1000.0), 540);
  EXPECT_EQ(s.FreqToX(10000.0), 1040);
  // Zero and negative frequencies have no logarithm; they give 0, which is left of the plot's edge
  // at 40.
  EXPECT_EQ(s.FreqToX(0.0), 0);
  EXPECT_EQ(s.FreqToX(-5.0), 0);
  EXPECT_NEAR(s.XToFreq(540), 1000.0, 1e-9);
  s.m_bXLog = false;
  // On the linear axis (5050 - 100) / 9900 is one half, again pixel 540.
  EXPECT_EQ(s.FreqToX(5050.0), 540);
  EXPECT_NEAR(s.XToFreq(540), 5050.0, 1e-9);
  // A start at or below 0 on the logarithmic axis is 0.1 both ways.
  s.m_bXLog = true;
  s.m_dViewStart = 0.0;
  EXPECT_EQ(s.FreqToX(0.1), 40);
  EXPECT_NEAR(s.XToFreq(40), 0.1, 1e-12);
  // Five decades on 1000 pixels make one pixel about 1.2 % wide, near 12 Hz at 1000 Hz, so
  // rounding to a whole pixel needs this tolerance.
  EXPECT_NEAR(s.XToFreq(s.FreqToX(1000.0)), 1000.0, 20.0);
  // Far outside the view the pixel is clamped, not overflowed.
  s.m_dViewStart = 1000.0;
  // This view spans about 4.3e-7 decades. 1e7 Hz is four decades above its start and would land
  // near pixel 9.2e9, past a 32-bit int; the sign must survive the clamp.
  s.m_dViewStop = 1000.001;
  EXPECT_GT(s.FreqToX(1.0e7), 0);
  EXPECT_LT(s.FreqToX(1.0e-300), 0);
}

TEST(FrequencyEditorState, ZoomAroundTheMarker)
{
  CFrequencyEditorState s;
  Prepare(s);
  s.m_records[0].sampleRate = 44100.0;
  // Under 2 Hz wide: nothing.
  s.m_dViewStart = 100.0;
  s.m_dViewStop = 101.9;
  EXPECT_FALSE(s.ZoomIn());
  EXPECT_EQ(s.m_dViewStop, 101.9);
  // Width 100 around 5 Hz: -20 becomes 10, stop 30.
  s.m_dViewStart = 100.0;
  s.m_dViewStop = 200.0;
  s.m_dMarkerFreq = 5.0;
  // Zooming in halves the width and centres it on the marker: 5 - 25 = -20 and 5 + 25 = 30.
  EXPECT_TRUE(s.ZoomIn());
  EXPECT_EQ(s.m_dViewStart, 10.0);
  EXPECT_EQ(s.m_dViewStop, 30.0);
  // Zoom out triples the width and stops at half the rate.
  s.m_dViewStart = 1000.0;
  s.m_dViewStop = 2000.0;
  // Zooming out adds one width on each side and leaves the marker out of it: 1000 - 1000 = 0 and
  // 2000 + 1000 = 3000.
  s.ZoomOut();
  EXPECT_EQ(s.m_dViewStart, 0.001);  // 0 Hz is below the lowest view frequency
  EXPECT_EQ(s.m_dViewStop, 3000.0);
  s.m_dViewStart = 5000.0;
  s.m_dViewStop = 15000.0;
  // 5000 - 10000 is negative and becomes 10, unlike the exact 0 above; 15000 + 10000 is cut to
  // half the rate.
  s.ZoomOut();
  EXPECT_EQ(s.m_dViewStart, 10.0);
  EXPECT_EQ(s.m_dViewStop, 22050.0);
}

TEST(FrequencyEditorState, ViewRangeStaysFiniteAndOrdered)
{
  CFrequencyEditorState s;
  struct Case {
    double start, stop;
  } cases[] = {{-5.0, -1.0}, {NAN, 100.0}, {100.0, INFINITY}, {500.0, 500.0}, {2.0e7, 3.0e7}, {0.0, 0.0}};
  for (const Case& c : cases) {
    s.m_dViewStart = c.start;
    s.m_dViewStop = c.stop;
    s.ClampViewRange();
    // A comparison with NaN is false, so a NaN left in either field fails these checks as well.
    EXPECT_GE(s.m_dViewStart, CFrequencyEditorState::kMinViewFreq) << c.start;
    EXPECT_LE(s.m_dViewStop, CFrequencyEditorState::kMaxViewFreq) << c.stop;
    EXPECT_LT(s.m_dViewStart, s.m_dViewStop) << c.start << " " << c.stop;
  }
}

TEST(FrequencyEditorState, ScrollBarFollowsTheViewAndMovesIt)
{
  CFrequencyEditorState s;
  Prepare(s);
  s.m_dViewStart = 100.0;
  s.m_dViewStop = 2000.0;
  const double band = 22050.0 - 0.001;
  // The band is mapped onto 2000 scroll units. 1900 Hz of about 22050 make a page of 172, the
  // start of 100 Hz is position 9 and the limit is 2001 - 172 = 1829.
  EXPECT_EQ(s.ScrollPage(), static_cast<int>(2000.0 * 1900.0 / band));
  EXPECT_EQ(s.ScrollPosition(), static_cast<int>(0.5 + 2000.0 * 100.0 / band));
  EXPECT_EQ(s.ScrollLimit(), 2001 - s.ScrollPage());
  // A position past the limit stops at it, keeping the width.
  s.ScrollTo(5000);
  EXPECT_NEAR(s.m_dViewStart, band * s.ScrollLimit() / 2000.0, 1e-9);
  EXPECT_NEAR(s.m_dViewStop - s.m_dViewStart, 1900.0, 1e-9);
  s.ScrollTo(0);
  EXPECT_EQ(s.m_dViewStart, 10.0);
  EXPECT_NEAR(s.m_dViewStop, 1910.0, 1e-9);
  // Without a band the scroll bar is one full page and does not move.
  CFrequencyEditorState empty;
  EXPECT_EQ(empty.ScrollPage(), 2001);
  EXPECT_EQ(empty.ScrollPosition(), 0);
  empty.ScrollTo(1000);
  EXPECT_EQ(empty.m_dViewStart, 100.0);
}

TEST(FrequencyEditorState, StepBackAndUpThroughTheFile)
{
  CFrequencyEditorState s;
  Prepare(s);  // 8192 bins
  s.m_nAnalysisPos = 100;
  s.StepBack();
  EXPECT_EQ(s.m_nAnalysisPos, 0);
  s.m_nAnalysisPos = 10000;
  // A step is one record length, 8192: 10000 + 8192 = 18192 just fits in 18192. With an end of
  // 26383 the next step would need 26384, so the position stays.
  s.StepUp(18192);
  EXPECT_EQ(s.m_nAnalysisPos, 18192);
  s.StepUp(18192 + 8191);  // one more step would pass the end
  EXPECT_EQ(s.m_nAnalysisPos, 18192);
  s.StepBack();
  EXPECT_EQ(s.m_nAnalysisPos, 10000);
}

TEST(FrequencyEditorState, MemorizeCopiesAndShowsAndClears)
{
  CFrequencyEditorState s;
  Prepare(s);
  EXPECT_FALSE(s.MemoryUsed(1));
  s.Memorize(1);
  EXPECT_TRUE(s.MemoryUsed(1));
  EXPECT_TRUE(s.m_records[1].visible);
  EXPECT_EQ(s.m_records[1].colour, 0x009600u);
  EXPECT_EQ(s.m_records[1].bins, 8192);
  // Changing the current record after the copy shows that the memory owns its values.
  s.m_records[0].values[0] = 0.75;
  EXPECT_EQ(s.m_records[1].values[0], 0.5);
  s.ToggleMemory(1);
  EXPECT_FALSE(s.m_records[1].visible);
  s.ClearMemory(1);
  EXPECT_FALSE(s.MemoryUsed(1));
  EXPECT_FALSE(s.MemoryUsed(2));
}

TEST(FrequencyEditorState, ConfigurationLimitsTheDftStop)
{
  struct Case {
    bool fft;
    int stop, rate, expectedStop;
  } cases[] = {
      {false, 30000, 44100, 22050}, {false, 1000, 44100, 1000}, {true, 1000, 44100, 22050},
      {false, 30000, 0, 30000},     {true, 1000, 0, 1000},
  };
  // With a known rate, an FFT sets the stop to half of it, while a DFT is only limited by it. With
  // rate 0 there is no limit to apply and the entered stop stays.
  for (const Case& c : cases) {
    CFrequencyEditorState s;
    FrequencyEditorConfig config = s.MakeConfig();
    config.computeFft = c.fft;
    config.dftStop = c.stop;
    config.dftStart = 20;
    config.viewStart = 50.0;
    config.viewStop = 5000.0;
    config.fftSize = 65536;
    s.ApplyConfig(config, c.rate);
    EXPECT_EQ(s.m_nDftStopFreq, c.expectedStop) << c.fft << " " << c.stop << " " << c.rate;
    EXPECT_EQ(s.m_nDftStartFreq, 20);
    EXPECT_EQ(s.m_bComputeFft, c.fft);
    EXPECT_EQ(s.m_dViewStart, 50.0);
    EXPECT_EQ(s.m_dViewStop, 5000.0);
    EXPECT_EQ(s.m_nFftSize, 65536);
  }
}

TEST(FrequencyEditorState, CustomLevelTruncatesTowardZero)
{
  struct Case {
    double value;
    int level;
  } cases[] = {{-300.0, 300}, {-10.0, 10}, {-10.5, 10}, {-150.9, 150}, {-5.0, 10}, {-400.0, 300}};
  // The level is kept as a positive number. -10.5 gives 10 where rounding down would give 11, and
  // -5 and -400 are pulled to the limits 10 and 300.
  for (const Case& c : cases) {
    CFrequencyEditorState s;
    s.SetCustomLevel(c.value);
    EXPECT_EQ(s.m_nLevel, c.level) << c.value;
  }
  CFrequencyEditorState s;
  EXPECT_FALSE(s.IsCustomLevel());
  // A level counts as custom when it is not one of the listed ones, as 120 here.
  s.SetLevel(120);
  EXPECT_TRUE(s.IsCustomLevel());
}
