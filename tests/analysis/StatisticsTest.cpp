/*
 * Checks sound statistics first as numbers per channel, then as lines of a text report, and last
 * as a file on disk. The waves are made from a function of frame and channel, with values simple
 * enough to work out the mean, RMS and decibels by hand. Report checks include the tabs and CR LF,
 * so they pin the layout as well as the values. BuildReport's last argument decides whether the
 * statistics block stands before the general information. The export tests read the file back and
 * also look at what a failed write leaves behind.
 */
#include "analysis/Statistics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/analysis/DirectTransform.h"
#include "tests/support/ByteFile.h"

namespace {

using analysis_test::MakeWave;
using statistics::BuildReport;

bool Has(const std::string& report, const std::string& line) { return report.find(line) != std::string::npos; }

// Moves on by one character after each find, so overlapping occurrences would be counted too.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Statistics, FormatDb) {
  EXPECT_EQ(statistics::FormatDb(0.0), "-inf");
  EXPECT_EQ(statistics::FormatDb(1.0), "0.00");
  // The sign is dropped before the logarithm: 20 * log10(0.5) = -6.02. Minimum values, which are
  // often negative, depend on this.
  EXPECT_EQ(statistics::FormatDb(-0.5), "-6.02");
  EXPECT_EQ(statistics::FormatDb(10.0), "20.00");
}

TEST(Statistics, ASelectionCoversStartToEndInclusive) {
  // Sample f is f / 1000: the mean of frames 100..199 is 0.1495.
  auto wave = MakeWave(1000, 1, [](int f, int) { return f / 1000.0f; });
  CStatistics stats;
  // The ends are given in reverse on purpose: Compute must accept them in either order.
  ASSERT_TRUE(stats.Compute(wave.get(), 199, 100));
  EXPECT_EQ(stats.GetFrameCount(), 100);
  const ChannelStatistics& c = stats.GetChannels()[0];
  EXPECT_NEAR(c.mean, 0.1495, 1e-7);
  EXPECT_FLOAT_EQ(static_cast<float>(c.min), 0.1f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.max), 0.199f);
  double squares = 0;
  // Squares the same float samples the wave holds, widened to double, so that float rounding of f
  // / 1000 does not count against the 1e-9 tolerance.
  for (int f = 100; f <= 199; ++f) squares += static_cast<double>(f / 1000.0f) * (f / 1000.0f);
  EXPECT_NEAR(c.rms, std::sqrt(squares / 100), 1e-9);

  const std::string report = BuildReport(wave.get(), 100, 199, true);
  // Both ends count, so the length is 199 - 100 + 1 = 100.
  EXPECT_TRUE(Has(report, "\tDelta:\t\t\t100\r\n"));
  EXPECT_TRUE(Has(report, "\tAverage value (DC offset) :\t14.95%\t(-16.51 dB)\r\n")) << report;
}

TEST(Statistics, NoSelectionCoversTheWholeSound) {
  auto wave = MakeWave(500, 1, [](int f, int) { return f < 250 ? 0.5f : -0.25f; });
  CStatistics stats;
  // Equal ends mean no selection, so all 500 frames count: (250 * 0.5 - 250 * 0.25) / 500 = 0.125.
  ASSERT_TRUE(stats.Compute(wave.get(), 40, 40));
  EXPECT_EQ(stats.GetFrameCount(), 500);
  EXPECT_NEAR(stats.GetChannels()[0].mean, 0.125, 1e-12);
  const std::string report = BuildReport(wave.get(), 40, 40, true);
  // The selection lines still show the position as given, with a delta of 1, although the
  // statistics cover the whole sound.
  EXPECT_TRUE(Has(report, "\tSelection start:\t\t40\r\n\tSelection end:\t\t40\r\n\tDelta:\t\t\t1\r\n"));
  EXPECT_TRUE(Has(report, "\tMin value :\t\t-25.00%\t(-12.04 dB)\r\n"));
  EXPECT_TRUE(Has(report, "\tMax value :\t\t50.00%\t(-6.02 dB)\r\n"));
}

TEST(Statistics, SumsDoNotDriftOverLongSounds) {
  // Ten million frames of 0.1: a float accumulator ends near 0.09 or 0.11.
  auto wave = MakeWave(10000000, 1, [](int, int) { return 0.1f; });
  CStatistics stats;
  ASSERT_TRUE(stats.Compute(wave.get(), 0, 0));
  // 0.1f differs from 0.1 by only about 1.5e-9, so the tolerance leaves room for the sample's
  // rounding but not for a drifting sum.
  EXPECT_NEAR(stats.GetChannels()[0].mean, 0.1, 1e-7);
  EXPECT_NEAR(stats.GetChannels()[0].rms, 0.1, 1e-7);
}

