/*
 * Converts a note number to a readable name and to hexadecimal text, and reads such text back as a
 * number, keeping no state.
 */
#include "document/LoopNote.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/Numbers.h"

namespace loopnote {

std::string NoteName(int note)
{
  static constexpr const char* kPitchClasses[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                    "F#", "G ", "G#", "A ", "A#", "B "};
  if (note < 0 || note >= kNamedNotes)
    return {};
  // For 61 the remainder is 1 and the quotient 5, which gives "C#4".
  return std::string(kPitchClasses[note % 12]) + platform::FormatC("%d", note / 12 - 1);
}

std::string HexText(int note)
{
  return platform::FormatC("%2.2X", static_cast<unsigned>(note));
}

long long ParseHex(std::string_view text)
{
  const std::string copy(text);
  // strtoll leaves errno alone on success, so an old ERANGE would turn a valid "3C" into INT_MAX.
  errno = 0;
  const long long value = std::strtoll(copy.c_str(), nullptr, 16);
  if (value > INT_MAX || (errno == ERANGE && value > 0))
    return INT_MAX;
  if (value < INT_MIN || (errno == ERANGE && value < 0))
    return INT_MIN;
  return value;
}

} // namespace loopnote
