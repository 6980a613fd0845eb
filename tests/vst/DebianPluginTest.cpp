// The host against plug-ins as users install them: Debian's DPF and
// Dragonfly packages. Each test skips when its plug-ins are not installed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ByteFile.h"
#include "tests/vst/VstFixtures.h"
#include "vst/RackChain.h"
#include "vst/VstScan.h"

using vsttest::MakeHost;

namespace {

const std::string kDpf = "/usr/lib/vst";
const std::string kEq = kDpf + "/3BandEQ-vst.so";
const std::string kFreeverb = kDpf + "/MaFreeverb-vst.so";
const std::string kHall = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";

// The 14 libraries that lie directly in the folder. ProM is kept out of the list because it sits
// in a subfolder, which the scan test treats as a case of its own.
const char* const kDpfFiles[] = {
    "3BandEQ-vst.so",    "3BandSplitter-vst.so", "AmplitudeImposer-vst.so", "CycleShifter-vst.so",
    "Kars-vst.so",       "MVerb-vst.so",         "MaBitcrush-vst.so",       "MaFreeverb-vst.so",
    "MaGigaverb-vst.so", "MaPitchshift-vst.so",  "Nekobi-vst.so",           "PingPongPan-vst.so",
    "SoulForce-vst.so",  "glBars-vst.so",
};

bool Installed(const std::string& path)
{
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself. The argument is evaluated twice when the plug-in is missing.
#define REQUIRE_PLUGIN(path)                                                                                 \
  do {                                                                                                       \
    if (!Installed(path))                                                                                    \
      GTEST_SKIP() << (path) << " is not installed";                                                         \
  } while (0)

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;

// The level in dB of a sine of freq Hz after the plug-in, measured over
// the second half of one second of stereo blocks.
double GainDb(CVstHost& host, int slot, double freq)
{
  const int total = static_cast<int>(kRate);
  std::vector<float> l(kBlock), r(kBlock);
  float* buffers[2] = {l.data(), r.data()};
  double inSum = 0.0, outSum = 0.0;
  // 44100 is no multiple of 256, so 173 blocks run and the last one goes a little past the second.
  // Only whole blocks are processed.
  for (int start = 0; start < total; start += kBlock) {
    double blockIn = 0.0;
    for (int i = 0; i < kBlock; ++i) {
      // The phase counts from the start of the run, not of the block, so the sine goes on without
      // a jump at the block borders.
      const double v = 0.5 * std::sin(2.0 * M_PI * freq * (start + i) / kRate);
      l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] = static_cast<float>(v);
      blockIn += v * v;
    }
    // Input and output are the same buffers, so the input energy has to be summed before this call
    // overwrites it.
    host.ProcessSlot(slot, buffers, buffers, 2, kBlock);
    // The first blocks are left out so that filters and smoothed parameters can settle. The first
    // block counted starts at frame 22272, and input and output are summed over the same blocks.
    if (start >= total / 2) {
      inSum += blockIn;
      for (int i = 0; i < kBlock; ++i)
        outSum += static_cast<double>(l[static_cast<size_t>(i)]) * l[static_cast<size_t>(i)];
    }
  }
  // The sums are energies, hence 10 and not 20 times the logarithm. A quarter of the amplitude is
  // a sixteenth of the energy, -12.04 dB, which is within the 0.1 dB the callers allow.
  return 10.0 * std::log10(outSum / inSum);
}

std::vector<float> Parameters(CVstHost& host, int slot)
{
  std::vector<float> values;
  for (int i = 0; i < host.GetNumParams(slot); ++i)
    values.push_back(host.GetParameter(slot, i));
  return values;
}

// Returns a copy, because the pointer from GetChunk leads into memory of the plug-in and is of no
// use once the plug-in changes or is unloaded.
std::vector<uint8_t> BankChunk(CVstHost& host, int slot)
{
  void* data = nullptr;
  const intptr_t size = host.GetEffect(slot)->GetChunk(&data, false);
  return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

} // namespace

TEST(DebianPlugins, ScanFindsEffectsAndInstrumentsAsAsked)
{
  // All of them are needed: with one missing the fixed counts below could not be met.
  for (const char* name : kDpfFiles)
    REQUIRE_PLUGIN(kDpf + "/" + name);
  REQUIRE_PLUGIN(kDpf + "/ProM.vst/ProM.so");
  vstscan::SetScannerPath(QUORVANE_VST_SCANNER);
  test::TempDir dir;
  // A folder of links holds exactly these 15 plug-ins, so other libraries installed on the machine
  // cannot change the counts.
  const std::string folder = dir.File("plugins");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const char* name : kDpfFiles)
    ASSERT_TRUE(vsttest::LinkFile(kDpf + "/" + name, folder + "/" + name));
  ASSERT_EQ(mkdir((folder + "/ProM.vst").c_str(), 0700), 0);
  ASSERT_TRUE(vsttest::LinkFile(kDpf + "/ProM.vst/ProM.so", folder + "/ProM.vst/ProM.so"));

