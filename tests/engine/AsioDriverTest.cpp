// The JACK driver's pure parts: the message answers, the clip, the sample
// conversions of every type, the type names, Setup's accepted values and
// the report of a driver never opened. None of these needs a server.

#include "engine/AsioDriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct MessageCase {
  long selector;
  long value;
  long answer;
};

TEST(AsioDriverMessage, AnswersEachSelector)
{
  // Under selector 1 the value decides: 2, 3 and 5 to 9 give 1, but 0, 1, 4 and 10 give 0. A
  // number can differ in its two roles: 8 is accepted as a value, yet as a selector it gives 0.
  const MessageCase cases[] = {
      {1, 2, 1}, {1, 3, 1}, {1, 5, 1},  {1, 6, 1}, {1, 7, 1}, {1, 8, 1},  {1, 9, 1},
      {1, 1, 0}, {1, 4, 0}, {1, 10, 0}, {1, 0, 0}, {2, 0, 2}, {3, 0, 1},  {5, 0, 1},
      {6, 0, 1}, {7, 0, 1}, {8, 0, 0},  {4, 0, 0}, {0, 0, 0}, {99, 1, 0}, {-1, 2, 0},
  };
  for (const MessageCase& c : cases)
    EXPECT_EQ(CAsioDriver::AsioMessage(c.selector, c.value), c.answer) << c.selector << "/" << c.value;
}

TEST(AsioDriverClip, LimitsToTheFloatNearestPointNineNineNine)
{
  // Each pair is the input and the result. The limit itself passes unchanged, and 1.0 is already
  // above it.
  const float cases[][2] = {{1.2f, 0.999f},   {-1.2f, -0.999f}, {0.999f, 0.999f}, {0.5f, 0.5f},
                            {-0.25f, -0.25f}, {0.0f, 0.0f},     {1.0f, 0.999f},   {-1e9f, -0.999f}};
  for (const auto& c : cases) {
    // ClipSample changes its argument in place, so it works on a copy and the table keeps the
    // input for the message.
    float x = c[0];
    CAsioDriver::ClipSample(x);
    EXPECT_EQ(x, c[1]) << c[0];
  }
}

// Puts a little-endian integer of 2 to 4 bytes together byte by byte, so the result doesn't depend
// on the byte order of the machine.
int32_t ReadLe(const unsigned char* p, int bytes)
{
  uint32_t v = 0;
  for (int b = 0; b < bytes; ++b)
    v |= static_cast<uint32_t>(p[b]) << (8 * b);
  // Extends the sign of the shorter types. The 24-bit bytes 00 00 C0 give 0x00C00000; bit 23 is
  // set, so the top byte is filled and the result is -4194304. Four bytes need no extension, and a
  // shift by 32 would be undefined.
  if (bytes < 4 && (v & (1u << (8 * bytes - 1))))
    v |= ~0u << (8 * bytes);
  return static_cast<int32_t>(v);
}

struct IntCase {
  int type;
  int bytes;
  float in;
  int32_t out;
};

TEST(AsioDriverConvert, IntegerTypesTruncateTheClippedSample)
{
  // The clip comes first, then the scaling, then truncation toward zero: 1.2 becomes 0.999, times
  // 32768 is 32735.2, stored as 32735. The tiny negative sample scales to about -0.66 and gives 0,
  // where rounding would give -1.
  const IntCase cases[] = {
      {CAsioDriver::ASIOSTInt16LSB, 2, 1.2f, 32735},
      {CAsioDriver::ASIOSTInt16LSB, 2, -1.2f, -32735},
      {CAsioDriver::ASIOSTInt16LSB, 2, 0.5f, 16384},
      {CAsioDriver::ASIOSTInt16LSB, 2, -0.00002f, 0},
      {CAsioDriver::ASIOSTInt32LSB, 4, 1.0f, 2145336192},
      {CAsioDriver::ASIOSTInt32LSB, 4, -1.0f, -2145336192},
      {CAsioDriver::ASIOSTInt32LSB, 4, 0.25f, 536870912},
      // The upper three bytes of the 32-bit value.
      {CAsioDriver::ASIOSTInt24LSB, 3, 1.0f, 2145336192 >> 8},
      {CAsioDriver::ASIOSTInt24LSB, 3, -0.5f, -1073741824 >> 8},
  };
  for (const IntCase& c : cases) {
    unsigned char out[8];
    // The fill pattern makes the byte after the sample recognisable, so a write that is too long
    // shows.
    std::memset(out, 0xAB, sizeof out);
    CAsioDriver::ConvertSamples(c.type, &c.in, out, 1);
    EXPECT_EQ(ReadLe(out, c.bytes), c.out) << CAsioDriver::GetSampleTypeName(c.type) << " " << c.in;
    EXPECT_EQ(out[c.bytes], 0xAB) << "wrote past one sample";
  }
}

