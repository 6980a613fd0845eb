/*
 * Checks how FFT sizes map to list entries and how AcceptConfig turns the dialog's raw input into
 * settings. Accepted input changes the values in place, and a refused length leaves them as they
 * were.
 */
#include "analysis/AnalysisSettings.h"

#include <gtest/gtest.h>

namespace {

using analysis::AcceptConfig;
using analysis::ConfigValues;

TEST(AnalysisSettings, FftSizeEntriesRunFrom8To262144) {
  EXPECT_EQ(analysis::FftSizeEntry(8), 0);
  EXPECT_EQ(analysis::FftSizeEntry(512), 6);
  EXPECT_EQ(analysis::FftSizeEntry(262144), 15);
  // Only powers of two in the range have an entry: entry n stands for 8 << n, so entry 6 is 512.
  for (int bad : {0, 4, 7, 9, 500, 524288, -8}) EXPECT_EQ(analysis::FftSizeEntry(bad), -1) << bad;
  EXPECT_EQ(analysis::FftSizeOfEntry(6), 512);
  EXPECT_EQ(analysis::FftSizeOfEntry(-1), 0);
  EXPECT_EQ(analysis::FftSizeOfEntry(16), 0);
}

TEST(AnalysisSettings, OkTakesTheLengthAndTheSelectedEntries) {
  ConfigValues v{512, 256, 5};
  // Starts non-empty so that the last check sees a successful call clear it.
  std::string error = "x";
  ASSERT_TRUE(AcceptConfig(v, "1000", 3, 2, error));
  EXPECT_EQ(v.length, 1000);
  EXPECT_EQ(v.fftSize, 64);
  EXPECT_EQ(v.window, 2);
  EXPECT_TRUE(error.empty());
}

TEST(AnalysisSettings, AnUnselectedComboKeepsItsValue) {
  ConfigValues v{512, 256, 5};
  std::string error;
  ASSERT_TRUE(AcceptConfig(v, "12", -1, -1, error));
  EXPECT_EQ(v.fftSize, 512);
  EXPECT_EQ(v.window, 5);
  EXPECT_EQ(v.length, 12);
}

TEST(AnalysisSettings, ALengthNotAboveZeroIsRefused) {
  // The last text is too large for a 32-bit int and is refused like zero.
  for (const char* text : {"0", "-3", "", "abc", "99999999999"}) {
    ConfigValues v{512, 256, 5};
    std::string error;
    EXPECT_FALSE(AcceptConfig(v, text, 0, 0, error)) << text;
    EXPECT_EQ(error, "Lenght error");
    EXPECT_EQ(v.length, 256);
    EXPECT_EQ(v.fftSize, 512);
    EXPECT_EQ(v.window, 5);
  }
}

}  // namespace
