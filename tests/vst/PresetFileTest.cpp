// Preset (.fxp) and bank (.fxb) files: the bytes a save writes, what a
// load applies to a real plug-in, and the damaged files a load refuses
// before the plug-in hears of them.

#include "vst/PresetFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "platform/Endian.h"
#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"
#include "vst/VstHost.h"

using test::Bytes;
using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;
using vsttest::ScopedEnv;

namespace {

// Assembles preset and bank records byte by byte, writes them to a temporary folder, and has a
// loaded fixture plug-in read them back or produce its own. Preset and BankHeader supply the input
// records, with arguments that can falsify one field at a time, while BeAt and IdAt pick fields
// out of saved bytes. Results are judged by file bytes, by the plug-in's parameters, or by its
// call log, which has to be cleared just before the load under test.
constexpr uint32_t kGainId = 0x5147616E;
constexpr int kLogSetParameter = 1001;

// Reads four bytes without a bounds check, so at + 4 must not pass the end of the vector; tests
// that assert the file size first satisfy this.
uint32_t BeAt(const std::vector<uint8_t>& bytes, size_t at)
{
  return platform::LoadBE<uint32_t>(bytes.data() + at);
}
std::string IdAt(const std::vector<uint8_t>& bytes, size_t at)
{
  // The length of 4 is passed explicitly because these identifiers have no terminating zero in the
  // file.
  return std::string(reinterpret_cast<const char*>(bytes.data() + at), 4);
}

// A preset record built field by field.
constexpr int32_t kCountOfValues = INT32_MIN;

// The size field leaves out the first eight bytes: 56 header bytes minus 8 gives 48, plus 4 per
// value, so three values give 60. byteSizeAdjust falsifies that size without changing the bytes
// written. The default count is a sentinel meaning values.size(), chosen as INT32_MIN so that 0
// and small negative counts can be written literally.
Bytes Preset(uint32_t id, const std::vector<float>& values, const char* magic = "FxCk",
             int32_t count = kCountOfValues, int32_t byteSizeAdjust = 0)
{
  Bytes b;
  b.Id("CcnK")
      .U32Be(static_cast<uint32_t>(48 + 4 * values.size() + byteSizeAdjust))
      .Id(magic)
      .U32Be(1)
      .U32Be(id)
      .U32Be(1)
      .U32Be(static_cast<uint32_t>(count == kCountOfValues ? static_cast<int32_t>(values.size()) : count));
  // The initializer zero-fills the rest of the array, and the loop writes the whole array, so the
  // name always takes 28 bytes and the values begin at byte 56.
  char name[28] = "From a file";
  for (char c : name)
    b.U8(static_cast<uint8_t>(c));
  for (float v : values) {
    // Copying the bits into an integer lets U32Be store the float in big-endian order, whatever
    // the order of the machine.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    b.U32Be(bits);
  }
  return b;
}

// Gives 28 bytes of fields and 128 reserved bytes, so the first record or chunk size starts at
// byte 156. The size field stays 0, and banks built this way still load, which shows that the
// loader does not depend on it.
Bytes BankHeader(uint32_t id, int32_t programs, const char* magic = "FxBk")
{
  Bytes b;
  b.Id("CcnK")
      .U32Be(0)
      .Id(magic)
      .U32Be(1)
      .U32Be(id)
      .U32Be(1)
      .U32Be(static_cast<uint32_t>(programs))
      .Zeros(128);
  return b;
}

// Each test gets a new folder and a new host with the gain plug-in in slot 0, so further plug-ins
// go to slot 1.
class PresetFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    host = MakeHost();
    ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
    effect = host->GetEffect(0);
  }
  // A failed ASSERT here returns from this helper alone; the calling test carries on, with the
  // failure recorded.
  void Write(const std::string& name, const Bytes& bytes)
  {
    ASSERT_TRUE(test::WriteFile(dir.File(name), bytes.Data()));
  }

  // Declared before host, so it is destroyed after it and the folder outlives the loaded plug-ins.
  test::TempDir dir;
  // A unique_ptr with a function pointer as deleter has no default constructor, hence the explicit
  // nulls. SetUp's assignment brings in the real deleter together with the host.
  std::unique_ptr<CVstHost, void (*)(CVstHost*)> host{nullptr, nullptr};
  // Borrowed from the host, which keeps ownership; it is not deleted here.
  CVstEffect* effect = nullptr;
};

} // namespace

