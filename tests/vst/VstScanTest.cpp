// The plug-in scan: every library is opened by the scan program in a
// child, so the crashing and hanging fixtures cost only their child. The
// folders are built per test from links to the fixture plug-ins.

#include "vst/VstScan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"
#include "vst/RackChain.h"
#include "vst/RackScan.h"

using vsttest::FixturePath;
using vsttest::LinkFile;
using vsttest::MakeHost;

namespace {

// Each test fills its own folder through Add, scans it through Run and reads the outcome from the
// list file through Paths. A scan answers in two places: the params object, with its count and
// refused files, and the list on disk.
class Scan : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Set again for each test because the path outlives a test: one of them points it at a program
    // that is not there.
    vstscan::SetScannerPath(QUORVANE_VST_SCANNER);
    folder = dir.File("plugins");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    list = dir.File("quorvane.vst");
  }
  void Add(const char* fixture, const std::string& as)
  {
    // A failed ASSERT here leaves just this helper, not the test. The link's name is free, so a
    // test can pick the order and the ending it needs.
    ASSERT_TRUE(LinkFile(FixturePath(fixture), folder + "/" + as));
  }
  int Run(vstscan::VstScanParams& params)
  {
    // Folder and list are overwritten, so a test sets just the options; count and refused come
    // back in the same object.
    params.folder = folder;
    params.listPath = list;
    return vstscan::ScanFolder(params);
  }
  std::vector<std::string> Paths() const
  {
    std::vector<std::string> out;
    for (const VstListEntry& e : CVstListFile(list).ReadAll())
      out.push_back(e.path);
    return out;
  }

  test::TempDir dir;
  std::string folder;
  std::string list;
};

} // namespace

TEST_F(Scan, ProbeReadsAPluginInAChild)
{
  VstListEntry entry;
  ASSERT_EQ(vstscan::ProbePlugin(FixturePath("VstChunk"), entry), vstscan::ProbeResult::Ok);
  EXPECT_EQ(entry.path, FixturePath("VstChunk"));
  EXPECT_EQ(entry.effectName, "Fixture VstChunk with a name fa"); // cut to 31
  EXPECT_EQ(entry.vendor, "Quorvane Tests");
  EXPECT_EQ(entry.product, "Fixture VstChunk");
  EXPECT_EQ(entry.sdkVersion, 2400);
  EXPECT_EQ(entry.plugVersion, 7);
  EXPECT_EQ(entry.inputs, 2);
  EXPECT_EQ(entry.parameters, 3);
  EXPECT_EQ(entry.programs, 2);
  EXPECT_EQ(entry.uniqueId, 0x5143686Bu);
  EXPECT_TRUE(entry.editor);
  EXPECT_FALSE(entry.synth);
}

TEST_F(Scan, ProbeTellsCrashesHangsAndNonPlugins)
{
  const std::string text = dir.File("text.so");
  ASSERT_TRUE(test::WriteFile(text, {'n', 'o'}));
  const struct {
    std::string path;
    vstscan::ProbeResult expected;
    int timeoutMs; // short only where the answer is a time-out
  } cases[] = {
      {FixturePath("VstCrash"), vstscan::ProbeResult::Crashed, vstscan::kDefaultTimeoutMs},
      {FixturePath("VstHang"), vstscan::ProbeResult::TimedOut, 700},
      {FixturePath("VstBadMagic"), vstscan::ProbeResult::NotPlugin, vstscan::kDefaultTimeoutMs},
      {FixturePath("VstNoEntry"), vstscan::ProbeResult::NotPlugin, vstscan::kDefaultTimeoutMs},
      {text, vstscan::ProbeResult::NotPlugin, vstscan::kDefaultTimeoutMs},
      {dir.File("missing.so"), vstscan::ProbeResult::NotPlugin, vstscan::kDefaultTimeoutMs},
  };
  for (const auto& c : cases) {
    VstListEntry entry;
    // A mark that must survive: a failed probe leaves the caller's entry alone.
    entry.path = "untouched";
    EXPECT_EQ(vstscan::ProbePlugin(c.path, entry, c.timeoutMs), c.expected) << c.path;
    EXPECT_EQ(entry.path, "untouched") << c.path;
    // The child is gone, killed or not: nothing is left to reap.
    errno = 0;
    // With WNOHANG, 0 would mean a child still running and a positive number one just reaped here;
    // -1 with ECHILD means there is none.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << c.path;
    EXPECT_EQ(errno, ECHILD) << c.path;
  }
  vstscan::SetScannerPath(dir.File("no-scanner"));
  VstListEntry entry;
  EXPECT_EQ(vstscan::ProbePlugin(FixturePath("VstGain"), entry), vstscan::ProbeResult::NoScanner);
}

