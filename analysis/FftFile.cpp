/*
 * Writes a spectrum record as text lines, reads it back and lists its bare values. The loader
 * takes the header lines by position, in the order the saver writes them, so both must change
 * together. The savers chain their writes through one ok flag, so the first short write stops the
 * rest.
 */
#include "analysis/FftFile.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/SpectrumRecord.h"
#include "platform/Numbers.h"

namespace {

// Together the two limits bound what a header can make LoadFft allocate: 16 * 1048576 = 16777216
// values.
constexpr int kMaxChannels = 16;
constexpr int kMaxBins = 1 << 20;

bool Write(FILE* fp, const std::string& text)
{
  return std::fwrite(text.data(), 1, text.size(), fp) == text.size();
}

// One whole line, of any length, without its LF and an optional CR before
// it. False at the end of the file with nothing read.
bool ReadLine(FILE* fp, std::string& line)
{
  line.clear();
  int ch;
  bool any = false;
  while ((ch = std::fgetc(fp)) != EOF) {
    // Any byte counts, even a lone LF, so an empty line succeeds with empty text and a last line
    // without LF is still returned.
    any = true;
    if (ch == '\n')
      break;
    line.push_back(static_cast<char>(ch));
  }
  if (!any)
    return false;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return true;
}

// The text after key within line, or npos.
size_t After(const std::string& line, const char* key)
{
  const size_t at = line.find(key);
  return at == std::string::npos ? at : at + std::strlen(key);
}

bool IntAfter(const std::string& line, const char* key, long long& value)
{
  const size_t at = After(line, key);
  if (at == std::string::npos)
    return false;
  return platform::ParseInt(std::string_view(line).substr(at), value);
}

// true: key found and a finite number read; the key missing leaves found
// false and succeeds; a key without a number fails.
bool DoubleAfter(const std::string& line, const char* key, double& value, bool& found)
{
  found = false;
  const size_t at = After(line, key);
  if (at == std::string::npos)
    return true;
  found = true;
  return platform::ParseDouble(std::string_view(line).substr(at), value) && std::isfinite(value);
}

}  // namespace

bool SaveFft(const SpectrumRecord& rec, FILE* fp)
{
  if (!fp)
    return false;
  bool ok = Write(fp, platform::FormatC("version=%d\r\n", 1));
  ok = ok && Write(fp, platform::FormatC("channel=%d\r\n", rec.channels));
  ok = ok && Write(fp, platform::FormatC("number=%d\r\n", rec.bins));
  ok = ok && Write(fp, platform::FormatC("fe=%f\r\n", rec.sampleRate));
  ok = ok && Write(fp, platform::FormatC("freqstart=%f\r\n", rec.freqStart));
  ok = ok && Write(fp, platform::FormatC("freqstop=%f\r\n", rec.freqStop));
  // Must equal the factor applied to the rows below, since the loader divides by it: 0.5 is
  // written as 500.00000000 and read back as 500 / 1000.
  ok = ok && Write(fp, platform::FormatC("mult=%f\r\n", 1000.0));
  // Without values the header alone counts as success, though LoadFft refuses such a file because
  // it needs at least one row.
  if (!rec.values)
    return ok;
  std::string row;
  for (int k = 0; ok && k < rec.bins; ++k) {
    row.clear();
    for (int c = 0; c < rec.channels; ++c)
      row += platform::FormatC("%.8f ", rec.Value(k, c) * 1000.0);
    row += "\r\n";
    ok = Write(fp, row);
  }
  return ok;
}

bool LoadFft(SpectrumRecord& rec, FILE* fp)
{
  if (!fp)
    return false;
  std::string line;
  // Held as long long so that the range tests see the parsed number before the casts to int.
  long long version = 0, channels = 0, bins = 0;
  if (!ReadLine(fp, line) || !IntAfter(line, "version=", version) || version != 1)
    return false;
  if (!ReadLine(fp, line) || !IntAfter(line, "channel=", channels) || channels < 1 || channels > kMaxChannels)
    return false;
  if (!ReadLine(fp, line) || !IntAfter(line, "number=", bins) || bins < 1 || bins > kMaxBins)
    return false;

  // DoubleAfter leaves its output alone when a key is missing, so the fields start from the
  // target's; isFft has no header line and is carried over.
  SpectrumRecord scratch;
  scratch.sampleRate = rec.sampleRate;
  scratch.freqStart = rec.freqStart;
  scratch.freqStop = rec.freqStop;
  scratch.isFft = rec.isFft;
  bool found = false;
  // Stays 1 when the line lacks its key, so the rows are then taken unscaled. The line itself must
  // still be there.
  double mult = 1.0;
  if (!ReadLine(fp, line) || !DoubleAfter(line, "fe=", scratch.sampleRate, found))
    return false;
  if (!ReadLine(fp, line) || !DoubleAfter(line, "freqstart=", scratch.freqStart, found))
    return false;
  if (!ReadLine(fp, line) || !DoubleAfter(line, "freqstop=", scratch.freqStop, found))
    return false;
  if (!ReadLine(fp, line) || !DoubleAfter(line, "mult=", mult, found) || !(mult > 0.0))
    return false;
  // Also covers values carried over from rec, which DoubleAfter did not check. The negated
  // comparison rejects NaN too.
  if (!(scratch.freqStart < scratch.freqStop) || !std::isfinite(scratch.sampleRate))
    return false;
  if (!AllocateRecord(scratch, static_cast<int>(bins), static_cast<int>(channels)))
    return false;

  for (int k = 0; k < bins; ++k) {
    if (!ReadLine(fp, line))
      return false;
    std::string_view rest(line);
    // Each pass skips blanks, parses at the front of rest, then cuts to the next blank. With mult
    // 1000, "500.0 250.0 " gives 0.5 and 0.25. Columns beyond the last channel are ignored.
    for (int c = 0; c < channels; ++c) {
      const size_t at = rest.find_first_not_of(" \t");
      if (at == std::string_view::npos)
        return false;
      rest.remove_prefix(at);
      double v = 0.0;
      if (!platform::ParseDouble(rest, v))
        return false;
      scratch.values[static_cast<size_t>(k) * channels + c] = v / mult;
      const size_t end = rest.find_first_of(" \t");
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
  }
  SwapRecordData(rec, scratch);
  return true;
}

bool ExportSpectrumText(const SpectrumRecord& rec, FILE* fp)
{
  if (!fp)
    return false;
  bool ok = Write(fp, "------------------\r\nQuorvane DFT value\r\n------------------\r\n");
  if (!rec.values)
    return ok;
  // The values are stored bin-major, so a flat walk gives the promised order; they are not scaled
  // as in SaveFft.
  const size_t count = static_cast<size_t>(rec.bins) * rec.channels;
  for (size_t i = 0; ok && i < count; ++i)
    ok = Write(fp, platform::FormatC("%.10f\r\n", rec.values[i]));
  return ok;
}
