#pragma once

// A JACK client of the tests' own, "quorvane-feed", with two output ports
// ("out_1", "out_2") that the capture device quorvane_paced_in of
// alsa-test.conf records from. It plays a given stereo sound once, from
// its first frame, starting with the first period in which one of its
// ports is connected; before and after that it plays silence. With
// looping on it plays the sound again and again.

#include <atomic>
#include <vector>

namespace test {

class JackFeeder {
public:
  JackFeeder() = default;
  ~JackFeeder();
  JackFeeder(const JackFeeder&) = delete;
  JackFeeder& operator=(const JackFeeder&) = delete;

  // Connects to the default server with the interleaved stereo samples to
  // play; false when it cannot.
  bool Open(std::vector<float> interleaved, bool loop = false);
  void Close();
  // Frames played so far.
  long PlayedFrames() const { return m_nPosition.load(std::memory_order_acquire); }

private:
  static int Process(unsigned frames, void* self);

  void* m_pClient = nullptr;
  void* m_pPorts[2] = {};
  std::vector<float> m_Samples;
  bool m_bLoop = false;
  std::atomic<long> m_nPosition{0};
};

} // namespace test