TEST_F(Scan, RecordsThatDoNotParseExactlyAreRefused)
{
  VstListEntry entry;
  entry.effectName = std::string(300, 'e'); // cut to 256 on the way
  entry.uniqueId = 0xC1424344;
  entry.synth = true;
  std::vector<uint8_t> record = vstscan::EncodeRecord(entry);
  VstListEntry read;
  ASSERT_TRUE(vstscan::DecodeRecord(record.data(), record.size(), read));
  EXPECT_EQ(read.effectName.size(), 256u);
  EXPECT_EQ(read.uniqueId, 0xC1424344u);
  EXPECT_TRUE(read.synth);
  // One byte too many is refused like one too few: the length must match to the byte.
  std::vector<uint8_t> longer = record;
  longer.push_back(0);
  EXPECT_FALSE(vstscan::DecodeRecord(longer.data(), longer.size(), read));
  EXPECT_FALSE(vstscan::DecodeRecord(record.data(), record.size() - 1, read));
  // Byte 4 is the low end of the length and byte 7 the high end, so it becomes at least
  // 0x7F000000: positive even as a signed 32-bit number, but far past the end of the record.
  std::vector<uint8_t> huge = record;
  huge[4] = 0xFF; // first text length 0x...FF
  huge[7] = 0x7F;
  EXPECT_FALSE(vstscan::DecodeRecord(huge.data(), huge.size(), read));
  EXPECT_FALSE(vstscan::DecodeRecord(record.data(), 3, read));
}

TEST_F(Scan, WithoutAddTheListIsReplacedAndInstrumentsNeedVsti)
{
  Add("VstGain", "a-gain.so");
  Add("VstChunk", "b-chunk.so");
  Add("VstSynth", "c-synth.so");
  // Two blank entries to be swept away; had they stayed, the list would hold four.
  ASSERT_TRUE(CVstListFile(list).WriteAll({VstListEntry{}, VstListEntry{}}));
  vstscan::VstScanParams params;
  EXPECT_EQ(Run(params), 2);
  EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/a-gain.so", folder + "/b-chunk.so"}));
  // The synth was left out but is not in refused, so the text has no list of files not added.
  const std::string text = CVstScanJob::FinishedText(params.count, folder, params.refused);
  EXPECT_EQ(text, "2 plugs detected in " + folder);

  vstscan::VstScanParams withSynths;
  withSynths.bVSTi = true;
  EXPECT_EQ(Run(withSynths), 3);
  EXPECT_EQ(Paths().back(), folder + "/c-synth.so");
}

