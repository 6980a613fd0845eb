/*
 * Checks that new-file and binary-import settings survive a round trip through a text profile,
 * that damaged values read as defaults, and that the length of a new sound is computed or refused.
 * The profile tests work on a quorvane.ini in a temporary folder of their own, so nothing passes
 * from one case to the next. The damaged-key suites write raw text past the profile writer, read
 * it with the real reader and compare the fields with the row. The length suite needs no file: it
 * fills the settings in memory and calls NewFileFrames.
 */
#include "app/NewFileProfile.h"

#include <gtest/gtest.h>

#include <string>

#include "state/Profile.h"
#include "tests/support/ByteFile.h"

namespace {

// Puts text on disk without going through CProfile, so a test can plant values the writer would
// not produce. A failed ASSERT leaves this helper only; the calling test is marked as failed but
// runs on.
void WriteText(const std::string& path, const std::string& text)
{
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
}

// Returns the bytes unchanged, so a comparison also covers line ends and the order of the keys.
std::string ReadText(const std::string& path)
{
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(NewFileProfile, AMissingSectionGivesTheDefaults)
{
  test::TempDir dir;
  // Nothing has written this path, so the defaults must come from a profile whose file does not
  // exist, not merely from one without the section.
  const CProfile profile(dir.File("quorvane.ini"));
  const CNewFileSettings settings = ReadNewFileSettings(profile);
  EXPECT_EQ(settings.nFrequency, 44100);
  EXPECT_EQ(settings.nBitsPerSample, 16);
  EXPECT_EQ(settings.nChannels, 1);
  EXPECT_EQ(settings.nFormat, 1);
  EXPECT_FLOAT_EQ(settings.fDuration, 1.0f);
  EXPECT_EQ(settings.nSampleCount, 44100);
  EXPECT_TRUE(settings.bSizeDuration);

  const CImportBinarySettings import = ReadImportBinarySettings(profile);
  EXPECT_EQ(import.strFileName, "");
  EXPECT_EQ(import.nSign, 0);
  EXPECT_EQ(import.nByteOrder, 2);
  EXPECT_EQ(import.nBitsPerSample, 16);
  EXPECT_EQ(import.nFormat, 1);
  EXPECT_EQ(import.nChannels, 1);
  EXPECT_EQ(import.nFileOffset, 0);
  EXPECT_EQ(import.nFrequency, 44100);
}

TEST(NewFileProfile, GoodValuesReadBackAsWritten)
{
  test::TempDir dir;
  const CProfile profile(dir.File("quorvane.ini"));
  CNewFileSettings settings;
  settings.nFrequency = 8000;
  settings.nBitsPerSample = 32;
  settings.nChannels = 16;
  settings.nFormat = 3;
  settings.fDuration = 1.5f;
  settings.nSampleCount = 7;
  settings.bSizeDuration = false;
  WriteNewFileSettings(profile, settings);
  // Pins the stored form: key order, the duration with six decimals (1.5 becomes 1.500000) and
  // false as 0. Renaming or reordering a key breaks this line even when the round trip below still
  // works.
  EXPECT_EQ(ReadText(profile.GetPath()), "[New File]\nFrequency=8000\nBits per sample=32\nChannel number=16\n"
                                         "Format=3\nSize duration=1.500000\nSize sample=7\nSize type=0\n");
  const CNewFileSettings back = ReadNewFileSettings(profile);
  EXPECT_EQ(back.nFrequency, 8000);
  EXPECT_EQ(back.nBitsPerSample, 32);
  EXPECT_EQ(back.nChannels, 16);
  EXPECT_EQ(back.nFormat, 3);
  EXPECT_FLOAT_EQ(back.fDuration, 1.5f);
  EXPECT_EQ(back.nSampleCount, 7);
  EXPECT_FALSE(back.bSizeDuration);

  // nFormat is not set, so the 1 expected below is the struct's own default going through the
  // file.
  CImportBinarySettings import;
  import.strFileName = "/data/take 1.raw";
  import.nSign = 1;
  import.nByteOrder = 3;
  import.nBitsPerSample = 24;
  import.nChannels = 2;
  import.nFileOffset = 44;
  import.nFrequency = 96000;
  // Goes into the same profile that already holds the "New File" section.
  WriteImportBinarySettings(profile, import);
  const CImportBinarySettings imported = ReadImportBinarySettings(profile);
  EXPECT_EQ(imported.strFileName, "/data/take 1.raw");
  EXPECT_EQ(imported.nSign, 1);
  EXPECT_EQ(imported.nByteOrder, 3);
  EXPECT_EQ(imported.nBitsPerSample, 24);
  EXPECT_EQ(imported.nFormat, 1);
  EXPECT_EQ(imported.nChannels, 2);
  EXPECT_EQ(imported.nFileOffset, 44);
  EXPECT_EQ(imported.nFrequency, 96000);
}

// One damaged key of "New File" and what it reads as.
struct CBadNewFileKey {
  // One or more whole "key=value" lines, each ending in a newline, placed right after the section
  // header. Two lines are used where bits and format are judged together.
  const char* pszLines;
  int nFrequency;
  int nBits;
  int nChannels;
  int nFormat;
  float fDuration;
  int nSampleCount;
};

class NewFileProfileBadKey : public testing::TestWithParam<CBadNewFileKey> {};

TEST_P(NewFileProfileBadKey, ReadsAsTheDefault)
{
  const CBadNewFileKey& row = GetParam();
  test::TempDir dir;
  const CProfile profile(dir.File("quorvane.ini"));
  WriteText(profile.GetPath(), std::string("[New File]\n") + row.pszLines);
  const CNewFileSettings settings = ReadNewFileSettings(profile);
  EXPECT_EQ(settings.nFrequency, row.nFrequency);
  EXPECT_EQ(settings.nBitsPerSample, row.nBits);
  EXPECT_EQ(settings.nChannels, row.nChannels);
  EXPECT_EQ(settings.nFormat, row.nFormat);
  EXPECT_FLOAT_EQ(settings.fDuration, row.fDuration);
  EXPECT_EQ(settings.nSampleCount, row.nSampleCount);
}

// Bits are settled before the format is matched to them. With 12 bits and format 3, 12 falls back
// to 16 and the format to 1; with 24 and 3, the valid 24 stays and only the format becomes 1; 64
// and 3 are both kept. "2,5" reads as 2.0 because the number ends at the comma, while 1e300 and
// 1e-60 lie outside what a float can hold and give 1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewFileProfileBadKey,
    testing::Values(CBadNewFileKey{"Frequency=0\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Frequency=-8000\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Bits per sample=12\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Bits per sample=12\nFormat=3\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Channel number=0\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Channel number=17\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Format=2\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Bits per sample=24\nFormat=3\n", 44100, 24, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Bits per sample=64\nFormat=3\n", 44100, 64, 1, 3, 1.0f, 44100},
                    CBadNewFileKey{"Size duration=abc\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Size duration=0\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Size duration=-2.5\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Size duration=1e300\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Size duration=1e-60\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Size duration=2,5\n", 44100, 16, 1, 1, 2.0f, 44100},
                    CBadNewFileKey{"Size sample=0\n", 44100, 16, 1, 1, 1.0f, 44100},
                    CBadNewFileKey{"Size sample=-3\n", 44100, 16, 1, 1, 1.0f, 44100}));

// One damaged key of "Import Binary" and what it reads as.
struct CBadImportKey {
  // Lines for the "Import Binary" section, in the same form as in CBadNewFileKey.
  const char* pszLines;
  int nSign;
  int nOrder;
  int nBits;
  int nFormat;
  int nChannels;
  int nOffset;
  int nFrequency;
};

class ImportBinaryProfileBadKey : public testing::TestWithParam<CBadImportKey> {};

TEST_P(ImportBinaryProfileBadKey, ReadsAsTheDefault)
{
  const CBadImportKey& row = GetParam();
  test::TempDir dir;
  const CProfile profile(dir.File("quorvane.ini"));
  WriteText(profile.GetPath(), std::string("[Import Binary]\n") + row.pszLines);
  const CImportBinarySettings settings = ReadImportBinarySettings(profile);
  EXPECT_EQ(settings.nSign, row.nSign);
  EXPECT_EQ(settings.nByteOrder, row.nOrder);
  EXPECT_EQ(settings.nBitsPerSample, row.nBits);
  EXPECT_EQ(settings.nFormat, row.nFormat);
  EXPECT_EQ(settings.nChannels, row.nChannels);
  EXPECT_EQ(settings.nFileOffset, row.nOffset);
  EXPECT_EQ(settings.nFrequency, row.nFrequency);
}

// The values sit just outside the accepted ones where there is a range: byte orders 0 and 4 both
// read as 2, while the round trip above keeps 3. With 8 bits and format 3 the bits stay and the
// format falls back to 1, so one bad pairing does not reset both keys.
INSTANTIATE_TEST_SUITE_P(Cases, ImportBinaryProfileBadKey,
                         testing::Values(CBadImportKey{"Sign type=2\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Sign type=-1\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Byte order=0\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Byte order=4\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Bits per sample=7\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Format=9\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Bits per sample=8\nFormat=3\n", 0, 2, 8, 1, 1, 0,
                                                       44100},
                                         CBadImportKey{"Channel number=0\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Channel number=99\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"File offset=-1\n", 0, 2, 16, 1, 1, 0, 44100},
                                         CBadImportKey{"Frequency=0\n", 0, 2, 16, 1, 1, 0, 44100}));

// The length of a new sound.
struct CFramesCase {
  int nFrequency;
  float fDuration;
  bool bSizeDuration;
  // Must have no effect when the duration decides; those rows hold 5, which would show up as a
  // wrong frame count.
  int nSampleCount;
  bool bAccepted;
  // Compared only when bAccepted is true; refused rows carry 0 as filler.
  int nFrames;
};

class NewFileFramesCase : public testing::TestWithParam<CFramesCase> {};

TEST_P(NewFileFramesCase, IsTheTruncatedProductOrTheSampleCount)
{
  const CFramesCase& row = GetParam();
  CNewFileSettings settings;
  settings.nFrequency = row.nFrequency;
  settings.fDuration = row.fDuration;
  settings.bSizeDuration = row.bSizeDuration;
  settings.nSampleCount = row.nSampleCount;
  // Starts at -1 so that an accepted length of 0 can be told from an output that was never set.
  int frames = -1;
  EXPECT_EQ(NewFileFrames(settings, frames), row.bAccepted);
  if (row.bAccepted) {
    EXPECT_EQ(frames, row.nFrames);
  }
}

// 44100 * 1.5 gives 66150, and 44100 * 0.00001 is 0.441, cut to an accepted 0. 0.7f lies slightly
// below 0.7, so a product kept in double would be cut to 30869; the expected 30870 needs it
// rounded to float first. 2147483647 passes as a sample count, but as a float product it becomes
// 2147483648, one past the largest int, and is refused.
INSTANTIATE_TEST_SUITE_P(Cases, NewFileFramesCase,
                         testing::Values(CFramesCase{44100, 1.5f, true, 5, true, 66150},
                                         CFramesCase{44100, 0.00001f, true, 5, true, 0},
                                         CFramesCase{44100, 0.7f, true, 5, true, 30870},
                                         CFramesCase{8000, 0.5f, true, 5, true, 4000},
                                         CFramesCase{44100, 1.5f, false, 12345, true, 12345},
                                         CFramesCase{2147483647, 1.0f, false, 2147483647, true, 2147483647},
                                         // 96 kHz for a million seconds: past what a sound holds.
                                         CFramesCase{96000, 1.0e6f, true, 5, false, 0},
                                         CFramesCase{2147483647, 1.0f, true, 5, false, 0},
                                         CFramesCase{44100, 3.4e38f, true, 5, false, 0}));
