// The rack's chain without its window: which slot runs at each position,
// mutes, solo, moves, row texts, and which library paths a chain file may
// load without asking.

#include "vst/RackChain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"
#include "vst/VstListFile.h"

using vsttest::FixturePath;
using vsttest::MakeHost;

// Drives the rack's chain model directly, where a chain position holds the number of a host slot
// and mutes are kept per slot. Edits go in through the set, move, mute and solo calls, and the
// effect is read back as the active plug-in at a position, the chain end, or whether anything
// would run. A host is created where rows need plug-in names or Reset has to unload. The last
// tests cover the path helpers, using real folders and copied libraries.
TEST(RackChain, ANewRackRunsNothing)
{
  CVstRackChain rack;
  for (int p = -1; p <= 256; ++p)
    ASSERT_EQ(rack.GetActivePlugin(p), -1) << p;
  EXPECT_FALSE(rack.CheckChain());
  EXPECT_STREQ(vstrack::kRackEmpty, "VST Rack empty, insert VST effect first");
  rack.SetChainSlot(256, 3);
  rack.SetChainSlot(-1, 3);
  EXPECT_EQ(rack.GetChainSlot(256), -1);
  EXPECT_FALSE(rack.CheckChain());
}

TEST(RackChain, MuteBelongsToTheSlotAndClearBringsItBack)
{
  // Slot 7 sits at two positions, so muting it through position 2 must silence position 9 as well.
  // The chain keeps the slot number while muted, which is how ClearMutes can bring both back.
  CVstRackChain rack;
  rack.SetChainSlot(2, 7);
  rack.SetChainSlot(9, 7);
  EXPECT_TRUE(rack.CheckChain());
  rack.ToggleMute(2);
  EXPECT_EQ(rack.GetActivePlugin(2), -1);
  EXPECT_EQ(rack.GetActivePlugin(9), -1);
  EXPECT_EQ(rack.GetChainSlot(2), 7);
  EXPECT_FALSE(rack.CheckChain());
  rack.ClearMutes();
  EXPECT_EQ(rack.GetActivePlugin(9), 7);
}

TEST(RackChain, SoloMutesEveryOtherSlotInTheChain)
{
  CVstRackChain rack;
  rack.SetChainSlot(1, 10);
  rack.SetChainSlot(3, 11);
  rack.SetChainSlot(7, 12);
  // The slot about to be soloed starts muted, so Solo has to unmute it as well as mute slots 10
  // and 12.
  rack.SetMuted(11, true);
  rack.Solo(3);
  EXPECT_EQ(rack.GetActivePlugin(1), -1);
  EXPECT_EQ(rack.GetActivePlugin(3), 11);
  EXPECT_EQ(rack.GetActivePlugin(7), -1);
}

TEST(RackChain, MovesSwapNeighboursAndStopAtTheEnds)
{
  CVstRackChain rack;
  rack.SetChainSlot(0, 4);
  rack.SetChainSlot(1, 5);
  rack.SetChainSlot(255, 6);
  // Up means towards position 0. A move beyond either end returns false and changes nothing; it
  // does not wrap around.
  EXPECT_FALSE(rack.MoveUp(0));
  EXPECT_FALSE(rack.MoveDown(255));
  EXPECT_EQ(rack.GetChainSlot(0), 4);
  EXPECT_EQ(rack.GetChainSlot(255), 6);
  EXPECT_TRUE(rack.MoveDown(0));
  EXPECT_EQ(rack.GetChainSlot(0), 5);
  EXPECT_EQ(rack.GetChainSlot(1), 4);
  // Swapping with an empty neighbour carries the emptiness along: 254 receives slot 6 and 255
  // becomes -1.
  EXPECT_TRUE(rack.MoveUp(255));
  EXPECT_EQ(rack.GetChainSlot(254), 6);
  EXPECT_EQ(rack.GetChainSlot(255), -1);
}

TEST(RackChain, TheChainEndsAfterItsLastUsedPosition)
{
  // Each edit, then the end the audio thread's walk stops at.
  CVstRackChain rack;
  auto host = MakeHost();
  EXPECT_EQ(rack.GetChainEnd(), 0);
  // The steps share one rack and run in order, so each expected end builds on the edits before it.
  // The end is the highest used position plus one: with positions 3 and 10 set it is 11, and
  // clearing 10 brings it back to 4.
  struct Step {
    const char* edit;
    void (*apply)(CVstRackChain&);
    int end;
  };
  const Step steps[] = {
      {"set 10", [](CVstRackChain& r) { r.SetChainSlot(10, 4); }, 11},
      {"set 3 below it", [](CVstRackChain& r) { r.SetChainSlot(3, 5); }, 11},
      {"set the last position", [](CVstRackChain& r) { r.SetChainSlot(255, 6); }, 256},
      {"clear the last", [](CVstRackChain& r) { r.SetChainSlot(255, -1); }, 11},
      {"an invalid slot clears", [](CVstRackChain& r) { r.SetChainSlot(10, 300); }, 4},
      {"move down past the end", [](CVstRackChain& r) { r.MoveDown(3); }, 5},
      {"move back up", [](CVstRackChain& r) { r.MoveUp(4); }, 4},
      {"a mute keeps the position", [](CVstRackChain& r) { r.SetMuted(5, true); }, 4},
      {"clear the only one", [](CVstRackChain& r) { r.SetChainSlot(3, -1); }, 0},
      {"set 0", [](CVstRackChain& r) { r.SetChainSlot(0, 1); }, 1},
      {"set 200", [](CVstRackChain& r) { r.SetChainSlot(200, 2); }, 201},
  };
  for (const Step& step : steps) {
    step.apply(rack);
    EXPECT_EQ(rack.GetChainEnd(), step.end) << step.edit;
  }
  // Every active position lies before the end.
  for (int p = rack.GetChainEnd(); p < CVstRackChain::kPositions; ++p)
    ASSERT_EQ(rack.GetActivePlugin(p), -1) << p;
  // Slots 1 and 2 are active at positions 0 and 200; the mute left on slot 5 does not matter, as
  // no position holds it any more.
  EXPECT_TRUE(rack.CheckChain());
  rack.Reset(*host);
  EXPECT_EQ(rack.GetChainEnd(), 0);
  EXPECT_FALSE(rack.CheckChain());

  // Only a muted slot at the far end: the chain is empty, the end stays.
  rack.SetChainSlot(250, 9);
  rack.SetMuted(9, true);
  // The end counts occupied positions, muted or not, so it stays at 250 + 1 = 251, while
  // CheckChain looks for a slot that would actually run.
  EXPECT_EQ(rack.GetChainEnd(), 251);
  EXPECT_FALSE(rack.CheckChain());
  rack.SetMuted(9, false);
  EXPECT_TRUE(rack.CheckChain());
}

