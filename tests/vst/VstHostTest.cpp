// CVstHost with real plug-ins: the fixture libraries built beside the
// tests, whose logs show what the host sent and in which order.

#include "vst/VstHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/vst/VstFixtures.h"

using vsttest::FixtureApi;
using vsttest::FixturePath;
using vsttest::MakeHost;
using vsttest::ScopedEnv;

namespace {

// Log entries with this number are audio calls rather than dispatcher opcodes, and their value is
// the number of frames.
constexpr int kLogProcess = 1000;

// The opcodes the plug-in in slot received.
std::vector<int> Sent(const FixtureApi& api, CVstHost& host, int slot)
{
  // The slot must hold a plug-in, as the effect is used without a check. After a removal, use an
  // instance number saved beforehand.
  return api.OpcodesOf(api.InstanceNumber(host.GetEffect(slot)->GetAEffect()));
}

int CountOf(const std::vector<int>& opcodes, int opcode)
{
  int n = 0;
  for (int op : opcodes)
    n += op == opcode;
  return n;
}

// Two channels with different levels and signs by default, so swapped or mixed channels show in
// the result.
struct StereoBuffers {
  explicit StereoBuffers(int frames, float left = 1.0f, float right = -0.5f)
      : l(static_cast<size_t>(frames), left), r(static_cast<size_t>(frames), right)
  {
  }
  // The pointer array belongs to the object and each call returns the same one. Passing Get() as
  // both input and output therefore makes the plug-in work in place.
  float** Get()
  {
    ptrs[0] = l.data();
    ptrs[1] = r.data();
    return ptrs;
  }
  std::vector<float> l, r;
  float* ptrs[2] = {};
};

} // namespace

TEST(VstHost, OnlyOneHostExistsAtATime)
{
  auto host = MakeHost();
  EXPECT_EQ(CVstHost::Instance(), host.get());
  EXPECT_THROW(CVstHost second, std::logic_error);
  // The failed construction must not disturb the registration of the first host.
  EXPECT_EQ(CVstHost::Instance(), host.get());
  // Runs the deleter from MakeHost, which empties and deletes the host, after which no instance is
  // registered.
  host.reset();
  EXPECT_EQ(CVstHost::Instance(), nullptr);
  // Without a host the call-backs answer 0.
  EXPECT_EQ(CVstHost::HostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 0);
  EXPECT_EQ(CVstHost::ScanCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 0);
}

TEST(VstHost, StartsWithTheDocumentedTimeRecordAndSettings)
{
  auto host = MakeHost();
  const VstTimeInfo& t = *host->GetTimeInfo();
  EXPECT_EQ(t.samplePos, 0.0);
  EXPECT_EQ(t.sampleRate, 44100.0);
  EXPECT_EQ(t.tempo, 128.0);
  EXPECT_EQ(t.ppqPos, 0.0);
  EXPECT_EQ(t.timeSigNumerator, 4);
  EXPECT_EQ(t.timeSigDenominator, 4);
  EXPECT_EQ(t.smpteFrameRate, 1);
  EXPECT_EQ(t.flags, 0x2E00);
  EXPECT_EQ(host->GetBlockSize(), 1024);
  EXPECT_EQ(host->GetProductString(), "Host product string");
  EXPECT_EQ(host->GetVendorString(), "Host vendor string");
  // Slots run from 0 to 255; -1 and 256 lie just outside and must give null rather than read past
  // the table.
  for (int slot : {-1, 0, 255, 256})
    EXPECT_EQ(host->GetEffect(slot), nullptr);
}

