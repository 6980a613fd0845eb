/*
 * Keeps a fixed number of path slots, where an empty string marks a free one, and moves them to
 * and from a profile section. Add and Remove shift entries but never change the number of slots,
 * and a slot's index plus one gives the number in its profile key.
 */
#include "framework/RecentFileList.h"

#include <filesystem>

#include "platform/Numbers.h"
#include "state/Profile.h"

// There is at least one slot whatever the size passed, since Add computes size minus 1 and writes
// slot 0.
CRecentFileList::CRecentFileList(std::string section, std::string entryFormat, int size, int maxDisplayLength)
    : m_strSection(std::move(section)), m_strEntryFormat(std::move(entryFormat)),
      m_nMaxDisplayLength(maxDisplayLength), m_Files(static_cast<size_t>(size > 0 ? size : 1))
{
}

int CRecentFileList::GetCount() const
{
  int n = 0;
  for (const std::string& file : m_Files)
    n += file.empty() ? 0 : 1;
  return n;
}

void CRecentFileList::Add(const std::string& path)
{
  if (path.empty())
    return;
  std::error_code error;
  std::string full = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error)
    full = path;
  // Without a match the last slot is the one given up. From a, b, c, adding b gives b, a, c, and
  // adding d gives d, a, b.
  size_t found = m_Files.size() - 1;
  for (size_t i = 0; i < m_Files.size(); ++i)
    if (m_Files[i] == full) {
      found = i;
      break;
    }
  for (size_t i = found; i > 0; --i)
    m_Files[i] = m_Files[i - 1];
  m_Files[0] = full;
}

void CRecentFileList::Remove(int index)
{
  if (index < 0 || index >= GetSize())
    return;
  m_Files.erase(m_Files.begin() + index);
  m_Files.emplace_back();
}

std::string CRecentFileList::EntryKey(int index) const
{
  return platform::FormatC(m_strEntryFormat.c_str(), index + 1);
}

void CRecentFileList::ReadList(const CProfile& profile)
{
  for (int i = 0; i < GetSize(); ++i)
    m_Files[static_cast<size_t>(i)] = profile.GetProfileString(m_strSection, EntryKey(i), "");
}

void CRecentFileList::WriteList(const CProfile& profile) const
{
  // Clearing the section first keeps the keys of emptied slots from coming back at the next
  // ReadList.
  profile.DeleteProfileSection(m_strSection);
  for (int i = 0; i < GetSize(); ++i)
    if (!m_Files[static_cast<size_t>(i)].empty())
      profile.WriteProfileString(m_strSection, EntryKey(i), m_Files[static_cast<size_t>(i)]);
}

std::string CRecentFileList::GetDisplayName(int index) const
{
  if (index < 0 || index >= GetSize())
    return {};
  return AbbreviatePath(m_Files[static_cast<size_t>(index)], static_cast<size_t>(m_nMaxDisplayLength));
}

// With maxLength 16, /home/ann/docs/a.txt (20 characters) gives /.../docs/a.txt, as taking in /ann
// would make 19. If even the shortest such form is too long, the bare file name is returned,
// whatever its length.
std::string CRecentFileList::AbbreviatePath(const std::string& path, size_t maxLength)
{
  if (path.size() <= maxLength)
    return path;
  const size_t lastSlash = path.rfind('/');
  const std::string name = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
  const std::string root = path.starts_with("/") ? "/" : "";
  // Keep as many of the last folders as fit after "/...".
  std::string best;
  size_t cut = lastSlash;
  while (cut != std::string::npos && cut > 0) {
    const std::string candidate = root + "..." + path.substr(cut);
    if (candidate.size() > maxLength)
      break;
    best = candidate;
    cut = path.rfind('/', cut - 1);
  }
  return best.empty() ? name : best;
}
