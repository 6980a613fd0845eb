#pragma once

// The application profile: quorvane.ini in the settings folder, where the
// main window's placement, the documents of the previous run, the bar
// layout, the recent-file list and every tool dialog's last values live.
// The typed helpers store booleans as the integers 0 and 1 (true only for
// exactly 1) and floats as "%f" text, always with a decimal point.
//
// Thread: any (the INI layer serialises file access).

#include <string>
#include <string_view>

class CProfile {
public:
  CProfile() = default;
  explicit CProfile(std::string path) : m_strPath(std::move(path)) {}

  const std::string& GetPath() const { return m_strPath; }
  void SetPath(std::string path) { m_strPath = std::move(path); }

  int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const;
  bool WriteProfileInt(std::string_view section, std::string_view key, int value) const;
  std::string GetProfileString(std::string_view section, std::string_view key,
                               std::string_view defaultText = {}) const;
  bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) const;
  bool DeleteProfileKey(std::string_view section, std::string_view key) const;
  bool DeleteProfileSection(std::string_view section) const;

  bool GetProfileBool(std::string_view section, std::string_view key, bool defaultValue) const;
  bool WriteProfileBool(std::string_view section, std::string_view key, bool value) const;
  float GetProfileFloat(std::string_view section, std::string_view key, float defaultValue) const;
  bool WriteProfileFloat(std::string_view section, std::string_view key, float value) const;

private:
  std::string m_strPath;
};