TEST(AsioDriverConvert, FloatTypesCarryTheClippedSample)
{
  const float in[3] = {0.25f, 1.5f, -2.0f};
  float f32[3] = {};
  CAsioDriver::ConvertSamples(CAsioDriver::ASIOSTFloat32LSB, in, f32, 3);
  EXPECT_EQ(f32[0], 0.25f);
  EXPECT_EQ(f32[1], 0.999f);
  EXPECT_EQ(f32[2], -0.999f);
  double f64[3] = {7, 7, 7};
  CAsioDriver::ConvertSamples(CAsioDriver::ASIOSTFloat64LSB, in, f64, 3);
  EXPECT_EQ(f64[0], 0.25);
  // The expected value is the float limit widened to double. The double literal 0.999 is a
  // different number and would not compare equal.
  EXPECT_EQ(f64[1], static_cast<double>(0.999f));
  EXPECT_EQ(f64[2], -static_cast<double>(0.999f));
}

TEST(AsioDriverConvert, BigEndianAndPaddedTypesAreSilenceAndOthersUntouched)
{
  // The second number is the size of one sample in bytes, which sets how much must be zeroed.
  const int silent[][2] = {{CAsioDriver::ASIOSTInt16MSB, 2},   {CAsioDriver::ASIOSTInt24MSB, 3},
                           {CAsioDriver::ASIOSTInt32MSB, 4},   {CAsioDriver::ASIOSTFloat32MSB, 4},
                           {CAsioDriver::ASIOSTFloat64MSB, 8}, {CAsioDriver::ASIOSTInt32MSB24, 4},
                           {CAsioDriver::ASIOSTInt32LSB24, 4}};
  const float in[2] = {0.5f, -0.5f};
  for (const auto& s : silent) {
    // Two samples of the largest type take 16 bytes, which leaves room for the guard byte behind
    // them.
    unsigned char out[20];
    std::memset(out, 0xAB, sizeof out);
    CAsioDriver::ConvertSamples(s[0], in, out, 2);
    for (int b = 0; b < 2 * s[1]; ++b)
      EXPECT_EQ(out[b], 0) << CAsioDriver::GetSampleTypeName(s[0]) << " byte " << b;
    EXPECT_EQ(out[2 * s[1]], 0xAB) << CAsioDriver::GetSampleTypeName(s[0]);
  }
  // Codes 8 to 10 and 24 to 26 have names in the test below, yet no conversion writes for them;
  // having a name doesn't mean that a type is converted.
  for (int type : {5, 8, 9, 10, 24, 25, 26, 40}) {
    unsigned char out[16];
    std::memset(out, 0xAB, sizeof out);
    CAsioDriver::ConvertSamples(type, in, out, 2);
    for (unsigned char b : out)
      EXPECT_EQ(b, 0xAB) << type;
  }
}

