/*
 * Gives typed access to one INI file by forwarding to the platform layer with the stored path.
 * Integers and strings are the base forms; booleans travel through the integer helpers and floats
 * through the string helpers. No value is cached here, so a changed path takes effect at the next
 * call.
 */
#include "state/Profile.h"

#include "platform/Ini.h"
#include "platform/Numbers.h"

int CProfile::GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const
{
  return platform::GetPrivateProfileInt(section, key, defaultValue, m_strPath);
}

bool CProfile::WriteProfileInt(std::string_view section, std::string_view key, int value) const
{
  return platform::WritePrivateProfileString(section, key, platform::FormatC("%d", value), m_strPath);
}

std::string CProfile::GetProfileString(std::string_view section, std::string_view key,
                                       std::string_view defaultText) const
{
  return platform::GetPrivateProfileString(section, key, defaultText, m_strPath);
}

bool CProfile::WriteProfileString(std::string_view section, std::string_view key,
                                  std::string_view value) const
{
  return platform::WritePrivateProfileString(section, key, value, m_strPath);
}

bool CProfile::DeleteProfileKey(std::string_view section, std::string_view key) const
{
  return platform::DeletePrivateProfileKey(section, key, m_strPath);
}

bool CProfile::DeleteProfileSection(std::string_view section) const
{
  return platform::DeletePrivateProfileSection(section, m_strPath);
}

bool CProfile::GetProfileBool(std::string_view section, std::string_view key, bool defaultValue) const
{
  // The default is turned into 1 or 0 so that it passes the same comparison as a stored value. A
  // stored 2 reads as false.
  return GetProfileInt(section, key, defaultValue ? 1 : 0) == 1;
}

bool CProfile::WriteProfileBool(std::string_view section, std::string_view key, bool value) const
{
  return WriteProfileInt(section, key, value ? 1 : 0);
}

float CProfile::GetProfileFloat(std::string_view section, std::string_view key, float defaultValue) const
{
  // The default is formatted and parsed like stored text, so it is also rounded to six decimals:
  // 0.0000001 becomes "0.000000" and returns as 0.
  const std::string text =
      GetProfileString(section, key, platform::FormatC("%f", static_cast<double>(defaultValue)));
  return static_cast<float>(platform::ToDouble(text));
}

bool CProfile::WriteProfileFloat(std::string_view section, std::string_view key, float value) const
{
  return WriteProfileString(section, key, platform::FormatC("%f", static_cast<double>(value)));
}
