// The recording path's costs, each against the plain copy of the same
// bytes:
// - capture: per 2048-frame stereo block, the conversion of the device's
//   bytes (16-bit and 24-bit) to floats plus what the input callback does
//   with them (peaks, the input tap, the recorder's ring), against memcpy
//   of the block's raw bytes; a block lasts 46.4 ms at 44100 Hz.
// - writer: the recorder taking blocks into its file through its ring and
//   writer thread, against write(2) of the same bytes to a file of its own.
// Prints microseconds per block and the ratio to the anchor.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Recorder.h"
#include "engine/WaveIn.h"
#include "platform/BlockRing.h"

namespace {

constexpr int kFrames = 2048;
constexpr int kChannels = 2;
constexpr int kBlocks = 4000;

using Clock = std::chrono::steady_clock;

double MicrosPerBlock(Clock::duration elapsed, int blocks)
{
  return std::chrono::duration<double, std::micro>(elapsed).count() / blocks;
}

// Keeps the optimiser from dropping a result.
volatile float g_sink = 0.0f;

double CaptureBlock(int bits, engine::CRecorder& recorder)
{
  const size_t samples = static_cast<size_t>(kFrames) * kChannels;
  std::vector<unsigned char> raw(samples * static_cast<size_t>(bits / 8));
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<unsigned char>(i * 7919 >> 3);
  std::vector<float> buffer(samples);
  CBlockRing tap(8, kChannels, 8192);
  const auto start = Clock::now();
  for (int b = 0; b < kBlocks; ++b) {
    engine::CWaveIn::ConvertBlock(raw.data(), bits, samples, buffer.data());
    float peaks[kChannels] = {};
    for (int f = 0; f < kFrames; ++f)
      for (int c = 0; c < kChannels; ++c)
        peaks[c] = std::max(peaks[c], std::fabs(buffer[f * kChannels + c]));
    tap.PushInterleaved(buffer.data(), kFrames, kChannels);
    recorder.OnBlock(buffer.data(), kFrames, kChannels);
    // The UI side reads the tap.
    CBlockRing::Block block;
    if (tap.Front(block))
      tap.Pop();
    g_sink = g_sink + peaks[0];
  }
  return MicrosPerBlock(Clock::now() - start, kBlocks);
}

double MemcpyBlock(int bits)
{
  const size_t bytes = static_cast<size_t>(kFrames) * kChannels * static_cast<size_t>(bits / 8);
  std::vector<unsigned char> raw(bytes, 1), copy(bytes);
  const auto start = Clock::now();
  for (int b = 0; b < kBlocks; ++b) {
    std::memcpy(copy.data(), raw.data(), bytes);
    g_sink = g_sink + copy[static_cast<size_t>(b) % bytes];
  }
  return MicrosPerBlock(Clock::now() - start, kBlocks);
}

std::string TempFolder()
{
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvane-record-bench-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// 1024 blocks are 48 s of sound, within a ring of 64 s, so nothing is
// dropped; the time runs until the writer has emptied the ring into the
// file and closed it (its 10 ms polling pause is spread over them).
constexpr int kWriterBlocks = 1024;
constexpr int kWriterRingSeconds = 64;

double RecorderWriter(const std::string& folder, long& dropped)
{
  std::vector<float> block(static_cast<size_t>(kFrames) * kChannels, 0.25f);
  engine::CRecorder recorder;
  std::string error;
  if (!recorder.Start(44100, kChannels, error, folder, kWriterRingSeconds)) {
    std::fprintf(stderr, "recorder: %s\n", error.c_str());
    return -1;
  }
  const auto start = Clock::now();
  for (int b = 0; b < kWriterBlocks; ++b)
    recorder.OnBlock(block.data(), kFrames, kChannels);
  recorder.Stop();
  const auto elapsed = Clock::now() - start;
  dropped = recorder.GetDroppedBlocks();
  unlink(recorder.GetFileName().c_str());
  return MicrosPerBlock(elapsed, kWriterBlocks);
}

double PlainWrite(const std::string& folder)
{
  std::vector<float> block(static_cast<size_t>(kFrames) * kChannels, 0.25f);
  const std::string path = folder + "/plain.raw";
  const auto start = Clock::now();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return -1;
  for (int b = 0; b < kWriterBlocks; ++b)
    if (write(fd, block.data(), block.size() * sizeof(float)) < 0)
      break;
  close(fd);
  const auto elapsed = Clock::now() - start;
  unlink(path.c_str());
  return MicrosPerBlock(elapsed, kWriterBlocks);
}

} // namespace

int main()
{
  const double blockMicros = 1e6 * kFrames / 44100.0;
  for (int bits : {16, 24}) {
    engine::CRecorder idle; // not recording: peaks only, as while monitoring
    // A first pass of each warms the caches and the clock.
    CaptureBlock(bits, idle);
    MemcpyBlock(bits);
    const double capture = CaptureBlock(bits, idle);
    const double anchor = MemcpyBlock(bits);
    std::printf("capture %2d-bit block: %8.2f us (%.3f%% of %.0f us), memcpy %6.2f us, ratio %.1f\n", bits,
                capture, 100.0 * capture / blockMicros, blockMicros, anchor,
                anchor > 0 ? capture / anchor : 0.0);
  }
  const std::string folder = TempFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  long dropped = 0;
  PlainWrite(folder);
  const double writer = RecorderWriter(folder, dropped);
  const double plain = PlainWrite(folder);
  std::printf("recorder writer: %8.2f us per block (%ld dropped), write(2) %8.2f us, ratio %.2f\n", writer,
              dropped, plain, plain > 0 ? writer / plain : 0.0);
  rmdir(folder.c_str());
  return 0;
}
