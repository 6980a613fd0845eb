/*
 * Keeps the order, mutes and programs of the rack, saves and loads them as a chain file, and
 * decides which library paths may load without a question. Edits store a position first and then
 * the end through UpdateEnd, so a walk that reads the end first, as CheckChain does, also sees the
 * slot. Loading checks the tables and the host's header, empties the rack, lets the host fill its
 * slots and sets the positions last. The free functions at the end work on paths and touch no
 * chain.
 */
#include "vst/RackChain.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Endian.h"
#include "platform/SafeFile.h"
#include "vst/VstListFile.h"

namespace {

bool ReadTable(FILE* file, int32_t (&table)[CVstRackChain::kPositions])
{
  for (auto& value : table) {
    if (!platform::ReadLE(file, value))
      return false;
  }
  return true;
}

std::string RealPath(const std::string& path)
{
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved))
    return {};
  return resolved;
}

bool IsFolder(const std::string& path)
{
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CVstRackChain::CVstRackChain()
{
  // 0 would name slot 0, so an empty position has to be stored explicitly.
  for (auto& position : m_Chain)
    position.store(-1);
  for (auto& muted : m_Muted)
    muted.store(false);
  m_Program.fill(-1);
}

int CVstRackChain::GetChainSlot(int position) const
{
  if (position < 0 || position >= kPositions)
    return -1;
  return m_Chain[static_cast<size_t>(position)].load();
}

void CVstRackChain::SetChainSlot(int position, int slot)
{
  if (position < 0 || position >= kPositions)
    return;
  m_Chain[static_cast<size_t>(position)].store(slot >= 0 && slot < CVstHost::kSlotCount ? slot : -1);
  UpdateEnd();
}

// Walks back from the last position over the empty ones: with slots at 0 and 3 only, the end is 4,
// and the gap at 1 and 2 stays inside the walk.
void CVstRackChain::UpdateEnd()
{
  int end = kPositions;
  while (end > 0 && m_Chain[static_cast<size_t>(end - 1)].load(std::memory_order_relaxed) < 0)
    --end;
  m_nEnd.store(end, std::memory_order_release);
}

bool CVstRackChain::IsMuted(int slot) const
{
  return slot >= 0 && slot < CVstHost::kSlotCount && m_Muted[static_cast<size_t>(slot)].load();
}

void CVstRackChain::SetMuted(int slot, bool muted)
{
  if (slot >= 0 && slot < CVstHost::kSlotCount)
    m_Muted[static_cast<size_t>(slot)].store(muted);
}

int CVstRackChain::GetProgram(int slot) const
{
  return slot >= 0 && slot < CVstHost::kSlotCount ? m_Program[static_cast<size_t>(slot)] : -1;
}

void CVstRackChain::SetProgram(int slot, int program)
{
  if (slot >= 0 && slot < CVstHost::kSlotCount)
    m_Program[static_cast<size_t>(slot)] = program;
}

// The flag belongs to the slot, so every position naming it is muted together. An empty position
// gives slot -1, which both mute calls ignore.
void CVstRackChain::ToggleMute(int position)
{
  const int slot = GetChainSlot(position);
  SetMuted(slot, !IsMuted(slot));
}

// Compares slots, not positions, so a second position with the chosen slot stays unmuted too.
// Slots outside the chain keep their flags; an empty position mutes every slot in the chain.
void CVstRackChain::Solo(int position)
{
  const int chosen = GetChainSlot(position);
  for (int p = 0; p < kPositions; ++p) {
    const int slot = GetChainSlot(p);
    if (slot >= 0)
      SetMuted(slot, slot != chosen);
  }
}

void CVstRackChain::ClearMutes()
{
  for (auto& muted : m_Muted)
    muted.store(false);
}

bool CVstRackChain::MoveUp(int position)
{
  if (position <= 0 || position >= kPositions)
    return false;
  const int a = GetChainSlot(position);
  SetChainSlot(position, GetChainSlot(position - 1));
  SetChainSlot(position - 1, a);
  return true;
}

// Swapping with the next position is the same as moving that one up.
bool CVstRackChain::MoveDown(int position)
{
  if (position < 0 || position >= kPositions - 1)
    return false;
  return MoveUp(position + 1);
}

void CVstRackChain::Reset(CVstHost& host)
{
  // Positions first, so the audio thread stops asking for the slots.
  for (auto& position : m_Chain)
    position.store(-1);
  m_nEnd.store(0, std::memory_order_release);
  host.RemoveAll();
  ClearMutes();
  m_Program.fill(-1);
}

// Writes 1024 + 1024 bytes of tables, then 2304 - 2048 = 256 zeros, so the records start at
// kHostRecordsOffset. This holds only while kSlotCount equals kPositions. After the first failure
// ok skips the remaining writes, and the writer is aborted instead of committed.
int CVstRackChain::SaveChain(const std::string& path, CVstHost& host) const
{
  platform::CSafeFileWriter writer;
  if (!writer.Open(path))
    return kChainCannotOpen;
  FILE* file = writer.GetFile();
  bool ok = true;
  for (int p = 0; ok && p < kPositions; ++p)
    ok = platform::WriteLE<int32_t>(file, GetChainSlot(p));
  for (int s = 0; ok && s < CVstHost::kSlotCount; ++s)
    ok = platform::WriteLE<int32_t>(file, m_Program[static_cast<size_t>(s)]);
  const uint8_t zeros[kHostRecordsOffset - 2048] = {};
  ok = ok && std::fwrite(zeros, 1, sizeof zeros, file) == sizeof zeros;
  ok = ok && host.WriteChain(file, kHostRecordsOffset) >= 0;
  if (!ok) {
    writer.Abort();
    return kChainCannotOpen;
  }
  return writer.Commit() ? kChainOk : kChainCannotOpen;
}

int CVstRackChain::LoadChain(const std::string& path, CVstHost& host, const CVstHost::PathApprover& approve)
{
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return kChainCannotOpen;
  const int result = LoadChainStream(file, host, approve);
  std::fclose(file);
  return result;
}

// Up to Reset only local tables are filled, so a bad file leaves rack and host as they were. Mutes
// are not in the two tables, and Reset clears them.
int CVstRackChain::LoadChainStream(FILE* file, CVstHost& host, const CVstHost::PathApprover& approve)
{
  int32_t chain[kPositions];
  int32_t programs[kPositions];
  bool ok = std::fseek(file, 0, SEEK_SET) == 0 && ReadTable(file, chain) && ReadTable(file, programs);
  for (int p = 0; ok && p < kPositions; ++p)
    ok = chain[p] >= -1;
  ok = ok && CVstHost::CheckChainHeader(file, kHostRecordsOffset);
  if (!ok)
    return kChainDamaged;
  Reset(host);
  // A program below -1 is just turned into -1, while a chain value below -1 has already refused
  // the file.
  for (int s = 0; s < CVstHost::kSlotCount; ++s)
    m_Program[static_cast<size_t>(s)] = programs[s] >= -1 ? programs[s] : -1;
  const CVstHost::ChainReadResult read = host.ReadChain(file, kHostRecordsOffset, approve);
  // Positions are set once the slots are filled; a value past the last
  // slot names nothing.
  for (int p = 0; p < kPositions; ++p)
    SetChainSlot(p, chain[p] <= 255 ? chain[p] : -1);
  return read.complete ? kChainOk : kChainIncomplete;
}

const char* CVstRackChain::ChainMessage(int result)
{
  switch (result) {
  case kChainOk:
    return "";
  case kChainCannotOpen:
    return vstrack::kUnableToOpen;
  default:
    return vstrack::kErrorExtraction;
  }
}

std::string CVstRackChain::RowName(int position, const CVstHost& host) const
{
  const int slot = GetChainSlot(position);
  const CVstEffect* effect = host.GetEffect(slot);
  if (!effect)
    return "-----";
  std::string text = effect->GetEffectName();
  if (text.empty())
    text = effect->GetFileName();
  else
    text += "   (" + effect->GetFileName() + ")";
  if (IsMuted(slot))
    text += " (muted)";
  return text;
}

std::string CVstRackChain::RowPosition(int position)
{
  char text[16];
  std::snprintf(text, sizeof text, "%3.3d", position);
  return text;
}

// Compares resolved paths, so a link under the plug-in folder that leads elsewhere counts by its
// target. The list is tried first, each entry by its text as stored and then by its resolved path.
bool IsTrustedPluginPath(const std::string& path, const std::string& listFile,
                         const std::string& pluginFolder)
{
  const std::string real = RealPath(path);
  if (real.empty())
    return true; // nothing there to load
  CVstListFile list(listFile);
  for (const VstListEntry& entry : list.ReadAll()) {
    if (entry.path == path || RealPath(entry.path) == real)
      return true;
  }
  const std::string folder = RealPath(pluginFolder);
  if (folder.empty() || !IsFolder(folder))
    return false;
  // The trailing slash stops /usr/lib/vst from matching /usr/lib/vst2/a.so; the root already ends
  // in one, and a second would match nothing.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return real.compare(0, prefix.size(), prefix) == 0;
}

std::string PluginDialogFolder(const std::string& vstPathOpen)
{
  if (vstPathOpen != "c:\\" && vstPathOpen != "C:\\" && IsFolder(vstPathOpen))
    return vstPathOpen;
  for (const char* folder : {"/usr/lib/vst", "/usr/lib/lxvst"}) {
    if (IsFolder(folder))
      return folder;
  }
  // An unset or empty HOME falls back to the root.
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/";
}