TEST(VstHost, TempoOutsideTheOpenRangeIsIgnored)
{
  auto host = MakeHost();
  const struct {
    float bpm;
    // The 499.9 row uses a float here too. Widened to double it keeps the float's rounding, so the
    // exact comparison holds.
    double expected;
  } cases[] = {{0.0f, 128.0},    {-3.0f, 128.0},
               {500.0f, 128.0},  {std::numeric_limits<float>::quiet_NaN(), 128.0},
               {499.9f, 499.9f}, {60.0f, 60.0}};
  for (const auto& c : cases) {
    // Goes back to 128 before each case, so a refused value shows as 128 and not as the result of
    // the row before.
    host->SetTempo(128.0f);
    host->SetTempo(c.bpm);
    EXPECT_EQ(host->GetTempo(), c.expected) << c.bpm;
  }
  // The time record gets the tempo on the audio thread's next call.
  host->SetTempo(90.0f);
  // SetTempo alone is not relied on to change the record; this call brings the new tempo into it.
  host->SetTransportPlaying(false);
  EXPECT_EQ(host->GetTimeInfo()->tempo, 90.0);
  // The answer is the tempo times 10000, so 90 gives 900000.
  EXPECT_EQ(CVstHost::HostCallback(nullptr, audioMasterTempoAt, 0, 0, nullptr, 0.0f), 900000);
}

TEST(VstHost, SetTimeComputesQuarterNotesAndBarStart)
{
  auto host = MakeHost();
  host->SetTempo(120.0f);
  const struct {
    int numerator, denominator;
    // At 44100 samples and two quarter notes a second, 154350 samples are 3.5 seconds or 7 quarter
    // notes. A 6/8 bar is 6 * 4 / 8 = 3 long, two whole bars fit into 7, and the bar starts at 6.
    // In 4/4, 66150 samples give 3, still inside the first bar, which starts at 0.
    double samplePos, ppq, barStart;
  } cases[] = {
      {4, 4, 88200.0, 4.0, 4.0},
      {4, 4, 66150.0, 3.0, 0.0},
      {6, 8, 154350.0, 7.0, 6.0}, // a 6/8 bar is 3 quarter notes long
      {3, 4, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    // The signature is written to the time record first, because SetTime works out the bar from
    // it.
    host->GetTimeInfo()->timeSigNumerator = c.numerator;
    host->GetTimeInfo()->timeSigDenominator = c.denominator;
    host->SetTime(c.samplePos);
    EXPECT_DOUBLE_EQ(host->GetTimeInfo()->samplePos, c.samplePos);
    EXPECT_DOUBLE_EQ(host->GetTimeInfo()->ppqPos, c.ppq) << c.samplePos;
    EXPECT_DOUBLE_EQ(host->GetTimeInfo()->barStartPos, c.barStart) << c.samplePos;
  }
}

TEST(VstHost, TransportFlagIsTheOnlyFlagPlayingChanges)
{
  auto host = MakeHost();
  host->SetTransportPlaying(true);
  // 0x2E00 with only the bit 0x2 added. Setting it a second time must change nothing, and clearing
  // it must give 0x2E00 again.
  EXPECT_EQ(host->GetTimeInfo()->flags, 0x2E02);
  host->SetTransportPlaying(true);
  EXPECT_EQ(host->GetTimeInfo()->flags, 0x2E02);
  host->SetTransportPlaying(false);
  EXPECT_EQ(host->GetTimeInfo()->flags, 0x2E00);
}

TEST(VstHost, LoadOpensConfiguresAndResumesInOrder)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  // Both values differ from the defaults and are set before the load, so the plug-in must get them
  // as part of its opening.
  host->SetBlockSize(4096);
  host->SetSampleRate(48000.0f);
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  ASSERT_TRUE(api.IsOpen());
  // Rate and block size come before effMainsChanged, so the plug-in knows both when it is switched
  // on.
  const std::vector<int> expected = {effOpen,
                                     effSetSampleRate,
                                     effSetBlockSize,
                                     effGetEffectName,
                                     effGetVendorString,
                                     effGetProductString,
                                     effGetVstVersion,
                                     effGetVendorVersion,
                                     effGetPlugCategory,
                                     effSetSpeakerArrangement,
                                     effMainsChanged};
  EXPECT_EQ(Sent(api, *host, 0), expected);
  const int instance = api.InstanceNumber(host->GetEffect(0)->GetAEffect());
  // The log was not cleared and may hold entries of other instances, so the loop skips those
  // before it looks at the values.
  for (int i = 0; i < api.LogCount(); ++i) {
    if (api.Instance(i) != instance)
      continue;
    if (api.Opcode(i) == effSetSampleRate) {
      EXPECT_EQ(api.Opt(i), 48000.0f);
    }
    if (api.Opcode(i) == effSetBlockSize) {
      EXPECT_EQ(api.Value(i), 4096);
    }
    // The value 1 resumes the plug-in; removal sends the same opcode with 0 to suspend it.
    if (api.Opcode(i) == effMainsChanged) {
      EXPECT_EQ(api.Value(i), 1);
    }
  }
  // The arrangement went by address in both value and ptr, stereo.
  EXPECT_EQ(api.ChecksFailed(), 0);
  // Asked from the entry point and from effOpen, before there is a slot:
  // no id, no MIDI, no idle flag.
  for (int i = 0; i < 6; i += 3) {
    // The answers lie in groups of three: 0 to 2 from the entry point and 3 to 5 from effOpen.
    EXPECT_EQ(api.EntryAnswer(i + 0), -1);
    EXPECT_EQ(api.EntryAnswer(i + 1), 0);
    EXPECT_EQ(api.EntryAnswer(i + 2), 0);
  }
  EXPECT_FALSE(host->GetEffect(0)->NeedsIdle());
  // The plug-in writes a name longer than the field: it is cut to 31.
  EXPECT_STREQ(host->GetEffect(0)->GetEffectName(), "Fixture VstGain with a name far");
  EXPECT_STREQ(host->GetEffect(0)->GetVendorString(), "Quorvane Tests");
  EXPECT_EQ(host->GetEffect(0)->GetVendorVersion(), 7);
  EXPECT_EQ(host->GetEffect(0)->GetVstVersion(), 2400);
}

