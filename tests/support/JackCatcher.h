#pragma once

// A JACK client of the tests' own with two input ports ("in_1", "in_2")
// that notes, on CLOCK_MONOTONIC in its process callback, when the first
// non-zero sample arrives (jack_get_time has another origin). The ALSA
// device quorvane_catcher of alsa-test.conf plays into it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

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

  // Records up to maxFrames frames of both inputs as raw floats from the
  // next period on (memory reserved here, none in the process callback).
  void Record(int maxFrames);
  int RecordedFrames() const { return m_nRecorded.load(std::memory_order_acquire); }
  // The recorded samples of input i (0 or 1).
  std::vector<float> Recorded(int input) const;
  // Connects the port source (a full name) to input i; false when JACK
  // refuses.
  bool Connect(const char* source, int input);

private:
  static int Process(unsigned frames, void* self);

  void* m_pClient = nullptr;
  void* m_pPorts[2] = {};
  std::atomic<int64_t> m_nFirstNonZeroNs{0};
  std::unique_ptr<float[]> m_pRecord[2];
  std::atomic<int> m_nCapacity{0};
  std::atomic<int> m_nRecorded{0};
};

} // namespace test
