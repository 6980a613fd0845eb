/*
 * Translates between Qt key codes and the virtual-key codes of the accelerator tables, and matches
 * and names key combinations. A key press goes through KeyEventToAccel, which yields a code and
 * modifier flags, and FindAccelerator looks that pair up. AccelKeyText goes the other way to
 * produce menu text. The functions share only constant tables and keep no state between calls.
 */
#include "framework/KeyMap.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Lookups in both directions take the first matching row, so row order matters where codes repeat:
// VK_RETURN maps back to Key_Return, not Key_Enter, and VK_MEDIA_PLAY_PAUSE to the toggle key.
struct CKeyPair {
  int qtKey;
  uint16_t virtualKey;
};

// Keys other than letters, digits and function keys.
constexpr CKeyPair kKeys[] = {
    {Qt::Key_Backspace, res::VK_BACK},
    {Qt::Key_Tab, res::VK_TAB},
    {Qt::Key_Return, res::VK_RETURN},
    {Qt::Key_Enter, res::VK_RETURN},
    {Qt::Key_Escape, res::VK_ESCAPE},
    {Qt::Key_Space, res::VK_SPACE},
    {Qt::Key_PageUp, res::VK_PRIOR},
    {Qt::Key_PageDown, res::VK_NEXT},
    {Qt::Key_End, res::VK_END},
    {Qt::Key_Home, res::VK_HOME},
    {Qt::Key_Left, res::VK_LEFT},
    {Qt::Key_Up, res::VK_UP},
    {Qt::Key_Right, res::VK_RIGHT},
    {Qt::Key_Down, res::VK_DOWN},
    {Qt::Key_Insert, res::VK_INSERT},
    {Qt::Key_Delete, res::VK_DELETE},
    {Qt::Key_MediaNext, res::VK_MEDIA_NEXT_TRACK},
    {Qt::Key_MediaPrevious, res::VK_MEDIA_PREV_TRACK},
    {Qt::Key_MediaStop, res::VK_MEDIA_STOP},
    {Qt::Key_MediaTogglePlayPause, res::VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaPlay, res::VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
};

// Shifted digits of the common layout come back to their digit key.
constexpr struct {
  int qtKey;
  // The character code doubles as the virtual-key code, so '1' is returned as 0x31.
  char digit;
} kShiftedDigits[] = {
    {Qt::Key_Exclam, '1'},    {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

} // namespace

// Keypad digits and main digits share Qt codes and differ only in the keypad modifier: Key_5 gives
// '5' on the main block and VK_NUMPAD0 + 5 on the keypad.
uint16_t QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return keypad ? static_cast<uint16_t>(res::VK_NUMPAD0 + (qtKey - Qt::Key_0))
                  : static_cast<uint16_t>(qtKey);
  // Has to run before the tables below: a keypad asterisk is VK_MULTIPLY, but without the keypad
  // modifier Key_Asterisk is taken for a shifted 8.
  if (keypad) {
    switch (qtKey) {
    case Qt::Key_Asterisk:
      return res::VK_MULTIPLY;
    case Qt::Key_Plus:
      return res::VK_ADD;
    case Qt::Key_Minus:
      return res::VK_SUBTRACT;
    case Qt::Key_Period:
      return res::VK_DECIMAL;
    case Qt::Key_Slash:
      return res::VK_DIVIDE;
    default:
      // Other keypad keys, such as Enter or the arrows, share the general rows below.
      break;
    }
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
    return static_cast<uint16_t>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return static_cast<uint16_t>(res::VK_F1 + (qtKey - Qt::Key_F1));
  // Qt reports Shift+Tab as Backtab; KeyEventToAccel adds the Shift flag to match.
  if (qtKey == Qt::Key_Backtab)
    return res::VK_TAB;
  // Plus counts as the shifted Equal key, so both give the same code.
  if (qtKey == Qt::Key_Plus)
    return 0xBB;
  for (const auto& shifted : kShiftedDigits)
    if (shifted.qtKey == qtKey)
      return static_cast<uint16_t>(shifted.digit);
  for (const CKeyPair& pair : kKeys)
    if (pair.qtKey == qtKey)
      return pair.virtualKey;
  return 0;
}

// Not an exact inverse: keypad digits come back as plain digits, so VK_NUMPAD0 + 5 gives Key_5,
// and the keypad operators, which have no row in the table, give Key_unknown.
int VirtualKeyToQtKey(uint16_t virtualKey)
{
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
    return virtualKey;
  if (virtualKey >= res::VK_F1 && virtualKey < res::VK_F1 + 24)
    return Qt::Key_F1 + (virtualKey - res::VK_F1);
  if (virtualKey >= res::VK_NUMPAD0 && virtualKey <= res::VK_NUMPAD0 + 9)
    return Qt::Key_0 + (virtualKey - res::VK_NUMPAD0);
  for (const CKeyPair& pair : kKeys)
    if (pair.virtualKey == virtualKey)
      return pair.qtKey;
  return Qt::Key_unknown;
}

uint8_t ModifierFlags(Qt::KeyboardModifiers modifiers)
{
  uint8_t flags = res::FVIRTKEY;
  if (modifiers.testFlag(Qt::ShiftModifier))
    flags |= res::FSHIFT;
  if (modifiers.testFlag(Qt::ControlModifier))
    flags |= res::FCONTROL;
  if (modifiers.testFlag(Qt::AltModifier))
    flags |= res::FALT;
  return flags;
}

// On failure virtualKey is 0 and flags is left unchanged, so callers must test the result before
// using either.
bool KeyEventToAccel(const QKeyEvent& event, uint8_t& flags, uint16_t& virtualKey)
{
  virtualKey = QtKeyToVirtualKey(event.key(), event.modifiers());
  if (virtualKey == 0)
    return false;
  flags = ModifierFlags(event.modifiers());
  if (event.key() == Qt::Key_Backtab)
    flags |= res::FSHIFT;
  return true;
}

unsigned FindAccelerator(std::span<const res::ACCEL> table, uint8_t flags, uint16_t virtualKey)
{
  // Modifiers must match exactly: Ctrl+Shift+V does not trigger an entry for Ctrl+V. Entries
  // without FVIRTKEY are passed over, and among duplicates the first wins.
  constexpr uint8_t kModifiers = res::FSHIFT | res::FCONTROL | res::FALT;
  for (const res::ACCEL& entry : table)
    if ((entry.fVirt & res::FVIRTKEY) && entry.key == virtualKey &&
        (entry.fVirt & kModifiers) == (flags & kModifiers))
      return entry.cmd;
  return 0;
}

// Modifiers are written in the fixed order Ctrl, Alt, Shift, whatever the order of the flag bits,
// so Control and Shift with 'V' give "Ctrl+Shift+V".
std::string AccelKeyText(uint8_t flags, uint16_t virtualKey)
{
  std::string text;
  if (flags & res::FCONTROL)
    text += "Ctrl+";
  if (flags & res::FALT)
    text += "Alt+";
  if (flags & res::FSHIFT)
    text += "Shift+";
  // These short names are fixed here and do not depend on how Qt spells the keys.
  switch (virtualKey) {
  case res::VK_DELETE:
    return text + "Del";
  case res::VK_INSERT:
    return text + "Ins";
  case res::VK_PRIOR:
    return text + "PgUp";
  case res::VK_NEXT:
    return text + "PgDn";
  case res::VK_ESCAPE:
    return text + "Esc";
  default:
    break;
  }
  const int qtKey = VirtualKeyToQtKey(virtualKey);
  // A code without a Qt key is still shown, as its decimal number after the modifiers.
  if (qtKey == Qt::Key_unknown)
    return text + std::to_string(virtualKey);
  return text + QKeySequence(qtKey).toString(QKeySequence::PortableText).toStdString();
}
