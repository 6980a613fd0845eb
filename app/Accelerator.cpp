/*
 * Carries keys between an accelerator table and the shortcut file by way of one list of commands.
 * On reading, all keys of the file are first put into the table and only then checked for
 * collisions, with the former entries kept aside so that they can be put back. On writing, the
 * table's entries are set in the loaded document, which is then saved. Both ways use the first
 * entry of a command, so a second shortcut for it is neither patched nor stored.
 */
#include "app/Accelerator.h"

#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "res/CommandIds.h"

namespace {

// The names are also the section names in the file: after a rename, keys stored under the old name
// are no longer found. The order decides who yields in a collision, as ApplyKeys patches from the
// top and undoes from the end: if Copy and Paste are given the same key, Paste goes back first.
constexpr CShortcutCommand kCommands[] = {
    {"Select channel 00", ID_CHANNEL_TOGGLE_FIRST},
    {"Select channel 01", ID_CHANNEL_TOGGLE_FIRST + 1},
    {"Select channel 02", ID_CHANNEL_TOGGLE_FIRST + 2},
    {"Select channel 03", ID_CHANNEL_TOGGLE_FIRST + 3},
    {"Open", ID_FILE_OPEN},
    {"Save", ID_FILE_SAVE},
    {"Export Mp3", ID_EXPORT_MP3},
    {"New", ID_FILE_NEW},
    {"Copy", ID_EDIT_COPY},
    {"Cut", ID_EDIT_CUT},
    {"Suppr", ID_EDIT_DELETE},
    {"Paste", ID_EDIT_PASTE},
    {"Paste from clipboard", ID_EDIT_PASTE_CLIPBOARD_NEW},
    {"Trim crop", ID_EDIT_TRIM_CROP},
    {"Undo", ID_EDIT_UNDO},
    {"Select all", ID_SELECT_ALL},
    {"Unselect all", ID_SELECT_NONE},
    {"Select to home", ID_SELECT_TO_HOME},
    {"Select to end", ID_SELECT_TO_END},
    {"Decrement selection", ID_SELECT_EXTEND_LEFT},
    {"Increment selection", ID_SELECT_EXTEND_RIGHT},
    {"Divide selection", ID_SELECT_DIVIDE},
    {"Mult selection", ID_SELECT_MULT},
    {"Input oscilloscope", ID_TOOLS_INPUT_OSCILLOSCOPE},
    {"Output oscilloscope", ID_TOOLS_OUTPUT_OSCILLOSCOPE},
    {"Spectrum analysis", ID_TOOLS_SPECTRUM},
    {"3D Spectrum analysis", ID_TOOLS_3D_SPECTRUM},
    {"Sonogram", ID_TOOLS_SONOGRAM},
    {"History", ID_HISTORY},
    {"Batch processor", ID_TOOLS_BATCH_PROCESSOR},
    {"Statistics", ID_TOOLS_STATISTICS},
    {"Create marker", ID_MARKER_CREATE},
    {"Next marker", ID_MARKER_NEXT},
    {"Previous marker", ID_MARKER_PREVIOUS},
    {"Play stop", ID_TRANSPORT_PLAY_STOP},
    {"Left", ID_NAV_LEFT},
    {"Right", ID_NAV_RIGHT},
    {"Go to end", ID_NAV_END},
    {"Go home", ID_NAV_HOME},
    {"Page down", ID_NAV_PAGE_DOWN},
    {"Page up", ID_NAV_PAGE_UP},
    {"Zoom time in", ID_ZOOM_IN},
    {"Zoom time out", ID_ZOOM_OUT},
    {"Zoom amplitude minus", ID_ZOOM_AMP_OUT},
    {"Zoom amplitude plus", ID_ZOOM_AMP_IN},
    {"Zoom in at mouse", ID_ZOOM_IN_AT_MOUSE},
    {"Zoom out at mouse", ID_ZOOM_OUT_AT_MOUSE},
    {"Fade in (linear)", ID_PROCESS_FADE_IN},
    {"Fade out (linear)", ID_PROCESS_FADE_OUT},
};
// A row added or removed without a change to kCommandCount stops the build here.
static_assert(sizeof kCommands / sizeof kCommands[0] == CAccelerator::kCommandCount);

constexpr uint8_t kKeyFlags = res::FVIRTKEY | res::FSHIFT | res::FCONTROL | res::FALT;

// Masks both flag bytes first, so a bit outside kKeyFlags cannot make two equal key presses look
// different.
bool SameKey(const res::ACCEL& a, const res::ACCEL& b)
{
  return a.key == b.key && (a.fVirt & kKeyFlags) == (b.fVirt & kKeyFlags);
}

// Looks through the whole table, entries that were not patched included. The entry itself is
// skipped, as it would match.
bool Collides(const std::vector<res::ACCEL>& table, size_t index)
{
  for (size_t j = 0; j < table.size(); ++j)
    if (j != index && SameKey(table[j], table[index]))
      return true;
  return false;
}

// An odd integer is true, as the file's booleans were always read.
bool FileBool(const platform::CIniDocument& file, std::string_view section, std::string_view key)
{
  const std::optional<std::string> text = file.GetString(section, key);
  return text && platform::ToInt(*text) % 2 == 1;
}

} // namespace