TEST(VstHost, LoadFailuresKeepNothing)
{
  auto host = MakeHost();
  const char* const refused[] = {"VstNullEffect", "VstBadMagic", "VstNoEntry", "NoSuchPlugin"};
  for (const char* name : refused) {
    EXPECT_EQ(host->LoadPlugin(FixturePath(name)), -1) << name;
    // Each refusal must leave slot 0 empty, otherwise the next load would go to another slot.
    EXPECT_EQ(host->GetEffect(0), nullptr) << name;
  }
  EXPECT_EQ(host->LoadPluginAt(FixturePath("VstGain"), 256), -1);
  EXPECT_EQ(host->LoadPluginAt(FixturePath("VstGain"), -1), -1);
  ASSERT_EQ(host->LoadPluginAt(FixturePath("VstGain"), 3), 3);
  // An occupied slot is not overwritten.
  EXPECT_EQ(host->LoadPluginAt(FixturePath("VstGain"), 3), -1);
  // LoadPlugin takes the lowest free slot, which is 0 although 3 is in use.
  EXPECT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
}

TEST(VstHost, CountsOutsideTheBoundsAreRefused)
{
  auto host = MakeHost();
  const struct {
    // Each count is tried at its limit and one past it: 256 inputs or outputs load and 257 do not,
    // 65536 parameters or programs load and 65537 do not. A negative count is refused and zero is
    // allowed.
    const char* counts; // inputs outputs parameters programs
    bool loads;
  } cases[] = {
      {"2 2 3 2", true},      {"256 256 65536 65536", true}, {"-1 2 3 2", false},  {"2 -1 3 2", false},
      {"2 2 -1 2", false},    {"2 2 3 -1", false},           {"257 2 3 2", false}, {"2 257 3 2", false},
      {"2 2 65537 2", false}, {"2 2 3 65537", false},        {"0 0 0 0", true},
  };
  for (const auto& c : cases) {
    // Must be set before the load, as it shapes the plug-in being loaded. It is undone at the end
    // of each pass.
    ScopedEnv counts("QV_FIXTURE_COUNTS", c.counts);
    const int slot = host->LoadPlugin(FixturePath("VstCounts"));
    EXPECT_EQ(slot >= 0, c.loads) << c.counts;
    // Leaves an empty host for the next row, whatever this one did.
    host->RemoveAll();
  }
}

