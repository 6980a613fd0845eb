#pragma once

// The plug-in list file "quorvane.vst": one INI section per plug-in file
// found ("Plug000", "Plug001", ...) with the information read when it was
// opened, and "Counter" in section "Total". CVstListFile reads it and
// rewrites it; every change is one write of the whole file through a
// temporary file and rename, so a crash never leaves half an entry.
//
// Texts from plug-ins are untrusted: control characters become blanks
// before they reach the file. The unique id is kept as its four characters
// when the file can hold them unchanged, else as "0x%08X".
//
// Thread: any (changes to list files are serialised in-process).

#include <cstdint>
#include <string>
#include <vector>

class CVstEffect;

struct VstListEntry {
  std::string path;
  std::string effectName;
  std::string vendor;
  std::string product;
  int32_t sdkVersion = 0;
  int32_t plugVersion = 0;
  bool synth = false;
  int32_t inputs = 0;
  int32_t outputs = 0;
  int32_t parameters = 0;
  int32_t programs = 0;
  uint32_t uniqueId = 0;
  bool editor = false;

  // The information of an opened plug-in.
  static VstListEntry FromEffect(const CVstEffect& effect);
};

// One row of the rack's plug-in list.
struct VstListRow {
  std::string name; // "%s (%s)" effect and file name, or the file name alone
  std::string vendor, product, inputs, outputs, path;
  bool synth = false;
};

class CVstListFile {
public:
  explicit CVstListFile(std::string path) : m_strPath(std::move(path)) {}
  const std::string& GetFilePath() const { return m_strPath; }

  // "Counter", bounded by the sections really present (0 when missing).
  int GetCount() const;
  // A new section numbered GetCount() and Counter one more. False when the
  // file could not be written.
  bool AppendEntry(const VstListEntry& entry);
  bool AppendEntries(const std::vector<VstListEntry>& entries);
  // Entries 0 .. GetCount()-1; missing texts are empty, numbers 0.
  std::vector<VstListEntry> ReadAll() const;
  // Replaces the file by one holding exactly these entries.
  bool WriteAll(const std::vector<VstListEntry>& entries);
  // Rewrites the list without entry index (renumbered from 0); an index
  // outside the list rewrites it unchanged. False when writing failed.
  bool Remove(int index);
  // "Path" of entry index, "None" when absent.
  std::string GetPath(int index) const;
  std::vector<VstListRow> GetRows() const;

  static std::string FormatUniqueId(uint32_t id);
  static uint32_t ParseUniqueId(const std::string& text);
  // Control characters become blanks.
  static std::string CleanText(const std::string& text);
  static std::string SectionName(int index);

private:
  std::string m_strPath;
};
