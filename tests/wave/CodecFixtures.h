#pragma once

// Fixtures of the compressed-format tests: a generated signal written as a
// WAV file for the Debian command-line encoders (lame, oggenc, wavpack), the
// tools run without a shell, their decoded WAV output read back, and the
// comparison of two signals after aligning an encoder delay.

#include <cstdint>
#include <string>
#include <vector>

class CWave;

namespace test {

// Interleaved samples with their format; values nominally -1..1.
struct Pcm {
  int channels = 1;
  int rate = 44100;
  int bits = 16;  // 8, 12, 16, 20, 24, 32
  bool isFloat = false;
  std::vector<double> samples;

  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// A deterministic signal: two sines per channel (frequencies differ by
// channel) and a little noise, peak about 0.7.
Pcm MakeSignal(int64_t frames, int channels, int rate);

// Writes pcm as a WAV file, quantised to its bits (integers left-justified
// in whole bytes, as WAV stores 12 and 20 bits) or as 32-bit floats.
bool WriteWav(const std::string& path, const Pcm& pcm);
// Reads a PCM, float or extensible WAV file; integer values are scaled by
// the container width (v / 2^(8 x bytes - 1)), 8-bit values are unsigned.
bool ReadWav(const std::string& path, Pcm& pcm);
// The raw integer values of a PCM WAV file as stored (left-justified,
// 8-bit values made signed), for exact comparisons.
bool ReadWavIntegers(const std::string& path, std::vector<int32_t>& values, int& channels, int& bits);

// Creates path as an empty file.
bool MakeEmptyFile(const std::string& path);

// Runs a program found on PATH with args[0] as its name, no shell. Its
// standard output goes to stdoutPath when given, else to /dev/null; its
// error output to /dev/null. The exit status, or -1 when it cannot run.
int RunTool(const std::vector<std::string>& args, const std::string& stdoutPath = "");
// True when the program is on PATH.
bool HasTool(const std::string& name);

// The samples of a CWave as doubles, interleaved.
std::vector<double> SamplesOf(const CWave& wave);

// The lag (in frames, -maxLag..maxLag) at which test best matches ref:
// test frame f + lag lines up with ref frame f.
int BestLag(const std::vector<double>& ref, const std::vector<double>& test, int channels, int maxLag);
// Signal-to-noise ratio in dB of test against ref over the frames both
// hold at that lag (ref's frames minus the ignored ones at either end).
double SnrDb(const std::vector<double>& ref, const std::vector<double>& test, int channels, int lag,
             int64_t ignoreFrames = 0);

}  // namespace test