TEST(VstHost, EntryPointIsVstPluginMainThenMainOfThePluginItself)
{
  auto host = MakeHost();
  // This fixture has no VSTPluginMain, so the host must fall back to main.
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstMainOnly")), 0);
  EXPECT_EQ(host->GetEffect(0)->GetUniqueId(), 0x4D61696Eu); // "Main"
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstBothEntries")), 1);
  EXPECT_EQ(host->GetEffect(1)->GetUniqueId(), 0x426F7468u); // "Both": VSTPluginMain
  // VstNoEntry links a library that exports "main": not its own entry.
  EXPECT_EQ(host->LoadPlugin(FixturePath("VstNoEntry")), -1);
}

TEST(VstHost, AFullHostLoadsNothing)
{
  auto host = MakeHost();
  // Also shows that slots are handed out in rising order from an empty host.
  for (int slot = 0; slot < CVstHost::kSlotCount; ++slot)
    ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), slot);
  EXPECT_EQ(host->LoadPlugin(FixturePath("VstGain")), -1);
  // Slot 17 is now the only free one, so the next load must find it in the middle of the table.
  host->RemovePlugin(17);
  EXPECT_EQ(host->LoadPlugin(FixturePath("VstGain")), 17);
}

TEST(VstHost, RemoveSuspendsThenClosesAndNothingCallsAfter)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  // Fetched before the removal, since it needs the live AEffect; afterwards only the number can
  // find the log entries.
  const int instance = api.InstanceNumber(host->GetEffect(0)->GetAEffect());
  api.ClearLog();
  host->RemovePlugin(0);
  EXPECT_EQ(host->GetEffect(0), nullptr);
  EXPECT_EQ(api.OpcodesOf(instance), (std::vector<int>{effMainsChanged, effClose}));
  // Entry 0 is the effMainsChanged from the line above, and its value 0 means suspend.
  EXPECT_EQ(api.Value(0), 0);
  // Empty slots and an empty host: nothing happens (a call into the closed
  // plug-in would abort the test).
  host->RemovePlugin(0);
  host->RemovePlugin(-4);
  host->RemoveAll();
  StereoBuffers buffers(64);
  host->ProcessSlot(0, buffers.Get(), buffers.Get(), 2, 64);
  host->EditIdle(0);
  EXPECT_EQ(host->Idle(0), 0);
  // Still the two entries from the removal: none of the calls on the emptied slot reached the
  // plug-in.
  EXPECT_EQ(api.OpcodesOf(instance).size(), 2u);

  // An open editor is closed first, while the plug-in still runs.
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  ASSERT_EQ(host->EditOpen(0, nullptr), 1);
  const int second = api.InstanceNumber(host->GetEffect(0)->GetAEffect());
  api.ClearLog();
  host->RemoveAll();
  // The editor goes first, then the suspend, then effClose, after which the plug-in must not be
  // called again.
  EXPECT_EQ(api.OpcodesOf(second), (std::vector<int>{effEditClose, effMainsChanged, effClose}));
}

