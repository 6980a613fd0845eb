/*
 * Checks the shortcut table and the key file that overrides it. Tests start from a fresh copy of
 * the default table, apply or store a file in a temporary folder, and look entries up by command.
 * ApplyKeyFile patches the table in place and reports whether a file was read and how many entries
 * were dropped for colliding. IsKey is passed in to decide which codes count as keys.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Accelerator.h"
#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "res/Accelerators.h"
#include "res/CommandIds.h"
#include "tests/support/ByteFile.h"

namespace {

// Copies the resource table into a vector, so a test can patch its entries and compare them with a
// second, untouched copy.
std::vector<res::ACCEL> DefaultTable()
{
  const auto table = res::MainFrameAccelerators();
  return {table.begin(), table.end()};
}

// Codes of keys: letters, digits and the named keys below 0xFF.
bool IsKey(int code)
{
  return code > 0 && code < 0xFF;
}

// Fails the test when the command is missing, then falls back to entry 0 so that -1 never becomes
// an index. The table must not be empty, and the reference is good only while the vector lives and
// is not resized.
const res::ACCEL& EntryOf(const std::vector<res::ACCEL>& table, unsigned command)
{
  const int index = CAccelerator::FindCommand(command, table.data(), static_cast<int>(table.size()));
  EXPECT_GE(index, 0) << command;
  return table[static_cast<size_t>(std::max(index, 0))];
}

// A key file path in its own temporary folder. dir must stay declared before path, whose
// initialiser uses it. Creating the object writes nothing, which the missing-file test relies on.
struct KeyFile {
  test::TempDir dir;
  std::string path = dir.File("quorvane.keys");
  void Write(const std::string& text) const
  {
    // A failed ASSERT leaves only Write, not the test that called it; the test goes on with the
    // failure recorded.
    ASSERT_TRUE(test::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end())));
  }
};

// The flags of a plain Ctrl shortcut, without the menu highlight flag.
constexpr uint8_t kVC = res::FVIRTKEY | res::FCONTROL;

} // namespace

TEST(AcceleratorTable, EveryCommandHasAnEntryInTheDefaultTable)
{
  const std::vector<res::ACCEL> table = DefaultTable();
  // The count is fixed on purpose of the check below: a command added to or removed from
  // Commands() must change this number too.
  ASSERT_EQ(CAccelerator::Commands().size(), 49u);
  for (const CShortcutCommand& command : CAccelerator::Commands())
    EXPECT_GE(CAccelerator::FindCommand(command.nCommand, table.data(), static_cast<int>(table.size())), 0)
        << command.pszName;
  EXPECT_EQ(CAccelerator::FindCommand(12345, table.data(), static_cast<int>(table.size())), -1);
}

TEST(AcceleratorTable, FindCommandGivesTheFirstOfTwoEntries)
{
  const std::vector<res::ACCEL> table = DefaultTable();
  // Copy has a second entry on Insert, so getting C shows that the search stops at the first one.
  const res::ACCEL& copy = EntryOf(table, ID_EDIT_COPY);
  EXPECT_EQ(copy.key, 'C');
  EXPECT_EQ(EntryOf(table, ID_EDIT_PASTE).key, 'V');
}

TEST(AcceleratorTable, MakeFlagsSetsEachBitOfItsArgument)
{
  EXPECT_EQ(CAccelerator::MakeFlags(false, false, false, false), 0);
  EXPECT_EQ(CAccelerator::MakeFlags(true, false, false, false), res::FALT);
  EXPECT_EQ(CAccelerator::MakeFlags(false, true, false, false), res::FCONTROL);
  EXPECT_EQ(CAccelerator::MakeFlags(false, false, true, false), res::FSHIFT);
  EXPECT_EQ(CAccelerator::MakeFlags(false, false, false, true), res::FVIRTKEY);
  // 0x1D is 0x10 for Alt, 0x08 for Ctrl, 0x04 for Shift and 0x01 for the virtual key. The bit
  // 0x02, FNOINVERT, has no argument and stays clear.
  EXPECT_EQ(CAccelerator::MakeFlags(true, true, true, true), 0x1D);
}

TEST(AcceleratorTable, DuplicatesIgnoreTheMenuHighlightFlag)
{
  std::vector<res::ACCEL> table = DefaultTable();
  EXPECT_FALSE(CAccelerator::HasDuplicates(table.data(), static_cast<int>(table.size())));
  // Statistics on O as the file gives it (no highlight flag) while the
  // output oscilloscope keeps its default O: both would fire on O.
  res::ACCEL& statistics = table[static_cast<size_t>(
      CAccelerator::FindCommand(ID_TOOLS_STATISTICS, table.data(), static_cast<int>(table.size())))];
  // Writes through the reference into the table itself, so the next HasDuplicates call sees the
  // change.
  statistics = {res::FVIRTKEY, 'O', static_cast<uint16_t>(ID_TOOLS_STATISTICS)};
  EXPECT_TRUE(CAccelerator::HasDuplicates(table.data(), static_cast<int>(table.size())));
  // O with Shift is another key.
  statistics.fVirt |= res::FSHIFT;
  EXPECT_FALSE(CAccelerator::HasDuplicates(table.data(), static_cast<int>(table.size())));
}

TEST(AcceleratorKeyFile, MissingFileChangesNothing)
{
  KeyFile file;
  std::vector<res::ACCEL> table = DefaultTable();
  // IsKey would accept the codes of a file, but none was written, so the table must come back as
  // it was.
  const auto result = CAccelerator::ApplyKeyFile(file.path, table, IsKey);
  EXPECT_FALSE(result.bFileRead);
  const std::vector<res::ACCEL> defaults = DefaultTable();
  ASSERT_EQ(table.size(), defaults.size());
  for (size_t i = 0; i < table.size(); ++i)
    EXPECT_TRUE(table[i].key == defaults[i].key && table[i].fVirt == defaults[i].fVirt) << i;
}

TEST(AcceleratorKeyFile, CopyOnCtrlQChangesOnlyItsFirstEntry)
{
  KeyFile file;
  // 81 is the code of Q. The section name picks the command and the four values describe its new
  // key.
  file.Write("[Copy]\nKey=81\nAlt=0\nShift=0\nControl=1\n");
  std::vector<res::ACCEL> table = DefaultTable();
  const auto result = CAccelerator::ApplyKeyFile(file.path, table, IsKey);
  EXPECT_TRUE(result.bFileRead);
  EXPECT_EQ(result.nDropped, 0);
  const res::ACCEL& copy = EntryOf(table, ID_EDIT_COPY);
  EXPECT_EQ(copy.key, 'Q');
  // The highlight flag is dropped.
  EXPECT_EQ(copy.fVirt, kVC);
  // Copy's other entry, on Insert, must survive: a section patches the first entry of its command
  // and leaves later ones alone.
  const auto insert = std::find_if(table.begin(), table.end(), [](const res::ACCEL& e) {
    return e.cmd == ID_EDIT_COPY && e.key == res::VK_INSERT;
  });
  EXPECT_NE(insert, table.end());
}

// A text for the Key value and whether it should replace Open's default key.
struct KeyValueCase {
  const char* value;
  bool patched;
};

class AcceleratorKeyValue : public testing::TestWithParam<KeyValueCase> {};

TEST_P(AcceleratorKeyValue, OnlyAKeyCodeReplacesTheDefault)
{
  KeyFile file;
  // Ctrl and Alt are given along with the key to show that an entry is taken or refused as a
  // whole. With Key=80 the result is Ctrl+Alt+P; with Key=0 even Alt=1 has no effect.
  file.Write(std::string("[Open]\nKey=") + GetParam().value + "\nControl=1\nAlt=1\n");
  std::vector<res::ACCEL> table = DefaultTable();
  CAccelerator::ApplyKeyFile(file.path, table, IsKey);
  const res::ACCEL& open = EntryOf(table, ID_FILE_OPEN);
  if (GetParam().patched) {
    EXPECT_EQ(open.key, platform::ToInt(GetParam().value));
    EXPECT_EQ(open.fVirt, kVC | res::FALT);
  } else {
    EXPECT_EQ(open.key, 'O');
    // The default entry still carries FNOINVERT, which a patched entry loses, so this tells an
    // untouched entry from one rewritten with the same key.
    EXPECT_EQ(open.fVirt, kVC | res::FNOINVERT);
  }
}

// 80 is P and 112 is F1. 70000 is 0x11170, whose low byte is also 112, so the range has to be
// checked before the number is narrowed. The letter Q is refused because the file holds codes, not
// characters.
INSTANTIATE_TEST_SUITE_P(Values, AcceleratorKeyValue,
                         testing::Values(KeyValueCase{"-1", false}, KeyValueCase{"", false},
                                         KeyValueCase{"0", false}, KeyValueCase{"-2", false},
                                         KeyValueCase{"70000", false}, KeyValueCase{"Q", false},
                                         KeyValueCase{"80", true}, KeyValueCase{"112", true}));

TEST(AcceleratorKeyFile, OddValuesAreTrue)
{
  KeyFile file;
  // Alt=3 sets its flag. Shift=2 and Control=-1 leave theirs clear, so neither a nonzero value nor
  // a negative one is enough.
  file.Write("[Open]\nKey=80\nAlt=3\nShift=2\nControl=-1\n");
  std::vector<res::ACCEL> table = DefaultTable();
  CAccelerator::ApplyKeyFile(file.path, table, IsKey);
  EXPECT_EQ(EntryOf(table, ID_FILE_OPEN).fVirt, res::FVIRTKEY | res::FALT);
}

TEST(AcceleratorKeyFile, SwappedKeysAreKept)
{
  KeyFile file;
  // 83 is S and 79 is O. After the first section alone, Open would clash with Save's default
  // Ctrl+S, so collisions have to be judged once both sections are applied.
  file.Write("[Open]\nKey=83\nControl=1\n[Save]\nKey=79\nControl=1\n");
  std::vector<res::ACCEL> table = DefaultTable();
  const auto result = CAccelerator::ApplyKeyFile(file.path, table, IsKey);
  EXPECT_EQ(result.nDropped, 0);
  EXPECT_EQ(EntryOf(table, ID_FILE_OPEN).key, 'S');
  EXPECT_EQ(EntryOf(table, ID_FILE_SAVE).key, 'O');
}

TEST(AcceleratorKeyFile, CollidingEntriesAreDroppedUntilNoneCollide)
{
  KeyFile file;
  // New takes Open's Ctrl+O, and Cut takes New's Ctrl+N: once New is
  // dropped Cut collides with it and goes too. Statistics on a free key
  // stays.
  file.Write("[New]\nKey=79\nControl=1\n[Cut]\nKey=78\nControl=1\n[Statistics]\nKey=81\n");
  std::vector<res::ACCEL> table = DefaultTable();
  const auto result = CAccelerator::ApplyKeyFile(file.path, table, IsKey);
  // A dropped entry goes back to its default key, which is why New is on N and Cut on X again.
  // That return is also what makes the second collision, so one pass over the table would not do.
  EXPECT_EQ(result.nDropped, 2);
  EXPECT_FALSE(CAccelerator::HasDuplicates(table.data(), static_cast<int>(table.size())));
  EXPECT_EQ(EntryOf(table, ID_FILE_NEW).key, 'N');
  EXPECT_EQ(EntryOf(table, ID_EDIT_CUT).key, 'X');
  EXPECT_EQ(EntryOf(table, ID_FILE_OPEN).key, 'O');
  EXPECT_EQ(EntryOf(table, ID_TOOLS_STATISTICS).key, 'Q');
}

TEST(AcceleratorKeyFile, StoredTableReadsBackAndMatchesPerKeyWrites)
{
  KeyFile file;
  std::vector<res::ACCEL> table = DefaultTable();
  // Looked up by index because EntryOf gives a const reference. With the three modifiers set, each
  // flag is written as 1 for at least one command.
  table[static_cast<size_t>(CAccelerator::FindCommand(ID_FILE_OPEN, table.data(), static_cast<int>(table.size())))] =
      {static_cast<uint8_t>(res::FVIRTKEY | res::FCONTROL | res::FSHIFT | res::FALT), 'Q',
       static_cast<uint16_t>(ID_FILE_OPEN)};
  // The file already holds a comment and a foreign section, which storing must keep.
  file.Write("; kept\n[Other]\nx=1\n");
  ASSERT_TRUE(CAccelerator::StoreKeyFile(file.path, table));

  // The same keys written one by one give the same bytes.
  const std::string single = file.dir.File("single.keys");
  // Both files must start from the same text, since they are compared byte for byte.
  const std::string start = "; kept\n[Other]\nx=1\n";
  ASSERT_TRUE(test::WriteFile(single, std::vector<uint8_t>(start.begin(), start.end())));
  // The order of the commands and of Key, Alt, Shift and Control within a section decides where
  // new lines land, so StoreKeyFile has to match it for the bytes to agree.
  for (const CShortcutCommand& command : CAccelerator::Commands()) {
    const res::ACCEL& e = EntryOf(table, command.nCommand);
    ASSERT_TRUE(platform::WritePrivateProfileString(command.pszName, "Key", std::to_string(e.key), single));
    ASSERT_TRUE(platform::WritePrivateProfileString(command.pszName, "Alt", (e.fVirt & res::FALT) ? "1" : "0", single));
    ASSERT_TRUE(
        platform::WritePrivateProfileString(command.pszName, "Shift", (e.fVirt & res::FSHIFT) ? "1" : "0", single));
    ASSERT_TRUE(platform::WritePrivateProfileString(command.pszName, "Control",
                                                    (e.fVirt & res::FCONTROL) ? "1" : "0", single));
  }
  EXPECT_EQ(test::ReadFile(file.path), test::ReadFile(single));

  // Reading into a fresh default table makes Open's changed key come from the file and not from
  // the table that was stored.
  std::vector<res::ACCEL> read = DefaultTable();
  const auto result = CAccelerator::ApplyKeyFile(file.path, read, IsKey);
  EXPECT_EQ(result.nDropped, 0);
  for (const CShortcutCommand& command : CAccelerator::Commands()) {
    const res::ACCEL& a = EntryOf(read, command.nCommand);
    const res::ACCEL& b = EntryOf(table, command.nCommand);
    EXPECT_EQ(a.key, b.key) << command.pszName;
    // The file has no value for FNOINVERT: it is lost on reading but still set in stored defaults,
    // so it is masked out on both sides.
    EXPECT_EQ(a.fVirt & ~res::FNOINVERT, b.fVirt & ~res::FNOINVERT) << command.pszName;
  }
}

TEST(AcceleratorKeyFile, StoreIntoAMissingFolderFails)
{
  // The folder "none" is not created, so the call has to report the failure instead of making the
  // folder.
  test::TempDir dir;
  EXPECT_FALSE(CAccelerator::StoreKeyFile(dir.File("none/quorvane.keys"), DefaultTable()));
}