TEST(Statistics, SilenceAndAFullScaleSquare) {
  // The right channel changes sign every 10 frames. 1000 frames hold 50 blocks of each sign, so
  // the mean is exactly 0 while the RMS is 1.
  auto wave = MakeWave(1000, 2, [](int f, int c) { return c == 0 ? 0.0f : ((f / 10) % 2 ? -1.0f : 1.0f); });
  const std::string report = BuildReport(wave.get(), 0, 0, true);
  const char* want =
      "Statistics:\r\n"
      "\tRMS power L:\t\t0.00%\t(-inf dB)\r\n"
      "\tRMS power R:\t\t100.00%\t(0.00 dB)\r\n"
      "\tAverage value L (DC offset):\t0.00%\t(-inf dB)\r\n"
      "\tAverage value R (DC offset):\t0.00%\t(-inf dB)\r\n"
      "\tMin value L:\t\t0.00%\t(-inf dB)\r\n"
      "\tMin value R:\t\t-100.00%\t(0.00 dB)\r\n"
      "\tMax value L:\t\t0.00%\t(-inf dB)\r\n"
      "\tMax value R:\t\t100.00%\t(0.00 dB)\r\n"
      "General information:\r\n";
  // Comparing the start of the report as one string also fixes the order: each quantity lists both
  // channels before the next one begins.
  EXPECT_EQ(report.substr(0, std::string(want).size()), want) << report;
}

TEST(Statistics, FourChannelsAreNumberedFromZeroBetweenFiveRules) {
  auto wave = MakeWave(100, 4, [](int, int c) { return 0.1f * (c + 1); });
  const std::string report = BuildReport(wave.get(), 0, 0, true);
  // One rule more than the four kinds of value listed per channel.
  EXPECT_EQ(Count(report, "\t-----------------------------------\r\n"), 5);
  for (int c = 0; c < 4; ++c) {
    EXPECT_TRUE(Has(report, "\tRMS power ch" + std::to_string(c) + ":\t\t"));
    // The average line carries the bare number, without the "ch" that the other three lines have.
    EXPECT_TRUE(Has(report, "\tAverage value " + std::to_string(c) + " (DC offset):\t"));
    EXPECT_TRUE(Has(report, "\tMin value ch" + std::to_string(c) + ":\t\t"));
    EXPECT_TRUE(Has(report, "\tMax value ch" + std::to_string(c) + ":\t\t"));
  }
  // Channel 3 is a constant 0.4, so its RMS is 0.4 and 20 * log10(0.4) = -7.96.
  EXPECT_TRUE(Has(report, "\tRMS power ch3:\t\t40.00%\t(-7.96 dB)\r\n"));
  EXPECT_FALSE(Has(report, "ch4"));
}

TEST(Statistics, GeneralInformationAndDuration) {
  // 1000000 / 44100 is 22.67573 seconds. The expected 675 shows that milliseconds are cut off;
  // rounding would give 676.
  auto wave = MakeWave(1000000, 1, [](int, int) { return 0.0f; });
  wave->SetFileName("/music/take.wav");
  wave->SetBitsPerSample(16);
  wave->SetFormatTag(1);
  const std::string report = BuildReport(wave.get(), 0, 0, false);
  const char* want =
      "General information:\r\n"
      "\tSample name:\t\t/music/take.wav\r\n"
      "\tChannel number:\t\t1\r\n"
      "\tSample number:\t\t1000000\r\n"
      "\tTotal duration:\t\t00:00:22:675\r\n"
      "\tFrequency:\t\t44100Hz\r\n"
      "\tBits per sample:\t\t16\r\n"
      "\tFormat:\t\t\tPCM\r\n"
      "Selection:\r\n"
      "\tSelection start:\t\t0\r\n"
      "\tSelection end:\t\t0\r\n"
      "\tDelta:\t\t\t1\r\n"
      "No loop points\r\n"
      "No marker points\r\n"
      "No automation points\r\n";
  // Compares the full text, so with the last argument false nothing may stand before the general
  // information.
  EXPECT_EQ(report, want);
}

TEST(Statistics, FormatLineByTag) {
  struct TagCase {
    int tag;
    const char* line;
  };
  // A null line marks a tag for which the report must leave out the format line altogether.
  for (const TagCase& tc : {TagCase{1, "\tFormat:\t\t\tPCM\r\n"}, TagCase{3, "\tFormat:\t\t\tFLOAT\r\n"},
                            TagCase{7, "\tFormat:\t\t\tULAW\r\n"}, TagCase{6, "\tFormat:\t\t\tALAW\r\n"},
                            TagCase{2, nullptr}}) {
    auto wave = MakeWave(10, 1, [](int, int) { return 0.0f; });
    wave->SetFormatTag(tc.tag);
    const std::string report = BuildReport(wave.get(), 0, 0, false);
    if (tc.line) {
      EXPECT_TRUE(Has(report, tc.line)) << tc.tag;
    } else {
      EXPECT_FALSE(Has(report, "Format:")) << tc.tag;
    }
  }
}

TEST(Statistics, DurationOfAnHour) {
  // 3661500 frames at 1000 Hz are 3661.5 seconds: 3600 + 60 + 1.5, so each field of the duration
  // is nonzero.
  auto wave = MakeWave(3661 * 1000 + 500, 1, [](int, int) { return 0.0f; }, 1000);
  EXPECT_TRUE(Has(BuildReport(wave.get(), 0, 0, false), "\tTotal duration:\t\t01:01:01:500\r\n"));
}

