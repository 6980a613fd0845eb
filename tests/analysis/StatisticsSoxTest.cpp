// The statistics against sox's own ("sox FILE -n stats") on files sox makes:
// a sine with a DC shift, a full-scale square, pink noise and a three-
// channel file, whole and trimmed to a selection.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "analysis/Statistics.h"
#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

namespace {

std::string RunCommand(const std::string& command)
{
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Per channel: "DC offset", "Min level", "Max level", "RMS lev dB".
std::vector<std::map<std::string, double>> SoxStats(const std::string& path, const std::string& effects)
{
  const std::string text = RunCommand("sox '" + path + "' -n " + effects + " stats 2>&1");
  std::vector<std::map<std::string, double>> channels;
  std::istringstream lines(text);
  std::string line;
  for (const char* key : {"DC offset", "Min level", "Max level", "RMS lev dB"}) {
    lines.clear();
    lines.seekg(0);
    while (std::getline(lines, line)) {
      if (line.rfind(key, 0) != 0) continue;
      std::istringstream values(line.substr(std::string(key).size()));
      std::vector<double> v;
      double x;
      while (values >> x) v.push_back(x);
      // Several channels: the overall column comes first.
      const size_t first = v.size() > 1 ? 1 : 0;
      if (channels.size() < v.size() - first) channels.resize(v.size() - first);
      for (size_t i = first; i < v.size(); ++i) channels[i - first][key] = v[i];
    }
  }
  return channels;
}

struct SoxCase {
  const char* name;
  const char* make;      // "-c N" and the effects that make the sound
  const char* effects;   // for the selection: the trim
  int start, end;        // our selection
  bool pcm16;
};

class StatisticsAgainstSox : public ::testing::TestWithParam<SoxCase> {};

TEST_P(StatisticsAgainstSox, AgreeWithSox)
{
  const SoxCase& c = GetParam();
  test::TempDir dir;
  const std::string path = dir.File(std::string(c.name) + ".wav");
  const std::string format = c.pcm16 ? "-b 16 -e signed-integer" : "-b 32 -e floating-point";
  // make: the channel option, then the effects that make the sound.
  const std::string make = c.make;
  const size_t effects = make.find(" synth");
  RunCommand("sox -n -r 44100 " + make.substr(0, effects) + " " + format + " '" + path + "'" + make.substr(effects) +
             " 2>/dev/null");
  CWave wave;
  ASSERT_EQ(wave.ReadWav(path.c_str()), 0) << path;
  const auto sox = SoxStats(path, c.effects);
  ASSERT_EQ(static_cast<int>(sox.size()), wave.GetChannelCount());
  CStatistics stats;
  ASSERT_TRUE(stats.Compute(&wave, c.start, c.end));
  // Our 16-bit samples are s / 32767, sox's s / 32768.
  const double scale = c.pcm16 ? 32768.0 / 32767.0 : 1.0;
  for (int ch = 0; ch < wave.GetChannelCount(); ++ch) {
    const ChannelStatistics& s = stats.GetChannels()[ch];
    auto near = [&](double ours, double theirs) {
      return std::fabs(ours - theirs * scale) <= 1e-5;
    };
    EXPECT_TRUE(near(s.mean, sox[ch].at("DC offset"))) << ch << " " << s.mean;
    EXPECT_TRUE(near(s.min, sox[ch].at("Min level"))) << ch << " " << s.min;
    EXPECT_TRUE(near(s.max, sox[ch].at("Max level"))) << ch << " " << s.max;
    EXPECT_NEAR(20 * std::log10(s.rms / scale), sox[ch].at("RMS lev dB"), 0.01) << ch;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, StatisticsAgainstSox,
    ::testing::Values(SoxCase{"sine", "-c 1 synth 3 sine 440 vol 0.8 dcshift 0.1", "", 0, 0, false},
                      SoxCase{"sine16", "-c 1 synth 3 sine 440 vol 0.8 dcshift 0.1", "", 0, 0, true},
                      SoxCase{"square", "-c 1 synth 2 square 100", "", 0, 0, false},
                      SoxCase{"pink", "-c 2 synth 5 pinknoise", "", 0, 0, false},
                      SoxCase{"three", "-c 3 synth 2 sine 300 sine 1000 pinknoise", "", 0, 0, false},
                      SoxCase{"selection", "-c 2 synth 2 pinknoise", "trim 100s 100s", 100, 199, false}));

}  // namespace
