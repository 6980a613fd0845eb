#pragma once

// The MIDI unity note of a sound's loops as the loop properties dialog
// shows and reads it: note names and the note's hexadecimal text.
//
// Thread: any.

#include <string>
#include <string_view>

namespace loopnote {

constexpr int kNamedNotes = 128;
// Values the "smpl" chunk's unity note may take from the dialog: 0..255.
constexpr int kMaxNote = 255;

// The pitch class ("C ", "C#", ... "B ") and the octave note / 12 - 1:
// 60 is "C 4", 0 is "C -1", 127 is "G 9". Empty outside 0..127.
std::string NoteName(int note);
// The note as the edit shows it: two upper-case hexadecimal digits at least.
std::string HexText(int note);
// The edit's text read as the C library reads a hexadecimal number
// (leading blanks, a sign, an optional 0x; no digits reads 0), limited to
// the int range.
long long ParseHex(std::string_view text);

} // namespace loopnote
