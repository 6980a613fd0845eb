/*
 * Turns incoming Control Change messages into lists of actions. A constant table gives each row
 * its key name, default number, action and menu command, while the object holds just the current
 * numbers, indexed by the same row. Reset, SetController and Load change those numbers, and Map
 * compares them with each message. Relaxed atomics are enough because each number stands alone and
 * publishes no other data.
 */
#include "engine/MidiCommands.h"

#include <algorithm>

#include "platform/Ini.h"
#include "platform/Numbers.h"

namespace engine {

namespace {

// A row's index ties together kRows, m_Controllers and kDispatchOrder, so moving or inserting a
// row means renumbering the dispatch order too.
struct Row {
  const char* name;
  int controller;
  MidiAction action;
  int commandId;
};

// In the order of the table the settings and the dialog show.
constexpr Row kRows[kMidiCommandCount] = {
    {"MidiCommandPlay", 10, MidiAction::Play, 32771},
    {"MidiCommandStop", 11, MidiAction::Stop, 32773},
    {"MidiCommandPause", 12, MidiAction::Pause, 32775},
    {"MidiCommandRecord", 13, MidiAction::Record, 32820},
    {"MidiCommandRewind", 20, MidiAction::Rewind, 32776},
    {"MidiCommandForward", 21, MidiAction::Forward, 32777},
    {"MidiCommandBackToStart", 22, MidiAction::BackToStart, 33226},
    {"MidiCommandNextMarker", 30, MidiAction::NextMarker, 32951},
    {"MidiCommandPreviousMarker", 31, MidiAction::PreviousMarker, 32952},
    {"MidiCommandAddMarker", 32, MidiAction::AddMarker, 32824},
    {"MidiCommandVolume", 40, MidiAction::Volume, 0},
    {"MidiCommandPan", 41, MidiAction::Pan, 0},
    {"MidiCommandToggleWindow", 50, MidiAction::ToggleWindow, 0},
};

// The order in which matching rows act (rows of the table above).
constexpr int kDispatchOrder[kMidiCommandCount] = {0, 1, 2, 4, 5, 3, 7, 8, 6, 9, 12, 10, 11};

bool IsRow(int row) { return row >= 0 && row < kMidiCommandCount; }

} // namespace

void CMidiCommandMap::Reset()
{
  for (int row = 0; row < kMidiCommandCount; ++row)
    m_Controllers[static_cast<size_t>(row)].store(kRows[row].controller, std::memory_order_relaxed);
}

int CMidiCommandMap::GetController(int row) const
{
  return IsRow(row) ? m_Controllers[static_cast<size_t>(row)].load(std::memory_order_relaxed) : 0;
}

bool CMidiCommandMap::SetController(int row, int controller)
{
  if (!IsRow(row) || controller < 0 || controller > 255) return false;
  m_Controllers[static_cast<size_t>(row)].store(controller, std::memory_order_relaxed);
  return true;
}

const char* CMidiCommandMap::GetName(int row) { return IsRow(row) ? kRows[row].name : ""; }
// A row outside the table answers Pan, which is also a real action, so callers cannot detect a bad
// row from the result.
MidiAction CMidiCommandMap::GetAction(int row) { return IsRow(row) ? kRows[row].action : MidiAction::Pan; }
int CMidiCommandMap::GetDefault(int row) { return IsRow(row) ? kRows[row].controller : 0; }

void CMidiCommandMap::Load(const platform::CIniDocument& ini)
{
  for (int row = 0; row < kMidiCommandCount; ++row) {
    const auto text = ini.GetString(kMidiCommandSection, kRows[row].name);
    long long value = 0;
    // The range is checked on the long long, before narrowing, so a huge number cannot wrap into
    // 0..255. A text of "300" leaves the row as it was.
    if (text && platform::ParseInt(*text, value) && value >= 0 && value <= 255)
      m_Controllers[static_cast<size_t>(row)].store(static_cast<int>(value), std::memory_order_relaxed);
  }
}

void CMidiCommandMap::Save(platform::CIniDocument& ini) const
{
  for (int row = 0; row < kMidiCommandCount; ++row)
    ini.SetString(kMidiCommandSection, kRows[row].name, std::to_string(GetController(row)));
}

size_t CMidiCommandMap::Map(uint8_t status, uint8_t data1, uint8_t data2,
                            std::array<MidiDispatch, kMidiCommandCount>& out) const
{
  // The low four bits are the channel and are ignored: 0xB0 and 0xB3 both pass, 0x90 does not.
  if ((status & 0xF0) != 0xB0) return 0;
  size_t count = 0;
  // kDispatchOrder names each row exactly once, so count cannot exceed the size of out. If Record
  // and Rewind share a number, Rewind (row 4) comes before Record (row 3).
  for (const int row : kDispatchOrder) {
    if (m_Controllers[static_cast<size_t>(row)].load(std::memory_order_relaxed) != data1) continue;
    // A data byte is 7 bits; a source that sends a larger one (JACK passes
    // raw bytes) gets full gain, never more.
    const int value = std::min<int>(data2, 127);
    // For volume, a data byte of 127 gives 1.0 and 64 gives about 0.504; the other actions carry
    // 0. Entries of out past the returned count are left untouched.
    out[count++] = {kRows[row].action, kRows[row].commandId,
                    kRows[row].action == MidiAction::Volume ? static_cast<float>(value / 127.0) : 0.0f};
  }
  return count;
}

} // namespace engine