TEST_F(PresetFiles, PresetOfThreeParametersIsSixtyEightBytes)
{
  // 1.0 and 0.25 are exact in binary, so their stored bits can be compared as 0x3F800000 and
  // 0x3E800000.
  effect->SetParameter(0, 1.0f);
  effect->SetParameter(1, 0.25f);
  ASSERT_EQ(effect->SaveFxp(dir.File("p.fxp")), kVstFileOk);
  const std::vector<uint8_t> bytes = test::ReadFile(dir.File("p.fxp"));
  // 56 header bytes plus 3 values of 4 bytes make 68; the size field below holds 68 - 8 = 60, or
  // 0x3C. The assertion also has to pass before the fixed offsets are read.
  ASSERT_EQ(bytes.size(), 68u);
  EXPECT_EQ(IdAt(bytes, 0), "CcnK");
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8)),
            (std::vector<uint8_t>{0, 0, 0, 0x3C}));
  EXPECT_EQ(IdAt(bytes, 8), "FxCk");
  EXPECT_EQ(BeAt(bytes, 12), 1u);
  EXPECT_EQ(BeAt(bytes, 16), kGainId);
  EXPECT_EQ(BeAt(bytes, 20), 7u);
  EXPECT_EQ(BeAt(bytes, 24), 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 28), "Program 0");
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 56, bytes.begin() + 60)),
            (std::vector<uint8_t>{0x3F, 0x80, 0, 0}));
  EXPECT_EQ(BeAt(bytes, 60), 0x3E800000u);
}

TEST_F(PresetFiles, BankOfTwoProgramsIsTwoHundredNinetyTwoBytesAndKeepsTheProgram)
{
  // Gives the second program a value of its own, then returns to program 0, so the save has to
  // visit a program that is not current and come back.
  effect->SetProgram(1);
  effect->SetParameter(2, 1.0f);
  effect->SetProgram(0);
  ASSERT_EQ(effect->SaveFxb(dir.File("b.fxb")), kVstFileOk);
  const std::vector<uint8_t> bytes = test::ReadFile(dir.File("b.fxb"));
  // 156 header bytes plus two 68-byte presets make 292, and the size field holds 292 - 8 = 284.
  ASSERT_EQ(bytes.size(), 292u);
  EXPECT_EQ(BeAt(bytes, 4), 284u);
  EXPECT_EQ(IdAt(bytes, 8), "FxBk");
  EXPECT_EQ(BeAt(bytes, 24), 2u);
  for (size_t i = 28; i < 156; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(IdAt(bytes, 156), "CcnK");
  EXPECT_EQ(IdAt(bytes, 156 + 68), "CcnK");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 156 + 68 + 28), "Program 1");
  // The second record starts at 156 + 68 = 224, its values 56 bytes later, and the third value
  // another 8 on, at byte 288.
  EXPECT_EQ(BeAt(bytes, 156 + 68 + 56 + 8), 0x3F800000u);
  // The program chosen before the save is the current one after it.
  EXPECT_EQ(effect->GetProgram(), 0);
}

TEST_F(PresetFiles, BankOfNoProgramsIsTheHeaderAlone)
{
  // Set before the plug-in is loaded, so that the fixture can find the counts in its environment
  // from the start.
  ScopedEnv counts("QV_FIXTURE_COUNTS", "2 2 3 0");
  ASSERT_EQ(host->LoadPluginAt(FixturePath("VstCounts"), 1), 1);
  ASSERT_EQ(host->SaveFxb(1, dir.File("empty.fxb")), kVstFileOk);
  const std::vector<uint8_t> bytes = test::ReadFile(dir.File("empty.fxb"));
  ASSERT_EQ(bytes.size(), 156u);
  EXPECT_EQ(BeAt(bytes, 4), 148u);
}

TEST_F(PresetFiles, PresetAndBankRoundTripThroughThePlugin)
{
  effect->SetParameter(0, 0.1f);
  effect->SetParameter(1, 0.2f);
  effect->SetParameter(2, 0.3f);
  ASSERT_EQ(effect->SaveFxp(dir.File("p.fxp")), kVstFileOk);
  // Makes program 1 differ from program 0, so a bank that stored one program twice would not pass
  // for a correct one.
  effect->SetProgram(1);
  effect->SetParameter(0, 0.9f);
  effect->SetProgram(0);
  ASSERT_EQ(effect->SaveFxb(dir.File("b.fxb")), kVstFileOk);

  // Wipes the current values so that the ones read below must come from the file.
  for (int i = 0; i < 3; ++i)
    effect->SetParameter(i, 0.0f);
  ASSERT_EQ(effect->LoadFxp(dir.File("p.fxp")), kVstFileOk);
  EXPECT_EQ(effect->GetParameter(0), 0.1f);
  EXPECT_EQ(effect->GetParameter(2), 0.3f);

  // A second instance has none of the edits made above. Saving it after the load and comparing
  // whole files covers both programs, names and header fields, not just selected parameters.
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 1);
  ASSERT_EQ(host->LoadFxb(1, dir.File("b.fxb")), kVstFileOk);
  ASSERT_EQ(host->SaveFxb(1, dir.File("again.fxb")), kVstFileOk);
  EXPECT_EQ(test::ReadFile(dir.File("again.fxb")), test::ReadFile(dir.File("b.fxb")));
}

