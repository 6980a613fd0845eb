// The output manager: its settings keys, Start and Stop on the selected
// driver, what it reports while running, and the empty ASIO-style slot.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/AudioOutput.h"
#include "engine/FakeDriver.h"

namespace {

// Serves as a valid callback for Start. No test in this group pulls audio, so it is enough to
// return true.
bool Silence(void*, float**, int*, int*) { return true; }

// An output manager on a two-channel fake driver. The output owns the driver; the raw pointer lets
// a test steer and inspect it and is valid only while the output lives.
struct OutputOnFake {
  OutputOnFake()
  {
    auto fake = std::make_unique<CFakeDriver>(2);
    // Taken before the move below, which leaves the unique_ptr empty.
    driver = fake.get();
    // Silence ignores its context, but Start refuses to run without a callback and context, so the
    // rig passes its own address.
    output = std::make_unique<CAudioOutput>(&Silence, this, std::move(fake));
  }
  CFakeDriver* driver;
  std::unique_ptr<CAudioOutput> output;
};

// A temporary settings file that is deleted when the test leaves its scope.
class SettingsFile {
public:
  SettingsFile()
  {
    // mkstemp replaces the X characters in place, so this must be a writable array, and the path
    // is copied from it only after the call.
    char pattern[] = "/tmp/quorvane-audioout-XXXXXX";
    const int fd = mkstemp(pattern);
    // Only the name is needed from here on, since Write and Read open the file again by path.
    if (fd >= 0) close(fd);
    m_strPath = pattern;
  }
  ~SettingsFile() { std::remove(m_strPath.c_str()); }
  // Opening the stream truncates the file, so each call replaces the whole content.
  void Write(const std::string& text) const { std::ofstream(m_strPath) << text; }
  std::string Read() const
  {
    std::ifstream in(m_strPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const std::string& Path() const { return m_strPath; }

private:
  std::string m_strPath;
};

// One key and value as they stand in the file, followed by the complete configuration expected
// after loading. The three settings the key doesn't touch must keep their defaults.
struct LoadCase {
  const char* key;
  const char* value;
  int device;
  int frames;
  int rate;
  int bits;
};

class LoadSettingsTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadSettingsTest, KeepsAcceptedValuesOnly)
{
  const LoadCase& row = GetParam();
  SettingsFile file;
  file.Write(std::string("[General]\n") + row.key + "=" + row.value + "\n");
  OutputOnFake rig;
  rig.output->LoadSettings(file.Path());
  // No row expects -1, so a value that GetConfig fails to fill in can't pass by accident.
  int device = -1, frames = -1, rate = -1;
  rig.output->GetConfig(&device, &frames, &rate);
  EXPECT_EQ(device, row.device);
  EXPECT_EQ(frames, row.frames);
  EXPECT_EQ(rate, row.rate);
  EXPECT_EQ(rig.output->GetBitsPerSample(), row.bits);
}

// Defaults: device 0, 2048 frames, 44100 Hz, 16 bits. A missing buffer
// size keeps 2048; an unaccepted one becomes 4096.
INSTANTIATE_TEST_SUITE_P(Keys, LoadSettingsTest,
                         ::testing::Values(LoadCase{"AudioOutBufferSize(sample)", "0", 0, 4096, 44100, 16},
                                           LoadCase{"AudioOutBufferSize(sample)", "5000", 0, 4096, 44100, 16},
                                           LoadCase{"AudioOutBufferSize(sample)", "512", 0, 512, 44100, 16},
                                           LoadCase{"AudioOutBufferSize(sample)", "4096", 0, 4096, 44100, 16},
                                           LoadCase{"AudioOutSampleRate", "32000", 0, 2048, 44100, 16},
                                           LoadCase{"AudioOutSampleRate", "48000", 0, 2048, 48000, 16},
                                           LoadCase{"AudioOutBitDepth", "24", 0, 2048, 44100, 16},
                                           LoadCase{"AudioOutBitDepth", "8", 0, 2048, 44100, 8},
                                           LoadCase{"AudioOutId", "3", 3, 2048, 44100, 16},
                                           LoadCase{"Unrelated", "1", 0, 2048, 44100, 16}));

// Saving adds its keys to the existing section and leaves the foreign Loop key in place.
TEST(SaveSettingsTest, WritesTheFourKeysInOrderAndReadsThemBack)
{
  SettingsFile file;
  file.Write("[General]\nLoop=1\n");
  OutputOnFake rig;
  rig.output->SetConfig(2, 1024, 96000);
  rig.output->SetBitsPerSample(8);
  ASSERT_TRUE(rig.output->SaveSettings(file.Path()));
  EXPECT_EQ(file.Read(), "[General]\nLoop=1\nAudioOutId=2\nAudioOutSampleRate=96000\nAudioOutBitDepth=8\n"
                         "AudioOutBufferSize(sample)=1024\n");
  // A fresh output starts from the defaults, so the matching values below can only have come from
  // the file.
  OutputOnFake other;
  other.output->LoadSettings(file.Path());
  int device = 0, frames = 0, rate = 0;
  other.output->GetConfig(&device, &frames, &rate);
  EXPECT_EQ(device, 2);
  EXPECT_EQ(frames, 1024);
  EXPECT_EQ(rate, 96000);
  EXPECT_EQ(other.output->GetBitsPerSample(), 8);
}

// While running, a second Start returns true without reaching the driver. Stop has no such
// shortcut and is passed on each time.
TEST(OutputStartTest, StartTwiceSetsUpAndOpensOnce)
{
  OutputOnFake rig;
  EXPECT_TRUE(rig.output->Start());
  EXPECT_TRUE(rig.output->Start());
  EXPECT_EQ(rig.driver->GetSetupCount(), 1);
  EXPECT_EQ(rig.driver->GetStartCount(), 1);
  EXPECT_TRUE(rig.output->IsRunning());
  rig.output->Stop();
  EXPECT_FALSE(rig.output->IsRunning());
  rig.output->Stop();
  EXPECT_EQ(rig.driver->GetStopCount(), 2); // a stopped output still asks the driver
}

// The injected failure applies to one attempt, so the retry succeeds. The error text is the device
// name, a colon and the driver's reason.
TEST(OutputStartTest, FailedStartStaysStoppedSaysWhyAndRetries)
{
  OutputOnFake rig;
  rig.driver->FailNextStart("Device or resource busy");
  EXPECT_FALSE(rig.output->Start());
  EXPECT_FALSE(rig.output->IsRunning());
  EXPECT_EQ(rig.output->GetLastError(), "Fake output: Device or resource busy");
  EXPECT_TRUE(rig.output->Start());
  EXPECT_TRUE(rig.output->IsRunning());
  // The driver counts attempts, so the failed start is included.
  EXPECT_EQ(rig.driver->GetStartCount(), 2);
}

// Start must give up before it touches the driver, which is why the driver's start count stays 0.
TEST(OutputStartTest, NoCallbackOrContextStartsNothing)
{
  auto fake = std::make_unique<CFakeDriver>(2);
  CFakeDriver* driver = fake.get();
  CAudioOutput output(nullptr, nullptr, std::move(fake));
  EXPECT_FALSE(output.Start());
  EXPECT_EQ(driver->GetStartCount(), 0);
}

// The device may run at another format than the one chosen. While running, the getters give the
// device's 48000 Hz and 256 frames, but GetConfig still gives the chosen 44100 and 100, so saving
// settings would not pick up the device's values. After Stop the getters return to the choice.
TEST(OutputReportTest, RunningReportsTheDeviceWhileConfigKeepsTheChoice)
{
  OutputOnFake rig;
  rig.output->SetConfig(0, 100, 44100);
  rig.driver->SetReportedFormat(48000, 256);
  EXPECT_EQ(rig.output->GetSampleRate(), 44100);
  ASSERT_TRUE(rig.output->Start());
  EXPECT_EQ(rig.output->GetSampleRate(), 48000);
  EXPECT_EQ(rig.output->GetBufferSize(), 256);
  int device = -1, frames = 0, rate = 0;
  rig.output->GetConfig(&device, &frames, &rate);
  EXPECT_EQ(frames, 100);
  EXPECT_EQ(rate, 44100);
  rig.output->Stop();
  EXPECT_EQ(rig.output->GetSampleRate(), 44100);
  EXPECT_EQ(rig.output->GetBufferSize(), 100);
}

// HandleDeviceLost returns true only for the call that deals with a pending loss. That call also
// stops the output, so a caller polling it reacts once. The next successful Start clears the lost
// state.
TEST(OutputReportTest, DeviceLossIsHandledOnceAndNamesTheDevice)
{
  OutputOnFake rig;
  ASSERT_TRUE(rig.output->Start());
  EXPECT_FALSE(rig.output->HandleDeviceLost());
  rig.driver->Lose("No such device");
  EXPECT_TRUE(rig.output->IsDeviceLost());
  EXPECT_TRUE(rig.output->HandleDeviceLost());
  EXPECT_FALSE(rig.output->IsRunning());
  EXPECT_EQ(rig.output->GetLastError(), "Fake output: No such device");
  EXPECT_FALSE(rig.output->HandleDeviceLost());
  EXPECT_TRUE(rig.output->Start()); // a later Play opens again
  EXPECT_FALSE(rig.output->IsDeviceLost());
}

// Slot 0 holds the fake driver and slot 1 is empty. With the empty slot selected, each call must
// cope with a null current driver: Start fails, Stop does nothing harmful and the sample rate
// comes from the configuration. Selecting slot 0 again makes the output usable.
TEST(OutputDriverTest, TheEmptyAsioSlotIsSafeEverywhere)
{
  OutputOnFake rig;
  EXPECT_EQ(rig.output->GetAsioDriver(), nullptr);
  EXPECT_EQ(rig.output->GetDriver(1), nullptr);
  EXPECT_EQ(rig.output->GetDriver(0), rig.driver);
  rig.output->SelectDriver(true);
  EXPECT_EQ(rig.output->GetCurrentDriver(), nullptr);
  EXPECT_FALSE(rig.output->Start());
  EXPECT_FALSE(rig.output->IsRunning());
  rig.output->Stop();
  EXPECT_FALSE(rig.output->IsDeviceLost());
  EXPECT_FALSE(rig.output->HandleDeviceLost());
  EXPECT_EQ(rig.output->GetSampleRate(), 44100);
  // The failed Start must not fall back to the driver in the other slot.
  EXPECT_EQ(rig.driver->GetStartCount(), 0);
  rig.output->SelectDriver(false);
  EXPECT_TRUE(rig.output->Start());
}

TEST(OutputBufferTest, SixteenZeroedBuffersOf4096Floats)
{
  OutputOnFake rig;
  float** buffers = rig.output->GetChannelBuffers();
  for (int c = 0; c < CAudioOutput::kChannels; ++c) {
    ASSERT_NE(buffers[c], nullptr);
    for (int i = 0; i < CAudioOutput::kBufferFrames; ++i) ASSERT_EQ(buffers[c][i], 0.0f);
    if (c > 0) {
      // Pointer subtraction counts floats, not bytes. A distance of at least 4096 shows that
      // neighbouring buffers don't overlap and lie in ascending order.
      EXPECT_GE(buffers[c] - buffers[c - 1], CAudioOutput::kBufferFrames);
    }
  }
}

} // namespace
