// The plug-in list file: its sections and keys as written, entries read
// back, removal with renumbering, the unique id's two forms, and the
// rows the rack shows.

#include "vst/VstListFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ByteFile.h"

namespace {

// The numbers all differ from one another, so two keys swapped on the way to or from the file
// would show. The default id is the characters ABCD, high byte first.
VstListEntry Entry(const std::string& path, const std::string& name = "Echo", uint32_t id = 0x41424344)
{
  VstListEntry e;
  e.path = path;
  e.effectName = name;
  e.vendor = "Vendor";
  e.product = "Product";
  e.sdkVersion = 2400;
  e.plugVersion = 3;
  e.synth = false;
  e.inputs = 2;
  e.outputs = 4;
  e.parameters = 10;
  e.programs = 16;
  e.uniqueId = id;
  e.editor = true;
  return e;
}

// Reads the raw bytes, past CVstListFile's own reader, so a mistake made alike in writing and
// reading cannot hide.
std::string Text(const std::string& path)
{
  const std::vector<uint8_t> bytes = test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(VstListFile, AnEntryIsOneSectionOfThirteenKeysInOrder)
{
  test::TempDir dir;
  CVstListFile list(dir.File("quorvane.vst"));
  EXPECT_EQ(list.GetCount(), 0);
  ASSERT_TRUE(list.AppendEntry(Entry("/fx/echo.so")));
  const std::string text = Text(dir.File("quorvane.vst"));
  // Searched for as one string, so a key that is missing, misplaced or followed by an extra line
  // fails. The total is looked up on its own, which leaves its place in the file open.
  const std::string expected = "[Plug000]\n"
                               "Path=/fx/echo.so\n"
                               "Effect name=Echo\n"
                               "Vendor string=Vendor\n"
                               "Product string=Product\n"
                               "VST SDK Version=2400\n"
                               "Plug Version=3\n"
                               "IsSynth=0\n"
                               "Input number=2\n"
                               "Output number=4\n"
                               "Parameter number=10\n"
                               "Program number=16\n"
                               "UID=ABCD\n"
                               "Editor GUI=1\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_NE(text.find("[Total]\nCounter=1"), std::string::npos) << text;
  EXPECT_EQ(list.GetCount(), 1);
}

TEST(VstListFile, EntriesReadBackAsWritten)
{
  test::TempDir dir;
  CVstListFile list(dir.File("quorvane.vst"));
  // The bytes 1, 2, 3 and 4 are control characters, and both flags are the reverse of the first
  // entry's.
  VstListEntry synth = Entry("/fx/synth.so", "Synth", 0x01020304);
  synth.synth = true;
  synth.editor = false;
  ASSERT_TRUE(list.AppendEntry(Entry("/fx/echo.so")));
  ASSERT_TRUE(list.AppendEntry(synth));
  const std::vector<VstListEntry> all = list.ReadAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].path, "/fx/echo.so");
  EXPECT_EQ(all[0].uniqueId, 0x41424344u);
  EXPECT_EQ(all[0].outputs, 4);
  EXPECT_TRUE(all[0].editor);
  EXPECT_EQ(all[1].effectName, "Synth");
  EXPECT_TRUE(all[1].synth);
  EXPECT_FALSE(all[1].editor);
  EXPECT_EQ(all[1].uniqueId, 0x01020304u);
  EXPECT_EQ(list.GetPath(1), "/fx/synth.so");
  // Two entries end at index 1; past that the path is the text None, not an empty string.
  EXPECT_EQ(list.GetPath(2), "None");
}

TEST(VstListFile, UniqueIdsKeepTheirFourCharactersOnlyWhenTheFileCanHoldThem)
{
  // The characters run from the high byte down: 0x5A7A3930 is 5A, 7A, 39, 30, which reads Zz90. An
  // id that would not survive as text, such as one with 0xC1, which is outside ASCII, is written
  // as 0x and eight hex digits.
  const struct {
    uint32_t id;
    const char* text;
  } cases[] = {
      {0x41424344, "ABCD"},       {0xC1424344, "0xC1424344"}, {0x41204244, "0x41204244"}, // blank inside
      {0x20414243, "0x20414243"}, {0x00000000, "0x00000000"}, {0x410A4243, "0x410A4243"}, // line break
      {0x22414222, "0x22414222"},                                                         // enclosing quotes
      {0x5A7A3930, "Zz90"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(CVstListFile::FormatUniqueId(c.id), c.text);
    CVstListFile list(dir.File("ids.vst"));
    ASSERT_TRUE(list.WriteAll({Entry("/x.so", "X", c.id)}));
    EXPECT_EQ(list.ReadAll().at(0).uniqueId, c.id) << c.text;
  }
  // Old files: characters missing from a short text count as zero.
  EXPECT_EQ(CVstListFile::ParseUniqueId("AB"), 0x41420000u);
  EXPECT_EQ(CVstListFile::ParseUniqueId(""), 0u);
  // ZZ is not hex, so the text counts by its first four characters: 0, x, Z, Z are 30, 78, 5A, 5A.
  // The rest is ignored.
  EXPECT_EQ(CVstListFile::ParseUniqueId("0xZZ424344"), 0x30785A5Au);
}

TEST(VstListFile, ControlCharactersInPluginTextsBecomeBlanks)
{
  test::TempDir dir;
  CVstListFile list(dir.File("quorvane.vst"));
  // Left as they are, the line breaks would end the value early and let [Plug009] pass for a
  // section heading.
  VstListEntry e = Entry("/fx/a.so", "Bad\nName\r[Plug009]");
  // The length of 8 takes in the final \x01; its blank stands at the end of the value and is gone
  // when read back.
  e.vendor = std::string("Tab\tand\x01", 8);
  ASSERT_TRUE(list.AppendEntry(e));
  ASSERT_TRUE(list.AppendEntry(Entry("/fx/b.so")));
  const std::vector<VstListEntry> all = list.ReadAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].effectName, "Bad Name [Plug009]");
  EXPECT_EQ(all[0].vendor, "Tab and");
  EXPECT_EQ(all[1].path, "/fx/b.so");
}

