/*
 * Supplies what codec tests need to check an encoder or decoder from outside: a repeatable test
 * signal, a small WAV writer and reader, a way to run command line tools, and measures of how
 * close two recordings are. The WAV code here does not go through CWave, so it can serve as an
 * independent reference. Samples are interleaved doubles with full scale at 1. A comparison first
 * finds the delay with BestLag and then passes it to SnrDb.
 */
#include "tests/wave/CodecFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Endian.h"
#include "tests/support/ByteFile.h"
#include "wave/Wave.h"

extern char** environ;

namespace test {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
  return platform::LoadLE<uint32_t>(b.data() + at);
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at)
{
  return platform::LoadLE<uint16_t>(b.data() + at);
}

struct WavLayout {
  int tag = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int bytesPerSample = 0;
  size_t dataAt = 0;
  size_t dataBytes = 0;
};

// Walks the chunks until the first "data" chunk and fails if no usable "fmt " came before it,
// since the sample size would be unknown.
bool ParseWav(const std::vector<uint8_t>& b, WavLayout& w)
{
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return false;
  size_t at = 12;
  bool haveFmt = false;
  while (at + 8 <= b.size()) {
    const uint32_t size = Le32(b, at + 4);
    const size_t body = at + 8;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && body + size <= b.size()) {
      w.tag = Le16(b, body);
      w.channels = Le16(b, body + 2);
      w.rate = static_cast<int>(Le32(b, body + 4));
      const int blockAlign = Le16(b, body + 12);
      w.bits = Le16(b, body + 14);
      // 0xFFFE marks the extensible format, whose real tag sits in the sub-format field 24 bytes
      // into the chunk body.
      if (w.tag == 0xFFFE && size >= 40)
        w.tag = Le16(b, body + 24);  // the sub-format's first two bytes
      if (w.channels <= 0)
        return false;
      // The stored size comes from the block alignment, not from bits: 12-bit stereo has an
      // alignment of 4 and so 2 bytes per sample.
      w.bytesPerSample = blockAlign / w.channels;
      haveFmt = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      w.dataAt = body;
      // Tools writing to a pipe leave the size open; take what is there.
      w.dataBytes = std::min<size_t>(size, b.size() - body);
      return haveFmt && w.bytesPerSample > 0;
    }
    // Chunks start on even offsets, so an odd size is followed by one pad byte.
    at = body + size + (size & 1);
  }
  return false;
}

int32_t LoadInt(const uint8_t* p, int bytes)
{
  switch (bytes) {
  case 1:
    // 8-bit WAV samples are unsigned with silence at 128.
    return static_cast<int32_t>(p[0]) - 128;
  case 2:
    return platform::LoadLE<int16_t>(p);
  case 3:
    // The three bytes go into the top of the word and are shifted back down, which extends the
    // sign: FF FF FF becomes 0xFFFFFF00 and then -1.
    return static_cast<int32_t>((uint32_t{p[2]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[0]} << 8)) >> 8;
  default:
    return platform::LoadLE<int32_t>(p);
  }
}

}  // namespace

Pcm MakeSignal(int64_t frames, int channels, int rate)
{
  Pcm pcm;
  pcm.channels = channels;
  pcm.rate = rate;
  pcm.samples.resize(static_cast<size_t>(frames * channels));
  // The fixed seed makes every call with the same arguments return the same signal.
  uint32_t noise = 12345;
  for (int64_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1664525u + 1013904223u;
      // The upper 24 bits give a value from 0 up to 1, which becomes noise within 0.01 of zero.
      // With sines of 0.45 and 0.2 the sum stays below 0.67, so nothing clips.
      const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.02;
      // Each channel has its own frequencies, so swapped or mixed channels show up in a
      // comparison.
      const double a = 0.45 * std::sin(2 * kPi * (330.0 + 110.0 * c) * t);
      const double b = 0.2 * std::sin(2 * kPi * (1250.0 + 370.0 * c) * t + 0.3 * c);
      pcm.samples[static_cast<size_t>(f * channels + c)] = a + b + n;
    }
  }
  return pcm;
}

