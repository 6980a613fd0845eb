/*
 * Checks a clipboard kept in memory, which holds one piece of wave data at a time, and the
 * process-wide pointer through which the current clipboard is found.
 */
#include "platform/Clipboard.h"

#include <gtest/gtest.h>

TEST(Clipboard, MemoryClipboardHoldsTheLastWaveData)
{
  platform::CMemoryClipboard clipboard;
  std::vector<uint8_t> out{9};
  EXPECT_FALSE(clipboard.HasWaveData());
  EXPECT_FALSE(clipboard.GetWaveData(out));
  const uint8_t first[] = {1, 2, 3};
  const uint8_t second[] = {4};
  ASSERT_TRUE(clipboard.SetWaveData(first, 3));
  // A second set replaces the data instead of appending to it, so only {4} remains.
  ASSERT_TRUE(clipboard.SetWaveData(second, 1));
  EXPECT_TRUE(clipboard.HasWaveData());
  ASSERT_TRUE(clipboard.GetWaveData(out));
  EXPECT_EQ(out, std::vector<uint8_t>{4});
  ASSERT_TRUE(clipboard.SetWaveData(nullptr, 0));
  EXPECT_TRUE(clipboard.HasWaveData()) << "empty wave data is still wave data";
  clipboard.Clear();
  EXPECT_FALSE(clipboard.HasWaveData());
}

TEST(Clipboard, OneInstalledClipboardPerProcess)
{
  EXPECT_EQ(platform::GetClipboard(), nullptr);
  platform::CMemoryClipboard a, b;
  platform::InstallClipboard(&a);
  EXPECT_EQ(platform::GetClipboard(), &a);
  platform::InstallClipboard(&b);
  EXPECT_EQ(platform::GetClipboard(), &b);
  // The pointer outlives this test but a and b do not, so it is set back to null before they go
  // out of scope.
  platform::InstallClipboard(nullptr);
  EXPECT_EQ(platform::GetClipboard(), nullptr);
}
