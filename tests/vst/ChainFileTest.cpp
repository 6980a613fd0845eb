// Chain files (.sor): the bytes "Save chain" writes, a whole rack read
// back into an emptied host, and the damaged files that are refused before
// the rack changes or end the reading with the earlier plug-ins kept.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Endian.h"
#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"
#include "vst/RackChain.h"

using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;

namespace {

// The offsets in this file are given in bytes and need not be aligned to four, so the value is
// loaded through the platform helper from a raw byte pointer. There is no range check: the caller
// must make sure that four bytes follow at, as the size assertions in the tests do.
int32_t LeAt(const std::vector<uint8_t>& bytes, size_t at)
{
  return platform::LoadLE<int32_t>(bytes.data() + at);
}
// Overwrites four bytes in place and leaves the size alone, so whatever follows the field keeps
// its offset. The damaged files differ from the saved one only where a test means them to.
void PutLe(std::vector<uint8_t>& bytes, size_t at, int32_t v)
{
  platform::StoreLE(bytes.data() + at, v);
}

// Offset of the first plug-in record. The header before it is 2048 bytes of int32 tables, 256
// bytes, an int32, 256 bytes of slot flags and two more int32: 2048 + 256 + 4 + 256 + 4 + 4 =
// 2572.
constexpr size_t kRecords = 2572;
// Folder field, file name field, three int32 (programs, current program, parameter count), three
// float values and the chunk size: 1308 bytes. It fits a plug-in with three parameters and no
// chunk. A chunk adds its own bytes after the size.
constexpr size_t kGainRecord = 1024 + 256 + 4 + 4 + 4 + 3 * 4 + 4;

class ChainFiles : public ::testing::Test {
protected:
  void SetUp() override { host = MakeHost(); }
  std::string Path(const char* name) const { return dir.File(name); }
  // A chain of the gain fixture at position 5 (slot 0) and the chunk
  // fixture at position 0 (slot 1), with values of their own.
  std::vector<uint8_t> SaveTwo()
  {
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would not
    // compile in a method that returns one. The slot numbers matter: the tests take slot 0 for the
    // gain and slot 1 for the chunk fixture.
    EXPECT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
    EXPECT_EQ(host->LoadPlugin(FixturePath("VstChunk")), 1);
    host->SetParameter(0, 0, 0.125f);
    host->SetParameter(0, 2, 0.875f);
    host->SetParameter(1, 1, 0.375f);
    // Positions run against the slot order on purpose: slot 1 comes first in the chain, yet its
    // record is the second in the file. A reader that mixed up position and slot would fail the
    // later checks.
    rack.SetChainSlot(5, 0);
    rack.SetChainSlot(0, 1);
    rack.SetProgram(0, 1);
    EXPECT_EQ(rack.SaveChain(Path("two.sor"), *host), CVstRackChain::kChainOk);
    return test::ReadFile(Path("two.sor"));
  }

  test::TempDir dir;
  // A unique_ptr with a function pointer as deleter has no default constructor, hence the two
  // nulls. The move assignment in SetUp brings in the host and its deleter together.
  std::unique_ptr<CVstHost, void (*)(CVstHost*)> host{nullptr, nullptr};
  CVstRackChain rack;
};

} // namespace

