// The capture device list and the rate question on ALSA devices of the
// test's own configuration: a copy of alsa-test.conf with a capture PCM
// reading a file (any rate) and one recording from the JACK dummy server
// (its 48000 Hz only). A PCM appended to the configuration while the
// process runs shows in the next list.

#include "platform/PcmInput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/AlsaTestDevices.h"
#include "tests/support/JackServer.h"

namespace {

class PcmInputTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    ASSERT_TRUE(test::UseSharedJackServer()) << "no JACK server";
    s_strConf = test::ExtendAlsaTestConfig("pcm-input", test::kCaptureTestDevices);
    ASSERT_FALSE(s_strConf.empty());
  }
  static void TearDownTestSuite() { std::remove(s_strConf.c_str()); }

  static bool Lists(const std::string& name)
  {
    for (const platform::PcmDeviceName& d : platform::ListPcmInputs(64))
      if (d.strName == name)
        return true;
    return false;
  }

  static std::string s_strConf;
};

std::string PcmInputTest::s_strConf;

TEST_F(PcmInputTest, ListsDefaultFirstAndTheCaptureDevices)
{
  const auto devices = platform::ListPcmInputs(64);
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices[0].strName, "default");
  bool file = false;
  for (const auto& d : devices)
    if (d.strName == "quorvane_capture_file")
      file = d.strDescription == "File capture";
  EXPECT_TRUE(file);
  EXPECT_EQ(platform::ListPcmInputs(1).size(), 1u);
  EXPECT_TRUE(platform::ListPcmInputs(0).empty());
}

TEST_F(PcmInputTest, RatesAreAskedOfTheDevice)
{
  struct Case {
    const char* device;
    int rate;
    bool supported;
  };
  const Case cases[] = {
      {"quorvane_capture_file", 192000, true},   {"quorvane_capture_file", 44100, true},
      {"quorvane_capture_paced", 48000, true},   {"quorvane_capture_paced", 44100, false},
      {"quorvane_capture_paced", 192000, false}, {"quorvane_no_such_device", 44100, false},
      {"quorvane_capture_file", 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::IsCaptureRateSupported(c.device, c.rate), c.supported) << c.device << " " << c.rate;
  EXPECT_EQ(platform::NearestCaptureRate("quorvane_capture_paced", 44100), 48000);
  EXPECT_EQ(platform::NearestCaptureRate("quorvane_capture_file", 192000), 192000);
  EXPECT_EQ(platform::NearestCaptureRate("quorvane_no_such_device", 44100), 0);
}

TEST_F(PcmInputTest, AnAppendedDeviceShowsInTheNextList)
{
  EXPECT_FALSE(Lists("quorvane_capture_late"));
  {
    std::ofstream out(s_strConf, std::ios::app);
    out << "pcm.quorvane_capture_late { type file  slave.pcm null  file \"/dev/null\"  infile \"/dev/zero\"  "
           "format raw  hint { show on description \"Late capture\" } }\n";
  }
  // alsa-lib notices a changed file by its time stamp.
  sleep(1);
  std::ofstream(s_strConf, std::ios::app) << "\n";
  EXPECT_TRUE(Lists("quorvane_capture_late"));
}

} // namespace
