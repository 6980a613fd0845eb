#pragma once

// CStatistics: RMS, mean (DC offset), minimum and maximum of each channel
// over a range of a CWave, summed in double; and the report the Statistics
// and Properties dialogs show and export: statistics (optional), general
// information, selection, loop points, markers and automation, every line
// ending with CR LF.
// Thread: the one that owns the sound (no locks).

#include <string>
#include <vector>

class CWave;

struct ChannelStatistics {
  double rms = 0.0;
  double mean = 0.0;
  double min = 0.0;
  double max = 0.0;
};

class CStatistics {
public:
  // The frames start to end inclusive (swapped when start > end; clamped to
  // the sound), the whole sound when start = end. False for a null wave or
  // a sound without frames; the channels then stay empty.
  bool Compute(const CWave* wave, int start, int end);
  const std::vector<ChannelStatistics>& GetChannels() const { return m_Channels; }
  long long GetFrameCount() const { return m_nFrames; }

private:
  std::vector<ChannelStatistics> m_Channels;
  long long m_nFrames = 0;
};

namespace statistics {

constexpr const char* kUnableToOpen = "Unable to open file";

// "-inf" for exactly 0, else 20 log10 |v| as "%2.2f".
std::string FormatDb(double value);

// The report of the Statistics (withStatistics) and Properties dialogs for
// the selection start .. end. Null wave: empty text.
std::string BuildReport(const CWave* wave, int start, int end, bool withStatistics);

// What "Export as txt" writes: a heading, a rule and the report.
std::string BuildExportText(const CWave* wave, int start, int end, bool withStatistics);

// The name the save dialog proposes: the file name without its folder,
// its last "." replaced by "_".
std::string ProposedExportName(const std::string& soundFileName);

// Writes text to path through a temporary file renamed over it. False, with
// "Unable to open file" in error and any file there untouched, on failure.
bool ExportText(const std::string& path, const std::string& text, std::string& error);

}  // namespace statistics
