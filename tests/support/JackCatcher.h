#pragma once

// A JACK client of the tests' own with two input ports ("in_1", "in_2")
// that notes, on CLOCK_MONOTONIC in its process callback, when the first
// non-zero sample arrives (jack_get_time has another origin). The ALSA
// device quorvane_catcher of alsa-test.conf plays into it.

#include <atomic>
#include <cstdint>

namespace test {

class JackCatcher {
public:
  JackCatcher() = default;
  ~JackCatcher();
  JackCatcher(const JackCatcher&) = delete;
  JackCatcher& operator=(const JackCatcher&) = delete;

  // Connects to the default server as client name; false when it cannot.
  bool Open(const char* name);
  void Close();
  // Forgets the last arrival.
  void Arm() { m_nFirstNonZeroNs = 0; }
  // CLOCK_MONOTONIC nanoseconds of the first non-zero sample since Arm, or
  // 0 while none came.
  int64_t FirstNonZeroNs() const { return m_nFirstNonZeroNs.load(); }
  static int64_t NowNs();

private:
  static int Process(unsigned frames, void* self);

  void* m_pClient = nullptr;
  void* m_pPorts[2] = {};
  std::atomic<int64_t> m_nFirstNonZeroNs{0};
};

} // namespace test