bool WriteWav(const std::string& path, const Pcm& pcm)
{
  // Depths between whole bytes are rounded up: 12 bits take 2 bytes and 20 bits take 3.
  const int bytes = pcm.isFloat ? 4 : (pcm.bits + 7) / 8;
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * bytes);
  Bytes b;
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the "fmt " chunk and 8
  // for the data header make 36.
  b.Id("RIFF").U32(36 + dataBytes).Id("WAVE");
  b.Id("fmt ").U32(16).U16(pcm.isFloat ? 3 : 1).U16(static_cast<uint16_t>(pcm.channels));
  b.U32(static_cast<uint32_t>(pcm.rate)).U32(static_cast<uint32_t>(pcm.rate * pcm.channels * bytes));
  b.U16(static_cast<uint16_t>(pcm.channels * bytes)).U16(static_cast<uint16_t>(pcm.isFloat ? 32 : pcm.bits));
  b.Id("data").U32(dataBytes);
  std::vector<uint8_t> out = b.Data();
  out.reserve(out.size() + dataBytes);
  const int shift = bytes * 8 - pcm.bits;
  const double full = std::ldexp(1.0, pcm.bits - 1);
  for (double x : pcm.samples) {
    uint32_t stored;
    if (pcm.isFloat) {
      const auto f = static_cast<float>(x);
      std::memcpy(&stored, &f, sizeof stored);
    } else {
      // The positive end stops one step short of full scale: at 16 bits, 1.0 becomes 32767, while
      // -1.0 can use -32768.
      const double clipped = std::max(-1.0, std::min(x, 1.0 - 1.0 / full));
      const auto v = static_cast<int64_t>(std::lround(clipped * full));
      // Samples sit in the high bits of their bytes, so a 12-bit value is multiplied by 16.
      // Multiplying also works for negative values.
      stored = static_cast<uint32_t>(v * (int64_t{1} << shift));
      if (bytes == 1)
        stored = static_cast<uint32_t>(v + 128);
    }
    for (int i = 0; i < bytes; ++i)
      out.push_back(static_cast<uint8_t>(stored >> (8 * i)));
  }
  return WriteFile(path, out);
}

bool ReadWav(const std::string& path, Pcm& pcm)
{
  const std::vector<uint8_t> b = ReadFile(path);
  WavLayout w;
  if (!ParseWav(b, w))
    return false;
  pcm.channels = w.channels;
  pcm.rate = w.rate;
  pcm.bits = w.bits;
  pcm.isFloat = w.tag == 3;
  pcm.samples.clear();
  const size_t count = w.dataBytes / w.bytesPerSample;
  pcm.samples.reserve(count);
  // The scale follows the stored size, because samples fill their bytes from the top: 2 bytes give
  // 1/32768 for 12-bit and 16-bit files alike.
  const double scale = std::ldexp(1.0, -(8 * w.bytesPerSample - 1));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = b.data() + w.dataAt + i * w.bytesPerSample;
    if (pcm.isFloat && w.bytesPerSample == 4) {
      pcm.samples.push_back(platform::LoadLE<float>(p));
    } else if (pcm.isFloat && w.bytesPerSample == 8) {
      pcm.samples.push_back(platform::LoadLE<double>(p));
    } else {
      pcm.samples.push_back(LoadInt(p, w.bytesPerSample) * scale);
    }
  }
  return true;
}

