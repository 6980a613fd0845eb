/*
 * Keeps the list of known plug-ins in an ini file, one numbered section per plug-in plus a total.
 * Each operation loads the whole document, works on it in memory and, if it changes anything,
 * saves it all again; nothing is cached between calls. One lock shared by all list objects covers
 * each load and save. Sections are numbered from 0 without gaps, so an entry's index is its
 * position and its section name follows from it. Text is cleaned and ids are encoded on the way
 * in, so that they survive the ini format.
 */
#include "vst/VstListFile.h"

#include <charconv>
#include <cstdio>
#include <mutex>

#include "platform/Ini.h"
#include "vst/VstEffect.h"

namespace {

// Not recursive: a method holding it must not call another public method that takes it.
std::mutex g_ListLock;

constexpr const char* kTotal = "Total";
constexpr const char* kCounter = "Counter";

std::string Number(long value)
{
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  return text;
}

// Reads leading digits and ignores what follows, so "12abc" gives 12; missing text or text without
// a number gives 0.
int ToInt(const std::optional<std::string>& text)
{
  if (!text)
    return 0;
  const std::string& s = *text;
  long value = 0;
  const char* begin = s.data();
  const char* end = s.data() + s.size();
  // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
  if (begin != end && *begin == '+')
    ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec == std::errc::result_out_of_range)
    return value < 0 ? INT32_MIN : INT32_MAX;
  if (ptr == begin)
    return 0;
  // Needed where long has 64 bits: "3000000000" parses without error but must become 2147483647.
  if (value > INT32_MAX)
    return INT32_MAX;
  if (value < INT32_MIN)
    return INT32_MIN;
  return static_cast<int>(value);
}

std::string FileNameOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Trusts neither the stored total nor the sections alone and takes the smaller. A total of 5 with
// 3 plug-in sections gives 3, and a missing total gives 0. A bare "Plug" without a number is not
// counted.
int CountOf(const platform::CIniDocument& document)
{
  const int counter = ToInt(document.GetString(kTotal, kCounter));
  int sections = 0;
  for (const std::string& name : document.Sections()) {
    if (name.size() > 4 && (name.compare(0, 4, "Plug") == 0 || name.compare(0, 4, "plug") == 0))
      ++sections;
  }
  return std::max(0, std::min(counter, sections));
}

void PutEntry(platform::CIniDocument& document, int index, const VstListEntry& entry)
{
  const std::string section = CVstListFile::SectionName(index);
  // The section may already exist when the stored total was lower than the number of sections;
  // deleting it first keeps old keys from mixing with the new entry.
  document.DeleteSection(section);
  document.SetString(section, "Path", CVstListFile::CleanText(entry.path));
  document.SetString(section, "Effect name", CVstListFile::CleanText(entry.effectName));
  document.SetString(section, "Vendor string", CVstListFile::CleanText(entry.vendor));
  document.SetString(section, "Product string", CVstListFile::CleanText(entry.product));
  document.SetString(section, "VST SDK Version", Number(entry.sdkVersion));
  document.SetString(section, "Plug Version", Number(entry.plugVersion));
  document.SetString(section, "IsSynth", entry.synth ? "1" : "0");
  document.SetString(section, "Input number", Number(entry.inputs));
  document.SetString(section, "Output number", Number(entry.outputs));
  document.SetString(section, "Parameter number", Number(entry.parameters));
  document.SetString(section, "Program number", Number(entry.programs));
  document.SetString(section, "UID", CVstListFile::FormatUniqueId(entry.uniqueId));
  document.SetString(section, "Editor GUI", entry.editor ? "1" : "0");
}

// Missing keys do not fail: text becomes empty and numbers 0. The key names must match those
// PutEntry writes.
VstListEntry GetEntry(const platform::CIniDocument& document, int index)
{
  const std::string section = CVstListFile::SectionName(index);
  const auto text = [&](const char* key) { return document.GetString(section, key).value_or(""); };
  const auto number = [&](const char* key) { return ToInt(document.GetString(section, key)); };
  VstListEntry entry;
  entry.path = text("Path");
  entry.effectName = text("Effect name");
  entry.vendor = text("Vendor string");
  entry.product = text("Product string");
  entry.sdkVersion = number("VST SDK Version");
  entry.plugVersion = number("Plug Version");
  entry.synth = number("IsSynth") == 1;
  entry.inputs = number("Input number");
  entry.outputs = number("Output number");
  entry.parameters = number("Parameter number");
  entry.programs = number("Program number");
  entry.uniqueId = CVstListFile::ParseUniqueId(text("UID"));
  entry.editor = number("Editor GUI") == 1;
  return entry;
}

// Only Failed stops a caller; with every other result the document is used as it stands, possibly
// empty.
bool Load(const std::string& path, platform::CIniDocument& document)
{
  return document.Load(path) != platform::CIniDocument::LoadResult::Failed;
}

} // namespace

VstListEntry VstListEntry::FromEffect(const CVstEffect& effect)
{
  VstListEntry entry;
  entry.path = effect.GetPath();
  entry.effectName = effect.GetEffectName();
  entry.vendor = effect.GetVendorString();
  entry.product = effect.GetProductString();
  entry.sdkVersion = effect.GetVstVersion();
  entry.plugVersion = effect.GetVendorVersion();
  entry.synth = effect.IsSynth();
  entry.inputs = effect.GetNumInputs();
  entry.outputs = effect.GetNumOutputs();
  entry.parameters = effect.GetNumParams();
  entry.programs = effect.GetNumPrograms();
  entry.uniqueId = effect.GetUniqueId();
  entry.editor = effect.HasEditor();
  return entry;
}

