/*
 * Edits INI text as a list of lines, so comments, blank lines and order survive a load and save,
 * and builds the private-profile calls on that. Load reads the whole file and Parse splits it;
 * lookups find a header line and scan to the next one; Text joins the lines again. Where a section
 * or key occurs twice, lookups and edits use the first. Each profile call works on a fresh
 * document under one process-wide lock, and a change is a load, an edit and a save within it.
 */
#include "platform/Ini.h"

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "platform/Numbers.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"

namespace platform {

namespace {

// The UTF-8 byte order mark. Left in the text, it would stick to the first line and hide a header
// there.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// One lock for every private-profile call of the process, so a read never
// sees another thread's half-done load-modify-save.
std::mutex& ProfileLock()
{
  static std::mutex lock;
  return lock;
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i]))
      return false;
  return true;
}

// A line break inside a name or value would become an extra line at the next load.
bool HasBreakingChar(std::string_view text)
{
  for (char c : text)
    if (c == '\n' || c == '\r' || c == '\0')
      return true;
  return false;
}

// The section name of a header line, or nothing for another line.
std::optional<std::string_view> HeaderName(std::string_view line)
{
  line = Trim(line);
  if (line.empty() || line.front() != '[')
    return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos)
    return std::nullopt;
  // Text after the bracket is ignored: "[ Audio ] x" gives "Audio". "[]" gives an empty name,
  // which is still a header and ends the section before it.
  return Trim(line.substr(1, close - 1));
}

// Splits a key line; false for a line without '=' (kept, never matched).
bool SplitKeyLine(std::string_view line, std::string_view& key, std::string_view& value)
{
  // The first '=' splits, so a value may hold more of them: "a = b=c" gives "a" and "b=c".
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos)
    return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

std::string_view Unquote(std::string_view value)
{
  // Removes one matching pair. The size test keeps a lone quote from serving as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

} // namespace

CIniDocument::LoadResult CIniDocument::Load(const std::string& path)
{
  // Reset first, so a missing or failed load leaves an empty document; ChangeProfile starts a new
  // file from that.
  m_Lines.clear();
  m_bCrLf = false;
  m_bBom = false;
  // Only ENOENT means missing. Other errors are failures, so that ChangeProfile does not save over
  // a file it could not read.
  FILE* file = OpenRegularFile(path.c_str());
  if (!file)
    return errno == ENOENT ? LoadResult::Missing : LoadResult::Failed;
  std::string text;
  char buffer[8192];
  size_t n;
  bool tooLarge = false;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Too large a file fails as a whole; a shortened text would lose the rest at the next save.
    if (text.size() + n > kMaxFileSize) {
      tooLarge = true;
      break;
    }
    text.append(buffer, n);
  }
  const bool failed = tooLarge || std::ferror(file);
  std::fclose(file);
  if (failed)
    return LoadResult::Failed;
  Parse(text);
  return LoadResult::Loaded;
}

void CIniDocument::Parse(std::string_view text)
{
  m_Lines.clear();
  m_bBom = text.substr(0, kBom.size()) == kBom;
  if (m_bBom)
    text.remove_prefix(kBom.size());
  m_bCrLf = false;
  size_t start = 0;
  // A final line feed adds no empty line: "a\n" is one line, and "a\n\nb" is three.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      // The first line decides the break style for the whole document, so a mixed file is saved
      // with one style.
      if (m_Lines.empty())
        m_bCrLf = true;
      // Every carriage return before the line feed belongs to the break:
      // no value may hold one, and keeping one would lose it again at
      // every save (the writer ends each line with one break of its own).
      while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    }
    m_Lines.emplace_back(line);
    start = end + 1;
  }
}

std::string CIniDocument::Text() const
{
  std::string out;
  if (m_bBom)
    out += kBom;
  for (const std::string& line : m_Lines) {
    out += line;
    // The last line gets a break too, even if the file had none there.
    out += m_bCrLf ? "\r\n" : "\n";
  }
  return out;
}

bool CIniDocument::Save(const std::string& path) const
{
  CSafeFileWriter writer;
  if (!writer.Open(path))
    return false;
  const std::string text = Text();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), writer.GetFile()) != text.size()) {
    writer.Abort();
    return false;
  }
  return writer.Commit();
}

long CIniDocument::FindSection(std::string_view section) const
{
  section = Trim(section);
  for (size_t i = 0; i < m_Lines.size(); ++i) {
    const auto name = HeaderName(m_Lines[i]);
    if (name && SameName(*name, section))
      return static_cast<long>(i);
  }
  return -1;
}

// Index one past the section's last line: the next header, or the line count. Lines before the
// first header belong to no section.
size_t CIniDocument::SectionEnd(size_t header) const
{
  size_t i = header + 1;
  while (i < m_Lines.size() && !HeaderName(m_Lines[i]))
    ++i;
  return i;
}

long CIniDocument::FindKey(size_t header, std::string_view key) const
{
  key = Trim(key);
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view name, value;
    if (SplitKeyLine(m_Lines[i], name, value) && SameName(name, key))
      return static_cast<long>(i);
  }
  return -1;
}

std::optional<std::string> CIniDocument::GetString(std::string_view section, std::string_view key) const
{
  const long header = FindSection(section);
  if (header < 0)
    return std::nullopt;
  const long line = FindKey(static_cast<size_t>(header), key);
  if (line < 0)
    return std::nullopt;
  std::string_view name, value;
  // Cannot fail: FindKey accepted this line through the same split.
  SplitKeyLine(m_Lines[static_cast<size_t>(line)], name, value);
  return std::string(Unquote(value));
}

