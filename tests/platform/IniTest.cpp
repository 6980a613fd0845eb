/*
 * Checks a parser and editor for settings text made of sections and key=value lines, and the
 * functions that apply it to a file on disk. CIniDocument parses text, answers lookups, takes
 * edits and gives the whole text back, leaving lines it was not asked to change. The profile
 * functions take a file path with each call, so no open document is shared between calls. Much of
 * the file tests refusals: a write that cannot be done without damage must return false and leave
 * what was there.
 */
#include "platform/Ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ByteFile.h"
#include "tests/support/SpecialFiles.h"

namespace {

using platform::CIniDocument;

// Turns the bytes into a string one for one, so that tests can compare a whole file, line breaks
// included.
std::string ReadText(const std::string& path)
{
  const auto bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text)
{
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
}

// Counts the entries of a folder, so that a temporary file left beside the settings file shows up
// as a count above one.
size_t FilesIn(const std::string& folder)
{
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    ++n;
  return n;
}

} // namespace

struct LookupCase {
  const char* text;
  const char* section;
  const char* key;
  const char* expected; // null: absent
};

class IniLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, FindsValuesByTheProfileRules)
{
  const LookupCase& c = GetParam();
  CIniDocument document;
  document.Parse(c.text);
  const auto value = document.GetString(c.section, c.key);
  if (!c.expected) {
    // The message is evaluated only when the check fails, which is when there is a value to
    // dereference.
    EXPECT_FALSE(value.has_value()) << *value;
  } else {
    // Absent and empty differ: "Loop=" gives an empty string, while "Loop" without an equals sign
    // gives no value at all.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.expected);
  }
}

// Names match without regard to case or outer spaces, and the first of two equal names wins, so
// A=1 hides a later A=2. The first equals sign divides the line, so "A=x=y" gives "x=y". One pair
// of matching quotes is removed and keeps the spaces inside it; unmatched quotes stay. A key
// before the first section, or after a header without its closing bracket, is not found. A leading
// UTF-8 byte order mark is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    testing::Values(LookupCase{"[General]\nLoop=1\n", "General", "Loop", "1"},
                    LookupCase{"[General]\nLoop=1\n", "general", "LOOP", "1"},
                    LookupCase{"[ General ]\n  Loop  =   1 2  \n", "General", "Loop", "1 2"},
                    LookupCase{"[General]\r\nLoop=1\r\n", "General", "Loop", "1"},
                    LookupCase{"[General]\nLoop=\n", "General", "Loop", ""},
                    LookupCase{"[General]\nLoop\n", "General", "Loop", nullptr},
                    LookupCase{"[General]\nPath=\"c:\\ \"\n", "General", "Path", "c:\\ "},
                    LookupCase{"[General]\nPath='x'\n", "General", "Path", "x"},
                    LookupCase{"[General]\nPath=\"x'\n", "General", "Path", "\"x'"},
                    LookupCase{"[General]\nA=1\n[Other]\nB=2\n", "General", "B", nullptr},
                    LookupCase{"[General]\nA=1\n[general]\nA=2\n", "General", "A", "1"},
                    LookupCase{"[General]\nA=1\nA=2\n", "General", "A", "1"},
                    LookupCase{"[General]\nA=x=y\n", "General", "A", "x=y"},
                    LookupCase{"A=1\n[General]\n", "General", "A", nullptr},
                    LookupCase{"[Keep recording files (.rec)]\nKeep recording files (.rec)=1\n",
                               "Keep recording files (.rec)", "Keep recording files (.rec)", "1"},
                    LookupCase{"\xEF\xBB\xBF[General]\nA=1\n", "General", "A", "1"},
                    LookupCase{"[General\nA=1\n", "General", "A", nullptr},
                    LookupCase{"", "General", "A", nullptr}));

TEST(Ini, ReplacesAValueInPlaceAndKeepsEverythingElse)
{
  CIniDocument document;
  document.Parse("; made by hand\n[General]\nLoop = 0\nUnknown=kept\n\n[Other]\nX=1\n");
  // The key is found whatever its case but keeps the file's spelling: "Loop = 0" becomes "Loop=1",
  // not "loop=1". The spaces around the equals sign go, as only this line is rewritten.
  ASSERT_TRUE(document.SetString("general", "loop", "1"));
  EXPECT_EQ(document.Text(), "; made by hand\n[General]\nLoop=1\nUnknown=kept\n\n[Other]\nX=1\n");
}

