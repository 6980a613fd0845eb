/*
 * Measures the level of a frame range per channel and formats it, with the sound's properties, as
 * a plain text report. BuildExportText puts a heading before BuildReport, which calls
 * AppendStatistics on request, and that runs CStatistics::Compute and prints its per-channel
 * results. ExportText writes finished text to a file, and ProposedExportName derives a name for it
 * from the sound's.
 */
#include "analysis/Statistics.h"

#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"
#include "platform/SafeFile.h"
#include "wave/Wave.h"

// Measures frames start to end, both included, in either order. The results are cleared first, so
// a failed call leaves no channels and a frame count of 0.
bool CStatistics::Compute(const CWave* wave, int start, int end) {
  m_Channels.clear();
  m_nFrames = 0;
  if (!wave) return false;
  const int frames = wave->GetFrameCount();
  const int channels = wave->GetChannelCount();
  if (frames <= 0 || channels <= 0) return false;
  if (start > end) std::swap(start, end);
  // Equal bounds stand for no selection and select the whole sound. The test comes before
  // clamping: in 1000 frames, 2000 to 3000 differ and shrink to the single frame 999.
  if (start == end) {
    start = 0;
    end = frames - 1;
  }
  start = std::clamp(start, 0, frames - 1);
  end = std::clamp(end, 0, frames - 1);
  const long long n = static_cast<long long>(end) - start + 1;
  m_Channels.resize(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) {
    double sum = 0.0;
    double squares = 0.0;
    // Start values outside the usual sample range, so that the first ordinary sample replaces
    // both.
    float lo = 100.0f;
    float hi = -100.0f;
    for (int f = start; f <= end; ++f) {
      const float s = wave->GetSample(f, c);
      sum += s;
      squares += static_cast<double>(s) * s;
      lo = std::min(lo, s);
      hi = std::max(hi, s);
    }
    ChannelStatistics& out = m_Channels[static_cast<size_t>(c)];
    out.mean = sum / static_cast<double>(n);
    // The mean is not subtracted, so a DC offset counts toward the RMS value.
    out.rms = std::sqrt(squares / static_cast<double>(n));
    out.min = lo;
    out.max = hi;
  }
  m_nFrames = n;
  return true;
}