bool CIniDocument::IsValidSection(std::string_view section)
{
  section = Trim(section);
  // A ']' would end the name early: "a]b" would read back as "a".
  return !section.empty() && !HasBreakingChar(section) && section.find(']') == std::string_view::npos;
}

bool CIniDocument::IsValidKey(std::string_view key)
{
  key = Trim(key);
  // An '=' would move the split, and a leading '[' could make the line a header: the key "[a]"
  // would be stored as "[a]=1".
  return !key.empty() && !HasBreakingChar(key) && key.find('=') == std::string_view::npos &&
         key.front() != '[';
}

bool CIniDocument::IsValidValue(std::string_view value)
{
  return !HasBreakingChar(value);
}

// Names are trimmed but the value is stored as given. Reading trims it and removes one pair of
// quotes, so outer blanks survive only inside quotes.
bool CIniDocument::SetString(std::string_view section, std::string_view key, std::string_view value)
{
  if (!IsValidSection(section) || !IsValidKey(key) || !IsValidValue(value))
    return false;
  const long header = FindSection(section);
  if (header < 0) {
    m_Lines.push_back("[" + std::string(Trim(section)) + "]");
    m_Lines.push_back(std::string(Trim(key)) + "=" + std::string(value));
    return true;
  }
  const long line = FindKey(static_cast<size_t>(header), key);
  if (line >= 0) {
    std::string& text = m_Lines[static_cast<size_t>(line)];
    // Keeps the file's spelling of the key: setting GAIN to 5 on "Gain = 3" gives "Gain=5".
    text = std::string(Trim(std::string_view(text).substr(0, text.find('=')))) + "=" + std::string(value);
    return true;
  }
  // After the section's last non-blank line, so blank lines that separate
  // it from the next section stay where they are.
  size_t insert = SectionEnd(static_cast<size_t>(header));
  // With the header at 4, a key at 5, blanks at 6 and 7 and the next header at 8, insert moves
  // from 8 to 6. The lower bound keeps the new key below its own header.
  while (insert > static_cast<size_t>(header) + 1 && Trim(m_Lines[insert - 1]).empty())
    --insert;
  m_Lines.insert(m_Lines.begin() + static_cast<long>(insert),
                 std::string(Trim(key)) + "=" + std::string(value));
  return true;
}

bool CIniDocument::DeleteKey(std::string_view section, std::string_view key)
{
  const long header = FindSection(section);
  if (header < 0)
    return false;
  const long line = FindKey(static_cast<size_t>(header), key);
  if (line < 0)
    return false;
  m_Lines.erase(m_Lines.begin() + line);
  return true;
}

bool CIniDocument::DeleteSection(std::string_view section)
{
  const long header = FindSection(section);
  if (header < 0)
    return false;
  // Everything up to the next header goes, comments and blank lines included.
  const size_t end = SectionEnd(static_cast<size_t>(header));
  m_Lines.erase(m_Lines.begin() + header, m_Lines.begin() + static_cast<long>(end));
  return true;
}

std::vector<std::string> CIniDocument::Sections() const
{
  std::vector<std::string> out;
  for (const std::string& line : m_Lines)
    if (const auto name = HeaderName(line))
      out.emplace_back(*name);
  return out;
}

std::vector<std::pair<std::string, std::string>> CIniDocument::Keys(std::string_view section) const
{
  std::vector<std::pair<std::string, std::string>> out;
  const long header = FindSection(section);
  if (header < 0)
    return out;
  const size_t end = SectionEnd(static_cast<size_t>(header));
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    std::string_view name, value;
    // Lines such as "=x", with no name, are left out; repeated keys are all listed.
    if (SplitKeyLine(m_Lines[i], name, value) && !name.empty())
      out.emplace_back(std::string(name), std::string(Unquote(value)));
  }
  return out;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, const std::string& file, size_t bufferSize)
{
  std::string value;
  {
    std::lock_guard<std::mutex> hold(ProfileLock());
    CIniDocument document;
    const auto found = document.Load(file) == CIniDocument::LoadResult::Loaded
                           ? document.GetString(section, key)
                           : std::nullopt;
    value = found ? *found : std::string(defaultText);
  }
  // As in the Windows call, the size includes a terminating null: 8 keeps 7 characters. Here 0
  // means no limit.
  if (bufferSize > 0 && value.size() > bufferSize - 1)
    value.resize(bufferSize - 1);
  return value;
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& file)
{
  // An empty value gives the default just like a missing key. The lock is taken inside this call
  // and is not recursive, so it must not be held here.
  const std::string text = GetPrivateProfileString(section, key, "", file);
  if (text.empty())
    return defaultValue;
  return ToInt(text);
}

namespace {

template <typename Change> bool ChangeProfile(const std::string& file, Change change)
{
  std::lock_guard<std::mutex> hold(ProfileLock());
  CIniDocument document;
  // A missing file is not a failure: the change then starts from an empty document.
  if (document.Load(file) == CIniDocument::LoadResult::Failed)
    return false;
  // A refused change, such as deleting an absent key, returns before the save and leaves the file
  // untouched.
  if (!change(document))
    return false;
  return document.Save(file);
}

} // namespace

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& file)
{
  // Checked ahead of the lock, so bad arguments cost no file access.
  if (!CIniDocument::IsValidSection(section) || !CIniDocument::IsValidKey(key) ||
      !CIniDocument::IsValidValue(value))
    return false;
  return ChangeProfile(file, [&](CIniDocument& document) { return document.SetString(section, key, value); });
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& file)
{
  return ChangeProfile(file, [&](CIniDocument& document) { return document.DeleteKey(section, key); });
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& file)
{
  return ChangeProfile(file, [&](CIniDocument& document) { return document.DeleteSection(section); });
}

} // namespace platform
