// The recording input on ALSA's file capture device of alsa-test.conf
// ("quorvane_in" reads the bytes of $QUORVANE_TEST_PCM_IN): every sample
// format at two rates arrives converted exactly, block by block; Setup
// keeps only valid values; opening without a callback or on a missing
// device fails cleanly and Stop is safe twice; and the input feeding the
// recorder gives a recording file equal to the input's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/Recorder.h"
#include "engine/WaveIn.h"
#include "tests/support/ByteFile.h"

namespace {

// A raw input file of pseudo-random bytes, longer than the tests read,
// given to the capture device through the environment.
class InputFile {
public:
  explicit InputFile(size_t bytes)
  {
    m_Bytes.resize(bytes);
    uint32_t x = 12345;
    for (auto& b : m_Bytes) {
      x = x * 1103515245u + 12345u;
      b = static_cast<uint8_t>(x >> 16);
    }
    m_strPath = m_Dir.File("input.raw");
    test::WriteFile(m_strPath, m_Bytes);
    setenv("QUORVANE_TEST_PCM_IN", m_strPath.c_str(), 1);
  }
  ~InputFile() { unsetenv("QUORVANE_TEST_PCM_IN"); }
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
  test::TempDir m_Dir;
  std::string m_strPath;
  std::vector<uint8_t> m_Bytes;
};

// Collects the converted blocks the capture thread hands over.
struct Collector {
  const float* buffer = nullptr;
  std::mutex mutex;
  std::vector<float> samples;
  std::atomic<int> blocks{0};
  int maxBlocks = 0;
  std::vector<int> info;

  static void OnBlock(void* user, const int* blockInfo)
  {
    auto* self = static_cast<Collector*>(user);
    std::lock_guard<std::mutex> lock(self->mutex);
    if (self->blocks >= self->maxBlocks) return;
    const size_t n = static_cast<size_t>(blockInfo[0]) * static_cast<size_t>(blockInfo[2]);
    self->samples.insert(self->samples.end(), self->buffer, self->buffer + n);
    self->info.assign(blockInfo, blockInfo + 4);
    ++self->blocks;
  }
};

bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct FormatCase {
  int bits;
  int rate;
};

class WaveInFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WaveInFormatTest, BlocksHoldTheDevicesSamplesConverted)
{
  const FormatCase c = GetParam();
  constexpr int kFrames = 512;
  constexpr int kBlocks = 6;
  const size_t bytesPerSample = static_cast<size_t>(c.bits / 8);
  // Twice what is read: past its end the device repeats stale data.
  InputFile input(2 * kBlocks * kFrames * 2 * bytesPerSample);
  std::vector<float> buffer(kFrames * 2);
  Collector collector;
  collector.buffer = buffer.data();
  collector.maxBlocks = kBlocks;

  engine::CWaveIn in;
  in.SetCallback(&Collector::OnBlock, &collector);
  in.Setup(c.rate, c.bits, buffer.data(), kFrames, 4, 2);
  ASSERT_TRUE(in.OpenName("quorvane_in")) << in.GetError();
  EXPECT_EQ(in.GetState(), 0);
  EXPECT_EQ(in.GetSampleRate(), c.rate);
  ASSERT_TRUE(WaitFor([&] { return collector.blocks >= kBlocks; }));
  EXPECT_TRUE(in.Stop());
  EXPECT_EQ(in.GetState(), 1);
  EXPECT_FALSE(in.Stop()) << "a second stop has nothing to do";

  std::vector<float> expected(kBlocks * kFrames * 2);
  engine::CWaveIn::ConvertBlock(input.Bytes().data(), c.bits, expected.size(), expected.data());
  ASSERT_EQ(collector.samples.size(), expected.size());
  EXPECT_EQ(collector.samples, expected);
  EXPECT_EQ(collector.info, (std::vector<int>{kFrames, c.bits, 2, 4}));
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveInFormatTest,
                         ::testing::Values(FormatCase{8, 44100}, FormatCase{16, 44100}, FormatCase{24, 44100},
                                           FormatCase{8, 96000}, FormatCase{16, 96000}, FormatCase{24, 96000}));

