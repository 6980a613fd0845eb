// The batch processor against sox on 40 sox-made 30 s stereo 16-bit WAVs:
// Normalize -1 dB, and MP3 at 128 kbit/s, each against a sox loop doing the
// same file by file, in the same run. Prints the times and their ratios.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dsp/BatchProcessor.h"

namespace fs = std::filesystem;

namespace {

// Times four runs over one set of generated sounds: main makes the inputs once, then each
// operation goes through RunBatch and straight after through RunSoxLoop. Both empty the shared
// output folder before their clock starts, so folder setup is not timed and no run meets the files
// of the one before.
constexpr int kFiles = 40;

double Seconds(const std::chrono::steady_clock::time_point& start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Shell(const std::string& command)
{
  const int status = std::system(command.c_str());
  // The exit code is meaningful only after a normal exit, so WIFEXITED is tested first; a command
  // ended by a signal counts as failure.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double RunBatch(const std::string& src, const std::string& dst, int operation)
{
  fs::remove_all(dst);
  fs::create_directories(dst);
  CBatchProcessor batch;
  batch.m_strSource = src;
  batch.m_strDestination = dst;
  batch.m_nOperation = operation;
  batch.m_bRunning = true;
  const auto start = std::chrono::steady_clock::now();
  batch.Run();
  return Seconds(start);
}

double RunSoxLoop(const std::string& src, const std::string& dst, const std::string& perFile)
{
  fs::remove_all(dst);
  fs::create_directories(dst);
  const auto start = std::chrono::steady_clock::now();
  // One shell serves the whole loop, but each file starts its own sox, and that start-up is part
  // of the measured time.
  Shell("cd '" + src + "' && for f in *.wav; do " + perFile + "; done");
  return Seconds(start);
}

}  // namespace

int main()
{
  const fs::path root = fs::temp_directory_path() / ("quorvane-batch-bench-" + std::to_string(getpid()));
  const std::string src = (root / "src").string();
  const std::string dst = (root / "out").string();
  fs::create_directories(src);
  for (int i = 0; i < kFiles; ++i) {
    // Starting at 100 keeps the numbers three digits wide, f100 to f139, so the glob visits them
    // in numeric order.
    const std::string name = src + "/f" + std::to_string(100 + i) + ".wav";
    if (!Shell("sox -D -n -b 16 -r 44100 -c 2 '" + name + "' synth 30 sine " + std::to_string(200 + 10 * i) +
               " sine 900 vol 0.6")) {
      std::fprintf(stderr, "sox could not make the sounds\n");
      return 1;
    }
  }
  const double batchNormalize = RunBatch(src, dst, 2);
  const double soxNormalize = RunSoxLoop(src, dst, "sox \"$f\" \"" + dst + "/${f##*/}\" gain -n -1");
  const double batchMp3 = RunBatch(src, dst, 29);
  // Each pass overwrites the same out.mp3, so one file is left at the end.
  const double soxMp3 = RunSoxLoop(src, dst, "sox \"$f\" -C 128 \"" + dst + "/out.mp3\"");
  // A ratio below 1 means the batch was faster: 2 s against 4 s gives 0.50.
  std::printf("batch Normalize -1 dB, %d files: %.2f s; sox loop: %.2f s; ratio %.2f (goal <= 1)\n", kFiles,
              batchNormalize, soxNormalize, batchNormalize / soxNormalize);
  std::printf("batch MP3 128 kbit/s, %d files: %.2f s; sox loop: %.2f s; ratio %.2f (goal <= 1.1)\n", kFiles,
              batchMp3, soxMp3, batchMp3 / soxMp3);
  fs::remove_all(root);
  return 0;
}
