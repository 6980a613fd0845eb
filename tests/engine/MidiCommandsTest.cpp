// The MIDI controller table: the defaults, Control Change on any channel
// and nothing else, every matching row in dispatch order, the volume
// value, and the settings round trip with bad numbers keeping defaults.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/MidiCommands.h"
#include "platform/Ini.h"

namespace {

using engine::CMidiCommandMap;
using engine::MidiAction;
using engine::MidiDispatch;

// Runs one message through the map and returns just the entries it filled. The array has room for
// every row to match at once, and Map returns how many it wrote; the rest are left out.
std::vector<MidiDispatch> MapOf(const CMidiCommandMap& map, uint8_t status, uint8_t data1, uint8_t data2)
{
  std::array<MidiDispatch, engine::kMidiCommandCount> out{};
  const size_t n = map.Map(status, data1, data2, out);
  return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)};
}

// One message and the single action expected from the default table. When acts is false, action
// and commandId are placeholders that the test doesn't read.
struct MapCase {
  uint8_t status;
  uint8_t data1;
  bool acts;
  MidiAction action;
  int commandId;
};

class MidiMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MidiMapTest, DefaultTable)
{
  const MapCase c = GetParam();
  CMidiCommandMap map;
  const auto got = MapOf(map, c.status, c.data1, 100);
  if (!c.acts) {
    EXPECT_TRUE(got.empty());
    return;
  }
  // The default controller numbers are all different, so a message can match one row at most.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].action, c.action);
  EXPECT_EQ(got[0].nCommandId, c.commandId);
}

// The upper half of the status byte is the message type, 0xB for Control Change, and the lower
// half is the channel counted from zero, so 0xB4 is channel 5 and 0xBF channel 16. Pan and
// ToggleWindow carry command id 0. Controller 40, the volume, has its own test below.
INSTANTIATE_TEST_SUITE_P(
    Messages, MidiMapTest,
    ::testing::Values(MapCase{0xB4, 10, true, MidiAction::Play, 32771}, // channel 5
                      MapCase{0xB0, 11, true, MidiAction::Stop, 32773},
                      MapCase{0xBF, 12, true, MidiAction::Pause, 32775},
                      MapCase{0xB0, 13, true, MidiAction::Record, 32820},
                      MapCase{0xB0, 20, true, MidiAction::Rewind, 32776},
                      MapCase{0xB0, 21, true, MidiAction::Forward, 32777},
                      MapCase{0xB0, 22, true, MidiAction::BackToStart, 33226},
                      MapCase{0xB0, 30, true, MidiAction::NextMarker, 32951},
                      MapCase{0xB0, 31, true, MidiAction::PreviousMarker, 32952},
                      MapCase{0xB0, 32, true, MidiAction::AddMarker, 32824},
                      MapCase{0xB0, 41, true, MidiAction::Pan, 0},
                      MapCase{0xB0, 50, true, MidiAction::ToggleWindow, 0},
                      MapCase{0x94, 10, false, MidiAction::Play, 0}, // Note On
                      MapCase{0xC0, 10, false, MidiAction::Play, 0}, // Program Change
                      MapCase{0xB0, 99, false, MidiAction::Play, 0}));

// The controller value becomes a gain: 64 / 127 is about 0.504. Anything above 127 is held at 1.0.
TEST(MidiCommandMapTest, VolumeIsValueOver127)
{
  CMidiCommandMap map;
  // 128 and 255 are no MIDI data bytes, but a JACK source can send them:
  // never above full gain.
  for (const auto& [value, volume] : std::vector<std::pair<int, float>>{
           {127, 1.0f}, {0, 0.0f}, {64, 64 / 127.0f}, {128, 1.0f}, {255, 1.0f}}) {
    const auto got = MapOf(map, 0xB2, 40, static_cast<uint8_t>(value));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].action, MidiAction::Volume);
    EXPECT_FLOAT_EQ(got[0].fValue, volume) << value;
  }
  EXPECT_NEAR(MapOf(map, 0xB0, 40, 64)[0].fValue, 0.504f, 0.001f);
}

// Several rows may share a controller, and then all of them act. The order of the result is not
// the row order: row 4, Rewind, comes before row 3, Record, and row 12, ToggleWindow, before row
// 10, Volume.
TEST(MidiCommandMapTest, EveryMatchingRowActsInDispatchOrder)
{
  CMidiCommandMap map;
  // Record comes after Rewind and Forward, the next window before volume.
  for (int row : {0, 1, 3, 4, 10, 12}) ASSERT_TRUE(map.SetController(row, 7));
  const auto got = MapOf(map, 0xB0, 7, 1);
  const std::vector<MidiAction> expected = {MidiAction::Play,   MidiAction::Stop,         MidiAction::Rewind,
                                            MidiAction::Record, MidiAction::ToggleWindow, MidiAction::Volume};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i].action, expected[i]) << i;
}

// Accepted controllers run from 0 to 255 and rows from 0 to 12. A refused call returns false and
// leaves the table as it was, so row 0 still holds 10 after the first three calls.
TEST(MidiCommandMapTest, SetControllerRefusesOutOfRange)
{
  CMidiCommandMap map;
  EXPECT_FALSE(map.SetController(0, 256));
  EXPECT_FALSE(map.SetController(0, -1));
  EXPECT_FALSE(map.SetController(13, 5));
  EXPECT_EQ(map.GetController(0), 10);
  EXPECT_TRUE(map.SetController(0, 255));
  EXPECT_EQ(map.GetController(0), 255);
  // Row 0 was just changed to 255, so finding 10 there again proves that Reset restores it.
  map.Reset();
  const int defaults[] = {10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 50};
  for (int row = 0; row < engine::kMidiCommandCount; ++row) EXPECT_EQ(map.GetController(row), defaults[row]) << row;
}

// Each bad value affects its own row only: the valid Play and Volume entries load although others
// in the section are rejected.
TEST(MidiCommandMapTest, SettingsRoundTripAndBadValuesKeepDefaults)
{
  platform::CIniDocument ini;
  ini.Parse("[MidiInCommand]\nMidiCommandPlay=64\nMidiCommandStop=300\nMidiCommandPause=-4\n"
            "MidiCommandRecord=abc\nMidiCommandVolume= 7\n");
  CMidiCommandMap map;
  map.Load(ini);
  EXPECT_EQ(map.GetController(0), 64);
  EXPECT_EQ(map.GetController(1), 11) << "above 255 keeps the default";
  EXPECT_EQ(map.GetController(2), 12) << "negative keeps the default";
  EXPECT_EQ(map.GetController(3), 13) << "not a number keeps the default";
  // The space in front of the 7 is tolerated.
  EXPECT_EQ(map.GetController(10), 7);
  EXPECT_EQ(map.GetController(12), 50) << "a missing key keeps the default";

  // Save writes rows that still hold their default too: ToggleWindow was absent from the loaded
  // text but is saved as 50.
  platform::CIniDocument saved;
  map.Save(saved);
  EXPECT_EQ(saved.GetString("MidiInCommand", "MidiCommandPlay"), "64");
  EXPECT_EQ(saved.GetString("MidiInCommand", "MidiCommandToggleWindow"), "50");
  // Starts from the defaults, so rows 0 and 10, changed to 64 and 7, show that the saved values
  // are really read.
  CMidiCommandMap reread;
  reread.Load(saved);
  for (int row = 0; row < engine::kMidiCommandCount; ++row)
    EXPECT_EQ(reread.GetController(row), map.GetController(row)) << CMidiCommandMap::GetName(row);
}

} // namespace
