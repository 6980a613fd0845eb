#pragma once

// Keys as the accelerator tables and the shortcut file name them: a
// virtual-key code and the Shift, Control and Alt flags of res::ACCEL.
// Letters and digits are their upper-case characters; the other codes
// follow res/Accelerators.h.
//
// Thread: any.

#include <Qt>
#include <cstdint>
#include <span>
#include <string>

#include "res/Accelerators.h"

class QKeyEvent;

// 0 for a key that has no virtual-key code (a lone modifier, say).
uint16_t QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
// Qt::Key_unknown when the code has no Qt key.
int VirtualKeyToQtKey(uint16_t virtualKey);
// FSHIFT, FCONTROL and FALT of the modifiers, with FVIRTKEY.
uint8_t ModifierFlags(Qt::KeyboardModifiers modifiers);

// The key of a key press; false when it has none.
bool KeyEventToAccel(const QKeyEvent& event, uint8_t& flags, uint16_t& virtualKey);

// The key as menus show it after a tab: "Ctrl+Shift+V", "Alt+H", "Del",
// "Up", "F5".
std::string AccelKeyText(uint8_t flags, uint16_t virtualKey);

// The command of the first virtual-key entry whose key and Shift, Control
// and Alt flags equal the press, or 0.
unsigned FindAccelerator(std::span<const res::ACCEL> table, uint8_t flags, uint16_t virtualKey);