std::span<const CShortcutCommand> CAccelerator::Commands()
{
  return kCommands;
}

int CAccelerator::FindCommand(unsigned id, const res::ACCEL* entries, int count)
{
  for (int i = 0; i < count; ++i)
    if (entries[i].cmd == id)
      return i;
  return -1;
}

// Compares each pair once, since j starts after i. A table of no or one entry has no pair and
// gives false.
bool CAccelerator::HasDuplicates(const res::ACCEL* entries, int count)
{
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (SameKey(entries[i], entries[j]))
        return true;
  return false;
}

// The compiler cannot notice swapped bool arguments: callers must keep the order Alt, Control,
// Shift.
uint8_t CAccelerator::MakeFlags(bool alt, bool control, bool shift, bool virtualKey)
{
  uint8_t flags = 0;
  if (alt)
    flags |= res::FALT;
  if (shift)
    flags |= res::FSHIFT;
  if (control)
    flags |= res::FCONTROL;
  if (virtualKey)
    flags |= res::FVIRTKEY;
  return flags;
}

CAccelerator::CApplyResult CAccelerator::ApplyKeyFile(const std::string& path, std::vector<res::ACCEL>& table,
                                                      const IsKeyCode& isKeyCode)
{
  // For a file that is not loaded the result keeps bFileRead false, which tells this case from a
  // file that was read but changed nothing.
  platform::CIniDocument file;
  if (file.Load(path) != platform::CIniDocument::LoadResult::Loaded)
    return {};
  return ApplyKeys(file, table, isKeyCode);
}

// isKeyCode must hold a function: calling an empty std::function throws. The table keeps its size
// throughout, so the indices in patched stay valid.
CAccelerator::CApplyResult CAccelerator::ApplyKeys(const platform::CIniDocument& file, std::vector<res::ACCEL>& table,
                                                   const IsKeyCode& isKeyCode)
{
  CApplyResult result;
  result.bFileRead = true;

  struct CPatched {
    size_t nIndex;
    res::ACCEL original;
  };
  std::vector<CPatched> patched;
  const int count = static_cast<int>(table.size());
  for (const CShortcutCommand& command : kCommands) {
    const std::optional<std::string> keyText = file.GetString(command.pszName, "Key");
    // Without a key the flags are not looked at: a section with nothing but "Alt" changes nothing.
    if (!keyText || keyText->empty())
      continue;
    const int key = platform::ToInt(*keyText);
    if (key == -1 || !isKeyCode(key))
      continue;
    const int index = FindCommand(command.nCommand, table.data(), count);
    if (index < 0)
      continue;
    res::ACCEL& entry = table[static_cast<size_t>(index)];
    // The copy has to be taken before the two assignments below overwrite the entry.
    patched.push_back({static_cast<size_t>(index), entry});
    // isKeyCode has seen the full integer, before this narrowing; 65601, for one, would turn into
    // 65 here.
    entry.key = static_cast<uint16_t>(key);
    // The flags are replaced, not merged: a modifier missing from the file is off, and other bits
    // of the old fVirt are gone.
    entry.fVirt = MakeFlags(FileBool(file, command.pszName, "Alt"), FileBool(file, command.pszName, "Control"),
                            FileBool(file, command.pszName, "Shift"), true);
  }

  // Undo patched entries, the last first, while any of them collides. An
  // undone entry may free the key another patched entry collided on, so
  // the search starts again after each one.
  for (bool again = true; again;) {
    // Say A was moved to the key of an unpatched C, and B, patched later, to A's old key. The
    // first search passes over B and undoes A; A is now back on its old key, so the second search
    // undoes B as well, and nDropped is 2. Each further round has removed one patched entry, so
    // the loop ends.
    again = false;
    for (auto it = patched.rbegin(); it != patched.rend(); ++it) {
      if (!Collides(table, it->nIndex))
        continue;
      table[it->nIndex] = it->original;
      // base() of a reverse iterator points one past its element, hence the step with next. The
      // erase makes it unusable, so the inner loop has to be left.
      patched.erase(std::next(it).base());
      ++result.nDropped;
      again = true;
      break;
    }
  }
  return result;
}

bool CAccelerator::StoreKeyFile(const std::string& path, const std::vector<res::ACCEL>& table)
{
  platform::CIniDocument file;
  // Stops before the save, so a file that failed to load is not overwritten.
  if (file.Load(path) == platform::CIniDocument::LoadResult::Failed)
    return false;
  const int count = static_cast<int>(table.size());
  for (const CShortcutCommand& command : kCommands) {
    const int index = FindCommand(command.nCommand, table.data(), count);
    // The section of a command without an entry stays as it was loaded.
    if (index < 0)
      continue;
    const res::ACCEL& entry = table[static_cast<size_t>(index)];
    // The key is written in decimal, whatever its origin, and the flags as "1" or "0", which
    // FileBool reads back as true and false.
    file.SetString(command.pszName, "Key", platform::FormatC("%d", entry.key));
    file.SetString(command.pszName, "Alt", (entry.fVirt & res::FALT) ? "1" : "0");
    file.SetString(command.pszName, "Shift", (entry.fVirt & res::FSHIFT) ? "1" : "0");
    file.SetString(command.pszName, "Control", (entry.fVirt & res::FCONTROL) ? "1" : "0");
  }
  return file.Save(path);
}
