#pragma once

// The remote-control table: which MIDI controller number drives which
// command. A Control Change on any channel whose controller number matches
// a row acts; every matching row acts, in a fixed order, so two rows on
// the same number both run. The controller numbers are settings (section
// "MidiInCommand", one key per row named as the row); numbers outside
// 0..255 in the file keep the defaults.
//
// Thread: Map runs on the MIDI thread and only reads the table; the table
// is changed on the UI thread (after the configuration dialog has closed,
// while inputs may be open: each number is an atomic).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class CIniDocument;
}

namespace engine {

enum class MidiAction {
  Play,
  Stop,
  Pause,
  Record,
  Rewind,
  Forward,
  BackToStart,
  NextMarker,
  PreviousMarker,
  AddMarker,
  Volume,
  Pan,
  ToggleWindow,
};

constexpr int kMidiCommandCount = 13;
constexpr std::string_view kMidiCommandSection = "MidiInCommand";

struct MidiDispatch {
  MidiAction action;
  int nCommandId; // the menu command to post; 0 for volume, pan and next window
  float fValue;   // volume: data2 / 127
};

class CMidiCommandMap {
public:
  CMidiCommandMap() { Reset(); }

  // The default numbers 10, 11, 12, 13, 20, 21, 22, 30, 31, 32, 40, 41, 50.
  void Reset();
  int GetController(int row) const;
  // False (nothing changed) outside the rows or outside 0..255.
  bool SetController(int row, int controller);
  static const char* GetName(int row);
  static MidiAction GetAction(int row);
  static int GetDefault(int row);

  // Reads every row's number from ini; a missing key, a text that is not
  // a number, or a number outside 0..255 keeps the row's current number.
  void Load(const platform::CIniDocument& ini);
  void Save(platform::CIniDocument& ini) const;

  // The actions of one message, in dispatch order, into out; the count.
  // Anything but a Control Change (status & 0xF0 == 0xB0) gives none.
  size_t Map(uint8_t status, uint8_t data1, uint8_t data2, std::array<MidiDispatch, kMidiCommandCount>& out) const;

private:
  std::array<std::atomic<int>, kMidiCommandCount> m_Controllers{};
};

} // namespace engine