// Pads to at least three digits: 7 gives "Plug007" and 1000 gives "Plug1000".
std::string CVstListFile::SectionName(int index)
{
  char name[32];
  std::snprintf(name, sizeof name, "Plug%3.3d", index);
  return name;
}

// A line break inside a plug-in's name would otherwise end the value and start a new line in the
// ini file. Bytes from 0x80 up are kept, so UTF-8 text passes unchanged.
std::string CVstListFile::CleanText(const std::string& text)
{
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
      c = ' ';
  }
  return out;
}

// Writes the id as its four characters, highest byte first, when the file can hold them:
// 0x41424344 gives "ABCD". Otherwise it writes ten characters of hex, as 1 gives "0x00000001". The
// two lengths let ParseUniqueId tell the forms apart.
std::string CVstListFile::FormatUniqueId(uint32_t id)
{
  const char c[4] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                     static_cast<char>(id)};
  bool printable = true;
  for (char ch : c) {
    const auto u = static_cast<unsigned char>(ch);
    printable = printable && u > 0x20 && u < 0x7F;
  }
  // The file trims blanks and strips one pair of enclosing quotes.
  const bool quoted = (c[0] == '"' || c[0] == '\'') && c[3] == c[0];
  if (printable && !quoted)
    return std::string(c, 4);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(id));
  return hex;
}

uint32_t CVstListFile::ParseUniqueId(const std::string& text)
{
  if (text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + 2, text.data() + 10, value, 16);
    if (ec == std::errc() && ptr == text.data() + 10)
      return value;
  }
  // Takes up to four characters, the first as the highest byte, and fills missing ones with zero:
  // "AB" gives 0x41420000 and empty text gives 0.
  uint32_t id = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    id = (id << 8) | byte;
  }
  return id;
}

int CVstListFile::GetCount() const
{
  std::lock_guard lock(g_ListLock);
  platform::CIniDocument document;
  if (!Load(m_strPath, document))
    return 0;
  return CountOf(document);
}

bool CVstListFile::AppendEntry(const VstListEntry& entry)
{
  return AppendEntries({entry});
}

// The lock is held from load to save, so two threads appending at once cannot take the same index.
// A failed load returns before saving, leaving the file untouched.
bool CVstListFile::AppendEntries(const std::vector<VstListEntry>& entries)
{
  std::lock_guard lock(g_ListLock);
  platform::CIniDocument document;
  if (!Load(m_strPath, document))
    return false;
  int count = CountOf(document);
  for (const VstListEntry& entry : entries)
    PutEntry(document, count++, entry);
  document.SetString(kTotal, kCounter, Number(count));
  return document.Save(m_strPath);
}

std::vector<VstListEntry> CVstListFile::ReadAll() const
{
  std::lock_guard lock(g_ListLock);
  platform::CIniDocument document;
  std::vector<VstListEntry> entries;
  if (!Load(m_strPath, document))
    return entries;
  const int count = CountOf(document);
  entries.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    entries.push_back(GetEntry(document, i));
  return entries;
}

// Starts from an empty document instead of loading the file, so sections beyond the new count do
// not linger.
bool CVstListFile::WriteAll(const std::vector<VstListEntry>& entries)
{
  std::lock_guard lock(g_ListLock);
  platform::CIniDocument document;
  int count = 0;
  for (const VstListEntry& entry : entries)
    PutEntry(document, count++, entry);
  document.SetString(kTotal, kCounter, Number(count));
  return document.Save(m_strPath);
}

bool CVstListFile::Remove(int index)
{
  std::vector<VstListEntry> entries = ReadAll();
  // Later entries move down one and get new section names when written: after removing index 1 of
  // three, the old Plug002 becomes Plug001. Indexes a caller kept from before are then out of
  // date.
  if (index >= 0 && index < static_cast<int>(entries.size()))
    entries.erase(entries.begin() + index);
  return WriteAll(entries);
}

// Looks the section up directly without comparing index to the count; an absent section or path
// gives "None".
std::string CVstListFile::GetPath(int index) const
{
  std::lock_guard lock(g_ListLock);
  platform::CIniDocument document;
  if (!Load(m_strPath, document))
    return "None";
  return document.GetString(SectionName(index), "Path").value_or("None");
}

// Rows are for display, so a missing key reads "None" here, where ReadAll gives empty text or 0.
std::vector<VstListRow> CVstListFile::GetRows() const
{
  std::lock_guard lock(g_ListLock);
  platform::CIniDocument document;
  std::vector<VstListRow> rows;
  if (!Load(m_strPath, document))
    return rows;
  const int count = CountOf(document);
  for (int i = 0; i < count; ++i) {
    const std::string section = SectionName(i);
    const auto text = [&](const char* key) { return document.GetString(section, key).value_or("None"); };
    VstListRow row;
    row.path = text("Path");
    const std::string effect = text("Effect name");
    const std::string file = FileNameOf(row.path);
    // With effect name "Echo" and path "/a/b.so" the row shows "Echo (b.so)"; an empty effect name
    // leaves just "b.so".
    row.name = effect.empty() ? file : effect + " (" + file + ")";
    row.vendor = text("Vendor string");
    row.product = text("Product string");
    row.inputs = text("Input number");
    row.outputs = text("Output number");
    row.synth = ToInt(document.GetString(section, "IsSynth")) == 1;
    rows.push_back(std::move(row));
  }
  return rows;
}