bool ReadWavIntegers(const std::string& path, std::vector<int32_t>& values, int& channels, int& bits)
{
  const std::vector<uint8_t> b = ReadFile(path);
  WavLayout w;
  // Only plain integer PCM is accepted. The values come back as stored, unscaled, except that
  // 8-bit ones are centred on zero.
  if (!ParseWav(b, w) || w.tag != 1)
    return false;
  channels = w.channels;
  bits = w.bits;
  values.clear();
  const size_t count = w.dataBytes / w.bytesPerSample;
  for (size_t i = 0; i < count; ++i)
    values.push_back(LoadInt(b.data() + w.dataAt + i * w.bytesPerSample, w.bytesPerSample));
  return true;
}

bool MakeEmptyFile(const std::string& path)
{
  FILE* fp = std::fopen(path.c_str(), "wb");
  return fp && std::fclose(fp) == 0;
}

// Runs a program without a shell, so spaces and quotes in arguments need no escaping, and waits
// for it to end. Returns its exit code, or -1 if it could not be started or was ended by a signal.
int RunTool(const std::vector<std::string>& args, const std::string& stdoutPath)
{
  if (args.empty())
    return -1;
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With an empty standard input, a tool that asks a question reads end of file instead of waiting
  // for an answer.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasTool(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    // With no further colon, find returns npos and the minimum turns that into the end of the
    // string; start then passes the size and ends the loop.
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

std::vector<double> SamplesOf(const CWave& wave)
{
  std::vector<double> out(static_cast<size_t>(wave.GetSampleCount()));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = wave.m_pSamples[i];
  return out;
}

// Returns how many frames test runs behind ref: if a decoder puts 5 extra frames in front, the
// answer is 5. Without any overlap that has signal in it, the answer is 0.
int BestLag(const std::vector<double>& ref, const std::vector<double>& test, int channels, int maxLag)
{
  const int64_t refFrames = static_cast<int64_t>(ref.size()) / channels;
  const int64_t testFrames = static_cast<int64_t>(test.size()) / channels;
  int best = 0;
  double bestError = std::numeric_limits<double>::infinity();
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double error = 0;
    double energy = 0;
    // Comparing every seventh frame keeps the search over all lags cheap.
    for (int64_t f = 0; f < refFrames; f += 7) {
      const int64_t g = f + lag;
      if (g < 0 || g >= testFrames)
        continue;
      for (int c = 0; c < channels; ++c) {
        const double r = ref[static_cast<size_t>(f * channels + c)];
        const double d = test[static_cast<size_t>(g * channels + c)] - r;
        error += d * d;
        energy += r * r;
      }
    }
    // Dividing by the energy of the frames compared keeps a lag with little overlap from winning
    // just because it sums fewer errors. On a tie the lowest lag stays.
    if (energy > 0 && error / energy < bestError) {
      bestError = error / energy;
      best = lag;
    }
  }
  return best;
}

double SnrDb(const std::vector<double>& ref, const std::vector<double>& test, int channels, int lag,
             int64_t ignoreFrames)
{
  const int64_t refFrames = static_cast<int64_t>(ref.size()) / channels;
  const int64_t testFrames = static_cast<int64_t>(test.size()) / channels;
  double error = 0;
  double energy = 0;
  // ignoreFrames are dropped at both ends of the reference, where a codec's start and end effects
  // would weigh on the result.
  for (int64_t f = ignoreFrames; f < refFrames - ignoreFrames; ++f) {
    const int64_t g = f + lag;
    if (g < 0 || g >= testFrames)
      continue;
    for (int c = 0; c < channels; ++c) {
      const double r = ref[static_cast<size_t>(f * channels + c)];
      const double d = test[static_cast<size_t>(g * channels + c)] - r;
      error += d * d;
      energy += r * r;
    }
  }
  // Energy is tested first, so a silent or empty comparison counts as the worst result even when
  // nothing differs.
  if (energy == 0)
    return -std::numeric_limits<double>::infinity();
  if (error == 0)
    return std::numeric_limits<double>::infinity();
  // An error energy of a thousandth of the signal's gives 30 dB.
  return 10.0 * std::log10(energy / error);
}

}  // namespace test
