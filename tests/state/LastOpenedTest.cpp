/*
 * Checks how the list of open documents is stored under [Last Opened] and read back. The tests
 * fill a temporary file, through WriteLastOpened or as raw text, and read it with the ok, count
 * and entry functions. ReadLastOpenedEntry works from an index alone, so a caller bounds it with
 * ReadLastOpenedCount. Reading does not repair values: a missing flag comes back as 0, which
 * SanitizeLastOpened then turns into 1.
 */
#include "state/LastOpened.h"

#include <gtest/gtest.h>

#include "platform/Ini.h"
#include "state/Profile.h"
#include "tests/support/ByteFile.h"

namespace {

void WriteText(const std::string& path, const std::string& text)
{
  // A failed ASSERT_TRUE leaves only this helper: the test is marked failed, but its next lines
  // still run.
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
}

// Only the name and the selection vary; the stop lies ten past the start, so 200 gives 210. The
// negative zoom shows that the sign survives the file.
CLastOpenedDocument Document(const char* name, int selStart)
{
  CLastOpenedDocument d;
  d.strFileName = name;
  d.nSelStart = selStart;
  d.nSelStop = selStart + 10;
  d.nPlayBar = 5;
  d.nFirst = 3;
  d.nZoom = -4;
  d.nAmpZoom = 8;
  d.nTop = 10;
  d.nBottom = 300;
  d.nRight = 600;
  d.nLeft = 20;
  d.nFlag = 3;
  return d;
}

} // namespace

TEST(LastOpened, DocumentsAreWrittenAndReadBackKeyByKey)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  WriteLastOpened(profile, true, {Document("/a.wav", 100), Document("/b.wav", 200)});
  EXPECT_TRUE(ReadLastOpenedOk(profile));
  ASSERT_EQ(ReadLastOpenedCount(profile), 2);
  const CLastOpenedDocument b = ReadLastOpenedEntry(profile, 1);
  EXPECT_EQ(b.strFileName, "/b.wav");
  EXPECT_EQ(b.nSelStart, 200);
  EXPECT_EQ(b.nSelStop, 210);
  EXPECT_EQ(b.nZoom, -4);
  EXPECT_EQ(b.nFlag, 3);
  EXPECT_EQ(b.nLeft, 20);
  platform::CIniDocument ini;
  ASSERT_EQ(ini.Load(profile.GetPath()), platform::CIniDocument::LoadResult::Loaded);
  // Only the first document's keys are listed, in file order after Ok and Number. Those of the
  // second follow, hence GE in the size check, which must pass before keys[i] is indexed.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Ok", "1"},           {"Number", "2"},     {"FileName#00", "/a.wav"}, {"SelStart#00", "100"},
      {"SelStop#00", "110"}, {"PlayBar#00", "5"}, {"First#00", "3"},         {"Zoom#00", "-4"},
      {"AmpZoom#00", "8"},   {"Top#00", "10"},    {"Bottom#00", "300"},      {"Right#00", "600"},
      {"Left#00", "20"},     {"Flag00", "3"}};
  const auto keys = ini.Keys("Last Opened");
  ASSERT_GE(keys.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(keys[i], expected[i]) << i;
}

TEST(LastOpened, TheShowCommandKeyHasNoHash)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  WriteText(profile.GetPath(), "[Last Opened]\nOk=1\nNumber=1\nFileName#00=/a.wav\nFlag#00=3\n");
  EXPECT_EQ(ReadLastOpenedEntry(profile, 0).nFlag, 0) << "\"Flag#00\" is not the key";
  // This replaces the whole file, so the entry is found with neither Ok nor Number present.
  WriteText(profile.GetPath(), "[Last Opened]\nFlag00=3\n");
  EXPECT_EQ(ReadLastOpenedEntry(profile, 0).nFlag, 3);
}

TEST(LastOpened, FewerDocumentsLeaveTheOldKeysButNumberBoundsThem)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  WriteLastOpened(profile, true, {Document("/a.wav", 1), Document("/b.wav", 2), Document("/c.wav", 3)});
  // The shorter list overwrites the #00 keys and sets Number to 1. A reader that ignored Number
  // would bring back /c.wav.
  WriteLastOpened(profile, true, {Document("/d.wav", 4)});
  EXPECT_EQ(ReadLastOpenedCount(profile), 1);
  EXPECT_EQ(ReadLastOpenedEntry(profile, 0).strFileName, "/d.wav");
  EXPECT_EQ(profile.GetProfileString("Last Opened", "FileName#02"), "/c.wav");
}

