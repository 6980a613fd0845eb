/*
 * Checks the CSkinSettings colour table: its 68 entries and their names, bounds handling, resets,
 * copies and the options stored beside it. Indices 0 to 19 are fixed colours, followed by three
 * groups of 16 channels starting at 20, 36 and 52. Colours are COLORREF values with red in the
 * lowest byte, and SwapRedBlue turns them into the order used for hex text. The two text
 * background fields are set when the table is rebuilt, so they can differ from the table after
 * SetColor.
 */
#include "document/SkinSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct DefaultColor {
  int index;
  const char* name;
  int r, g, b;
};

// Every fixed colour, and both ends of each per-channel group.
const DefaultColor kDefaults[] = {
    {0, "BackGround", 200, 200, 200},
    {1, "BackGroundSample", 255, 255, 255},
    {2, "SelectionActive", 10, 10, 10},
    {3, "SelectionInactive", 220, 220, 220},
    {4, "Grid", 0, 0, 50},
    {5, "SubGrid", 150, 150, 150},
    {6, "SelectedGrid", 255, 255, 255},
    {7, "Loop", 200, 0, 0},
    {8, "Marker", 0, 200, 0},
    {9, "Playbar", 0, 0, 200},
    {10, "LoopBkGround", 255, 255, 0},
    {11, "MarkerBkGround", 255, 255, 255},
    {12, "GridBackGd", 255, 255, 255},
    {13, "SubGridBackGd", 240, 240, 240},
    {14, "RFU", 255, 255, 255},
    {19, "RFU", 255, 255, 255},
    {20, "Sample00", 0, 0, 100},
    {35, "Sample15", 0, 0, 100},
    {36, "SampleSelected00", 0, 0, 200},
    {43, "SampleSelected07", 0, 0, 200},
    {51, "SampleSelected15", 0, 0, 200},
    {52, "VolumeAutomation00", 100, 100, 150},
    {67, "VolumeAutomation15", 100, 100, 150},
};

TEST(SkinSettings, DefaultColoursAndNamesFollowTheTable)
{
  CSkinSettings skin;
  EXPECT_EQ(skin.GetColorCount(), 68);
  for (const DefaultColor& d : kDefaults) {
    SCOPED_TRACE(d.index);
    EXPECT_STREQ(skin.GetColorName(d.index), d.name);
    // Red goes in the low byte and blue in the third: (0, 0, 100) packs to 0x640000. Shifts bind
    // tighter than |, so no parentheses are needed.
    EXPECT_EQ(skin.GetColor(d.index), static_cast<COLORREF>(d.r | d.g << 8 | d.b << 16));
  }
}

TEST(SkinSettings, EveryChannelGroupEntryIsNamedByItsChannel)
{
  CSkinSettings skin;
  char expected[64];
  for (int c = 0; c < 16; ++c) {
    // %2.2d pads to two digits, so channel 3 gives Sample03.
    std::snprintf(expected, sizeof expected, "Sample%2.2d", c);
    EXPECT_STREQ(skin.GetColorName(20 + c), expected);
    std::snprintf(expected, sizeof expected, "SampleSelected%2.2d", c);
    EXPECT_STREQ(skin.GetColorName(36 + c), expected);
    std::snprintf(expected, sizeof expected, "VolumeAutomation%2.2d", c);
    EXPECT_STREQ(skin.GetColorName(52 + c), expected);
  }
}

TEST(SkinSettings, HexValueOfSwappedColourReadsRedGreenBlue)
{
  CSkinSettings skin;
  char text[16];
  std::snprintf(text, sizeof text, "%6.6X",
                CSkinSettings::SwapRedBlue(skin.GetColor(CSkinSettings::kSelectionActive)));
  EXPECT_STREQ(text, "0A0A0A");
  // Blue 200 is stored as 0xC80000 and swaps to 0x0000C8; the grey above reads the same either
  // way, so this case proves the swap. %6.6X keeps the leading zeros.
  std::snprintf(text, sizeof text, "%6.6X",
                CSkinSettings::SwapRedBlue(skin.GetColor(CSkinSettings::kPlaybar)));
  EXPECT_STREQ(text, "0000C8");
  EXPECT_EQ(CSkinSettings::SwapRedBlue(0x00112233u), 0x00332211u);
  EXPECT_EQ(CSkinSettings::SwapRedBlue(CSkinSettings::SwapRedBlue(0x00ABCDEFu)), 0x00ABCDEFu);
}

TEST(SkinSettings, SetColorOutsideTheTableChangesNothing)
{
  CSkinSettings skin;
  // -1 and 68 lie just outside the valid 0 to 67. Reads there give 0, which is also black, so the
  // result cannot tell a caller that the index was bad.
  skin.SetColor(-1, 0x123456);
  skin.SetColor(68, 0x123456);
  CSkinSettings reference;
  EXPECT_EQ(skin.m_Colors, reference.m_Colors);
  EXPECT_EQ(skin.GetColor(68), 0u);
  EXPECT_EQ(skin.GetColor(-1), 0u);
  EXPECT_STREQ(skin.GetColorName(68), "");
}

TEST(SkinSettings, ResetToDefaultsUndoesEdits)
{
  CSkinSettings skin;
  skin.SetColor(0, 0x010203);
  skin.SetColor(67, 0x040506);
  EXPECT_EQ(skin.GetColor(0), 0x010203u);
  EXPECT_TRUE(skin.ResetToDefaults());
  EXPECT_EQ(skin.m_Colors, CSkinSettings().m_Colors);
}

TEST(SkinSettings, TextBackgroundsFollowRebuildsNotSetColor)
{
  CSkinSettings skin;
  EXPECT_EQ(skin.m_crLoopTextBack, CSkinSettings::Rgb(255, 255, 0));
  EXPECT_EQ(skin.m_crMarkerTextBack, CSkinSettings::Rgb(255, 255, 255));
  // This changes the table entry alone; m_crLoopTextBack keeps yellow until a rebuild.
  skin.SetColor(CSkinSettings::kLoopBkGround, 0x000102);
  EXPECT_EQ(skin.m_crLoopTextBack, CSkinSettings::Rgb(255, 255, 0));

  CSkinSettings copy;
  // CopyColors sets the copy's text backgrounds from the copied table, so the copy shows 0x000102
  // while skin still holds yellow.
  EXPECT_TRUE(copy.CopyColors(skin));
  EXPECT_EQ(copy.m_Colors, skin.m_Colors);
  EXPECT_EQ(copy.m_crLoopTextBack, 0x000102u);
}

TEST(SkinSettings, OptionsAndPeakBlockSizesStartAtTheirDefaults)
{
  CSkinSettings skin;
  EXPECT_EQ(skin.m_nPeakBlockSize1, 64);
  EXPECT_EQ(skin.m_nPeakBlockSize2, 64);
  EXPECT_EQ(skin.m_bPasteReplace, 1);
  EXPECT_EQ(skin.m_nOutOfWaveSpeed, 30);
  EXPECT_EQ(skin.m_bSnapToZeroCrossing, 0);
  EXPECT_EQ(skin.m_bSelectionGridLine, 0);
  EXPECT_EQ(skin.m_nSelectionGridLineNumber, 4);
  EXPECT_EQ(skin.m_bLoopPointsLocked, 0);
  EXPECT_EQ(skin.m_bMarkerPointsLocked, 0);
  EXPECT_EQ(skin.m_bAutomPointsLocked, 0);
  EXPECT_EQ(skin.m_bWavPointsLocked, 1);
}

} // namespace
