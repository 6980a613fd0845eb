#pragma once

// CVstRackChain: the rack's chain without its window. 256 chain positions,
// each naming a host slot or -1; per host slot a mute flag and the program
// last chosen in the rack. The render routine, the offline apply and the
// batch processor ask GetActivePlugin which slot runs at each position;
// the rack window edits the chain through the other operations and turns
// their results into its messages (the texts are here).
//
// A chain file (".sor") is this object's two tables at offsets 0 and 1024,
// 256 zero bytes, then the host's plug-in records from 2304
// (CVstHost::WriteChain).
//
// Threads: the chain and the mutes are atomics, so the audio thread reads
// them without a lock while the UI thread edits them; everything else is
// UI only.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vst/VstHost.h"

// The rack's texts.
namespace vstrack {
inline constexpr const char* kUnableToOpen = "Unable to open file";
inline constexpr const char* kErrorExtraction = "Error during extraction";
inline constexpr const char* kRackEmpty = "VST Rack empty, insert VST effect first";
inline constexpr const char* kChainFilter = "VST Chain (*.sor)";
inline constexpr const char* kChainExtension = ".sor";
// Asked before a chain file loads a library that is neither in the plug-in
// list nor under the plug-in folder; %s is the library's path.
inline constexpr const char* kUnknownLibraryQuestion =
    "The chain loads a plug-in that is not in the VST list:\n%s\nLoad it?";
} // namespace vstrack

class CVstRackChain {
public:
  static constexpr int kPositions = 256;
  static constexpr long kHostRecordsOffset = 2304;

  enum ChainResult : int {
    kChainOk = 0,
    kChainCannotOpen = -1, // "Unable to open file"
    kChainDamaged = -2,    // "Error during extraction", nothing changed
    kChainIncomplete = -3, // "Error during extraction", what was read is kept
  };

  CVstRackChain();

  // Thread: audio (no locks, no allocation, no Qt). The slot at the
  // position, or -1 when it is outside 0..255, empty or muted.
  int GetActivePlugin(int position) const
  {
    if (position < 0 || position >= kPositions)
      return -1;
    const int slot = m_Chain[static_cast<size_t>(position)].load(std::memory_order_relaxed);
    if (slot < 0 || slot >= CVstHost::kSlotCount ||
        m_Muted[static_cast<size_t>(slot)].load(std::memory_order_relaxed))
      return -1;
    return slot;
  }
  // Thread: any. One past the last position that names a slot (muted or
  // not); every position from here on is empty, so a walk over the chain
  // stops here. A position set by the UI thread shows up in the walk no
  // later than the next block.
  int GetChainEnd() const { return m_nEnd.load(std::memory_order_acquire); }
  // True when any position is active; else the rack shows kRackEmpty.
  // Thread: audio or UI (no locks, no allocation).
  bool CheckChain() const
  {
    const int end = GetChainEnd();
    for (int position = 0; position < end; ++position) {
      if (GetActivePlugin(position) >= 0)
        return true;
    }
    return false;
  }

  int GetChainSlot(int position) const;
  void SetChainSlot(int position, int slot);
  bool IsMuted(int slot) const;
  void SetMuted(int slot, bool muted);
  int GetProgram(int slot) const;
  void SetProgram(int slot, int program);

  // "M", "S" and "R": mute one slot, mute every slot in the chain but the
  // position's, clear every mute.
  void ToggleMute(int position);
  void Solo(int position);
  void ClearMutes();
  // "Up" and "Dn": swap with the neighbour; false at the ends.
  bool MoveUp(int position);
  bool MoveDown(int position);

  // Unloads every plug-in and empties every position, mute and program.
  // The window closes its editors first.
  void Reset(CVstHost& host);

  // "Save chain": the whole file through a temporary file and rename.
  int SaveChain(const std::string& path, CVstHost& host) const;
  // "Load chain": checks the tables before anything changes, then resets
  // the rack and host and reads the plug-ins; approve decides on each
  // library path (see IsTrustedPluginPath).
  int LoadChain(const std::string& path, CVstHost& host, const CVstHost::PathApprover& approve);
  // The same from an open stream (a whole chain file from its start).
  int LoadChainStream(FILE* file, CVstHost& host, const CVstHost::PathApprover& approve);
  static const char* ChainMessage(int result);

  // The "Name" column of a chain row: "-----" for no plug-in, else
  // "%s   (%s)" with the effect and file names (the file name alone
  // without an effect name), " (muted)" appended for a muted slot.
  std::string RowName(int position, const CVstHost& host) const;
  // The "Position" column: "%3.3d".
  static std::string RowPosition(int position);

private:
  // Thread: UI only. Recomputes m_nEnd after a position changed.
  void UpdateEnd();

  std::array<std::atomic<int32_t>, kPositions> m_Chain;
  // Written after the positions it covers (release), so a reader that
  // sees a new end also sees the slot that made it.
  std::atomic<int32_t> m_nEnd{0};
  std::array<std::atomic<bool>, CVstHost::kSlotCount> m_Muted;
  std::array<int32_t, CVstHost::kSlotCount> m_Program;
};

// True when a library may be loaded from a chain file without asking: it
// is in the plug-in list, or it lies under the plug-in folder (VSTPathOpen).
bool IsTrustedPluginPath(const std::string& path, const std::string& listFile,
                         const std::string& pluginFolder);
// The folder plug-in file dialogs start in: VSTPathOpen, unless it is
// missing, the old default "c:\" or not a folder; then /usr/lib/vst,
// /usr/lib/lxvst or the home folder, the first that exists.
std::string PluginDialogFolder(const std::string& vstPathOpen);
