/*
 * Pins down the text that the profile and settings functions put in their files and how they read
 * odd values back. CProfile holds one path; the GetIni and WriteIni functions take the path with
 * each call; CIniFile finds its file by name in the folder given to SetProgramFolders. They differ
 * on what counts as true, so one file can give different answers. Where whole file contents are
 * compared, order, spacing and decimals count.
 */
#include "state/Profile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/ProgramFolder.h"
#include "state/SettingsIni.h"
#include "tests/support/ByteFile.h"

namespace {

std::string ReadText(const std::string& path)
{
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text)
{
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
}

} // namespace

TEST(Profile, AFloatIsStoredWithSixDecimalsAndReadsBack)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  ASSERT_TRUE(profile.WriteProfileFloat("Delay calculator", "Bpm", 1.5f));
  EXPECT_EQ(ReadText(profile.GetPath()), "[Delay calculator]\nBpm=1.500000\n");
  EXPECT_FLOAT_EQ(profile.GetProfileFloat("Delay calculator", "Bpm", 120.0f), 1.5f);
  EXPECT_FLOAT_EQ(profile.GetProfileFloat("Delay calculator", "Other", 120.0f), 120.0f);
}

TEST(Profile, ABooleanIsTrueOnlyForExactlyOne)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  WriteText(profile.GetPath(), "[S]\nOne=1\nTwo=2\nZero=0\nMinus=-1\n");
  EXPECT_TRUE(profile.GetProfileBool("S", "One", false));
  // The default is the opposite of the expected result, so falling back to it would fail the test:
  // a value that is present but not 1 is false, and only an absent key takes the default.
  EXPECT_FALSE(profile.GetProfileBool("S", "Two", true));
  EXPECT_FALSE(profile.GetProfileBool("S", "Zero", true));
  EXPECT_FALSE(profile.GetProfileBool("S", "Minus", true));
  EXPECT_TRUE(profile.GetProfileBool("S", "Absent", true));
  EXPECT_FALSE(profile.GetProfileBool("S", "Absent", false));
  ASSERT_TRUE(profile.WriteProfileBool("S", "Two", true));
  EXPECT_TRUE(profile.GetProfileBool("S", "Two", false));
  EXPECT_EQ(profile.GetProfileInt("S", "Two", 9), 1);
}

TEST(Profile, IntegersAndStringsGoThroughTheFile)
{
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  EXPECT_EQ(profile.GetProfileInt("Start", "Status", -1), -1);
  ASSERT_TRUE(profile.WriteProfileInt("Start", "Status", 3));
  ASSERT_TRUE(profile.WriteProfileString("Import Binary", "File name", "/data/raw.bin"));
  // Section and key are found whatever their case.
  EXPECT_EQ(profile.GetProfileInt("start", "status", -1), 3);
  EXPECT_EQ(profile.GetProfileString("Import Binary", "File name"), "/data/raw.bin");
  EXPECT_EQ(profile.GetProfileString("Import Binary", "Other", "x"), "x");
  EXPECT_TRUE(profile.DeleteProfileKey("Start", "Status"));
  EXPECT_EQ(profile.GetProfileInt("Start", "Status", -1), -1);
  EXPECT_TRUE(profile.DeleteProfileSection("Import Binary"));
  // Deleting the last key leaves its section header behind; deleting a section takes the header
  // too.
  EXPECT_EQ(ReadText(profile.GetPath()), "[Start]\n");
}

TEST(SettingsIni, ABooleanOfTwoIsTrueInTheSettingsButFalseInAnIniFile)
{
  test::TempDir dir;
  // CIniFile gets only a file name, so the folders must be set before its path can equal cfg.
  platform::SetProgramFolders({dir.Path(), dir.Path()});
  const std::string cfg = dir.File("quorvane.cfg");
  WriteText(cfg, "[General]\nA=2\nB=3\nC=-1\nD=0\n");
  EXPECT_TRUE(GetIniBool("General", "A", false, cfg));
  EXPECT_TRUE(GetIniBool("General", "C", false, cfg));
  EXPECT_FALSE(GetIniBool("General", "D", true, cfg));
  CIniFile keys("quorvane.cfg");
  EXPECT_EQ(keys.GetPath(), cfg);
  // The 2 and -1 that GetIniBool calls true are false here, while 3 is true.
  EXPECT_FALSE(keys.GetBool("General", "A", true));
  EXPECT_TRUE(keys.GetBool("General", "B", false));
  EXPECT_FALSE(keys.GetBool("General", "C", true));
  EXPECT_FALSE(keys.GetBool("General", "D", true));
  EXPECT_TRUE(keys.GetBool("General", "Absent", true));
}

