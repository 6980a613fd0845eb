// Loading and saving an hour of CD audio: a 44.1 kHz stereo 16-bit WAV
// file, made here, loaded into a CWave and saved back, timed next to sox
// doing the same conversions in the same run, with this process's peak
// memory next to the size of the float samples.
//
// Goals: load and save each in at most 0.3 x sox's time, peak memory at
// most 1.05 x the float samples.
//
// bench_wav [folder]   (default: a new folder under the temporary folder;
// it needs about 3.2 GB and is emptied at the end)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Endian.h"
#include "wave/Wave.h"

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int64_t kFrames = int64_t{kRate} * 3600;
constexpr int kRuns = 3;

// Writes the test file block by block: a sweep on the left, a tone with a
// little pseudo-random noise on the right, so that no codec sees zeros.
bool MakeWav(const std::string& path)
{
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp)
    return false;
  const uint32_t dataSize = static_cast<uint32_t>(kFrames * kChannels * 2);
  using platform::WriteLE;
  platform::WriteId(fp, "RIFF");
  WriteLE(fp, dataSize + 36);
  platform::WriteId(fp, "WAVE");
  platform::WriteId(fp, "fmt ");
  WriteLE(fp, uint32_t{16});
  WriteLE(fp, uint16_t{1});
  WriteLE(fp, uint16_t{kChannels});
  WriteLE(fp, uint32_t{kRate});
  WriteLE(fp, uint32_t{kRate * kChannels * 2});
  WriteLE(fp, uint16_t{kChannels * 2});
  WriteLE(fp, uint16_t{16});
  platform::WriteId(fp, "data");
  WriteLE(fp, dataSize);
  std::vector<uint8_t> block(1 << 20);
  uint32_t noise = 1;
  int64_t frame = 0;
  bool ok = true;
  while (frame < kFrames && ok) {
    const int64_t n = std::min<int64_t>(kFrames - frame, static_cast<int64_t>(block.size()) / 4);
    for (int64_t i = 0; i < n; ++i, ++frame) {
      const double t = static_cast<double>(frame) / kRate;
      noise = noise * 1664525u + 1013904223u;
      const double left = 0.7 * std::sin(2 * M_PI * (100.0 + 10.0 * std::fmod(t, 60.0)) * t);
      const double right =
          0.5 * std::sin(2 * M_PI * 440.0 * t) + static_cast<int32_t>(noise) / 2147483648.0 * 0.05;
      platform::StoreLE(block.data() + 4 * i, static_cast<int16_t>(std::lround(left * 32767)));
      platform::StoreLE(block.data() + 4 * i + 2, static_cast<int16_t>(std::lround(right * 32767)));
    }
    ok = std::fwrite(block.data(), 4, static_cast<size_t>(n), fp) == static_cast<size_t>(n);
  }
  return std::fclose(fp) == 0 && ok;
}

bool RunSox(const std::vector<std::string>& args)
{
  std::vector<std::string> copies = {"sox", "-V1"};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads a file once so that every timed reader finds it in the page cache.
void Warm(const std::string& path)
{
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp)
    return;
  std::vector<char> buffer(1 << 20);
  while (std::fread(buffer.data(), 1, buffer.size(), fp) == buffer.size()) {
  }
  std::fclose(fp);
}

// VmHWM of /proc/self/status in bytes.
int64_t PeakMemory()
{
  FILE* fp = std::fopen("/proc/self/status", "r");
  if (!fp)
    return -1;
  char line[256];
  int64_t kb = -1;
  while (std::fgets(line, sizeof line, fp))
    if (std::strncmp(line, "VmHWM:", 6) == 0)
      kb = std::strtoll(line + 6, nullptr, 10);
  std::fclose(fp);
  return kb < 0 ? -1 : kb * 1024;
}

void Row(const char* what, double ours, double sox, double goal)
{
  std::printf("%-6s ours %7.3f s   sox %7.3f s   ratio %5.2f   goal <= %.2f   %s\n", what, ours, sox,
              ours / sox, goal, ours / sox <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
  std::string folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-wavbench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    folder = pattern;
  }
  const std::string input = folder + "/hour.wav";
  const std::string raw = folder + "/hour.f32";
  const std::string ourOutput = folder + "/ours.wav";
  const std::string soxOutput = folder + "/sox.wav";
  auto cleanUp = [&] {
    for (const std::string& f : {input, raw, ourOutput, soxOutput})
      std::remove(f.c_str());
    if (argc <= 1)
      rmdir(folder.c_str());
  };

  std::printf("Making %s (1 hour, 44.1 kHz, stereo, 16-bit)...\n", input.c_str());
  if (!MakeWav(input) || !RunSox({input, "-t", "f32", raw})) {
    std::fprintf(stderr, "cannot make the test files (is sox installed?)\n");
    cleanUp();
    return 1;
  }
  Warm(input);
  Warm(raw);

  // The runs of sox and ours alternate, and every save starts with the
  // disk's write-back done (sync), so that neither side inherits the
  // other's dirty pages.
  double soxLoad = 1e30, ourLoad = 1e30, soxSave = 1e30, ourSave = 1e30;
  auto keepBest = [](double& best, const std::function<bool()>& run) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = ok && best >= 0 ? std::min(best, seconds) : -1.0;
  };
  for (int i = 0; i < kRuns; ++i) {
    keepBest(soxLoad, [&] { return RunSox({input, "-t", "f32", "/dev/null"}); });
    // Each load fills a new container, as opening a file does; freeing it
    // again is not part of the load.
    auto loaded = std::make_unique<CWave>();
    keepBest(ourLoad,
             [&] { return loaded->ReadWav(input.c_str()) == 0 && loaded->GetFrameCount() == kFrames; });
  }
  CWave wave;
  if (wave.ReadWav(input.c_str()) != 0) {
    std::fprintf(stderr, "cannot load %s\n", input.c_str());
    cleanUp();
    return 1;
  }
  for (int i = 0; i < kRuns; ++i) {
    sync();
    // sox without dither (-D): the editor's writer does not dither either.
    keepBest(soxSave, [&] {
      return RunSox(
          {"-t", "f32", "-r", "44100", "-c", "2", raw, "-D", "-b", "16", "-e", "signed-integer", soxOutput});
    });
    sync();
    keepBest(ourSave, [&] { return wave.WriteWav(ourOutput.c_str()) == 0; });
  }
  const int64_t peak = PeakMemory();
  const double floats = static_cast<double>(wave.GetSampleCount()) * sizeof(float);

  if (soxLoad < 0 || ourLoad < 0 || soxSave < 0 || ourSave < 0) {
    std::fprintf(stderr, "a run failed\n");
    cleanUp();
    return 1;
  }
  std::printf("best of %d runs, files in the page cache\n", kRuns);
  Row("load", ourLoad, soxLoad, 0.3);
  Row("save", ourSave, soxSave, 0.3);
  std::printf("memory peak %.1f MB   float samples %.1f MB   ratio %.3f   goal <= 1.05   %s\n", peak / 1e6,
              floats / 1e6, peak / floats, peak / floats <= 1.05 ? "met" : "MISSED");
  cleanUp();
  return 0;
}