TEST(LastOpened, NotRememberingWritesOnlyOkAndNumber)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  WriteLastOpened(profile, true, {Document("/a.wav", 1)});
  // With false the list passed in is not stored: the name from the first write is still there, but
  // Number is 0 and hides it.
  WriteLastOpened(profile, false, {Document("/b.wav", 1)});
  EXPECT_FALSE(ReadLastOpenedOk(profile));
  EXPECT_EQ(ReadLastOpenedCount(profile), 0);
  EXPECT_EQ(profile.GetProfileString("Last Opened", "FileName#00"), "/a.wav");
}

TEST(LastOpened, ADamagedNumberIsBounded)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  // The huge count is cut to kMaxLastOpened and -5 is raised to 0, so a loop over the count stays
  // bounded.
  WriteText(profile.GetPath(), "[Last Opened]\nNumber=2000000000\n");
  EXPECT_EQ(ReadLastOpenedCount(profile), kMaxLastOpened);
  WriteText(profile.GetPath(), "[Last Opened]\nNumber=-5\n");
  EXPECT_EQ(ReadLastOpenedCount(profile), 0);
}

TEST(LastOpened, MissingKeysGiveTheDefaults)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  const CLastOpenedDocument d = ReadLastOpenedEntry(profile, 7);
  EXPECT_EQ(d.strFileName, "");
  EXPECT_EQ(d.nZoom, 1);
  EXPECT_EQ(d.nAmpZoom, 1);
  EXPECT_EQ(d.nBottom, 200);
  EXPECT_EQ(d.nRight, 500);
  EXPECT_EQ(d.nFlag, 0);
}

// The first seven numbers go in and the last seven are expected out, in the same field order. The
// rows are filled by position, so moving a field here changes what the rows mean.
struct SanitizeCase {
  int zoom, ampZoom, flag, top, bottom, right, left;
  int expectedZoom, expectedAmpZoom, expectedFlag, expectedTop, expectedBottom, expectedRight, expectedLeft;
};

class LastOpenedSanitize : public testing::TestWithParam<SanitizeCase> {};

TEST_P(LastOpenedSanitize, ValuesThatCannotBeRightAreReplaced)
{
  const SanitizeCase& c = GetParam();
  CLastOpenedDocument d;
  d.nZoom = c.zoom;
  d.nAmpZoom = c.ampZoom;
  d.nFlag = c.flag;
  d.nTop = c.top;
  d.nBottom = c.bottom;
  d.nRight = c.right;
  d.nLeft = c.left;
  SanitizeLastOpened(d);
  EXPECT_EQ(d.nZoom, c.expectedZoom);
  EXPECT_EQ(d.nAmpZoom, c.expectedAmpZoom);
  EXPECT_EQ(d.nFlag, c.expectedFlag);
  EXPECT_EQ(d.nTop, c.expectedTop);
  EXPECT_EQ(d.nBottom, c.expectedBottom);
  EXPECT_EQ(d.nRight, c.expectedRight);
  EXPECT_EQ(d.nLeft, c.expectedLeft);
}

// The two zooms are judged separately: -64 stays while an amplitude zoom of 3 becomes 1, and 16384
// stays while 32768 becomes 1. Flags 0, 7 and -1 become 1. The rectangle is replaced as a whole: a
// top of -50, or a top equal to the bottom, gives 0, 200, 500, 0 although right 400 and left 10
// are in order themselves.
INSTANTIATE_TEST_SUITE_P(Cases, LastOpenedSanitize,
                         testing::Values(SanitizeCase{4, 2, 1, 5, 205, 505, 5, 4, 2, 1, 5, 205, 505, 5},
                                         SanitizeCase{0, 1, 3, 0, 200, 500, 0, 1, 1, 3, 0, 200, 500, 0},
                                         SanitizeCase{-64, 3, 2, 0, 200, 500, 0, -64, 1, 2, 0, 200, 500, 0},
                                         SanitizeCase{1, 32768, 0, 0, 200, 500, 0, 1, 1, 1, 0, 200, 500, 0},
                                         SanitizeCase{1, 16384, 7, 0, 200, 500, 0, 1, 16384, 1, 0, 200, 500,
                                                      0},
                                         SanitizeCase{1, 0, -1, -50, 100, 400, 10, 1, 1, 1, 0, 200, 500, 0},
                                         SanitizeCase{1, 1, 1, 10, 10, 400, 10, 1, 1, 1, 0, 200, 500, 0}));