TEST(VstHost, RateAndBlockChangesReachEveryPluginOnceAndOnlyWhenNew)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 1);
  api.ClearLog();
  // These are the values the host starts with, so nothing is new and the log must stay empty.
  host->SetSampleRate(44100.0f);
  host->SetBlockSize(1024);
  EXPECT_EQ(api.LogCount(), 0);

  host->SetSampleRate(96000.0f);
  for (int slot : {0, 1}) {
    // The change is wrapped in a suspend and a resume, so the plug-in is not running while its
    // rate changes.
    EXPECT_EQ(Sent(api, *host, slot), (std::vector<int>{effMainsChanged, effSetSampleRate, effMainsChanged}));
  }
  api.ClearLog();
  host->SetBlockSize(256);
  for (int slot : {0, 1})
    EXPECT_EQ(Sent(api, *host, slot), (std::vector<int>{effMainsChanged, effSetBlockSize, effMainsChanged}));
  // Rate and block size belong to the host as a whole, so they are answered even without a
  // descriptor.
  EXPECT_EQ(CVstHost::HostCallback(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 96000);
  EXPECT_EQ(CVstHost::HostCallback(nullptr, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 256);
}

TEST(VstHost, CallbacksAnswerAsDocumented)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  // Slot 5 rather than 0, so the answer to audioMasterCurrentId must be the real slot and cannot
  // be a default of 0.
  ASSERT_EQ(host->LoadPluginAt(FixturePath("VstGain"), 5), 5);
  AEffect* effect = host->GetEffect(5)->GetAEffect();
  // The answer is a whole number and the fraction is dropped: 22050.7 gives 22050, where rounding
  // would give 22051.
  host->SetSampleRate(22050.7f);
  const struct {
    int32_t opcode;
    // The tempo is again scaled by 10000, so the starting 128 gives 1280000. The last three rows
    // are opcodes the host does not handle, one of them negative, and they answer 0.
    intptr_t expected;
  } cases[] = {
      {audioMasterVersion, 2400},
      {audioMasterCurrentId, 5},
      {audioMasterWantMidi, 1},
      {audioMasterTempoAt, 1280000},
      {audioMasterGetNumAutomatableParameters, 3},
      {audioMasterGetParameterQuantization, 65535},
      {audioMasterSizeWindow, 1},
      {audioMasterGetSampleRate, 22050},
      {audioMasterGetBlockSize, 1024},
      {audioMasterGetPreviousPlug, -1},
      {audioMasterGetNextPlug, -1},
      {audioMasterSetOutputSampleRate, 1},
      {audioMasterGetVendorVersion, 1},
      {audioMasterGetLanguage, 1},
      {audioMasterAutomate, 0},
      {50, 0},
      {-1, 0},
      {1000000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(api.CallHost(effect, c.opcode), c.expected) << c.opcode;

  // The time record and the folder text come back as full addresses.
  host->SetTransportPlaying(false);
  EXPECT_EQ(api.CheckHost(effect), 0);

  // The comparison is by exact letter case, so the same word with a capital S on the next line
  // gets 0.
  EXPECT_EQ(api.CallHost(effect, audioMasterCanDo, 0, 0, const_cast<char*>("sendVstTimeInfo")), 1);
  EXPECT_EQ(api.CallHost(effect, audioMasterCanDo, 0, 0, const_cast<char*>("SendVstTimeInfo")), 0);
  EXPECT_EQ(api.CallHost(effect, audioMasterCanDo, 0, 0, const_cast<char*>("offline")), 0);
  EXPECT_EQ(api.CallHost(effect, audioMasterCanDo, 0, 0, nullptr), 0);

  host->SetVendorString(std::string(100, 'v'));
  host->SetProductString("Quorvane");
  char text[128];
  // Without zeros in the buffer, the terminator that strlen finds must have come from the host.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(api.CallHost(effect, audioMasterGetVendorString, 0, 0, text), 1);
  // The 100 letters are cut to 63, which with the terminator makes 64 bytes.
  EXPECT_EQ(std::strlen(text), 63u);
  EXPECT_EQ(api.CallHost(effect, audioMasterGetProductString, 0, 0, text), 1);
  EXPECT_STREQ(text, "Quorvane");

  EXPECT_FALSE(host->GetEffect(5)->NeedsIdle());
  EXPECT_EQ(api.CallHost(effect, audioMasterNeedIdle), 1);
  EXPECT_TRUE(host->GetEffect(5)->NeedsIdle());
}

TEST(VstHost, CallbacksOfAPluginWithoutASlotTouchNoSlot)
{
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  // A descriptor the host does not hold (or none) gets the slot-less answers.
  AEffect stranger{};
  // Slot 0 holds a real plug-in, so a lookup that fell back to slot 0 would show here as an id of
  // 0 or a flag set on that plug-in.
  for (AEffect* effect : {&stranger, static_cast<AEffect*>(nullptr)}) {
    EXPECT_EQ(CVstHost::HostCallback(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f), -1);
    EXPECT_EQ(CVstHost::HostCallback(effect, audioMasterWantMidi, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(CVstHost::HostCallback(effect, audioMasterNeedIdle, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(CVstHost::HostCallback(effect, audioMasterGetDirectory, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(CVstHost::HostCallback(effect, audioMasterGetNumAutomatableParameters, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(CVstHost::HostCallback(effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f), 0);
  }
  // The audioMasterUpdateDisplay of an unknown descriptor must not set the request for the timer.
  EXPECT_FALSE(host->IsIdleRequested());
  EXPECT_FALSE(host->GetEffect(0)->NeedsIdle());
  // The scan call-back knows only the version and "no id".
  EXPECT_EQ(CVstHost::ScanCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
  EXPECT_EQ(CVstHost::ScanCallback(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f), -1);
  EXPECT_EQ(CVstHost::ScanCallback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);
}

TEST(VstHost, IdleAndUpdateDisplayOnlyFlagTheTimer)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  AEffect* effect = host->GetEffect(0)->GetAEffect();
  ASSERT_GE(host->EditOpen(0, nullptr), 1);
  // Drops the entries of the load and of EditOpen, so whatever is logged next comes from the
  // call-backs.
  api.ClearLog();
  EXPECT_EQ(api.CallHost(effect, audioMasterIdle), 0);
  EXPECT_EQ(api.CallHost(effect, audioMasterUpdateDisplay), 0);
  // Nothing was called back from inside the call-back.
  EXPECT_EQ(api.LogCount(), 0);
  EXPECT_TRUE(host->IsIdleRequested());
  // The tick does the work that the call-backs only asked for, and takes the request back.
  host->IdleTick();
  EXPECT_FALSE(host->IsIdleRequested());
  // Two requests end in one effEditIdle. There is no effIdle, because the plug-in did not ask for
  // it with audioMasterNeedIdle.
  EXPECT_EQ(Sent(api, *host, 0), (std::vector<int>{effEditIdle}));
}

TEST(VstHost, EditorIdleOnlyWhileOpenAndPluginIdleOnlyWhenAsked)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  {
    // Makes the fixture answer 0 to effEditOpen. The host must then treat the editor as closed and
    // send it no idle calls.
    ScopedEnv refuse("QV_FIXTURE_EDITOPEN", "0");
    ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
    EXPECT_EQ(host->EditOpen(0, nullptr), 0);
  }
  api.ClearLog();
  host->IdleTick();
  EXPECT_EQ(CountOf(Sent(api, *host, 0), effEditIdle), 0);
  EXPECT_EQ(CountOf(Sent(api, *host, 0), effIdle), 0);

  EXPECT_EQ(host->EditOpen(0, nullptr), 1);
  EXPECT_TRUE(host->GetEffect(0)->IsEditorOpen());
  host->EditClose(0);
  host->EditClose(0);
  EXPECT_FALSE(host->GetEffect(0)->IsEditorOpen());
  // Both EditClose calls reach the plug-in, also the one on a closed editor.
  EXPECT_EQ(CountOf(Sent(api, *host, 0), effEditClose), 2);
  api.ClearLog();
  host->IdleTick();
  EXPECT_EQ(CountOf(Sent(api, *host, 0), effEditIdle), 0);

  // Idle gives 0 until SetNeedIdle has set the flag. An empty slot, here 1, has no flag to set.
  EXPECT_EQ(host->Idle(0), 0);
  EXPECT_TRUE(host->SetNeedIdle(0));
  EXPECT_FALSE(host->SetNeedIdle(1));
  host->IdleTick();
  EXPECT_EQ(CountOf(Sent(api, *host, 0), effIdle), 1);
  // The flag outlasts the tick, so a further Idle still gives 1.
  EXPECT_EQ(host->Idle(0), 1);
}

TEST(VstHost, ProcessSlotRunsThePluginInPlace)
{
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  host->SetParameter(0, 0, 0.25f); // gain 0.5
  EXPECT_EQ(host->GetParameter(0, 0), 0.25f);
  StereoBuffers buffers(100);
  host->ProcessSlot(0, buffers.Get(), buffers.Get(), 2, 100);
  for (int i = 0; i < 100; ++i) {
    // 1.0 * 0.5 on the left, and -0.5 * 0.5 = -0.25 on the right.
    ASSERT_EQ(buffers.l[i], 0.5f) << i;
    ASSERT_EQ(buffers.r[i], -0.25f) << i;
  }
  // Empty slots and -1 do nothing.
  StereoBuffers untouched(10);
  host->ProcessSlot(1, untouched.Get(), untouched.Get(), 2, 10);
  host->ProcessSlot(-1, untouched.Get(), untouched.Get(), 2, 10);
  EXPECT_EQ(untouched.l[0], 1.0f);
}

TEST(VstHost, ProcessSlotLendsSilenceAndScratchPastTheCallersChannels)
{
  FixtureApi wide("VstWide");
  auto host = MakeHost();
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstWide")), 0);  // 2 in, 24 out
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 1);  // 2 in, 2 out
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstSynth")), 2); // 0 in, 2 out
  StereoBuffers buffers(64);
  // The plug-in writes 24 outputs but the caller lends only two; the other 22 must go to the
  // host's own scratch memory.
  host->ProcessSlot(0, buffers.Get(), buffers.Get(), 2, 64);
  EXPECT_EQ(buffers.l[63], 1.0f);
  EXPECT_EQ(buffers.r[63], -0.5f);

  // A mono caller: the plug-in's second input reads silence, its second
  // output goes to scratch.
  std::vector<float> mono(32, 0.75f);
  float* one[1] = {mono.data()};
  // The count of 1 is what keeps the host from reading a second pointer, which the array does not
  // have.
  host->ProcessSlot(1, one, one, 1, 32);
  EXPECT_EQ(mono[31], 0.75f);

  // Starts at 9.0, so a plug-in whose output was added to the buffer instead of replacing it would
  // show.
  StereoBuffers synth(16, 9.0f, 9.0f);
  host->ProcessSlot(2, synth.Get(), synth.Get(), 2, 16);
  EXPECT_EQ(synth.l[0], 0.25f);
  EXPECT_EQ(synth.r[15], 0.5f);
}

TEST(VstHost, FramesPastTheBlockSizeArriveInBlockSizedPieces)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  host->SetBlockSize(64);
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  api.ClearLog();
  StereoBuffers buffers(150);
  host->ProcessSlot(0, buffers.Get(), buffers.Get(), 2, 150);
  std::vector<intptr_t> pieces;
  for (int i = 0; i < api.LogCount(); ++i) {
    if (api.Opcode(i) == kLogProcess)
      pieces.push_back(api.Value(i));
  }
  // 150 frames are 64 + 64 + 22; the last piece is the rest and not a full block.
  EXPECT_EQ(pieces, (std::vector<intptr_t>{64, 64, 22}));
  EXPECT_EQ(buffers.l[149], 1.0f);
  host->ProcessSlot(0, buffers.Get(), buffers.Get(), 2, 0);
  // Still three entries: a call with 0 frames does not reach the plug-in.
  EXPECT_EQ(api.LogCount(), 3);
}

TEST(VstHost, APluginThatCannotReplaceIsNeverRun)
{
  FixtureApi api("VstGain");
  auto host = MakeHost();
  // Set before the load, so the plug-in comes up without the replacing call.
  ScopedEnv flags("QV_FIXTURE_NO_REPLACING", "1");
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstGain")), 0);
  // With the gain at 0 a run would silence the buffers, so the 1.0 below shows that the audio was
  // left alone.
  host->SetParameter(0, 0, 0.0f);
  StereoBuffers buffers(8);
  host->ProcessSlot(0, buffers.Get(), buffers.Get(), 2, 8);
  EXPECT_EQ(buffers.l[7], 1.0f);
  EXPECT_EQ(CountOf(Sent(api, *host, 0), kLogProcess), 0);
}

TEST(VstHost, RemovalWaitsForTheAudioThreadAndNothingRunsAfterClose)
{
  // The fixture aborts the process when called after effClose.
  auto host = MakeHost();
  // Repeated because the moment at which the removal meets the two threads differs from round to
  // round.
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(host->LoadPluginAt(FixturePath("VstGain"), 0), 0);
    std::atomic<bool> run{true};
    std::atomic<int> passes{0};
    auto audio = [&] {
      StereoBuffers buffers(32);
      while (run.load()) {
        host->ProcessSlot(0, buffers.Get(), buffers.Get(), 2, 32);
        // Editor calls compete with the removal as well, not only audio calls.
        host->EditIdle(0);
        passes.fetch_add(1);
      }
    };
    std::thread a(audio), b(audio);
    // Waits until the threads are really at work; otherwise the removal could be over before their
    // first call.
    while (passes.load() < 50)
      std::this_thread::yield();
    host->RemovePlugin(0);
    EXPECT_EQ(host->GetEffect(0), nullptr);
    // The threads go on until after the removal, so they also call into the emptied slot, which
    // must do nothing.
    run.store(false);
    a.join();
    b.join();
  }
}

TEST(VstHost, BlockSizeChangesWhileTheAudioThreadRunsHoldItOut)
{
  // A mono caller makes the plug-in use the padding buffers that a block
  // size change replaces; the sanitizers see any use of the old ones.
  auto host = MakeHost();
  host->SetBlockSize(128);
  ASSERT_EQ(host->LoadPlugin(FixturePath("VstWide")), 0);
  std::atomic<bool> run{true};
  std::thread audio([&] {
    // 512 frames are more than either block size, so each call runs in several pieces, 4 at 128 or
    // 16 at 32, and a change has many chances to arrive during one.
    std::vector<float> mono(512, 0.5f);
    float* one[1] = {mono.data()};
    while (run.load())
      host->ProcessSlot(0, one, one, 1, 512);
  });
  for (int i = 0; i < 40; ++i) {
    // The two sizes alternate so that each call brings a new value; an unchanged one would be
    // ignored. The last pass, 39, is odd and leaves 128.
    host->SetBlockSize(i % 2 ? 128 : 32);
    host->SetSampleRate(i % 2 ? 44100.0f : 48000.0f);
  }
  run.store(false);
  audio.join();
  EXPECT_EQ(host->GetBlockSize(), 128);
  ASSERT_NE(host->GetEffect(0), nullptr);
}

TEST(VstHost, FindSlotGivesTheLowestSlotOfADescriptor)
{
  auto host = MakeHost();
  // The higher slot is filled first, so the order of loading cannot give the right answers by
  // accident.
  ASSERT_EQ(host->LoadPluginAt(FixturePath("VstGain"), 9), 9);
  ASSERT_EQ(host->LoadPluginAt(FixturePath("VstGain"), 2), 2);
  EXPECT_EQ(host->FindSlot(host->GetEffect(9)->GetAEffect()), 9);
  EXPECT_EQ(host->FindSlot(host->GetEffect(2)->GetAEffect()), 2);
  EXPECT_EQ(host->FindSlot(nullptr), -1);
}

TEST(VstHost, PerSlotForwardsOfAnEmptySlotGiveEmptyResults)
{
  auto host = MakeHost();
  char text[16] = "unchanged";
  EXPECT_EQ(host->GetNumParams(4), 0);
  EXPECT_EQ(host->GetNumPrograms(4), 0);
  EXPECT_EQ(host->GetParameter(4, 0), 0.0f);
  EXPECT_EQ(host->GetProgramNameIndexed(4, 0, 0, text, sizeof text), 0);
  host->GetParamName(4, 0, text, sizeof text);
  // An empty slot leaves the caller's text alone, unlike a CVstEffect whose load failed, which
  // writes an empty text.
  EXPECT_STREQ(text, "unchanged");
  EXPECT_FALSE(host->HasEditor(4));
  EXPECT_EQ(host->EditOpen(4, nullptr), 0);
  // Any non-null address will do and it is never read through; the null after the call must then
  // come from EditGetRect.
  ERect* rect = reinterpret_cast<ERect*>(&text);
  EXPECT_EQ(host->EditGetRect(4, &rect), 0);
  EXPECT_EQ(rect, nullptr);
  EXPECT_EQ(host->LoadFxp(4, "x.fxp"), kVstFileNoPlugin);
  EXPECT_EQ(host->SaveFxb(4, "x.fxb"), kVstFileNoPlugin);
  EXPECT_FALSE(host->SetWantMidi(4));
}