  const struct {
    bool subdir, vsti;
    // 12 effects lie in the folder itself. Asking for instruments adds two, Kars among them, and
    // going into subfolders adds ProM, an effect: 14, 13 and, with both, 15.
    int count;
  } cases[] = {{false, false, 12}, {false, true, 14}, {true, false, 13}, {true, true, 15}};
  for (const auto& c : cases) {
    vstscan::VstScanParams params;
    params.bSubdir = c.subdir;
    params.bVSTi = c.vsti;
    params.folder = folder;
    // The same list file serves all four scans. The third must not show Kars, which the second
    // wrote, so each scan has to replace the old entries.
    params.listPath = dir.File("quorvane.vst");
    EXPECT_EQ(vstscan::ScanFolder(params), c.count) << c.subdir << c.vsti;
    EXPECT_TRUE(params.refused.empty());
    const std::vector<VstListEntry> entries = CVstListFile(params.listPath).ReadAll();
    bool sawProM = false, sawKars = false;
    for (const VstListEntry& e : entries) {
      sawProM |= e.path == folder + "/ProM.vst/ProM.so";
      sawKars |= e.effectName == "Kars";
      if (e.path == folder + "/3BandEQ-vst.so") {
        EXPECT_EQ(e.effectName, "3 Band EQ");
        EXPECT_EQ(e.parameters, 6);
        // The four bytes are the characters of the text form, highest byte first: 0x44 D, 0x33 3,
        // 0x45 E, 0x51 Q.
        EXPECT_EQ(e.uniqueId, 0x44334551u);
        EXPECT_EQ(CVstListFile::FormatUniqueId(e.uniqueId), "D3EQ");
      }
    }
    EXPECT_EQ(sawProM, c.subdir);
    EXPECT_EQ(sawKars, c.vsti);
  }
}

TEST(DebianPlugins, ThreeBandEqMasterAndHighBandDoWhatTheySay)
{
  REQUIRE_PLUGIN(kEq);
  auto host = MakeHost();
  host->SetBlockSize(kBlock);
  // The library exports only "main".
  const int slot = host->LoadPlugin(kEq);
  ASSERT_EQ(slot, 0);
  host->SetParameter(slot, 3, 0.25f); // Master
  char display[256];
  host->GetParamDisplay(slot, 3, display, sizeof display);
  EXPECT_EQ(std::strtod(display, nullptr), -12.0) << display;
  // Measures the sound as well, since the display alone would not show that the setting reaches
  // the processing.
  EXPECT_NEAR(GainDb(*host, slot, 1000.0), -12.0, 0.1);

  // The middle of -24 to 24 dB is 0 dB, so the Master no longer adds to what is measured for the
  // high band.
  host->SetParameter(slot, 3, 0.5f);
  host->SetParameter(slot, 2, 0.0f); // High all the way down
  EXPECT_LT(GainDb(*host, slot, 10000.0), -10.0);
  // The low end has to stay where it was, which tells a band control from one that turns
  // everything down.
  EXPECT_NEAR(GainDb(*host, slot, 100.0), 0.0, 0.1);
}

TEST(DebianPlugins, ThreeBandEqPresetAndBankRoundTripExactly)
{
  REQUIRE_PLUGIN(kEq);
  auto host = MakeHost();
  test::TempDir dir;
  ASSERT_EQ(host->LoadPlugin(kEq), 0);
  // A second instance of the same plug-in receives what the first one saves, so the values it
  // shows can only have come through the files.
  ASSERT_EQ(host->LoadPlugin(kEq), 1);
  const float values[] = {0.1f, 0.9f, 0.3f, 0.7f, 0.4f, 0.2f};
  for (int i = 0; i < 6; ++i)
    host->SetParameter(0, i, values[i]);
  ASSERT_EQ(host->SaveFxp(0, dir.File("a.fxp")), kVstFileOk);
  ASSERT_EQ(host->SaveFxb(0, dir.File("a.fxb")), kVstFileOk);
  ASSERT_EQ(host->LoadFxp(1, dir.File("a.fxp")), kVstFileOk);
  EXPECT_EQ(Parameters(*host, 1), Parameters(*host, 0));
  ASSERT_EQ(host->SaveFxp(1, dir.File("b.fxp")), kVstFileOk);
  EXPECT_EQ(test::ReadFile(dir.File("b.fxp")), test::ReadFile(dir.File("a.fxp")));
  // 0.5 is none of the saved values. Without this step slot 1 would still hold them from the
  // preset, and a bank load that did nothing would pass.
  for (int i = 0; i < 6; ++i)
    host->SetParameter(1, i, 0.5f);
  ASSERT_EQ(host->LoadFxb(1, dir.File("a.fxb")), kVstFileOk);
  ASSERT_EQ(host->SaveFxb(1, dir.File("b.fxb")), kVstFileOk);
  EXPECT_EQ(test::ReadFile(dir.File("b.fxb")), test::ReadFile(dir.File("a.fxb")));
  // A header of 56 bytes and six floats, 80 bytes in all: this plug-in's preset is stored as plain
  // parameter values, not as a chunk.
  EXPECT_EQ(test::ReadFile(dir.File("a.fxp")).size(), 56u + 4 * 6);
}

