// CVstEffect on its own: the information-only open, the texts it asks for
// and what an object whose load failed answers.

#include "vst/VstEffect.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/vst/VstFixtures.h"

using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;

// Unlike a full load, a scan sends no sample rate, no block size and no effMainsChanged, so the
// plug-in is asked for its information without being switched on.
TEST(VstEffect, ScanOpenSendsOnlyOpenAndTheInformationAndCloseOnlyClose)
{
  FixtureApi api("VstChunk");
  auto host = MakeHost();
  CVstEffect effect(host.get());
  ASSERT_EQ(effect.LoadForScan(FixturePath("VstChunk")), 0);
  // Taken while the plug-in is loaded, because GetAEffect gives null after Unload. The number
  // still finds its log entries then.
  const int instance = api.InstanceNumber(effect.GetAEffect());
  EXPECT_EQ(api.OpcodesOf(instance),
            (std::vector<int>{effOpen, effGetEffectName, effGetVendorString, effGetProductString,
                              effGetVstVersion, effGetVendorVersion, effGetPlugCategory}));
  EXPECT_TRUE(effect.IsScanMode());
  EXPECT_TRUE(effect.IsLoaded());
  EXPECT_TRUE(effect.HasChunks());
  EXPECT_EQ(effect.GetCategory(), 1);
  effect.Unload();
  EXPECT_EQ(api.OpcodesOf(instance).back(), effClose);
  // Seven opcodes from the opening and one effClose make 8, so Unload sent no effMainsChanged to a
  // plug-in that was never resumed.
  EXPECT_EQ(api.OpcodesOf(instance).size(), 8u);
  EXPECT_FALSE(effect.IsScanMode());
  EXPECT_EQ(effect.GetAEffect(), nullptr);
}

TEST(VstEffect, PathFolderAndFileName)
{
  auto host = MakeHost();
  CVstEffect effect(host.get());
  ASSERT_EQ(effect.LoadForScan(FixturePath("VstGain")), 0);
  // The folder keeps its trailing slash, so folder and file name joined give the path again.
  const std::string folder = std::string(QUORVANE_VST_FIXTURES) + "/";
  EXPECT_EQ(effect.GetDirectory(), folder);
  EXPECT_EQ(effect.GetFileName(), "VstGain.so");
  EXPECT_EQ(effect.GetPath(), folder + "VstGain.so");
}

TEST(VstEffect, AFailedLoadAnswersZerosAndEmptyTexts)
{
  auto host = MakeHost();
  CVstEffect effect(host.get());
  EXPECT_EQ(effect.Load(FixturePath("VstBadMagic")), -1);
  EXPECT_EQ(effect.GetAEffect(), nullptr);
  // The path survives the failure, so a caller can still name the file that did not load.
  EXPECT_EQ(effect.GetPath(), FixturePath("VstBadMagic"));
  EXPECT_EQ(effect.GetNumParams(), 0);
  EXPECT_EQ(effect.GetNumPrograms(), 0);
  EXPECT_EQ(effect.GetNumInputs(), 0);
  EXPECT_EQ(effect.GetUniqueId(), 0u);
  EXPECT_FALSE(effect.HasEditor());
  EXPECT_FALSE(effect.CanReplacing());
  EXPECT_STREQ(effect.GetEffectName(), "");
  EXPECT_EQ(effect.Dispatch(effGetVstVersion), 0);
  EXPECT_EQ(effect.GetParameter(0), 0.0f);
  // Starts as "x" so that the empty text below must have been written by the call.
  char name[8] = "x";
  effect.GetParamName(0, name, sizeof name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(effect.LoadFxp("none.fxp"), kVstFileNoPlugin);
  EXPECT_EQ(effect.Load("/no/such/file.so"), -1);
}

TEST(VstEffect, TextsAreCutToTheCallersBuffer)
{
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  const struct {
    // The size counts the terminator: 8 leaves room for the seven characters of "A param", and 1
    // for the terminator alone.
    size_t size;
    const char* expected;
  } cases[] = {{8, "A param"}, {1, ""}, {256, "A parameter name of far more than the eight characters"}};
  for (const auto& c : cases) {
    char buffer[256];
    // Fills the buffer with a known letter, so a byte written past the given size shows.
    std::memset(buffer, 'z', sizeof buffer);
    host->GetParamName(0, 2, buffer, c.size);
    EXPECT_STREQ(buffer, c.expected) << c.size;
    // With a size of 256 there is no byte behind the limit to look at.
    if (c.size < sizeof buffer) {
      EXPECT_EQ(buffer[c.size], 'z') << "wrote past the buffer";
    }
  }
  char display[32];
  host->SetParameter(0, 1, 0.125f);
  host->GetParamDisplay(0, 1, display, sizeof display);
  // 0.125 is exact in binary, so two decimals is a tie, and it prints as 0.12 rather than 0.13.
  EXPECT_STREQ(display, "0.12");
  host->GetParamLabel(0, 0, display, sizeof display);
  EXPECT_STREQ(display, "dB");
  char program[1024];
  EXPECT_EQ(host->GetProgramNameIndexed(0, 0, 1, program, sizeof program), 1);
  EXPECT_STREQ(program, "Program 1");
}

TEST(VstEffect, ParametersOutsideTheCountAreNotPassedOn)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  api.ClearLog();
  // The fixture has three parameters, 0 to 2, so 3 and -1 are the nearest indices outside.
  host->SetParameter(0, 3, 1.0f);
  host->SetParameter(0, -1, 1.0f);
  EXPECT_EQ(host->GetParameter(0, 3), 0.0f);
  EXPECT_EQ(api.LogCount(), 0);
}

TEST(VstEffect, EditorRectangleComesBackByAddress)
{
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  // The call takes the address of a pointer; starting from null shows that the pointer was set.
  ERect* rect = nullptr;
  EXPECT_EQ(host->EditGetRect(0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->bottom, 120);
  EXPECT_EQ(rect->right, 240);
}