TEST_F(ChainFiles, AnEmptyRackIs2572Bytes)
{
  ASSERT_EQ(rack.SaveChain(Path("empty.sor"), *host), CVstRackChain::kChainOk);
  const std::vector<uint8_t> bytes = test::ReadFile(Path("empty.sor"));
  ASSERT_EQ(bytes.size(), kRecords);
  // 2048 bytes of 0xFF are 512 int32 of -1. The first 256 of them are the chain positions, where
  // -1 stands for an empty position.
  for (size_t i = 0; i < 2048; ++i)
    ASSERT_EQ(bytes[i], 0xFF) << i;
  for (size_t i = 2048; i < 2304; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(LeAt(bytes, 2304), 256);
  for (size_t i = 2308; i < 2564; ++i)
    ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(LeAt(bytes, 2564), 1024);
  EXPECT_EQ(LeAt(bytes, 2568), 256);
}

TEST_F(ChainFiles, OnePluginIsOneRecordAfterTheHeader)
{
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  host->SetParameter(0, 1, 1.0f);
  rack.SetChainSlot(5, 0);
  ASSERT_EQ(rack.SaveChain(Path("one.sor"), *host), CVstRackChain::kChainOk);
  const std::vector<uint8_t> bytes = test::ReadFile(Path("one.sor"));
  ASSERT_EQ(bytes.size(), kRecords + kGainRecord);
  // The entry of position p starts at byte 4 * p, so position 5 is at bytes 20 to 23 and holds
  // slot 0. Each of the other positions must still read -1.
  for (int p = 0; p < 256; ++p)
    ASSERT_EQ(LeAt(bytes, 4 * static_cast<size_t>(p)), p == 5 ? 0 : -1) << p;
  // One flag byte for each slot starts at 2308. Slot 0 holds the plug-in and has 0xFF, the empty
  // slot 1 has 0.
  EXPECT_EQ(bytes[2308], 0xFF);
  EXPECT_EQ(bytes[2309], 0x00);
  // The string is built up to the first zero byte, so this also needs the folder to be terminated
  // inside its field. The slash at the end belongs to the folder, and the name in the next field
  // stands without a path.
  const std::string folder(reinterpret_cast<const char*>(bytes.data() + kRecords));
  EXPECT_EQ(folder, std::string(QUORVANE_VST_FIXTURES) + "/");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + kRecords + 1024), "VstGain.so");
  const size_t numbers = kRecords + 1280;
  EXPECT_EQ(LeAt(bytes, numbers), 2);     // programs
  EXPECT_EQ(LeAt(bytes, numbers + 4), 0); // program
  EXPECT_EQ(LeAt(bytes, numbers + 8), 3); // parameters
  // The values start 12 bytes after the program count, so parameter 1 is at 12 + 4 = 16. After
  // three values the chunk size follows at 12 + 12 = 24.
  EXPECT_EQ(platform::LoadLE<float>(bytes.data() + numbers + 16), 1.0f);
  EXPECT_EQ(LeAt(bytes, numbers + 24), 0); // no chunk
}

TEST_F(ChainFiles, AChainReadsBackIntoAnEmptiedHost)
{
  FixtureApi api("VstChunk");
  const std::vector<uint8_t> saved = SaveTwo();
  void* chunk = nullptr;
  const intptr_t size = host->GetEffect(1)->GetChunk(&chunk, false);
  // The chunk memory belongs to the plug-in, which the Reset below unloads, so the bytes are
  // copied while it is still loaded.
  const std::vector<uint8_t> chunkBytes(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
  // The chunk fixture has a fixed part as long as the gain's, so the file is the header, two times
  // 1308 bytes and the chunk.
  ASSERT_EQ(saved.size(), kRecords + kGainRecord + kGainRecord + static_cast<size_t>(size));

  // Emptying host and rack first means that everything checked after the load must have come out
  // of the file.
  rack.Reset(*host);
  EXPECT_EQ(host->GetEffect(0), nullptr);
  EXPECT_EQ(rack.GetChainSlot(5), -1);
  ASSERT_EQ(rack.LoadChain(Path("two.sor"), *host, nullptr), CVstRackChain::kChainOk);
  EXPECT_EQ(rack.GetChainSlot(5), 0);
  EXPECT_EQ(rack.GetChainSlot(0), 1);
  EXPECT_EQ(rack.GetChainEnd(), 6); // the render walk reaches position 5
  EXPECT_EQ(rack.GetProgram(0), 1);
  EXPECT_EQ(rack.GetProgram(1), -1);
  ASSERT_NE(host->GetEffect(0), nullptr);
  ASSERT_NE(host->GetEffect(1), nullptr);
  EXPECT_EQ(host->GetEffect(0)->GetFileName(), "VstGain.so");
  EXPECT_EQ(host->GetParameter(0, 0), 0.125f);
  EXPECT_EQ(host->GetParameter(0, 2), 0.875f);
  EXPECT_EQ(host->GetParameter(1, 1), 0.375f);
  void* again = nullptr;
  const intptr_t againSize = host->GetEffect(1)->GetChunk(&again, false);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(again), static_cast<uint8_t*>(again) + againSize),
            chunkBytes);
  EXPECT_EQ(api.ChecksFailed(), 0);
  // Saving again gives the same file.
  ASSERT_EQ(rack.SaveChain(Path("again.sor"), *host), CVstRackChain::kChainOk);
  // Byte equality covers the padding behind the names as well, so the writer has to fill the
  // unused part of each field the same way on every save.
  EXPECT_EQ(test::ReadFile(Path("again.sor")), saved);
}

