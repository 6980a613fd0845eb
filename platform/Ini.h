#pragma once

// INI files with the private-profile rules the program's settings files
// were always read and written by: sections in square brackets, one
// "key=value" line per key; section and key names compared without regard
// to letter case; values trimmed of blanks (and of one pair of enclosing
// quotes); keys and lines the program does not know are kept; a new key is
// appended at the end of its section, a new section at the end of the file.
//
// Every write goes to a temporary file in the same folder that is renamed
// over the original, so a crash or a full disk never leaves half a file. A
// file that exists but cannot be read is never replaced. Text that would
// break the file (a line break in a value, a ']' in a section name, an '='
// in a key) is refused, not written.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One INI file held in memory as its lines.
class CIniDocument {
public:
  enum class LoadResult { Loaded, Missing, Failed };

  // Files above this size are refused as unreadable.
  static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

  // Missing: an empty document (a later Save creates the file). Failed:
  // the file exists but could not be read; the document is emptied.
  LoadResult Load(const std::string& path);
  void Parse(std::string_view text);
  std::string Text() const;
  // Temporary file and rename; false when anything failed (the file on
  // disk is then unchanged).
  bool Save(const std::string& path) const;

  // The value of the first matching key of the first matching section,
  // trimmed; nothing when the key is absent.
  std::optional<std::string> GetString(std::string_view section, std::string_view key) const;
  // Replaces the value of the key, or appends the key to its section, or
  // appends the section. False, and nothing changed, when the text would
  // break the file (see IsValidSection, IsValidKey, IsValidValue).
  bool SetString(std::string_view section, std::string_view key, std::string_view value);
  // False when there was nothing to delete.
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  // Names as written in the file, in file order.
  std::vector<std::string> Sections() const;
  // The key/value pairs of the first matching section, in file order.
  std::vector<std::pair<std::string, std::string>> Keys(std::string_view section) const;

  static bool IsValidSection(std::string_view section);
  static bool IsValidKey(std::string_view key);
  static bool IsValidValue(std::string_view value);

private:
  // Index of the section's header line, or -1.
  long FindSection(std::string_view section) const;
  // One past the section's last line (the next header or the end).
  size_t SectionEnd(size_t header) const;
  // Index of the key's line inside the section, or -1.
  long FindKey(size_t header, std::string_view key) const;

  std::vector<std::string> m_Lines;
  bool m_bCrLf = false;
  bool m_bBom = false;
};

// The private-profile calls. Thread: any (calls are serialised in-process).

// The value of the key, or the default when the key is absent. A key
// present with an empty value gives an empty string. bufferSize > 0 keeps
// at most bufferSize - 1 characters, as a fixed buffer of that size would.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, const std::string& file,
                                    size_t bufferSize = 0);
// The leading integer of the value (C locale, saturating); the default
// when the key is absent or its value is empty; 0 when no number starts it.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& file);
// Writes one key. False when the text would break the file, when the
// existing file cannot be read, or when writing failed.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& file);
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& file);
bool DeletePrivateProfileSection(std::string_view section, const std::string& file);

} // namespace platform