TEST(Ini, AppendsNewKeysAtTheEndOfTheirSectionAndNewSectionsAtTheEnd)
{
  CIniDocument document;
  document.Parse("[General]\nA=1\n\n[Other]\nX=1\n");
  // The new key goes straight after A=1, ahead of the blank line, so the gap between the sections
  // stays where it was.
  ASSERT_TRUE(document.SetString("General", "B", "2"));
  ASSERT_TRUE(document.SetString("New", "C", "3"));
  // The section made by the call before must be found again, or a second [New] header would
  // appear.
  ASSERT_TRUE(document.SetString("New", "D", "4"));
  EXPECT_EQ(document.Text(), "[General]\nA=1\nB=2\n\n[Other]\nX=1\n[New]\nC=3\nD=4\n");
}

TEST(Ini, KeepsTheLineEndingsOfTheFile)
{
  CIniDocument document;
  document.Parse("[General]\r\nA=1\r\n");
  // The added line takes the CRLF ending already used in the text; a bare line feed would leave
  // the file with mixed endings.
  ASSERT_TRUE(document.SetString("General", "B", "2"));
  EXPECT_EQ(document.Text(), "[General]\r\nA=1\r\nB=2\r\n");
}

TEST(Ini, EveryCarriageReturnBeforeALineFeedBelongsToTheBreak)
{
  struct Case {
    const char* name;
    const char* text;
    const char* written;
  };
  // Found by fuzzing: one carriage return was kept per line and lost again
  // at every save, so a file never read back as the text just written.
  const Case cases[] = {
      {"three before the feed, LF file", "[s]\n[t]\r\r\r\nk=v\r\r\n", "[s]\n[t]\nk=v\n"},
      {"CRLF file with a doubled one", "[s]\r\nk=v\r\r\n", "[s]\r\nk=v\r\n"},
      {"a return inside a line stays", "[s]\nk=a\rb\n", "[s]\nk=a\rb\n"},
  };
  for (const Case& c : cases) {
    CIniDocument document;
    document.Parse(c.text);
    EXPECT_EQ(document.Text(), c.written) << c.name;
    CIniDocument again;
    // Parsing the output a second time shows that one pass is enough: saving again must not change
    // the text further.
    again.Parse(document.Text());
    EXPECT_EQ(again.Text(), document.Text()) << c.name << ": the text written reads back as itself";
  }
  CIniDocument document;
  document.Parse("[s]\n[t]\r\r\r\nk=v\r\r\n");
  // The run of returns after [t] is part of one line break, so the header still counts and k
  // belongs to t, not to s.
  EXPECT_EQ(document.GetString("t", "k"), "v");
}

TEST(Ini, DeletesKeysAndSections)
{
  CIniDocument document;
  document.Parse("[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nw=4\n");
  EXPECT_TRUE(document.DeleteKey("a", "X"));
  // The key went with the first call, so deleting it again reports that there was nothing to
  // delete.
  EXPECT_FALSE(document.DeleteKey("a", "x"));
  // Removing a section takes its header and its keys together; z=3 left behind would become part
  // of [A].
  EXPECT_TRUE(document.DeleteSection("b"));
  EXPECT_FALSE(document.DeleteSection("b"));
  EXPECT_EQ(document.Text(), "[A]\ny=2\n[C]\nw=4\n");
  // Names come back in file order and in the file's own spelling.
  EXPECT_EQ(document.Sections(), (std::vector<std::string>{"A", "C"}));
}

struct RefusedCase {
  const char* section;
  const char* key;
  const char* value;
};

class IniRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(IniRefused, TextThatWouldBreakTheFileIsNotWritten)
{
  const RefusedCase& c = GetParam();
  CIniDocument document;
  document.Parse("[General]\nA=1\n");
  // The section and key A exist in most cases, so the refusal must come before the old value is
  // touched.
  EXPECT_FALSE(document.SetString(c.section, c.key, c.value));
  EXPECT_EQ(document.Text(), "[General]\nA=1\n") << "nothing changed";
}

