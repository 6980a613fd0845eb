/*
 * Steers the ALSA test devices from inside a test through two environment variables. PcmOutFile
 * names the file that playback goes to and reads it back as bytes or samples, while
 * ExtendAlsaTestConfig swaps in a longer configuration. Both have to run before the device is
 * opened, since a variable changed later does not reach a configuration already loaded.
 */
#include "tests/support/AlsaTestDevices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace test {

const char* const kCaptureTestDevices =
    "pcm.quorvane_capture_file { type file  slave.pcm null  file \"/dev/null\"  infile \"/dev/zero\"  "
    "format raw  hint { show on description \"File capture\" } }\n"
    "pcm.quorvane_capture_paced { type lfloat  slave { pcm { type jack\n"
    "    capture_ports { 0 system:capture_1 1 system:capture_2 } }  format FLOAT_LE }\n"
    "  hint { show on description \"Paced capture\" } }\n";

PcmOutFile::PcmOutFile(std::string path) : m_strPath(std::move(path))
{
  if (m_strPath.empty()) {
    char pattern[] = "/tmp/quorvane-pcm-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0)
      close(fd);
    m_strPath = pattern;
    m_bOwned = true;
  }
  setenv("QUORVANE_TEST_PCM_OUT", m_strPath.c_str(), 1);
}

PcmOutFile::~PcmOutFile()
{
  // Clears the variable rather than putting an earlier value back, so two of these objects should
  // not overlap.
  unsetenv("QUORVANE_TEST_PCM_OUT");
  if (m_bOwned)
    std::remove(m_strPath.c_str());
}

size_t PcmOutFile::Size() const
{
  std::error_code error;
  const auto size = std::filesystem::file_size(m_strPath, error);
  return error ? 0 : static_cast<size_t>(size);
}

std::vector<uint8_t> PcmOutFile::Read() const
{
  std::ifstream in(m_strPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> PcmOutFile::Channel16(int c) const
{
  const std::vector<uint8_t> bytes = Read();
  std::vector<float> out;
  // A stereo frame is four bytes, low byte first, so channel 1 starts at byte 2. Bytes FE 7F make
  // 32766 and give 1.0; an incomplete last sample is left out.
  for (size_t i = 2 * static_cast<size_t>(c); i + 1 < bytes.size(); i += 4)
    out.push_back(static_cast<float>(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8)) / 32766.0f);
  return out;
}

std::string ExtendAlsaTestConfig(const std::string& name, const std::string& extra)
{
  const char* path = std::getenv("ALSA_CONFIG_PATH");
  EXPECT_NE(path, nullptr) << "the tests run with the ALSA test configuration";
  if (!path)
    return {};
  // Copied because the setenv below may invalidate the pointer from getenv.
  const std::string paths = path;
  const size_t colon = paths.find(':');
  EXPECT_NE(colon, std::string::npos) << "ALSA_CONFIG_PATH names the system and the test configuration";
  if (colon == std::string::npos)
    return {};
  const std::string base = paths.substr(0, colon);
  std::ifstream in(paths.substr(colon + 1));
  std::stringstream copy;
  copy << in.rdbuf();
  const std::string conf = ::testing::TempDir() + name + "-" + std::to_string(getpid()) + ".conf";
  std::ofstream out(conf);
  out << copy.str() << extra;
  // Closed first so that the text has reached the file before ALSA_CONFIG_PATH names it. A later
  // call copies this file in turn, so additions build up.
  out.close();
  setenv("ALSA_CONFIG_PATH", (base + ":" + conf).c_str(), 1);
  return conf;
}

} // namespace test
