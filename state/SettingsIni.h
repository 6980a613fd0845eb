#pragma once

// The typed helpers of the settings file quorvane.cfg, and CIniFile for
// other INI files beside the program (the keyboard-shortcut file).
//
// Integers are written "%d", floats "%7.7f" with a decimal point whatever
// the user's locale, booleans "1"/"0". Reading: a missing or empty value
// gives the default; numbers are the leading number of at most 29
// characters of the value; a boolean is true for any nonzero integer.
//
// Thread: any.

#include <string>
#include <string_view>

// bufferSize > 0 keeps at most bufferSize - 1 characters.
std::string GetIniString(std::string_view section, std::string_view key, std::string_view defaultText,
                         size_t bufferSize, const std::string& file);
int GetIniInt(std::string_view section, std::string_view key, int defaultValue, const std::string& file);
double GetIniFloat(std::string_view section, std::string_view key, float defaultValue,
                   const std::string& file);
bool GetIniBool(std::string_view section, std::string_view key, bool defaultValue, const std::string& file);
// The writers report whether the key reached the file; a value holding a
// line break is refused.
bool WriteIniString(std::string_view section, std::string_view key, std::string_view text,
                    const std::string& file);
bool WriteIniInt(std::string_view section, std::string_view key, int value, const std::string& file);
bool WriteIniFloat(std::string_view section, std::string_view key, float value, const std::string& file);
bool WriteIniBool(std::string_view section, std::string_view key, bool value, const std::string& file);

// An INI file in the settings folder, named by the constructor.
class CIniFile {
public:
  explicit CIniFile(std::string_view fileName);

  const std::string& GetPath() const { return m_strPath; }
  // True when the file can be opened for reading.
  bool Exists() const;
  int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
  bool WriteInt(std::string_view section, std::string_view key, int value) const;
  // True exactly for odd positive values: 1 and 3 are true; 0, 2 and -1
  // are false.
  bool GetBool(std::string_view section, std::string_view key, bool defaultValue) const;
  bool WriteBool(std::string_view section, std::string_view key, bool value) const;

private:
  std::string m_strPath;
};