// Each of these would read back as something else. A break in a value would start a new line, the
// key "A=B" with value 1 would read as key A with value "B=1", and the bracket in "Gen]eral" would
// end the header early.
INSTANTIATE_TEST_SUITE_P(Cases, IniRefused,
                         testing::Values(RefusedCase{"General", "A", "line\nbreak"},
                                         RefusedCase{"General", "A", "carriage\rreturn"},
                                         RefusedCase{"General", "A=B", "1"}, RefusedCase{"General", "", "1"},
                                         RefusedCase{"General", "[Evil]", "1"},
                                         RefusedCase{"General", "Two\nLines", "1"},
                                         RefusedCase{"Gen]eral", "A", "1"}, RefusedCase{"", "A", "1"},
                                         RefusedCase{"Two\nLines", "A", "1"}));

TEST(Ini, AValueWithAnEmbeddedNulIsRefused)
{
  CIniDocument document;
  // The length is passed because a plain literal would end at the NUL and arrive as the harmless
  // value "a".
  EXPECT_FALSE(document.SetString("General", "A", std::string_view("a\0b", 3)));
}

TEST(IniFile, MissingFileGivesTheDefaultAndTheFirstWriteCreatesIt)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  EXPECT_EQ(platform::GetPrivateProfileString("General", "SamplePathOpen", "c:\\", file), "c:\\");
  EXPECT_EQ(platform::GetPrivateProfileInt("General", "MRUCount", 4, file), 4);
  // One call creates the file, the section and the key, since none of them exists yet.
  ASSERT_TRUE(platform::WritePrivateProfileString("General", "MRUCount", "8", file));
  EXPECT_EQ(ReadText(file), "[General]\nMRUCount=8\n");
  EXPECT_EQ(platform::GetPrivateProfileInt("general", "mrucount", 4, file), 8);
  EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file left behind";
}

TEST(IniFile, IntegersFollowTheLeadingDigitsOfTheValue)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  WriteText(file, "[S]\nNeg=-1\nLead= 12abc\nNone=abc\nEmpty=\nHuge=99999999999\n");
  EXPECT_EQ(platform::GetPrivateProfileInt("S", "Neg", 5, file), -1);
  EXPECT_EQ(platform::GetPrivateProfileInt("S", "Lead", 5, file), 12);
  // Text without leading digits counts as 0; the default is kept for a value that is empty or
  // absent.
  EXPECT_EQ(platform::GetPrivateProfileInt("S", "None", 5, file), 0);
  EXPECT_EQ(platform::GetPrivateProfileInt("S", "Empty", 5, file), 5);
  // A number beyond the range of int stops at the largest int instead of wrapping round.
  EXPECT_EQ(platform::GetPrivateProfileInt("S", "Huge", 5, file), INT32_MAX);
  EXPECT_EQ(platform::GetPrivateProfileInt("S", "Absent", 5, file), 5);
}

TEST(IniFile, AnEmptyValueIsNotTheDefault)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  WriteText(file, "[General]\nVSTPathOpen=\n");
  // The key is there, so its empty text is the answer. GetPrivateProfileInt differs: for an empty
  // value it returns the default.
  EXPECT_EQ(platform::GetPrivateProfileString("General", "VSTPathOpen", "c:\\", file), "");
}

TEST(IniFile, TheBufferSizeCutsLongValues)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  WriteText(file, "[S]\nA=0123456789\n");
  // The size includes room for a terminator, so 5 leaves four characters. The default is cut in
  // the same way, and a size of 0 means no limit.
  EXPECT_EQ(platform::GetPrivateProfileString("S", "A", "", file, 5), "0123");
  EXPECT_EQ(platform::GetPrivateProfileString("S", "B", "abcdefgh", file, 5), "abcd");
  EXPECT_EQ(platform::GetPrivateProfileString("S", "A", "", file, 0), "0123456789");
}

