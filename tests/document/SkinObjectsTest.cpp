/*
 * Checks the pens, brushes and font that CSkinObjects::Of derives from a CSkinSettings colour
 * table. A test edits the settings, asks Of for the objects and compares their Qt properties with
 * the RGB values it expects. SetColor alone leaves objects already made as they were, while
 * CopyColors and ResetToDefaults bring the pens in line with the table, so the order of edits and
 * calls to Of decides what a test sees.
 */
#include "document/SkinObjects.h"

#include <gtest/gtest.h>

#include "document/SkinSettings.h"

namespace {

class SkinObjectsTest : public ::testing::Test {
protected:
  CSkinSettings m_Skin;
};

void ExpectSolid(const QPen& pen, const QColor& color, int width)
{
  EXPECT_EQ(pen.color(), color);
  EXPECT_EQ(pen.style(), Qt::SolidLine);
  EXPECT_EQ(pen.width(), width);
}

TEST_F(SkinObjectsTest, ObjectsAreMadeFromTheSkinsColoursByKind)
{
  const CSkinObjects& objects = CSkinObjects::Of(m_Skin);
  EXPECT_EQ(objects.m_brBackGround.color(), QColor(200, 200, 200));
  EXPECT_EQ(objects.m_brBackGroundSample.color(), QColor(255, 255, 255));
  EXPECT_EQ(objects.m_brSelectionActive.color(), QColor(10, 10, 10));
  EXPECT_EQ(objects.m_brSelectionInactive.color(), QColor(220, 220, 220));
  EXPECT_EQ(objects.m_brSelectionActive.style(), Qt::SolidPattern);
  ExpectSolid(objects.m_penGrid, QColor(0, 0, 50), 1);
  ExpectSolid(objects.m_penSubGrid, QColor(150, 150, 150), 1);
  ExpectSolid(objects.m_penSelectedGrid, QColor(255, 255, 255), 1);
  ExpectSolid(objects.m_penPlaybar, QColor(0, 0, 200), 1);
  ExpectSolid(objects.m_penGridBackGd, QColor(255, 255, 255), 1);
  ExpectSolid(objects.m_penSubGridBackGd, QColor(240, 240, 240), 1);
  // Channels 0 and 15 are the two ends of the per-channel arrays; the automation pens are 2 wide
  // where the others are 1.
  for (int c : {0, 15}) {
    ExpectSolid(objects.m_penSample[c], QColor(0, 0, 100), 1);
    ExpectSolid(objects.m_penSampleSelected[c], QColor(0, 0, 200), 1);
    ExpectSolid(objects.m_penVolumeAutomation[c], QColor(100, 100, 150), 2);
  }
  // Width-1 pens keep the end-exclusive rule of flat cosmetic lines.
  EXPECT_EQ(objects.m_penSample[3].capStyle(), Qt::FlatCap);
  EXPECT_TRUE(objects.m_penSample[3].isCosmetic());
  // Qt counts dash lengths in pen widths, so {3.0, 3.0} at width 1 means 3 pixels drawn and 3 left
  // out.
  for (const QPen* pen : {&objects.m_penLoop, &objects.m_penMarker}) {
    EXPECT_EQ(pen->style(), Qt::CustomDashLine);
    EXPECT_EQ(pen->dashPattern(), (QList<qreal>{3.0, 3.0}));
    EXPECT_EQ(pen->width(), 1);
  }
  EXPECT_EQ(objects.m_penLoop.color(), QColor(200, 0, 0));
  EXPECT_EQ(objects.m_penMarker.color(), QColor(0, 200, 0));
  // QFont::family() gives the requested name, so this passes on machines without Tahoma installed.
  EXPECT_EQ(objects.m_Font.family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(objects.m_Font.pixelSize(), 10);
  EXPECT_EQ(objects.m_Font.weight(), QFont::Normal);
}

TEST_F(SkinObjectsTest, EachChannelHasPensOfItsOwnColour)
{
  // The edits come before the first call to Of for this skin, so the pens are made from them.
  // Using a different channel in each group would expose an index taken from the wrong group.
  m_Skin.SetColor(CSkinSettings::kSample + 5, CSkinSettings::Rgb(1, 2, 3));
  m_Skin.SetColor(CSkinSettings::kSampleSelected + 6, CSkinSettings::Rgb(4, 5, 6));
  m_Skin.SetColor(CSkinSettings::kVolumeAutomation + 7, CSkinSettings::Rgb(7, 8, 9));
  const CSkinObjects& objects = CSkinObjects::Of(m_Skin);
  EXPECT_EQ(objects.m_penSample[5].color(), QColor(1, 2, 3));
  EXPECT_EQ(objects.m_penSample[4].color(), QColor(0, 0, 100));
  EXPECT_EQ(objects.m_penSampleSelected[6].color(), QColor(4, 5, 6));
  EXPECT_EQ(objects.m_penVolumeAutomation[7].color(), QColor(7, 8, 9));
}

TEST_F(SkinObjectsTest, ObjectsAreRemadeWhenTheColourSetIsRebuiltNotBySetColorAlone)
{
  const CSkinObjects* first = &CSkinObjects::Of(m_Skin);
  EXPECT_EQ(&CSkinObjects::Of(m_Skin), first); // kept while nothing changes

  // The table now holds (9, 9, 9), but the pens made above stay in use, so the grid pen is still
  // (0, 0, 50).
  m_Skin.SetColor(CSkinSettings::kGrid, CSkinSettings::Rgb(9, 9, 9));
  EXPECT_EQ(CSkinObjects::Of(m_Skin).m_penGrid.color(), QColor(0, 0, 50));

  CSkinSettings other;
  other.SetColor(CSkinSettings::kPlaybar, CSkinSettings::Rgb(1, 1, 1));
  m_Skin.CopyColors(other);
  EXPECT_EQ(CSkinObjects::Of(m_Skin).m_penPlaybar.color(), QColor(1, 1, 1));
  // other kept the default grid colour, and copying the whole table replaced the (9, 9, 9) set
  // above.
  EXPECT_EQ(CSkinObjects::Of(m_Skin).m_penGrid.color(), QColor(0, 0, 50));

  m_Skin.SetColor(CSkinSettings::kLoop, CSkinSettings::Rgb(2, 2, 2));
  m_Skin.ResetToDefaults();
  EXPECT_EQ(CSkinObjects::Of(m_Skin).m_penPlaybar.color(), QColor(0, 0, 200));
  EXPECT_EQ(CSkinObjects::Of(m_Skin).m_penLoop.color(), QColor(200, 0, 0));
}

} // namespace