TEST(WaveInTest, SetupKeepsOnlyValidValues)
{
  engine::CWaveIn in;
  float buffer[16];
  in.Setup(12345, 12, buffer, 0, 17, 0);
  EXPECT_EQ(in.GetSampleRate(), 44100);
  EXPECT_EQ(in.GetBitsPerSample(), 16);
  EXPECT_EQ(in.GetBlockFrames(), 0);
  in.Setup(192000, 24, buffer, 8, 16, 2);
  EXPECT_EQ(in.GetSampleRate(), 192000);
  EXPECT_EQ(in.GetBitsPerSample(), 24);
  EXPECT_EQ(in.GetBlockFrames(), 8);
}

TEST(WaveInTest, OpenFailuresLeaveItStopped)
{
  std::vector<float> buffer(64 * 2);
  engine::CWaveIn in;
  in.Setup(44100, 16, buffer.data(), 64, 4, 2);
  EXPECT_FALSE(in.OpenName("quorvane_in")) << "no callback";
  EXPECT_EQ(in.GetState(), 1);
  Collector collector;
  collector.buffer = buffer.data();
  in.SetCallback(&Collector::OnBlock, &collector);
  EXPECT_FALSE(in.OpenName("quorvane_no_such_device"));
  EXPECT_FALSE(in.GetError().empty());
  EXPECT_EQ(in.GetState(), 1);
  EXPECT_FALSE(in.Open(1000)) << "a device number past the list";
  EXPECT_FALSE(in.Stop());
}

TEST(WaveInTest, RatesOutsideTheStandardOnesAreRefused)
{
  // Device 0 is "default", which in the tests has no capture side of
  // interest; the rate list itself is checked without opening anything.
  EXPECT_FALSE(engine::CWaveIn::IsRateSupported(0, 192000));
  EXPECT_FALSE(engine::CWaveIn::IsRateSupported(0, 8000));
  EXPECT_FALSE(engine::CWaveIn::IsRateSupported(-1, 44100));
}

// The input feeding the recorder as the main frame wires them: the file
// holds exactly the converted blocks delivered while recording.
struct Wiring {
  engine::CRecorder recorder;
  const float* buffer = nullptr;
  std::atomic<long> blocks{0};
  long forward = 0; // the blocks handed on; the file device has no end
  static void OnBlock(void* user, const int* blockInfo)
  {
    auto* self = static_cast<Wiring*>(user);
    if (self->blocks.load() >= self->forward) return;
    self->recorder.OnBlock(self->buffer, blockInfo[0], blockInfo[2]);
    self->blocks.fetch_add(1);
  }
};

TEST(WaveInTest, RecordingFileEqualsTheInputFromTheFirstBlock)
{
  constexpr int kFrames = 256;
  // Long enough that the input never runs past its end while recording.
  InputFile input(400 * kFrames * 2 * 2);
  std::vector<float> buffer(kFrames * 2);
  test::TempDir dir;
  Wiring wiring;
  wiring.buffer = buffer.data();
  wiring.forward = 200;
  std::string error;
  // Recording starts before the input, so the file begins at its first block.
  ASSERT_TRUE(wiring.recorder.Start(44100, 2, error, dir.Path())) << error;
  engine::CWaveIn in;
  in.SetCallback(&Wiring::OnBlock, &wiring);
  in.Setup(44100, 16, buffer.data(), kFrames, 4, 2);
  ASSERT_TRUE(in.OpenName("quorvane_in")) << in.GetError();
  ASSERT_TRUE(WaitFor([&] { return wiring.blocks >= 200; }));
  // Stop right away: what is still in the ring must reach the file.
  wiring.recorder.Stop();
  in.Stop();
  const long frames = wiring.recorder.GetRecordedFrames();
  ASSERT_EQ(frames, 200 * kFrames) << "every block delivered, whole";
  std::vector<float> expected(static_cast<size_t>(frames) * 2);
  engine::CWaveIn::ConvertBlock(input.Bytes().data(), 16, expected.size(), expected.data());
  const std::vector<uint8_t> bytes = test::ReadFile(wiring.recorder.GetFileName());
  ASSERT_EQ(bytes.size(), expected.size() * sizeof(float));
  EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0);
  float peak = 0.0f;
  for (size_t i = 0; i < expected.size(); i += 2) peak = std::max(peak, std::fabs(expected[i]));
  EXPECT_FLOAT_EQ(wiring.recorder.ExchangePeak(0), peak);
}

} // namespace