TEST(SettingsIni, NumbersAreReadFromTheirFirstTwentyNineCharacters)
{
  test::TempDir dir;
  const std::string cfg = dir.File("quorvane.cfg");
  // 28 zeros then "12": the buffer keeps "0...01".
  WriteText(cfg, "[General]\nN=" + std::string(28, '0') + "12\nF=" + std::string(27, '0') + "1.5\n");
  EXPECT_EQ(GetIniInt("General", "N", 7, cfg), 1);
  // 27 zeros, the 1 and the point fill the 29 characters, so the 5 is lost and 1.0 is read instead
  // of 1.5.
  EXPECT_DOUBLE_EQ(GetIniFloat("General", "F", 7.0f, cfg), 1.0);
}

TEST(SettingsIni, WritersUseTheirFormats)
{
  test::TempDir dir;
  const std::string cfg = dir.File("quorvane.cfg");
  ASSERT_TRUE(WriteIniInt("General", "I", -42, cfg));
  ASSERT_TRUE(WriteIniFloat("General", "F", 125.0f, cfg));
  ASSERT_TRUE(WriteIniBool("General", "B", true, cfg));
  ASSERT_TRUE(WriteIniString("General", "S", "c:\\", cfg));
  // Floats get seven decimals here, against six from CProfile, and the backslash is stored as it
  // is, not doubled.
  EXPECT_EQ(ReadText(cfg), "[General]\nI=-42\nF=125.0000000\nB=1\nS=c:\\\n");
  EXPECT_EQ(GetIniString("General", "S", "", 1024, cfg), "c:\\");
  EXPECT_FALSE(WriteIniString("General", "S", "a\nb", cfg));
}

TEST(SettingsIni, AnIniFileBesideTheProgram)
{
  test::TempDir dir;
  platform::SetProgramFolders({dir.Path(), dir.Path()});
  CIniFile keys("quorvane.keys");
  // Building the object creates no file; the first write does.
  EXPECT_FALSE(keys.Exists());
  EXPECT_EQ(keys.GetInt("Copy", "Key", -1), -1);
  ASSERT_TRUE(keys.WriteInt("Copy", "Key", 81));
  ASSERT_TRUE(keys.WriteBool("Copy", "Control", true));
  EXPECT_TRUE(keys.Exists());
  EXPECT_EQ(keys.GetInt("Copy", "Key", -1), 81);
  EXPECT_TRUE(keys.GetBool("Copy", "Control", false));
  EXPECT_EQ(ReadText(dir.File("quorvane.keys")), "[Copy]\nKey=81\nControl=1\n");
  WriteText(dir.File("quorvane.keys"), "[Copy]\nKey=\n");
  EXPECT_EQ(keys.GetInt("Copy", "Key", -1), 0) << "an empty value is read as text, not as the default";
}

TEST(Profile, FloatsKeepTheirDecimalPointInACommaLocale)
{
  // A later setlocale call may overwrite the string this one returns, so the name is copied before
  // the locale changes.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  test::TempDir dir;
  CProfile profile(dir.File("quorvane.ini"));
  const bool written = profile.WriteProfileFloat("Resample", "Pitch", 1.25f);
  const float read = profile.GetProfileFloat("Resample", "Pitch", 0.0f);
  // The results are kept in variables and the locale is restored before the first assertion, since
  // a failing ASSERT returns at once and would leave the comma locale to the tests that follow.
  std::setlocale(LC_ALL, old.c_str());
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadText(profile.GetPath()), "[Resample]\nPitch=1.250000\n");
  EXPECT_FLOAT_EQ(read, 1.25f);
}