TEST(DebianPlugins, DragonflyHallKeepsItsStateThroughAChunkPreset)
{
  REQUIRE_PLUGIN(kHall);
  auto host = MakeHost();
  test::TempDir dir;
  ASSERT_EQ(host->LoadPlugin(kHall), 0);
  ASSERT_TRUE(host->GetEffect(0)->HasChunks());
  host->SetParameter(0, 1, 0.3f);
  host->SetParameter(0, 5, 0.8f);
  const std::vector<float> saved = Parameters(*host, 0);
  ASSERT_EQ(host->SaveFxp(0, dir.File("hall.fxp")), kVstFileOk);
  const std::vector<uint8_t> bytes = test::ReadFile(dir.File("hall.fxp"));
  // In a chunk preset the 56 header bytes are followed by a four-byte chunk size, so more than 60
  // bytes means that the chunk is not empty.
  ASSERT_GT(bytes.size(), 60u);
  // The marker at byte 8 tells the two preset forms apart. "FPCh" is the one with an opaque chunk.
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FPCh");
  // Both parameters are moved well away from the saved values, so the comparison below can only
  // hold if the load restores them.
  host->SetParameter(0, 1, 0.9f);
  host->SetParameter(0, 5, 0.1f);
  ASSERT_EQ(host->LoadFxp(0, dir.File("hall.fxp")), kVstFileOk);
  const std::vector<float> loaded = Parameters(*host, 0);
  ASSERT_EQ(loaded.size(), saved.size());
  // The values pass through the plug-in's own chunk format, so they are compared with a small
  // tolerance and not for equality.
  for (size_t i = 0; i < saved.size(); ++i)
    EXPECT_NEAR(loaded[i], saved[i], 1e-4) << i;
}

TEST(DebianPlugins, AChainOfThreePluginsReadsBackWhole)
{
  REQUIRE_PLUGIN(kEq);
  REQUIRE_PLUGIN(kFreeverb);
  REQUIRE_PLUGIN(kHall);
  auto host = MakeHost();
  test::TempDir dir;
  CVstRackChain rack;
  ASSERT_EQ(host->LoadPlugin(kEq), 0);
  ASSERT_EQ(host->LoadPlugin(kFreeverb), 1);
  ASSERT_EQ(host->LoadPlugin(kHall), 2);
  // The chain runs through slots 2, 0 and 1, unlike the loading order, so positions and slots
  // cannot be confused unnoticed.
  rack.SetChainSlot(0, 2);
  rack.SetChainSlot(1, 0);
  rack.SetChainSlot(2, 1);
  host->SetParameter(0, 0, 0.2f);
  host->SetParameter(1, 1, 0.6f);
  host->SetParameter(2, 3, 0.4f);
  const std::vector<float> eq = Parameters(*host, 0), verb = Parameters(*host, 1),
                           hall = Parameters(*host, 2);
  // Taken before the save and the Reset, while the plug-in is loaded, to compare with the state
  // after the reading.
  const std::vector<uint8_t> chunk = BankChunk(*host, 2);
  ASSERT_FALSE(chunk.empty());
  ASSERT_EQ(rack.SaveChain(dir.File("three.sor"), *host), CVstRackChain::kChainOk);

  rack.Reset(*host);
  for (int slot = 0; slot < 3; ++slot)
    ASSERT_EQ(host->GetEffect(slot), nullptr);
  ASSERT_EQ(rack.LoadChain(dir.File("three.sor"), *host, nullptr), CVstRackChain::kChainOk);
  // The file keeps folder and name in separate fields, so the full path shows that they were
  // joined correctly, for two different folders.
  EXPECT_EQ(host->GetEffect(0)->GetPath(), kEq);
  EXPECT_EQ(host->GetEffect(1)->GetPath(), kFreeverb);
  EXPECT_EQ(host->GetEffect(2)->GetPath(), kHall);
  EXPECT_EQ(rack.GetChainSlot(0), 2);
  EXPECT_EQ(rack.GetChainSlot(1), 0);
  EXPECT_EQ(rack.GetChainSlot(2), 1);
  // These two must come back exactly. The reverb in slot 2 gets a tolerance for its parameters,
  // yet its chunk has to match byte for byte.
  EXPECT_EQ(Parameters(*host, 0), eq);
  EXPECT_EQ(Parameters(*host, 1), verb);
  const std::vector<float> hallBack = Parameters(*host, 2);
  ASSERT_EQ(hallBack.size(), hall.size());
  for (size_t i = 0; i < hall.size(); ++i)
    EXPECT_NEAR(hallBack[i], hall[i], 1e-4) << i;
  EXPECT_EQ(BankChunk(*host, 2), chunk);
}