TEST(IniFile, AFileThatCannotBeReadIsNeverReplaced)
{
  // Root can read the file whatever its mode, so the failure this test needs would not happen.
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not stop root";
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  WriteText(file, "[S]\nA=1\nB=2\n");
  // The file can be written but not read. If that were taken for an empty file, the write would
  // succeed and B=2 would be lost.
  chmod(file.c_str(), 0200);
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "A", "9", file));
  // Reading is allowed again so that the test itself can look at the contents.
  chmod(file.c_str(), 0600);
  EXPECT_EQ(ReadText(file), "[S]\nA=1\nB=2\n");
}

TEST(IniFile, AFileTooLargeToReadIsNeverReplaced)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  std::string text = "[S]\nA=1\n";
  // The eight bytes already in the text put the file just over the limit. The key stands at the
  // very start, so getting the default shows that the file is refused whole and not read up to the
  // limit.
  text.append(CIniDocument::kMaxFileSize, ';');
  WriteText(file, text);
  EXPECT_EQ(platform::GetPrivateProfileString("S", "A", "d", file), "d");
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "A", "9", file));
  EXPECT_EQ(ReadText(file).size(), text.size());
}

TEST(IniFile, AFolderInPlaceOfTheFileIsRefused)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  // A folder can be opened by name like a file, so it has to be told apart from one.
  ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
  EXPECT_EQ(platform::GetPrivateProfileString("S", "A", "d", file), "d");
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "A", "1", file));
}

TEST(IniFile, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  ASSERT_TRUE(test::MakeFifo(file));
  std::string value;
  // Starts as true so that the check for false below proves the write was reached and refused.
  bool written = true;
  // Opening a FIFO for reading normally waits for a writer, and none comes here. The time limit
  // turns such a wait into a failed test instead of a hung one.
  ASSERT_TRUE(test::ReturnsWithin(5.0, file, [&] {
    value = platform::GetPrivateProfileString("S", "A", "d", file);
    written = platform::WritePrivateProfileString("S", "A", "1", file);
  })) << "reading the settings blocked on the FIFO";
  EXPECT_EQ(value, "d");
  EXPECT_FALSE(written);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is never replaced";
}

TEST(IniFile, AWriteIntoAMissingFolderFails)
{
  test::TempDir dir;
  // Missing parent folders are not created; the write just reports failure.
  EXPECT_FALSE(platform::WritePrivateProfileString("S", "A", "1", dir.File("no/such/a.ini")));
}

TEST(IniFile, ALineBreakInAPathIsRefusedAndTheFileStaysWhole)
{
  test::TempDir dir;
  const std::string file = dir.File("quorvane.cfg");
  WriteText(file, "[General]\nSamplePathOpen=/music/\n");
  // Written as it stands, this value would end its own line and add a second [General] with a Loop
  // setting that nobody set.
  EXPECT_FALSE(
      platform::WritePrivateProfileString("General", "SamplePathOpen", "/music/\n[General]\nLoop=1", file));
  EXPECT_EQ(ReadText(file), "[General]\nSamplePathOpen=/music/\n");
}

TEST(IniFile, DeletesThroughTheFile)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  WriteText(file, "[A]\nx=1\n[B]\ny=2\n");
  EXPECT_TRUE(platform::DeletePrivateProfileKey("A", "x", file));
  EXPECT_TRUE(platform::DeletePrivateProfileSection("B", file));
  EXPECT_FALSE(platform::DeletePrivateProfileSection("B", file));
  // Deleting the last key of a section leaves its header in place; only deleting the section
  // removes that too.
  EXPECT_EQ(ReadText(file), "[A]\n");
}

TEST(IniFile, WritesFromSeveralThreadsAllArrive)
{
  test::TempDir dir;
  const std::string file = dir.File("a.ini");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&file, t] {
      for (int i = 0; i < 25; ++i)
        platform::WritePrivateProfileString("T" + std::to_string(t), "K" + std::to_string(i),
                                            std::to_string(i), file);
    });
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(platform::GetPrivateProfileInt("T" + std::to_string(t), "K" + std::to_string(i), -1, file),
                i);
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}
