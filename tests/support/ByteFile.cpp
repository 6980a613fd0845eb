/*
 * Gives tests a temporary folder that removes itself, and whole-file reads and writes that show a
 * file error only in their result.
 */
#include "tests/support/ByteFile.h"

#include <cstdlib>
#include <filesystem>

namespace test {

TempDir::TempDir()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
  if (mkdtemp(pattern.data()))
    m_strPath = pattern;
}

TempDir::~TempDir()
{
  std::error_code ignored;
  // If mkdtemp failed the path is empty and nothing is removed.
  if (!m_strPath.empty())
    std::filesystem::remove_all(m_strPath, ignored);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
  std::vector<uint8_t> out;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp)
    return out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  std::fclose(fp);
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp)
    return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  // The file is closed even after a short write, and a failed close counts too, since buffered
  // bytes may be written only then.
  return std::fclose(fp) == 0 && ok;
}

}  // namespace test
