// libFuzzer target: MIDI messages as a source may send them, of any
// length (a length byte, then that many bytes, over and over), through the
// input's reading of a message and the remote-control table, with the
// table's controller numbers taken from the input's first bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "engine/MidiCommands.h"
#include "platform/MidiIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  engine::CMidiCommandMap map;
  size_t at = 0;
  for (int row = 0; row < engine::kMidiCommandCount && at + 1 < size; ++row, at += 2) {
    const int controller = static_cast<int8_t>(data[at]) * 4 + data[at + 1] % 4;
    const bool taken = map.SetController(row, controller);
    if (taken != (controller >= 0 && controller <= 255) || map.GetController(row) < 0 ||
        map.GetController(row) > 255)
      std::abort();
  }
  std::array<engine::MidiDispatch, engine::kMidiCommandCount> out{};
  while (at < size) {
    const size_t wanted = data[at] % 8u;
    ++at;
    const size_t length = std::min(wanted, size - at);
    platform::MidiMessage message{};
    const bool read = platform::MidiMessageFromBytes(data + at, length, message);
    if (read != (length > 0))
      std::abort();
    if (read) {
      const size_t n = map.Map(message.status, message.data1, message.data2, out);
      if (n > out.size() || ((message.status & 0xF0) != 0xB0 && n != 0))
        std::abort();
      for (size_t i = 0; i < n; ++i)
        if (out[i].fValue < 0.0f || out[i].fValue > 1.0f)
          std::abort();
    }
    at += length;
  }
  return 0;
}