TEST(VstListFile, RemoveRenumbersTheRest)
{
  test::TempDir dir;
  CVstListFile list(dir.File("quorvane.vst"));
  ASSERT_TRUE(list.WriteAll({Entry("/a.so"), Entry("/b.so"), Entry("/c.so")}));
  // /c.so moves from section Plug002 to Plug001, so a Plug002 left in the file would be stale.
  ASSERT_TRUE(list.Remove(1));
  const std::vector<VstListEntry> all = list.ReadAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].path, "/a.so");
  EXPECT_EQ(all[1].path, "/c.so");
  const std::string text = Text(dir.File("quorvane.vst"));
  EXPECT_EQ(text.find("[Plug002]"), std::string::npos);
  EXPECT_NE(text.find("Counter=2"), std::string::npos);
  // Outside the list: rewritten unchanged.
  ASSERT_TRUE(list.Remove(7));
  // True even though no entry goes: the result does not tell whether something was removed.
  ASSERT_TRUE(list.Remove(-1));
  EXPECT_EQ(list.ReadAll().size(), 2u);
}

TEST(VstListFile, TheCounterIsBoundedByTheSectionsPresent)
{
  test::TempDir dir;
  // The count is the counter, held between zero and the number of sections: 1000000 over two
  // sections gives 2, -5 gives 0, and 1 over two gives 1. Without a counter it is 0, even with a
  // section there.
  const struct {
    const char* text;
    int count;
  } cases[] = {
      {"[Total]\nCounter=1000000\n[Plug000]\nPath=/a.so\n[Plug001]\nPath=/b.so\n", 2},
      {"[Total]\nCounter=-5\n[Plug000]\nPath=/a.so\n", 0},
      {"[Total]\nCounter=1\n[Plug000]\nPath=/a.so\n[Plug001]\nPath=/b.so\n", 1},
      {"[Plug000]\nPath=/a.so\n", 0},
      {"[Total]\nCounter=99999999999999999999\n[Plug000]\nPath=/a.so\n", 1},
      {"", 0},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("list.vst");
    const std::string text = c.text;
    ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
    CVstListFile list(path);
    EXPECT_EQ(list.GetCount(), c.count) << c.text;
    EXPECT_EQ(static_cast<int>(list.ReadAll().size()), c.count) << c.text;
  }
  CVstListFile missing(dir.File("missing.vst"));
  EXPECT_EQ(missing.GetCount(), 0);
  EXPECT_TRUE(missing.ReadAll().empty());
  EXPECT_TRUE(missing.GetRows().empty());
}

TEST(VstListFile, RowsShowEffectAndFileNamesAndNoneForMissingKeys)
{
  test::TempDir dir;
  const std::string path = dir.File("list.vst");
  // An empty effect name and a missing one differ: Plug001 shows just its file name, while
  // Plug002, with no keys, falls back to None for both name and path.
  const std::string text =
      "[Total]\nCounter=3\n"
      "[Plug000]\nPath=/fx/echo.so\nEffect name=Echo\nVendor string=V\nProduct string=P\nInput number=2\n"
      "Output number=2\nIsSynth=1\n"
      "[Plug001]\nPath=/fx/plain.so\nEffect name=\n"
      "[Plug002]\n";
  ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
  const std::vector<VstListRow> rows = CVstListFile(path).GetRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Echo (echo.so)");
  EXPECT_EQ(rows[0].vendor, "V");
  EXPECT_EQ(rows[0].inputs, "2");
  EXPECT_TRUE(rows[0].synth);
  EXPECT_EQ(rows[1].name, "plain.so");
  EXPECT_EQ(rows[1].vendor, "None");
  EXPECT_EQ(rows[2].name, "None (None)");
  EXPECT_EQ(rows[2].path, "None");
}
