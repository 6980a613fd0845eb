#pragma once

// The ALSA test devices of tests/engine/alsa-test.conf seen from a test:
// the file the "default" playback device writes, and more devices for one
// test program.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Points the "default" test device at a file (QUORVANE_TEST_PCM_OUT) for
// the object's life; without a path, at a fresh temporary file that goes
// with the object.
class PcmOutFile {
public:
  explicit PcmOutFile(std::string path = {});
  ~PcmOutFile();
  PcmOutFile(const PcmOutFile&) = delete;
  PcmOutFile& operator=(const PcmOutFile&) = delete;

  const std::string& Path() const { return m_strPath; }
  // Bytes written so far (0 before the device opened).
  size_t Size() const;
  std::vector<uint8_t> Read() const;
  // Channel c of the 16-bit stereo output as the floats the driver was
  // given (x 32766).
  std::vector<float> Channel16(int c) const;

private:
  std::string m_strPath;
  bool m_bOwned = false;
};

// A copy of the test configuration that ALSA_CONFIG_PATH names, with
// extra appended, written under name in the test's temporary folder and
// put in its place in ALSA_CONFIG_PATH. The copy's path, or "" (and a
// test failure) outside the test environment.
// Two capture devices: "File capture" reads zeros as fast as it is asked,
// "Paced capture" takes the JACK server's system capture ports in real time.
extern const char* const kCaptureTestDevices;

std::string ExtendAlsaTestConfig(const std::string& name, const std::string& extra);

} // namespace test