namespace statistics {

std::string FormatDb(double value) {
  // The logarithm of zero is not finite, so silence gets a fixed text. Below, fabs gives negative
  // minima a level too: -0.5 yields -6.02.
  if (value == 0.0) return "-inf";
  return platform::FormatC("%2.2f", 20.0 * std::log10(std::fabs(value)));
}

namespace {

// One statistics line: the label's format takes the value as a percentage
// of full scale and its level in dB.
std::string Line(const std::string& label, double value) {
  // 0.5 prints as 50.00% and -6.02 dB. The label is joined on rather than used as a format, so a
  // percent sign in it would stay literal.
  return label + platform::FormatC("%2.2f%%\t(%s dB)\r\n", value * 100.0, FormatDb(value).c_str());
}

void AppendStatistics(std::string& out, const CWave& wave, int start, int end) {
  out += "Statistics:\r\n";
  CStatistics stats;
  // The heading is already in the text and stays there when there is nothing to measure.
  if (!stats.Compute(&wave, start, end)) return;
  const auto& ch = stats.GetChannels();
  const int channels = static_cast<int>(ch.size());
  if (channels == 1) {
    out += Line("\tRMS power :\t\t", ch[0].rms);
    out += Line("\tAverage value (DC offset) :\t", ch[0].mean);
    out += Line("\tMin value :\t\t", ch[0].min);
    out += Line("\tMax value :\t\t", ch[0].max);
  } else if (channels == 2) {
    out += Line("\tRMS power L:\t\t", ch[0].rms);
    out += Line("\tRMS power R:\t\t", ch[1].rms);
    out += Line("\tAverage value L (DC offset):\t", ch[0].mean);
    out += Line("\tAverage value R (DC offset):\t", ch[1].mean);
    out += Line("\tMin value L:\t\t", ch[0].min);
    out += Line("\tMin value R:\t\t", ch[1].min);
    out += Line("\tMax value L:\t\t", ch[0].max);
    out += Line("\tMax value R:\t\t", ch[1].max);
  } else {
    // Beyond two channels the values are grouped by kind between rules, with channels numbered
    // from 0.
    const std::string rule = "\t-----------------------------------\r\n";
    out += rule;
    for (int c = 0; c < channels; ++c) out += Line(platform::FormatC("\tRMS power ch%d:\t\t", c), ch[c].rms);
    out += rule;
    for (int c = 0; c < channels; ++c)
      out += Line(platform::FormatC("\tAverage value %d (DC offset):\t", c), ch[c].mean);
    out += rule;
    for (int c = 0; c < channels; ++c) out += Line(platform::FormatC("\tMin value ch%d:\t\t", c), ch[c].min);
    out += rule;
    for (int c = 0; c < channels; ++c) out += Line(platform::FormatC("\tMax value ch%d:\t\t", c), ch[c].max);
    out += rule;
  }
}

}  // namespace

// Yields an empty string without a sound. The statistics come first and receive the bounds as
// passed, because Compute orders and clamps its own copies.
std::string BuildReport(const CWave* wave, int start, int end, bool withStatistics) {
  std::string out;
  if (!wave) return out;
  if (withStatistics) AppendStatistics(out, *wave, start, end);

  const int frames = wave->GetFrameCount();
  const int rate = wave->GetSampleRate();
  out += "General information:\r\n";
  out += platform::FormatC("\tSample name:\t\t%s\r\n", wave->GetFileName());
  out += platform::FormatC("\tChannel number:\t\t%d\r\n", wave->GetChannelCount());
  out += platform::FormatC("\tSample number:\t\t%d\r\n", frames);
  // Split into units by taking off each whole part in turn: 5534550 frames at 44100 Hz are 125.5 s
  // and print as 00:02:05:500. A rate of 0 prints a zero duration instead of dividing by it.
  double t = rate > 0 ? static_cast<double>(static_cast<float>(frames)) / rate : 0.0;
  const int hours = static_cast<int>(t / 3600.0);
  t -= hours * 3600.0;
  const int minutes = static_cast<int>(t / 60.0);
  t -= minutes * 60.0;
  const int seconds = static_cast<int>(t);
  t -= seconds;
  const int millis = static_cast<int>(t * 1000.0);
  out += platform::FormatC("\tTotal duration:\t\t%2.2d:%2.2d:%2.2d:%3.3d\r\n", hours, minutes, seconds, millis);
  out += platform::FormatC("\tFrequency:\t\t%dHz\r\n", rate);
  out += platform::FormatC("\tBits per sample:\t\t%d\r\n", wave->GetBitsPerSample());
  // The tags are those of the WAVE format; one not listed adds no line.
  switch (wave->GetFormatTag()) {
    case 1: out += "\tFormat:\t\t\tPCM\r\n"; break;
    case 3: out += "\tFormat:\t\t\tFLOAT\r\n"; break;
    case 7: out += "\tFormat:\t\t\tULAW\r\n"; break;
    case 6: out += "\tFormat:\t\t\tALAW\r\n"; break;
    default: break;
  }

  // The bounds are printed in order but not clamped to the sound. Equal bounds give a delta of 1
  // here, although the statistics then cover the whole sound.
  if (start > end) std::swap(start, end);
  out += "Selection:\r\n";
  out += platform::FormatC("\tSelection start:\t\t%d\r\n", start);
  out += platform::FormatC("\tSelection end:\t\t%d\r\n", end);
  // Counted in 64 bits, since the unclamped bounds may lie further apart than an int can hold.
  out += platform::FormatC("\tDelta:\t\t\t%lld\r\n", static_cast<long long>(end) - start + 1);

  // Only the first loop is reported, even when the sound has more.
  if (wave->m_Loops.HasLoops()) {
    int loopStart = 0, loopEnd = 0;
    wave->m_Loops.GetFirstLoop(loopStart, loopEnd);
    out += "Loop points:\r\n";
    out += platform::FormatC("\tLoop start:\t\t%d\r\n", loopStart);
    out += platform::FormatC("\tLoop end:\t\t%d\r\n", loopEnd);
  } else {
    out += "No loop points\r\n";
  }

  const int markers = wave->m_Markers.GetCount();
  if (markers > 0) {
    out += platform::FormatC("Marker points: %d markers\r\n", markers);
    for (int i = 0; i < markers; ++i)
      out += platform::FormatC("\tMarker %2.2d:\t\t%d\r\n", i, wave->m_Markers.GetPosition(i));
  } else {
    out += "No marker points\r\n";
  }

  if (wave->m_Automation.IsActive()) {
    out += "Automation points:\r\n";
    for (int c = 0; c < wave->m_Automation.GetChannelCount(); ++c)
      out += platform::FormatC("\tChannel %2.2d:\t\t%d points\r\n", c, wave->m_Automation.GetPointCount(c));
  } else {
    out += "No automation points\r\n";
  }
  return out;
}

std::string BuildExportText(const CWave* wave, int start, int end, bool withStatistics) {
  return "Quorvane statistics and informations\r\n------------------------------------\r\n" +
         BuildReport(wave, start, end, withStatistics);
}

// The folder goes first, so a dot in a folder name is never touched; then the last dot becomes an
// underscore: /a.b/take.1.wav gives take.1_wav.
std::string ProposedExportName(const std::string& soundFileName) {
  std::string name = soundFileName;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name[dot] = '_';
  return name;
}

// Each of the three failures sets the same error text and returns false; success clears error.
bool ExportText(const std::string& path, const std::string& text, std::string& error) {
  platform::CSafeFileWriter writer;
  if (!writer.Open(path)) {
    error = kUnableToOpen;
    return false;
  }
  // The text already ends each line with CR LF; the stream is binary, so
  // nothing is translated or doubled.
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), writer.GetFile()) != text.size()) {
    writer.Abort();
    error = kUnableToOpen;
    return false;
  }
  if (!writer.Commit()) {
    error = kUnableToOpen;
    return false;
  }
  error.clear();
  return true;
}

}  // namespace statistics
