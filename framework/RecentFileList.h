#pragma once

// The recent-file list of the File menu: the last opened files, newest
// first, kept in a profile section as "File1", "File2", ... Names are
// shown shortened to a maximum length (the folders between the root and
// the last ones replaced by "...", at least the file's name kept).
//
// Thread: UI only.

#include <string>
#include <vector>

class CProfile;

class CRecentFileList {
public:
  CRecentFileList(std::string section, std::string entryFormat, int size, int maxDisplayLength);

  int GetSize() const { return static_cast<int>(m_Files.size()); }
  // The number of files in the list.
  int GetCount() const;
  const std::string& GetFile(int index) const { return m_Files[static_cast<size_t>(index)]; }
  const std::string& GetSection() const { return m_strSection; }
  const std::string& GetEntryFormat() const { return m_strEntryFormat; }

  // Puts the file first (absolute path; an earlier entry of it goes).
  void Add(const std::string& path);
  void Remove(int index);

  void ReadList(const CProfile& profile);
  // Replaces the section by the list's entries.
  void WriteList(const CProfile& profile) const;

  std::string GetDisplayName(int index) const;
  static std::string AbbreviatePath(const std::string& path, size_t maxLength);

private:
  std::string EntryKey(int index) const;

  std::string m_strSection;
  std::string m_strEntryFormat;
  int m_nMaxDisplayLength;
  std::vector<std::string> m_Files; // size entries, empty ones unused
};
