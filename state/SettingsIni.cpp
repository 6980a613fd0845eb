/*
 * Converts ints, floats and booleans to and from the text of an INI value, with two platform calls
 * doing the file work. A reader formats its default as text and passes it down, so a missing key
 * comes back as that text and takes the same parsing path as a stored value. The free functions
 * are given the file at each call, while CIniFile fixes its path in the constructor and passes it
 * on. The two differ in how they read a boolean: a stored 2 is true for GetIniBool and false for
 * CIniFile.
 */
#include "state/SettingsIni.h"

#include <cstdio>

#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"

namespace {

// What a 30-character buffer holds of a number's text.
constexpr size_t kNumberBuffer = 30;

} // namespace

std::string GetIniString(std::string_view section, std::string_view key, std::string_view defaultText,
                         size_t bufferSize, const std::string& file)
{
  return platform::GetPrivateProfileString(section, key, defaultText, file, bufferSize);
}

int GetIniInt(std::string_view section, std::string_view key, int defaultValue, const std::string& file)
{
  const std::string text = platform::GetPrivateProfileString(
      section, key, platform::FormatC("%d", defaultValue), file, kNumberBuffer);
  // A key that is present but has no text would not reach the formatted default, so the empty case
  // is caught here before parsing.
  return text.empty() ? defaultValue : platform::ToInt(text);
}

double GetIniFloat(std::string_view section, std::string_view key, float defaultValue,
                   const std::string& file)
{
  // A missing key returns the default after rounding to seven decimals, while an empty value
  // returns the float itself: for 0.1f that is 0.1 in the first case and about 0.1000000015 in the
  // second.
  const std::string text = platform::GetPrivateProfileString(
      section, key, platform::FormatC("%7.7f", static_cast<double>(defaultValue)), file, kNumberBuffer);
  return text.empty() ? defaultValue : platform::ToDouble(text);
}

bool GetIniBool(std::string_view section, std::string_view key, bool defaultValue, const std::string& file)
{
  const std::string text =
      platform::GetPrivateProfileString(section, key, defaultValue ? "1" : "0", file, kNumberBuffer);
  return text.empty() ? defaultValue : platform::ToInt(text) != 0;
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view text,
                    const std::string& file)
{
  return platform::WritePrivateProfileString(section, key, text, file);
}

bool WriteIniInt(std::string_view section, std::string_view key, int value, const std::string& file)
{
  return platform::WritePrivateProfileString(section, key, platform::FormatC("%d", value), file);
}

bool WriteIniFloat(std::string_view section, std::string_view key, float value, const std::string& file)
{
  // Seven digits follow the point, so a value of 0.00000001 is stored as 0.0000000 and reads back
  // as zero.
  return platform::WritePrivateProfileString(section, key,
                                             platform::FormatC("%7.7f", static_cast<double>(value)), file);
}

bool WriteIniBool(std::string_view section, std::string_view key, bool value, const std::string& file)
{
  return platform::WritePrivateProfileString(section, key, value ? "1" : "0", file);
}

CIniFile::CIniFile(std::string_view fileName)
    : m_strPath(platform::JoinPath(platform::GetProgramFolders().strSettings, fileName))
{
}

bool CIniFile::Exists() const
{
  // A FIFO or a device in the file's place is no settings file, and
  // opening it must not hold up the start.
  return platform::IsReadableRegularFile(m_strPath.c_str());
}

int CIniFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
  return platform::ToInt(platform::GetPrivateProfileString(
      section, key, platform::FormatC("%d", defaultValue), m_strPath, 1024));
}

bool CIniFile::WriteInt(std::string_view section, std::string_view key, int value) const
{
  return platform::WritePrivateProfileString(section, key, platform::FormatC("%d", value), m_strPath);
}

bool CIniFile::GetBool(std::string_view section, std::string_view key, bool defaultValue) const
{
  const int value = platform::ToInt(
      platform::GetPrivateProfileString(section, key, defaultValue ? "1" : "0", m_strPath, 1024));
  // The remainder takes the sign of the value in C++, so -1 % 2 is -1 and a negative odd number is
  // false.
  return value % 2 == 1;
}

bool CIniFile::WriteBool(std::string_view section, std::string_view key, bool value) const
{
  return platform::WritePrivateProfileString(section, key, value ? "1" : "0", m_strPath);
}
