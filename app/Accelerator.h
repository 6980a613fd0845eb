#pragma once

// CAccelerator: the 49 commands whose keys the user may change, and the
// shortcut file quorvane.keys that keeps the changes. One section per
// command, named by the command's name, with "Key" (a virtual-key code; -1
// or missing: not customised), "Alt", "Shift" and "Control" (odd integers
// are true). A stateless helper made on the stack.
//
// The frame's table is a value (CFrameWnd::SetAccelerators replaces it
// whole), so there is no old table to destroy first.
//
// The table work and the file are plain C++ (Accelerator.cpp); LoadKeys and
// EditShortcuts, which touch the main frame and run the dialog, are the Qt
// side's (KeyboardShortcutsDlg.cpp).
//
// Thread: UI only.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "res/Accelerators.h"

class CFrameWnd;
namespace platform {
class CIniDocument;
}

struct CShortcutCommand {
  const char* pszName;
  unsigned nCommand;
};

class CAccelerator {
public:
  static constexpr int kCommandCount = 49;
  // The key-code test of the file's "Key" values: true for a code that
  // names a key the program knows.
  using IsKeyCode = std::function<bool(int)>;

  struct CApplyResult {
    bool bFileRead = false;
    // Entries of the file that collided in the patched table and were
    // dropped (their commands keep the table's key).
    int nDropped = 0;
  };

  // The 49 commands in the dialog's and the file's order.
  static std::span<const CShortcutCommand> Commands();

  // Index of the first entry of the command, -1 when none.
  static int FindCommand(unsigned id, const res::ACCEL* entries, int count);
  // True when two entries have the same key and the same Shift, Control,
  // Alt and virtual-key flags (the no-menu-highlight flag is no part of a
  // key: an entry with it and one without fire for the same press).
  static bool HasDuplicates(const res::ACCEL* entries, int count);
  static uint8_t MakeFlags(bool alt, bool control, bool shift, bool virtualKey);

  // Patches the table from the shortcut file: each customised command's
  // first entry takes the file's key and flags. A "Key" that is neither -1
  // nor a key code keeps the entry; entries that collide are dropped, the
  // last patched first, until no two entries collide. Nothing happens when
  // the file cannot be read.
  static CApplyResult ApplyKeyFile(const std::string& path, std::vector<res::ACCEL>& table,
                                   const IsKeyCode& isKeyCode);
  // The same from a file already read.
  static CApplyResult ApplyKeys(const platform::CIniDocument& file, std::vector<res::ACCEL>& table,
                                const IsKeyCode& isKeyCode);
  // Writes the section of every command that has an entry in the table, in
  // one load and save of the file; false when the file could not be
  // written (it is then unchanged).
  static bool StoreKeyFile(const std::string& path, const std::vector<res::ACCEL>& table);

  // The frame's table patched from quorvane.keys (start-up); a collision
  // is reported once with "Double entry for shortcuts".
  void LoadKeys(CFrameWnd& frame);
  // Options > Keyboard shortcuts: the dialog on a copy of the frame's
  // table; on OK the copy becomes the frame's table and is stored.
  void EditShortcuts(CFrameWnd& frame);
};
