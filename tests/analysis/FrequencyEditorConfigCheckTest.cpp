// The configuration dialog's checks on its edit texts, in their order.

#include <gtest/gtest.h>

#include <string>

#include "analysis/FrequencyEditorConfigCheck.h"

// The message is empty when the texts are accepted, otherwise it names the first check that fails.
// A view stop of -3 is also below the start of 100, so its row shows that the sign is checked
// before the order.
TEST(FrequencyEditorConfigCheck, FirstFailureInOrder)
{
  // The sizes are probed at their edges: 16777216 (2^24) passes for the data and 1048577 (2^20 +
  // 1) fails for the DFT. A stop frequency of 0 is accepted, a start of 0 is not.
  struct Case {
    FrequencyEditorConfigTexts texts;
    const char* message;
  } cases[] = {
      {{"4096", "1024", "10", "22050", "100.00", "2000.00", 3}, ""},
      {{"4096", "1024", "0", "22050", "100", "2000", 0}, "Start frequency error"},
      {{"4096", "1024", "1", "22050", "100", "2000", 0}, ""},
      {{"4096", "1024", "abc", "22050", "100", "2000", 0}, "Start frequency error"},
      {{"4096", "1024", "10", "-1", "100", "2000", 0}, "Stop frequency error"},
      {{"4096", "1024", "10", "0", "100", "2000", 0}, ""},
      {{"4096", "1024", "10", "0", "-0.5", "2000", 0}, "Start view frequency error"},
      {{"4096", "1024", "10", "0", "100", "-3", 0}, "Stop view frequency error"},
      {{"4096", "1024", "10", "0", "100", "100", 0}, "Stop view frequency must be > start"},
      {{"4096", "1024", "10", "0", "100", "100.01", 0}, ""},
      {{"0", "1024", "10", "0", "100", "200", 0}, "Data size error"},
      {{"16777217", "1024", "10", "0", "100", "200", 0}, "Data size error"},
      {{"16777216", "0", "10", "0", "100", "200", 0}, "DFT size error"},
      {{"16777216", "1048577", "10", "0", "100", "200", 0}, "DFT size error"},
      {{"99999999999", "1024", "10", "0", "100", "200", 0}, "Data size error"},
  };
  for (const Case& c : cases) {
    FrequencyEditorConfig config;
    EXPECT_EQ(CheckFrequencyEditorConfig(c.texts, config), c.message)
        << c.texts.dataSize << " " << c.texts.dftStart << " " << c.texts.viewStart << " " << c.texts.viewStop;
  }
}

TEST(FrequencyEditorConfigCheck, FieldsConvertedAndTheComboSize)
{
  FrequencyEditorConfig config;
  // The last member is the index in the size list; 13 must give 65536, which is 8 << 13.
  FrequencyEditorConfigTexts texts{"2000", "300", "900", "1100", "50.25", "7000.5", 13};
  ASSERT_EQ(CheckFrequencyEditorConfig(texts, config), "");
  EXPECT_EQ(config.dftDataSize, 2000);
  EXPECT_EQ(config.dftSize, 300);
  EXPECT_EQ(config.dftStart, 900);
  EXPECT_EQ(config.dftStop, 1100);
  EXPECT_EQ(config.viewStart, 50.25);
  EXPECT_EQ(config.viewStop, 7000.5);
  EXPECT_EQ(config.fftSize, 65536);
  // A failure keeps what was converted before it.
  FrequencyEditorConfig partial;
  texts.viewStop = "10";
  EXPECT_EQ(CheckFrequencyEditorConfig(texts, partial), "Stop view frequency must be > start");
  EXPECT_EQ(partial.dftStart, 900);
  // The failure came before the size list was looked at, so fftSize still has a fresh
  // configuration's value and not the 65536 of index 13.
  EXPECT_EQ(partial.fftSize, 1024);
}