TEST_F(PresetFiles, ChunkPluginsSaveTheirChunkSoNoStateIsLost)
{
  FixtureApi api("VstChunk");
  ASSERT_EQ(host->LoadPluginAt(FixturePath("VstChunk"), 1), 1);
  CVstEffect* chunky = host->GetEffect(1);
  chunky->SetParameter(1, 0.75f);
  chunky->SetProgramName("Mine");
  ASSERT_EQ(chunky->SaveFxp(dir.File("c.fxp")), kVstFileOk);
  std::vector<uint8_t> bytes = test::ReadFile(dir.File("c.fxp"));
  // The chunk starts at byte 60, after the 56-byte header and a 4-byte chunk size, so 64 bytes are
  // needed to read its first identifier.
  ASSERT_GE(bytes.size(), 64u);
  EXPECT_EQ(IdAt(bytes, 8), "FPCh");
  EXPECT_EQ(BeAt(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(BeAt(bytes, 56), bytes.size() - 60);
  EXPECT_EQ(IdAt(bytes, 60), "QFXP");

  ASSERT_EQ(chunky->SaveFxb(dir.File("c.fxb")), kVstFileOk);
  bytes = test::ReadFile(dir.File("c.fxb"));
  EXPECT_EQ(IdAt(bytes, 8), "FBCh");
  // In a bank the chunk size sits right after the 156-byte header, so the data begins at 160.
  EXPECT_EQ(BeAt(bytes, 156), bytes.size() - 160);

  // Changes both pieces of saved state so that the loads have something to restore.
  chunky->SetParameter(1, 0.0f);
  chunky->SetProgramName("Other");
  ASSERT_EQ(chunky->LoadFxp(dir.File("c.fxp")), kVstFileOk);
  EXPECT_EQ(chunky->GetParameter(1), 0.75f);
  // Clears the value again, otherwise the bank check could pass on what the preset load had just
  // restored.
  chunky->SetParameter(1, 0.0f);
  ASSERT_EQ(chunky->LoadFxb(dir.File("c.fxb")), kVstFileOk);
  EXPECT_EQ(chunky->GetParameter(1), 0.75f);
  char name[32];
  chunky->GetProgramName(name, sizeof name);
  EXPECT_STREQ(name, "Mine");
  // The chunk sizes arrived whole in the pointer-sized value.
  EXPECT_EQ(api.ChecksFailed(), 0);
}

TEST_F(PresetFiles, AnotherPluginsFilesAreRefusedUntouched)
{
  FixtureApi api("VstGain");
  Write("other.fxp", Preset(0x11223344, {1.0f, 1.0f, 1.0f}));
  Write("other.fxb", BankHeader(0x11223344, 2));
  // The identifier matches here and just the program count is wrong, 5 against the plug-in's 2, so
  // the refusal must come from the count.
  Write("count.fxb", BankHeader(kGainId, 5));
  api.ClearLog();
  EXPECT_EQ(effect->LoadFxp(dir.File("other.fxp")), kVstFileWrongId);
  EXPECT_EQ(effect->LoadFxb(dir.File("other.fxb")), kVstFileWrongId);
  EXPECT_EQ(effect->LoadFxb(dir.File("count.fxb")), kVstFileWrongPrograms);
  // An empty log shows that the three refusals were decided without a logged call to the plug-in.
  EXPECT_EQ(api.LogCount(), 0);
  // The second argument selects bank wording and the third saving. The same wrong identifier
  // therefore reads as a general open failure for a preset and by its own text for a bank.
  EXPECT_STREQ(VstFileMessage(kVstFileWrongId, false, false), "Unable to open file");
  EXPECT_STREQ(VstFileMessage(kVstFileWrongId, true, false), "Wrong identifier");
  EXPECT_STREQ(VstFileMessage(kVstFileWrongPrograms, true, false), "Wrong program number");
  EXPECT_STREQ(VstFileMessage(kVstFileDamaged, true, false), "Unable to open file");
  EXPECT_STREQ(VstFileMessage(kVstFileWriteFailed, false, true), "Unable to save fxp file");
  EXPECT_STREQ(VstFileMessage(kVstFileWriteFailed, true, true), "Unable to save fxb file");
  EXPECT_STREQ(VstFileMessage(kVstFileOk, true, true), "");
}

TEST_F(PresetFiles, PresetParameterCountsMeetThePluginsCount)
{
  const struct {
    std::vector<float> values;
    std::vector<float> expected; // the plug-in's three afterwards
  } cases[] = {
      {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, {0.1f, 0.2f, 0.3f}}, // more than the plug-in has
      {{0.9f}, {0.9f, 0.5f, 0.5f}},                         // fewer: the rest unchanged
      {{}, {0.5f, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    // Puts a known 0.5 in each parameter, so one the file does not supply can be told from one it
    // overwrites.
    for (int i = 0; i < 3; ++i)
      effect->SetParameter(i, 0.5f);
    Write("n.fxp", Preset(kGainId, c.values));
    ASSERT_EQ(effect->LoadFxp(dir.File("n.fxp")), kVstFileOk);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(effect->GetParameter(i), c.expected[static_cast<size_t>(i)]) << c.values.size() << " " << i;
  }
  // A name of all 28 bytes arrives terminated.
  Bytes full = Preset(kGainId, {0.1f});
  std::vector<uint8_t> bytes = full.Data();
  // Overwrites the name field, bytes 28 to 55, leaving no zero in it; the reader has to add the
  // terminator itself.
  std::memset(bytes.data() + 28, 'N', 28);
  ASSERT_TRUE(test::WriteFile(dir.File("name.fxp"), bytes));
  ASSERT_EQ(effect->LoadFxp(dir.File("name.fxp")), kVstFileOk);
  char name[64];
  effect->GetProgramName(name, sizeof name);
  EXPECT_EQ(std::string(name), std::string(28, 'N'));
}

TEST_F(PresetFiles, DamagedPresetsAreRefusedBeforeAnyChange)
{
  FixtureApi api("VstGain");
  // The adjustment of 8 accounts for the chunk size and four data bytes appended next, so the
  // record size is right: 48 + 8 = 56 for a 64-byte file. The one wrong field is the chunk length,
  // 1000 where 4 bytes follow.
  Bytes chunkPastEnd = Preset(kGainId, {}, "FPCh", 0, 8);
  chunkPastEnd.U32Be(1000).Raw({1, 2, 3, 4});
  // The expected codes differ by how far the file gets. One that is empty, has a foreign
  // identifier or stops after 12 bytes cannot be opened, while one whose first 28 bytes are
  // complete but whose contents do not fit is damaged.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int expected;
  } cases[] = {
      {"empty", {}, kVstFileCannotOpen},
      {"not a chunk", Bytes().Id("RIFF").Zeros(60).Data(), kVstFileCannotOpen},
      {"cut in the header", Bytes().Id("CcnK").U32Be(60).Id("FxCk").Data(), kVstFileCannotOpen},
      {"cut in the name",
       Bytes().Id("CcnK").U32Be(60).Id("FxCk").U32Be(1).U32Be(kGainId).U32Be(1).U32Be(3).Zeros(4).Data(),
       kVstFileDamaged},
      {"size below the header", Preset(kGainId, {0.1f}, "FxCk", kCountOfValues, -20).Data(), kVstFileDamaged},
      {"negative count", Preset(kGainId, {0.1f}, "FxCk", -5).Data(), kVstFileDamaged},
      {"chunk past the end", chunkPastEnd.Data(), kVstFileDamaged},
      {"chunk without its size", Preset(kGainId, {}, "FPCh").Data(), kVstFileDamaged},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so a logged call is reported against the file that caused it.
    api.ClearLog();
    ASSERT_TRUE(test::WriteFile(dir.File("bad.fxp"), c.bytes));
    EXPECT_EQ(effect->LoadFxp(dir.File("bad.fxp")), c.expected) << c.what;
    EXPECT_EQ(api.LogCount(), 0) << c.what;
  }
  EXPECT_EQ(effect->LoadFxp(dir.File("missing.fxp")), kVstFileCannotOpen);
}

TEST_F(PresetFiles, BankRecordsAreSteppedByTheirOwnSize)
{
  // The first record holds five values (two more than the plug-in), so
  // the second starts 8 bytes later than a three-value record would.
  Bytes bank = BankHeader(kGainId, 2);
  // This record is 56 + 20 = 76 bytes long, which puts the next one at 156 + 76 = 232 instead of
  // 224.
  bank.Append(Preset(kGainId, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
  bank.Append(Preset(kGainId, {0.7f, 0.8f, 0.9f}));
  Write("b.fxb", bank);
  ASSERT_EQ(effect->LoadFxb(dir.File("b.fxb")), kVstFileOk);
  // Unlike a save, this load leaves the last program it filled as the current one, so program 0
  // must be selected before its values are checked.
  EXPECT_EQ(effect->GetProgram(), 1);
  EXPECT_EQ(effect->GetParameter(0), 0.7f);
  EXPECT_EQ(effect->GetParameter(2), 0.9f);
  effect->SetProgram(0);
  EXPECT_EQ(effect->GetParameter(0), 0.1f);
  EXPECT_EQ(effect->GetParameter(2), 0.3f);
}

TEST_F(PresetFiles, ARefusedBankRecordDoesNotStopTheOthers)
{
  Bytes bank = BankHeader(kGainId, 2);
  bank.Append(Preset(0x99999999, {0.1f, 0.1f, 0.1f}));
  bank.Append(Preset(kGainId, {0.7f, 0.8f, 0.9f}));
  Write("b.fxb", bank);
  // The bank still reports success although its first record carries another identifier.
  ASSERT_EQ(effect->LoadFxb(dir.File("b.fxb")), kVstFileOk);
  EXPECT_EQ(effect->GetParameter(1), 0.8f);
  effect->SetProgram(0);
  // Program 0 keeps its initial 0.5: the refused record is skipped, and the next one still goes to
  // program 1 instead of moving up.
  EXPECT_EQ(effect->GetParameter(1), 0.5f);
}

TEST_F(PresetFiles, DamagedBanksAreRefusedBeforeAnyChange)
{
  FixtureApi api("VstGain");
  Bytes sizeless = BankHeader(kGainId, 2);
  // The size becomes 48 + 12 - 40 = 20, less than the 48 that a preset header alone needs.
  sizeless.Append(Preset(kGainId, {0.1f, 0.1f, 0.1f}, "FxCk", kCountOfValues, -40));
  Bytes chunkPastEnd = BankHeader(kGainId, 2, "FBCh");
  // Two bytes follow a claimed length of 0x7FFFFFFF. Adding the data offset of 160 to that length
  // would overflow a signed 32-bit integer, so the bounds check has to cope with the largest
  // value.
  chunkPastEnd.U32Be(0x7FFFFFFF).Raw({1, 2});
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int expected;
  } cases[] = {
      {"cut before the reserved bytes",
       Bytes().Id("CcnK").U32Be(0).Id("FxBk").U32Be(1).U32Be(kGainId).U32Be(1).U32Be(2).Data(),
       kVstFileDamaged},
      {"record smaller than its header", sizeless.Data(), kVstFileDamaged},
      {"chunk past the end", chunkPastEnd.Data(), kVstFileDamaged},
      {"chunk without its size", BankHeader(kGainId, 2, "FBCh").Data(), kVstFileDamaged},
  };
  for (const auto& c : cases) {
    api.ClearLog();
    ASSERT_TRUE(test::WriteFile(dir.File("bad.fxb"), c.bytes));
    EXPECT_EQ(effect->LoadFxb(dir.File("bad.fxb")), c.expected) << c.what;
    EXPECT_EQ(api.LogCount(), 0) << c.what;
  }
}

TEST_F(PresetFiles, AFailedSaveLeavesWhatWasThere)
{
  // A folder in the target's place makes the final rename fail.
  const std::string target = dir.File("taken.fxp");
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  // A file inside the folder makes it possible to see that the failed saves neither replaced nor
  // emptied it.
  ASSERT_TRUE(test::WriteFile(target + "/inside", {1, 2, 3}));
  EXPECT_EQ(effect->SaveFxp(target), kVstFileWriteFailed);
  EXPECT_EQ(effect->SaveFxb(target), kVstFileWriteFailed);
  EXPECT_EQ(test::ReadFile(target + "/inside"), (std::vector<uint8_t>{1, 2, 3}));
  // No temporary file is left behind.
  int entries = 0;
  if (DIR* d = opendir(dir.Path().c_str())) {
    // Skipping names that start with a dot leaves out the folder's own "." and ".." entries, so
    // taken.fxp alone gives a count of 1.
    while (const dirent* e = readdir(d))
      entries += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(entries, 1);
  // Here the parent folder does not exist, so the save fails with the same code.
  EXPECT_EQ(effect->SaveFxp(dir.File("no/such/folder.fxp")), kVstFileWriteFailed);
}