TEST_F(ChainFiles, DamagedTablesAreRefusedBeforeTheRackChanges)
{
  const std::vector<uint8_t> saved = SaveTwo();
  const struct {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"position below -1", 4 * 7, -2},
      {"slot count", 2304, 255},
      {"folder field length", 2564, 1000},
      {"file name field length", 2568, 512},
  };
  // The rack is not rebuilt between the cases. Each one relies on the refusal before it having
  // left the plug-ins and the chain as SaveTwo set them.
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = saved;
    PutLe(bytes, c.at, c.value);
    ASSERT_TRUE(test::WriteFile(Path("bad.sor"), bytes));
    EXPECT_EQ(rack.LoadChain(Path("bad.sor"), *host, nullptr), CVstRackChain::kChainDamaged) << c.what;
    EXPECT_STREQ(CVstRackChain::ChainMessage(CVstRackChain::kChainDamaged), "Error during extraction");
    // Untouched: the plug-ins, their values and the chain.
    EXPECT_EQ(host->GetParameter(0, 0), 0.125f) << c.what;
    EXPECT_EQ(rack.GetChainSlot(5), 0) << c.what;
  }
  // 2000 bytes end inside the 2572-byte header, so the tables cannot be read whole and the file
  // counts as damaged, not as incomplete.
  ASSERT_TRUE(test::WriteFile(Path("short.sor"), std::vector<uint8_t>(saved.begin(), saved.begin() + 2000)));
  EXPECT_EQ(rack.LoadChain(Path("short.sor"), *host, nullptr), CVstRackChain::kChainDamaged);
  EXPECT_EQ(rack.LoadChain(Path("missing.sor"), *host, nullptr), CVstRackChain::kChainCannotOpen);
  EXPECT_STREQ(CVstRackChain::ChainMessage(CVstRackChain::kChainCannotOpen), "Unable to open file");
  EXPECT_NE(host->GetEffect(1), nullptr);
}

TEST_F(ChainFiles, PositionsPastTheLastSlotNameNothing)
{
  std::vector<uint8_t> bytes = SaveTwo();
  // 256 is the first number past the last slot, 255, and 0x7FFFFFFF the largest an int32 holds.
  // Unlike -2, which refuses the whole file, both are read as an empty position and the load still
  // succeeds.
  PutLe(bytes, 4 * 9, 256);
  PutLe(bytes, 4 * 10, 0x7FFFFFFF);
  ASSERT_TRUE(test::WriteFile(Path("big.sor"), bytes));
  ASSERT_EQ(rack.LoadChain(Path("big.sor"), *host, nullptr), CVstRackChain::kChainOk);
  EXPECT_EQ(rack.GetChainSlot(9), -1);
  EXPECT_EQ(rack.GetChainSlot(10), -1);
  EXPECT_EQ(rack.GetActivePlugin(10), -1);
  EXPECT_EQ(rack.GetChainSlot(5), 0);
}

TEST_F(ChainFiles, DamagedRecordsEndTheReadingAndKeepTheEarlierOnes)
{
  const std::vector<uint8_t> saved = SaveTwo();
  const size_t second = kRecords + kGainRecord;
  // The second record starts at 2572 + 1308 = 3880. Its parameter count is at 3880 + 1288 = 5168
  // and its chunk size at 5184, behind the three values. A count of 1 << 28 asks for 1 << 30 bytes
  // of floats, far more than the file has.
  const struct {
    const char* what;
    size_t at; // 0: cut the file at `value` bytes instead
    int32_t value;
  } cases[] = {
      {"unterminated folder", 0, 0},
      {"chunk past the end", second + 1280 + 4 + 4 + 4 + 12, 1 << 30},
      {"negative chunk size", second + 1280 + 4 + 4 + 4 + 12, -4},
      {"negative parameter count", second + 1280 + 8, -1},
      {"parameters past the end", second + 1280 + 8, 1 << 28},
      {"cut in the second record", 0, static_cast<int32_t>(second + 100)},
      {"cut after the first record", 0, static_cast<int32_t>(second)},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = saved;
    if (c.at != 0)
      PutLe(bytes, c.at, c.value);
    else if (c.value != 0)
      bytes.resize(static_cast<size_t>(c.value));
    else
      std::memset(bytes.data() + second, 'a', 1024);
    ASSERT_TRUE(test::WriteFile(Path("bad.sor"), bytes));
    // Here the tables were good and the rack has already been changed, so the code differs from
    // kChainDamaged although the message is the same.
    EXPECT_EQ(rack.LoadChain(Path("bad.sor"), *host, nullptr), CVstRackChain::kChainIncomplete) << c.what;
    EXPECT_STREQ(CVstRackChain::ChainMessage(CVstRackChain::kChainIncomplete), "Error during extraction");
    ASSERT_NE(host->GetEffect(0), nullptr) << c.what;
    EXPECT_EQ(host->GetParameter(0, 2), 0.875f) << c.what;
    // SaveTwo had a plug-in in slot 1 and the rack is not reset here, so the null shows that the
    // load cleared the old one and put nothing half read in its place.
    EXPECT_EQ(host->GetEffect(1), nullptr) << c.what;
    // The position still names the slot; the slot holds nothing to run.
    EXPECT_EQ(rack.GetChainSlot(0), 1) << c.what;
    EXPECT_EQ(rack.GetActivePlugin(5), 0) << c.what;
  }
}