TEST_F(Scan, WithAddNewEntriesFollowTheExistingOnes)
{
  std::vector<VstListEntry> five(5);
  for (int i = 0; i < 5; ++i)
    five[static_cast<size_t>(i)].path = "/old/" + std::to_string(i) + ".so";
  ASSERT_TRUE(CVstListFile(list).WriteAll(five));
  Add("VstGain", "a.so");
  Add("VstWide", "b.so");
  vstscan::VstScanParams params;
  params.bAdd = true;
  // The result is the length of the whole list, five old and two new, not the number found in this
  // scan.
  EXPECT_EQ(Run(params), 7);
  const std::vector<std::string> paths = Paths();
  ASSERT_EQ(paths.size(), 7u);
  EXPECT_EQ(paths[4], "/old/4.so");
  EXPECT_EQ(paths[5], folder + "/a.so");
  EXPECT_EQ(paths[6], folder + "/b.so");
  EXPECT_EQ(CVstScanJob::FinishedText(params.count, folder, {}), "7 plugs detected in " + folder);
}

TEST_F(Scan, OnlyNamesEndingExactlyInSoAreOpened)
{
  // All seven names lead to the same working plug-in, so nothing but the name can keep one out.
  // The match is case sensitive and must be at the end, and .so alone has no name before it.
  for (const char* name : {"a.so", "b.SO", "c.so.1", "d.so.bak", "e.Dll", "f.dll", ".so"})
    Add("VstGain", name);
  vstscan::VstScanParams params;
  EXPECT_EQ(Run(params), 1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/a.so"}));
  EXPECT_FALSE(vstscan::IsPluginFileName(".so"));
  EXPECT_TRUE(vstscan::IsPluginFileName("x.so"));
}

TEST_F(Scan, SubfoldersAreWalkedOnlyWithSubdirAndLinkLoopsOnce)
{
  Add("VstGain", "top.so");
  const std::string sub = folder + "/inner.so"; // a folder named like a plug-in
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  ASSERT_TRUE(LinkFile(FixturePath("VstChunk"), sub + "/deep.so"));
  ASSERT_TRUE(LinkFile(folder, sub + "/loop")); // back up to the top

  vstscan::VstScanParams flat;
  flat.bSubdir = false;
  // The folder inner.so ends like a plug-in but is not opened as one, so it does not land in
  // refused either.
  EXPECT_EQ(Run(flat), 1);
  EXPECT_TRUE(flat.refused.empty());

  // bSubdir is on by default. The link leads back to the folder being scanned, and a folder
  // already walked is not entered again, so the walk ends with two files and not with repeats of
  // top.so.
  vstscan::VstScanParams deep;
  EXPECT_EQ(Run(deep), 2);
  EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/inner.so/deep.so", folder + "/top.so"}));
}

TEST_F(Scan, CrashingAndHangingLibrariesAreSkippedAndRemembered)
{
  Add("VstGain", "a.so");
  Add("VstCrash", "crash.so");
  Add("VstHang", "hang.so");
  vstscan::VstScanParams params;
  params.timeoutMs = 700;
  EXPECT_EQ(Run(params), 1);
  EXPECT_EQ(params.refused, (std::vector<std::string>{folder + "/crash.so", folder + "/hang.so"}));
  const std::string text = CVstScanJob::FinishedText(params.count, folder, params.refused);
  EXPECT_EQ(text, "1 plugs detected in " + folder +
                      "\n\nNot added (the plug-in crashed or did not answer in time):\n" + folder +
                      "/crash.so\n" + folder + "/hang.so");
  // Refusals outlive the scan: ForList derives from the list's path where they are kept, so a
  // fresh object sees them.
  vstscan::CRefusedList refused(vstscan::CRefusedList::ForList(list));
  EXPECT_TRUE(refused.IsRefused(folder + "/crash.so"));
  EXPECT_TRUE(refused.IsRefused(folder + "/hang.so"));
  EXPECT_FALSE(refused.IsRefused(folder + "/a.so"));

  // The next scan passes them by; a changed file is tried again.
  ASSERT_EQ(unlink((folder + "/hang.so").c_str()), 0);
  // The link is unlinked first, since a copy written through it could overwrite the fixture.
  // refused was made before the change, so IsRefused must look at the file as it is now.
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstGain"), folder + "/hang.so"));
  EXPECT_FALSE(refused.IsRefused(folder + "/hang.so"));
  vstscan::VstScanParams again;
  again.timeoutMs = 700;
  EXPECT_EQ(Run(again), 2);
  EXPECT_EQ(again.refused, (std::vector<std::string>{folder + "/crash.so"}));
}

TEST_F(Scan, StopEndsTheWalkBeforeTheNextFile)
{
  Add("VstGain", "a.so");
  Add("VstGain", "b.so");
  ASSERT_TRUE(CVstListFile(list).WriteAll({VstListEntry{}}));
  vstscan::VstScanParams params;
  // Set before the start, so not one file is added. The list is still written: its old entry is
  // gone, and 0 comes back.
  params.stop = true;
  EXPECT_EQ(Run(params), 0);
  EXPECT_EQ(CVstListFile(list).GetCount(), 0);
}

TEST_F(Scan, TheScanJobRunsOnItsThreadAndReportsItsText)
{
  Add("VstGain", "a.so");
  CVstScanJob job;
  std::atomic<int> calls{0};
  std::string finishedText;
  int finishedCount = -1;
  VstScanOptions options;
  EXPECT_EQ(job.TickText(), "Scanning: ");
  ASSERT_TRUE(job.Start(options, folder, list, [&](int count, const std::string& text) {
    finishedCount = count;
    finishedText = text;
    calls.fetch_add(1);
  }));
  // Join comes before the reads because finishedCount and finishedText are plain variables,
  // written from the job's callback. The counter shows it was called once.
  job.Join();
  EXPECT_FALSE(job.IsScanning());
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(finishedCount, 1);
  EXPECT_EQ(finishedText, "1 plugs detected in " + folder);
  EXPECT_EQ(job.TickText(), "Scanning: 1 plugs detected in " + folder);
  EXPECT_EQ(CVstListFile(list).GetCount(), 1);
}

TEST_F(Scan, OptionsComeFromTheScanSectionOfTheProfile)
{
  const std::string profile = dir.File("quorvane.ini");
  VstScanOptions defaults = ReadScanOptions(profile);
  EXPECT_TRUE(defaults.bSubdir);
  EXPECT_FALSE(defaults.bVSTi);
  EXPECT_FALSE(defaults.bAdd);
  // Each value is the reverse of its default, so one that was not written or read would show.
  WriteScanOptions(profile, {false, true, true});
  VstScanOptions read = ReadScanOptions(profile);
  EXPECT_FALSE(read.bSubdir);
  EXPECT_TRUE(read.bVSTi);
  EXPECT_TRUE(read.bAdd);
  // Subdir defaults to on when there is no profile, but a value that is there and is not 1 turns
  // it off; yes does not count as true either.
  const std::string text = "[Scan VST]\nSubdir=2\nVSTi=1\nAdd=yes\n";
  ASSERT_TRUE(test::WriteFile(profile, std::vector<uint8_t>(text.begin(), text.end())));
  read = ReadScanOptions(profile);
  EXPECT_FALSE(read.bSubdir); // true only for exactly 1
  EXPECT_TRUE(read.bVSTi);
  EXPECT_FALSE(read.bAdd);
}

TEST_F(Scan, AddProbesTheFileAndSupprNeedsASelection)
{
  std::string message;
  EXPECT_TRUE(AddFileToList(list, FixturePath("VstSynth"), message));
  EXPECT_EQ(message, "Plug added");
  EXPECT_TRUE(AddFileToList(list, FixturePath("VstSynth"), message));
  EXPECT_EQ(CVstListFile(list).GetCount(), 2); // instruments and repeats too
  // The crash is remembered here too, so a later scan with the same list passes the file by.
  EXPECT_FALSE(AddFileToList(list, FixturePath("VstCrash"), message));
  EXPECT_EQ(message, "Unable to open file");
  EXPECT_TRUE(vstscan::CRefusedList(vstscan::CRefusedList::ForList(list)).IsRefused(FixturePath("VstCrash")));
  EXPECT_FALSE(AddFileToList(list, dir.File("missing.so"), message));
  EXPECT_EQ(CVstListFile(list).GetCount(), 2);

  // -1 stands for no selection: nothing is removed and no message is given.
  EXPECT_FALSE(RemoveFromList(list, -1, message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(CVstListFile(list).GetCount(), 2);
  EXPECT_TRUE(RemoveFromList(list, 0, message));
  EXPECT_EQ(message, "Plug suppressed from the list");
  EXPECT_EQ(CVstListFile(list).GetCount(), 1);
}

TEST_F(Scan, AChainLoadsUnknownLibrariesOnlyAfterAProbeAndAYes)
{
  auto host = MakeHost();
  const std::string elsewhere = dir.File("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstGain"), elsewhere + "/g.so"));
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstCrash"), elsewhere + "/c.so"));
  ASSERT_TRUE(vsttest::CopyFile(FixturePath("VstGain"), folder + "/inside.so"));
  CVstRackChain rack;
  ASSERT_EQ(host->LoadPlugin(elsewhere + "/g.so"), 0);
  ASSERT_EQ(host->LoadPlugin(folder + "/inside.so"), 1);
  rack.SetChainSlot(0, 0);
  rack.SetChainSlot(1, 1);
  ASSERT_EQ(rack.SaveChain(dir.File("chain.sor"), *host), CVstRackChain::kChainOk);
  std::vector<uint8_t> crashing = test::ReadFile(dir.File("chain.sor"));
  // Five bytes are four characters and the closing zero; c.so is as long as g.so, so the file
  // keeps its layout.
  std::memcpy(crashing.data() + 2572 + 1024, "c.so", 5);
  ASSERT_TRUE(test::WriteFile(dir.File("crash.sor"), crashing));

  std::vector<std::string> questions;
  // ask captures this by reference, so flipping it later changes the reply of the approver already
  // made.
  bool answer = false;
  const auto ask = [&](const std::string& question) {
    questions.push_back(question);
    return answer;
  };
  const CVstHost::PathApprover approve = MakeChainApprover(list, folder, ask);

  // The crashing library never enters this process, and nobody is asked.
  ASSERT_EQ(rack.LoadChain(dir.File("crash.sor"), *host, approve), CVstRackChain::kChainOk);
  // Left out, though the load as a whole still reports kChainOk. Slot 0 held g.so before, so the
  // load also clears what was there.
  EXPECT_EQ(host->GetEffect(0), nullptr);
  EXPECT_NE(host->GetEffect(1), nullptr); // under the plug-in folder
  EXPECT_TRUE(questions.empty());

  ASSERT_EQ(rack.LoadChain(dir.File("chain.sor"), *host, approve), CVstRackChain::kChainOk);
  // One question for two plug-ins: the one under the scan folder needs none.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "The chain loads a plug-in that is not in the VST list:\n" + elsewhere + "/g.so\nLoad it?");
  EXPECT_EQ(host->GetEffect(0), nullptr);
  answer = true;
  ASSERT_EQ(rack.LoadChain(dir.File("chain.sor"), *host, approve), CVstRackChain::kChainOk);
  EXPECT_NE(host->GetEffect(0), nullptr);

  // Once listed, it loads without a question.
  std::string message;
  ASSERT_TRUE(AddFileToList(list, elsewhere + "/g.so", message));
  questions.clear();
  answer = false;
  // With answer false, a question could not let it in, so the list does. The approver is the same
  // one, so it looks the list up at load time and not when it was made.
  ASSERT_EQ(rack.LoadChain(dir.File("chain.sor"), *host, approve), CVstRackChain::kChainOk);
  EXPECT_NE(host->GetEffect(0), nullptr);
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(ProbeBeforeLoad(list, elsewhere + "/c.so"));
  EXPECT_TRUE(ProbeBeforeLoad(list, folder + "/inside.so"));
}