TEST(AsioDriverNames, EveryCodeHasItsNameAndOthersNone)
{
  const std::pair<int, const char*> names[] = {
      {0, "ASIOSTInt16MSB"},    {1, "ASIOSTInt24MSB"},    {2, "ASIOSTInt32MSB"},    {3, "ASIOSTFloat32MSB"},
      {4, "ASIOSTFloat64MSB"},  {8, "ASIOSTInt32MSB16"},  {9, "ASIOSTInt32MSB18"},  {10, "ASIOSTInt32MSB20"},
      {11, "ASIOSTInt32MSB24"}, {16, "ASIOSTInt16LSB"},   {17, "ASIOSTInt24LSB"},   {18, "ASIOSTInt32LSB"},
      {19, "ASIOSTFloat32LSB"}, {20, "ASIOSTFloat64LSB"}, {24, "ASIOSTInt32LSB16"}, {25, "ASIOSTInt32LSB18"},
      {26, "ASIOSTInt32LSB20"}, {27, "ASIOSTInt32LSB24"}};
  for (const auto& [code, name] : names)
    EXPECT_STREQ(CAsioDriver::GetSampleTypeName(code), name);
  // These codes lie outside the table or in its gaps. The answer is an empty string and not a null
  // pointer, so a caller can print it directly.
  for (int code : {-1, 5, 6, 7, 12, 15, 21, 23, 28, 1000})
    EXPECT_STREQ(CAsioDriver::GetSampleTypeName(code), "") << code;
}

TEST(AsioDriverSetup, KeepsOnlyTheRatesBitsAndDevicesItTakes)
{
  CAsioDriver driver(std::vector<std::string>{"one", "two"});
  EXPECT_EQ(driver.GetDeviceCount(), 2);
  EXPECT_STREQ(driver.GetDeviceName(1), "two");
  EXPECT_TRUE(driver.Setup(48000, 100, 3, 10, 1, 24));
  EXPECT_TRUE(driver.IsConfigured());
  EXPECT_EQ(driver.GetSampleRate(), 48000);
  EXPECT_EQ(driver.GetBitsPerSample(), 24);
  EXPECT_EQ(driver.GetDeviceIndex(), 1);
  // Refused values keep the previous ones.
  const int refusedRates[] = {32000, 11025, 192000, 0, -44100};
  for (int rate : refusedRates) {
    // Setup returns true even when it refuses the rate, the device index -1 and the 12 bits, so
    // the getters are the way to learn what was taken.
    EXPECT_TRUE(driver.Setup(rate, 0, 0, 0, -1, 12));
    EXPECT_EQ(driver.GetSampleRate(), 48000) << rate;
  }
  EXPECT_EQ(driver.GetBitsPerSample(), 24);
  EXPECT_EQ(driver.GetDeviceIndex(), 1);
  for (int rate : {22050, 44100, 88200, 96000}) {
    driver.Setup(rate, 0, 0, 0, 0, 8);
    EXPECT_EQ(driver.GetSampleRate(), rate);
  }
  EXPECT_EQ(driver.GetBitsPerSample(), 8);
}

TEST(AsioDriverStart, RefusesWithoutCallbackOrSetup)
{
  CAsioDriver driver(std::vector<std::string>{"none"});
  EXPECT_FALSE(driver.Start());
  EXPECT_FALSE(driver.IsRunning());
  // With a callback in place the missing Setup is the one reason left, and the message names it.
  // The callback has nothing to do here.
  driver.SetCallback([](void*, float**, int*, int*) { return false; }, nullptr);
  EXPECT_FALSE(driver.Start());
  EXPECT_EQ(driver.GetLastError(), "not configured");
}

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// With no devices and no Start the report keeps all its lines, with an empty name, zeros and no
// output lines between the two rows of stars.
TEST(AsioDriverTestFile, NeverOpenedGivesZeros)
{
  CAsioDriver driver(std::vector<std::string>{});
  const std::string path = ::testing::TempDir() + "asio-never-" + std::to_string(getpid()) + ".txt";
  ASSERT_TRUE(driver.WriteTestFile(path.c_str()));
  EXPECT_EQ(ReadAll(path),
            "Quorvane ASIO test file:\n\nVersion:0000\nError: \nBuffer min size: 0\nBuffer max size: 0\n"
            "Buffer pref size: 0\nBuffer granular: 0\nSample rate: 0.000000\nInput channel: 0\n"
            "Output channel: 0\nInput latency: 0\nOutput latency: 0\n"
            "*************************************\n*************************************\n");
  std::remove(path.c_str());
  // A path that can't be opened is reported by the return value.
  EXPECT_FALSE(driver.WriteTestFile("/nonexistent-folder/x.txt"));
}

} // namespace