TEST(Statistics, LoopsMarkersAndAutomation) {
  auto wave = MakeWave(1000, 2, [](int, int) { return 0.0f; });
  // The ends go in reversed, and the report must show the lower one as the start.
  ASSERT_TRUE(wave->m_Loops.SetSingleLoop(700, 200));
  ASSERT_TRUE(wave->m_Markers.AddAt(50));
  ASSERT_TRUE(wave->m_Markers.AddAt(900));
  ASSERT_TRUE(wave->m_Automation.AddChannel());
  ASSERT_TRUE(wave->m_Automation.AddChannel());
  wave->m_Automation.SetLength(1000);
  ASSERT_TRUE(wave->m_Automation.InsertPoint(10, 0.5f, 0, 0));
  ASSERT_TRUE(wave->m_Automation.IsActive());
  const std::string report = BuildReport(wave.get(), 0, 0, false);
  EXPECT_TRUE(Has(report, "Loop points:\r\n\tLoop start:\t\t200\r\n\tLoop end:\t\t700\r\n"));
  EXPECT_TRUE(Has(report, "Marker points: 2 markers\r\n\tMarker 00:\t\t50\r\n\tMarker 01:\t\t900\r\n"));
  // The counts are read back from the wave, so the check does not depend on how many points a
  // channel holds besides the inserted one.
  const int points0 = wave->m_Automation.GetPointCount(0);
  const int points1 = wave->m_Automation.GetPointCount(1);
  EXPECT_TRUE(Has(report, "Automation points:\r\n\tChannel 00:\t\t" + std::to_string(points0) +
                              " points\r\n\tChannel 01:\t\t" + std::to_string(points1) + " points\r\n"))
      << report;
}

TEST(Statistics, AnEmptySoundHasNoStatisticsLines) {
  auto wave = MakeWave(0, 1, [](int, int) { return 0.0f; });
  CStatistics stats;
  // Without frames there is nothing to divide by, so Compute reports failure, as it does for a
  // null wave.
  EXPECT_FALSE(stats.Compute(wave.get(), 0, 0));
  EXPECT_FALSE(stats.Compute(nullptr, 0, 0));
  const std::string report = BuildReport(wave.get(), 0, 0, true);
  // The heading stays even when there are no values, and the general information follows it
  // directly.
  EXPECT_EQ(report.find("Statistics:\r\nGeneral information:\r\n"), 0u) << report;
  EXPECT_FALSE(Has(report, "RMS"));
  EXPECT_TRUE(BuildReport(nullptr, 0, 0, true).empty());
}

TEST(Statistics, ProposedExportName) {
  // Only the last dot of the file name becomes an underscore. Dots in folder names do not count,
  // as /x.y/name shows.
  EXPECT_EQ(statistics::ProposedExportName("/home/u/a.b.wav"), "a.b_wav");
  EXPECT_EQ(statistics::ProposedExportName("noext"), "noext");
  EXPECT_EQ(statistics::ProposedExportName("/x.y/name"), "name");
}

// Opened in binary so that the line ends arrive as the bytes on disk, which the export test
// compares.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Statistics, ExportWritesEachLineWithOneCrLf) {
  test::TempDir dir;
  auto wave = MakeWave(100, 1, [](int, int) { return 0.25f; });
  const std::string text = statistics::BuildExportText(wave.get(), 0, 0, true);
  EXPECT_EQ(text.find("Quorvane statistics and informations\r\n------------------------------------\r\nStatistics:"),
            0u);
  std::string error;
  const std::string path = dir.File("report.txt");
  ASSERT_TRUE(statistics::ExportText(path, text, error)) << error;
  const std::string written = ReadAll(path);
  EXPECT_EQ(written, text);
  EXPECT_EQ(Count(written, "\r\r"), 0);
  // Equal counts mean that each line feed has a carriage return before it. With the check for
  // doubled returns above, each line ends in exactly one CR LF.
  EXPECT_EQ(Count(written, "\n"), Count(written, "\r\n"));
  EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
}

TEST(Statistics, AFailedExportSaysSoAndLeavesTheOldFile) {
  test::TempDir dir;
  std::string error;
  // Missing folders are not created on the way; the export fails instead.
  EXPECT_FALSE(statistics::ExportText(dir.File("missing/folder/report.txt"), "x\r\n", error));
  EXPECT_EQ(error, "Unable to open file");

  // A folder in the way: the rename fails, the folder and its file stay.
  const std::string folder = dir.File("busy");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_TRUE(statistics::ExportText(folder + "/kept.txt", "old\r\n", error));
  // Cleared so that the message checked next can only come from the second failed export.
  error.clear();
  EXPECT_FALSE(statistics::ExportText(folder, "new\r\n", error));
  EXPECT_EQ(error, "Unable to open file");
  EXPECT_EQ(ReadAll(folder + "/kept.txt"), "old\r\n");
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  // The one entry is the folder "busy". The listing does not go into subfolders, so kept.txt is
  // not counted.
  EXPECT_EQ(entries, 1);
}

}  // namespace