TEST_F(ChainFiles, ParameterCountsAreClampedAndTheReadingStaysInStep)
{
  // Two more values in the first record than the plug-in has.
  std::vector<uint8_t> bytes = SaveTwo();
  // The count is at 2572 + 1288 = 3860 and the three values end at 3876. The two extra floats go
  // in there, ahead of the chunk size, so the file is consistent with a count of 5.
  const size_t count = kRecords + 1280 + 8;
  PutLe(bytes, count, 5);
  const float extra[2] = {0.5f, 0.5f};
  bytes.insert(bytes.begin() + static_cast<long>(count + 4 + 12), reinterpret_cast<const uint8_t*>(extra),
               reinterpret_cast<const uint8_t*>(extra) + 8);
  ASSERT_TRUE(test::WriteFile(Path("more.sor"), bytes));
  ASSERT_EQ(rack.LoadChain(Path("more.sor"), *host, nullptr), CVstRackChain::kChainOk);
  EXPECT_EQ(host->GetParameter(0, 0), 0.125f);
  // This is the check on staying in step. A reader that skipped only the three values it can use
  // would take the first extra float for the chunk size and miss the start of the second record.
  EXPECT_EQ(host->GetParameter(1, 1), 0.375f);
}

TEST_F(ChainFiles, ARefusedLibraryLeavesItsSlotEmptyAndTheRestInStep)
{
  const std::vector<uint8_t> saved = SaveTwo();
  std::vector<std::string> asked;
  // Returning false refuses the library. The paths are collected so that the test can also check
  // what was asked and in which order.
  const auto refuseGain = [&](const std::string& path) {
    asked.push_back(path);
    return path.find("VstGain") == std::string::npos;
  };
  ASSERT_EQ(rack.LoadChain(Path("two.sor"), *host, refuseGain), CVstRackChain::kChainOk);
  // One question for each record, in slot order and with the folder and file name joined again.
  // The refusal of the first does not keep the second from being asked.
  EXPECT_EQ(asked, (std::vector<std::string>{FixturePath("VstGain"), FixturePath("VstChunk")}));
  EXPECT_EQ(host->GetEffect(0), nullptr);
  ASSERT_NE(host->GetEffect(1), nullptr);
  EXPECT_EQ(host->GetParameter(1, 1), 0.375f);
  EXPECT_EQ(rack.GetActivePlugin(5), 0); // names the slot; it holds nothing
  EXPECT_EQ(rack.RowName(5, *host), "-----");
}

TEST_F(ChainFiles, AMissingLibraryDoesNotStopTheReading)
{
  std::vector<uint8_t> bytes = SaveTwo();
  // Eight bytes are the seven letters and the terminating zero. The field then holds "Gone.so", a
  // zero and the left-over "so" of "VstGain.so", which a reader that stops at the zero does not
  // see.
  std::memcpy(bytes.data() + kRecords + 1024, "Gone.so", 8);
  ASSERT_TRUE(test::WriteFile(Path("gone.sor"), bytes));
  ASSERT_EQ(rack.LoadChain(Path("gone.sor"), *host, nullptr), CVstRackChain::kChainOk);
  EXPECT_EQ(host->GetEffect(0), nullptr);
  EXPECT_EQ(host->GetParameter(1, 1), 0.375f);
}
