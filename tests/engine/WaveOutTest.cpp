// The ALSA wave-out driver on the devices of alsa-test.conf: the device
// list, Setup's accepted values, Start and Stop, and the exact bytes that
// reach ALSA's file device ("default" there), also through the transport.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/AudioOutput.h"
#include "engine/Transport.h"
#include "engine/TransportState.h"
#include "engine/WaveOut.h"
#include "tests/engine/PlaybackFixtures.h"
#include "tests/support/AlsaTestDevices.h"

namespace {

// A callback whose left channel counts frames and whose right channel is
// the left one negated, in steps that survive both conversions.
struct Counter {
  // Both buffers hold the largest block the driver may ask for, so the callback can fill a block
  // of any size without allocating, and the pointers it hands out stay valid.
  std::vector<float> left = std::vector<float>(CAudioDriver::kMaxBlockFrames);
  std::vector<float> right = std::vector<float>(CAudioDriver::kMaxBlockFrames);
  // Frame number of the next block's first frame. It carries on from block to block, and also over
  // a Stop and a second Start with the same Counter.
  long long next = 0;

  // The remainder runs 0 to 199, so the values run from -100/128 = -0.78125 to 99/128 = 0.7734375.
  // Division by 128 is exact in a float, and both ends stay clear of full scale, so negating a
  // value for the right channel never brings in clipping.
  static float Value(long long frame) { return static_cast<float>(frame % 200 - 100) / 128.0f; }
  static bool Callback(void* user, float** buffers, int* frames, int*)
  {
    auto* self = static_cast<Counter*>(user);
    for (int i = 0; i < *frames; ++i) {
      self->left[i] = Value(self->next + i);
      self->right[i] = -Value(self->next + i);
    }
    // Advanced only after the loop, because each sample is computed from the block's starting
    // frame plus i.
    self->next += *frames;
    buffers[0] = self->left.data();
    buffers[1] = self->right.data();
    return true;
  }
};

// A device table of one ALSA name.
std::vector<platform::PcmDeviceName> Devices(const char* name) { return {{name, name}}; }

// Waits (bounded) until the driver has handed frames frames to ALSA.
bool WaitForFrames(const CWaveOut& driver, long long frames)
{
  // 500 rounds of 10 ms give up after about five seconds, so a driver that stalls fails the test
  // instead of hanging it.
  for (int i = 0; i < 500 && driver.GetFramesWritten() < frames; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The count is read again, so frames that arrive during the last sleep still count as success.
  return driver.GetFramesWritten() >= frames;
}

TEST(WaveOutDevicesTest, DefaultComesFirstAndHintedDevicesAreShownByDescription)
{
  // Built without a device table, unlike in the other tests, so the driver has to list the devices
  // itself.
  CWaveOut driver;
  EXPECT_STREQ(driver.GetDeviceName(0), "default");
  EXPECT_EQ(driver.GetOpenName(), "default");
  const int count = driver.GetDeviceCount();
  EXPECT_GE(count, 2);
  EXPECT_LE(count, 32);
  bool paced = false;
  for (int n = 0; n < count; ++n) {
    if (std::string(driver.GetDeviceName(n)) == "Paced test output") paced = true;
    // The table keeps 63 characters of each name.
    EXPECT_EQ(std::string(driver.QueryDeviceName(n)).substr(0, CAudioDriver::kNameLength - 1),
              driver.GetDeviceName(n))
        << "device " << n;
  }
  EXPECT_TRUE(paced);
  // The valid numbers are 0 to count - 1; the first one past them gives an empty string, not a
  // null pointer.
  EXPECT_STREQ(driver.QueryDeviceName(count), "");
  char name[CAudioDriver::kNameLength] = {};
  EXPECT_TRUE(driver.GetChannelName(0, name));
  EXPECT_STREQ(name, "ALSA Left");
  EXPECT_TRUE(driver.GetChannelName(1, name));
  EXPECT_STREQ(name, "ALSA Right");
  EXPECT_FALSE(driver.GetChannelName(2, name));
  EXPECT_FALSE(driver.GetChannelName(-1, name));
}

struct SetupCase {
  // The first six fields are Setup's arguments in their order; the next six are what the getters
  // must return afterwards, in the same order.
  int rate, frames, buffers, periodMs, device, bits;
  int expectRate, expectFrames, expectBuffers, expectPeriod, expectDevice, expectBits;
};

class WaveOutSetupTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(WaveOutSetupTest, KeepsOnlyValidValues)
{
  const SetupCase& row = GetParam();
  CWaveOut driver(Devices("default"));
  EXPECT_FALSE(driver.IsConfigured());
  // Setup returns true even for a row full of refused values: each bad value is dropped by itself
  // and the driver still counts as configured.
  EXPECT_TRUE(driver.Setup(row.rate, row.frames, row.buffers, row.periodMs, row.device, row.bits));
  EXPECT_TRUE(driver.IsConfigured());
  EXPECT_EQ(driver.GetSampleRate(), row.expectRate);
  EXPECT_EQ(driver.GetBlockFrames(), row.expectFrames);
  EXPECT_EQ(driver.GetDeviceBuffers(), row.expectBuffers);
  EXPECT_EQ(driver.GetPeriodMs(), row.expectPeriod);
  EXPECT_EQ(driver.GetDeviceIndex(), row.expectDevice);
  EXPECT_EQ(driver.GetBitsPerSample(), row.expectBits);
}

// The first row is refused throughout and so shows the defaults. The third sits at accepted
// extremes, and the fourth goes just past them: 32768 frames after 32767, a period of 200 after
// 199. Device 31 is kept although the table has one entry, so Setup does not check the index
// against the list.
INSTANTIATE_TEST_SUITE_P(Values, WaveOutSetupTest,
                         ::testing::Values(SetupCase{32000, 0, 20, 0, -1, 24, 44100, 2048, 4, 10, 0, 16},
                                           SetupCase{48000, 512, 2, 5, 1, 8, 48000, 512, 2, 5, 1, 8},
                                           SetupCase{192000, 32767, 8, 199, 31, 16, 192000, 32767, 8, 199, 31, 16},
                                           SetupCase{8000, 32768, 1, 200, 0, 32, 44100, 2048, 4, 10, 0, 16}));

TEST(WaveOutStartTest, RefusesToStartWithoutSetupOrCallback)
{
  test::PcmOutFile file;
  Counter counter;
  CWaveOut driver(Devices("default"));
  EXPECT_FALSE(driver.Start());
  driver.Setup(44100, 256, 4, 10, 0, 16);
  EXPECT_FALSE(driver.Start()); // configured, but no callback
  EXPECT_FALSE(driver.IsRunning());
  driver.SetCallback(&Counter::Callback, &counter);
  // The same driver starts once the callback is there, so the two refusals left nothing behind,
  // and the callback may be set after Setup.
  EXPECT_TRUE(driver.Start());
  EXPECT_TRUE(driver.Stop());
}

struct StreamCase {
  int bits;
  int blockFrames;
};

class WaveOutStreamTest : public ::testing::TestWithParam<StreamCase> {};

// Every byte the file device receives is the converted callback stream,
// in order from its first frame, whatever the period.
TEST_P(WaveOutStreamTest, FileDeviceReceivesTheConvertedStream)
{
  const StreamCase& row = GetParam();
  test::PcmOutFile file;
  Counter counter;
  CWaveOut driver(Devices("default"));
  driver.SetCallback(&Counter::Callback, &counter);
  driver.Setup(44100, row.blockFrames, 4, 10, 0, row.bits);
  ASSERT_TRUE(driver.Start()) << driver.GetLastError();
  EXPECT_EQ(driver.GetRunningRate(), 44100);
  EXPECT_EQ(driver.GetRunningBits(), row.bits);
  EXPECT_EQ(driver.GetRunningBlockFrames(), row.blockFrames);
  EXPECT_TRUE(driver.Start()); // running: not opened again
  // 20000 frames take 10 blocks of 2048, 4 of 5000 or 1539 of 13, so every case crosses several
  // block boundaries.
  ASSERT_TRUE(WaitForFrames(driver, 20000));
  // Stopping comes before reading: while the driver runs, the file and the frame count could still
  // grow apart.
  ASSERT_TRUE(driver.Stop());
  EXPECT_FALSE(driver.IsRunning());
  EXPECT_EQ(driver.GetRunningRate(), 0);

  const std::vector<uint8_t> bytes = file.Read();
  // Two channels: 4 bytes a frame at 16 bits, 2 bytes at 8 bits.
  const size_t frameBytes = row.bits / 8 * 2;
  ASSERT_EQ(bytes.size() % frameBytes, 0u);
  const long long frames = static_cast<long long>(bytes.size() / frameBytes);
  EXPECT_EQ(frames, driver.GetFramesWritten());
  ASSERT_GE(frames, 20000);
  for (long long i = 0; i < frames; ++i) {
    // The expected bytes come from the driver's own converters, so this loop proves the order and
    // completeness of the stream, not the conversion arithmetic.
    float left = Counter::Value(i);
    float right = -left;
    float* in[2] = {&left, &right};
    if (row.bits == 8) {
      uint8_t expected[2];
      CAudioDriver::ConvertToPcm8(in, expected, 1, 2);
      ASSERT_EQ(bytes[2 * i], expected[0]) << "frame " << i;
      ASSERT_EQ(bytes[2 * i + 1], expected[1]) << "frame " << i;
    } else {
      int16_t expected[2];
      CAudioDriver::ConvertToPcm16(in, expected, 1, 2);
      // The low byte comes first. The cast restores the sign: bytes 9C FF join to 65436, which
      // becomes -100.
      const int16_t l = static_cast<int16_t>(bytes[4 * i] | bytes[4 * i + 1] << 8);
      const int16_t r = static_cast<int16_t>(bytes[4 * i + 2] | bytes[4 * i + 3] << 8);
      ASSERT_EQ(l, expected[0]) << "frame " << i;
      ASSERT_EQ(r, expected[1]) << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveOutStreamTest,
                         ::testing::Values(StreamCase{16, 2048}, StreamCase{8, 2048}, StreamCase{16, 5000},
                                           StreamCase{16, 13}));

TEST(WaveOutStartTest, DeviceThatDoesNotOpenGivesALSAsReason)
{
  Counter counter;
  CWaveOut driver(Devices("quorvane_no_such_device"));
  driver.SetCallback(&Counter::Callback, &counter);
  driver.Setup(44100, 2048, 4, 10, 0, 16);
  EXPECT_FALSE(driver.Start());
  EXPECT_FALSE(driver.IsRunning());
  EXPECT_FALSE(driver.GetLastError().empty());
  // Stop returns true even though no device was ever opened.
  EXPECT_TRUE(driver.Stop());
}

TEST(WaveOutStartTest, UnlistedDeviceIndexPlaysOnTheFirstDevice)
{
  test::PcmOutFile file;
  Counter counter;
  CWaveOut driver(Devices("default"));
  driver.SetCallback(&Counter::Callback, &counter);
  // Index 7 passes Setup's range check but lies past the one-entry table, so the fallback happens
  // when the name to open is chosen.
  driver.Setup(44100, 512, 4, 10, 7, 16);
  EXPECT_EQ(driver.GetOpenName(), "default");
  ASSERT_TRUE(driver.Start());
  EXPECT_TRUE(WaitForFrames(driver, 512));
  driver.Stop();
}

TEST(WaveOutStartTest, EachStartWritesTheFileAfresh)
{
  test::PcmOutFile file;
  Counter counter;
  CWaveOut driver(Devices("default"));
  driver.SetCallback(&Counter::Callback, &counter);
  driver.Setup(44100, 1024, 4, 10, 0, 16);
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(WaitForFrames(driver, 30000));
  driver.Stop();
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(WaitForFrames(driver, 1024));
  driver.Stop();
  // The first run alone left at least 120000 bytes. Equality with the second run's count, at 4
  // bytes a frame, shows that the file was emptied and the count restarted. Only sizes are
  // compared, since the Counter does not start over.
  EXPECT_EQ(static_cast<long long>(file.Read().size()), driver.GetFramesWritten() * 4);
}

// Transport, render routine and wave-out driver together: a looped
// selection with an envelope reaches the file device as the plain chain
// computes it (route, envelope gain, clip at 0.999, x 32766 truncated).
TEST(WaveOutTransportTest, LoopedSelectionWithEnvelopeReachesTheDeviceExactly)
{
  test::PcmOutFile file;
  CTransportState state;
  CTransport transport(state, nullptr);
  auto driver = std::make_unique<CWaveOut>(Devices("default"));
  // Taken before the move, because afterwards the local pointer is empty and the output owns the
  // driver. It is valid only while the output lives.
  CWaveOut* waveOut = driver.get();
  CAudioOutput output(&CTransport::RenderCallback, &transport, std::move(driver));
  transport.SetOutput(&output);
  output.SetConfig(0, 1000, 44100);

  test::PlaybackDoc doc(3000, 2);
  doc.m_Wave.SetSample(1500, 0, 1.4f); // clipped
  CVolumeAutomation& envelope = doc.m_Wave.m_Automation;
  envelope.SetLength(3000);
  ASSERT_TRUE(envelope.AddChannel());
  ASSERT_TRUE(envelope.AddChannel());
  ASSERT_TRUE(envelope.InsertPoint(1200, 0.1f, 1, 0));
  // Given end first on purpose or not, the selection covers frames 1000 to 1999 with both ends
  // included, which makes a loop of 1000 frames.
  doc.SetSelection(1999, 1000);
  state.m_bLoop = true;
  ASSERT_TRUE(transport.Play(&doc));
  // 5000 frames are five passes of the loop, so four wraps are checked.
  ASSERT_TRUE(WaitForFrames(*waveOut, 5000));
  transport.Stop();
  output.Stop();

  const std::vector<uint8_t> bytes = file.Read();
  // Only a lower bound, since playing goes on past 5000 frames until the stop; the rest is not
  // compared.
  ASSERT_GE(bytes.size(), 5000u * 4);
  for (int i = 0; i < 5000; ++i) {
    // For i = 1500 this gives 1000 + 500 = 1500, the raised sample, which comes round once in each
    // pass.
    const int frame = 1000 + i % 1000;
    for (int c = 0; c < 2; ++c) {
      float x = doc.m_Wave.GetSample(frame, c) * envelope.GainAt(frame, c);
      // Clamped after the gain, as the envelope can bring a loud sample back into range. A sample
      // held at 0.999 gives 0.999 x 32766 = 32733.2, truncated to 32733.
      x = x > 0.999f ? 0.999f : (x < -0.999f ? -0.999f : x);
      const int16_t expected = static_cast<int16_t>(x * 32766.0f);
      const int16_t got = static_cast<int16_t>(bytes[4 * i + 2 * c] | bytes[4 * i + 2 * c + 1] << 8);
      ASSERT_EQ(got, expected) << "frame " << i << " channel " << c;
    }
  }
}

} // namespace