TEST(RackChain, RowsNameThePluginAndItsMute)
{
  auto host = MakeHost();
  CVstRackChain rack;
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  // The row text joins the plug-in's own name with its library file name. A position whose slot
  // holds no plug-in shows the same dashes as an empty position.
  rack.SetChainSlot(4, 0);
  rack.SetChainSlot(5, 1); // a slot that holds nothing
  EXPECT_EQ(rack.RowName(4, *host), "Fixture VstGain with a name far   (VstGain.so)");
  rack.ToggleMute(4);
  EXPECT_EQ(rack.RowName(4, *host), "Fixture VstGain with a name far   (VstGain.so) (muted)");
  EXPECT_EQ(rack.RowName(5, *host), "-----");
  EXPECT_EQ(rack.RowName(6, *host), "-----");
  EXPECT_EQ(CVstRackChain::RowPosition(7), "007");
  EXPECT_EQ(CVstRackChain::RowPosition(255), "255");
  // Reset also unloads the plug-ins from the host and drops the mutes. ToggleMute above took
  // position 4, while IsMuted below takes slot 0.
  rack.Reset(*host);
  EXPECT_EQ(host->GetEffect(0), nullptr);
  EXPECT_EQ(rack.GetChainSlot(4), -1);
  EXPECT_FALSE(rack.IsMuted(0));
}

TEST(RackChain, LibrariesFromAChainAreTrustedWhenListedOrUnderThePluginFolder)
{
  test::TempDir dir;
  const std::string plugins = dir.File("plugins");
  const std::string elsewhere = dir.File("elsewhere");
  ASSERT_EQ(mkdir(plugins.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  // The three libraries are copies of the same file, so a difference in the answers can come just
  // from the path or the list.
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstGain"), plugins + "/a.so"));
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstGain"), elsewhere + "/b.so"));
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstGain"), elsewhere + "/listed.so"));
  const std::string list = dir.File("quorvane.vst");
  VstListEntry entry;
  entry.path = elsewhere + "/listed.so";
  // Listing one library from the outside folder must not admit its neighbour b.so: the list works
  // per file, not per folder.
  ASSERT_TRUE(CVstListFile(list).AppendEntry(entry));

  EXPECT_TRUE(IsTrustedPluginPath(plugins + "/a.so", list, plugins));
  EXPECT_TRUE(IsTrustedPluginPath(elsewhere + "/listed.so", list, plugins));
  EXPECT_FALSE(IsTrustedPluginPath(elsewhere + "/b.so", list, plugins));
  // A path that climbs out of the folder is judged by where it leads.
  EXPECT_FALSE(IsTrustedPluginPath(plugins + "/../elsewhere/b.so", list, plugins));
  // With a plug-in folder that does not exist here, an unlisted library is still refused.
  EXPECT_FALSE(IsTrustedPluginPath(elsewhere + "/b.so", list, "c:\\"));
  // A folder whose name starts like the plug-in folder is not inside it.
  ASSERT_EQ(mkdir((plugins + "2").c_str(), 0700), 0);
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstGain"), plugins + "2/c.so"));
  // Comparing plain string prefixes would accept this path, since "plugins2" begins with
  // "plugins"; the match has to end at a folder boundary.
  EXPECT_FALSE(IsTrustedPluginPath(plugins + "2/c.so", list, plugins));
}

TEST(RackChain, PluginDialogsStartInAUsefulFolder)
{
  test::TempDir dir;
  // An existing folder is returned unchanged; the fallbacks below apply when the configured one is
  // empty or missing.
  EXPECT_EQ(PluginDialogFolder(dir.Path()), dir.Path());
  for (const char* unset : {"c:\\", "", "/no/such/folder"}) {
    const std::string folder = PluginDialogFolder(unset);
    struct stat st {};
    EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << unset;
    // Which fallback is chosen depends on the machine, so each candidate is allowed. HOME is
    // tested for null first, because comparing a string with a null pointer is undefined.
    const bool known = folder == "/usr/lib/vst" || folder == "/usr/lib/lxvst" ||
                       (std::getenv("HOME") && folder == std::getenv("HOME"));
    EXPECT_TRUE(known) << folder;
  }
}
