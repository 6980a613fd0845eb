/*
 * Two threads meet here. The test's thread opens the client, connects sources and asks for a
 * recording, while JACK calls Process on a thread of its own. Process copies the inputs into the
 * buffers Record made and stamps the first non-zero sample. The threads share atomics: a release
 * store of the frame count publishes the samples behind it, and the matching acquire load lets a
 * reader copy them out. Connect needs a successful Open first.
 */
#include "tests/support/JackCatcher.h"

#include <jack/jack.h>
#include <time.h>

namespace test {

JackCatcher::~JackCatcher() { Close(); }

int64_t JackCatcher::NowNs()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool JackCatcher::Open(const char* name)
{
  Close();
  jack_status_t status{};
  auto* client = jack_client_open(name, JackNoStartServer, &status);
  if (!client) return false;
  m_pClient = client;
  m_pPorts[0] = jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  m_pPorts[1] = jack_port_register(client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  // Ports and callback must be in place before activation, because Process may run at once and
  // uses both ports without a null check.
  if (!m_pPorts[0] || !m_pPorts[1] || jack_set_process_callback(client, &JackCatcher::Process, this) != 0 ||
      jack_activate(client) != 0) {
    Close();
    return false;
  }
  return true;
}

void JackCatcher::Close()
{
  if (!m_pClient) return;
  auto* client = static_cast<jack_client_t*>(m_pClient);
  // Deactivating first stops Process, so the ports can be cleared below.
  jack_deactivate(client);
  jack_client_close(client);
  m_pClient = nullptr;
  m_pPorts[0] = m_pPorts[1] = nullptr;
}

void JackCatcher::Record(int maxFrames)
{
  m_nCapacity.store(0, std::memory_order_release);
  // Let a period in flight finish with the old buffers before they go.
  timespec pause{0, 20000000};
  // At 48000 Hz a 256-frame period lasts about 5.3 ms, so 20 ms spans more than three.
  nanosleep(&pause, nullptr);
  for (auto& buffer : m_pRecord)
    buffer.reset(new float[static_cast<size_t>(maxFrames > 0 ? maxFrames : 0)]());
  m_nRecorded.store(0, std::memory_order_release);
  // Stored last, as this reopens recording: Process must not pair the new capacity with the old
  // count.
  m_nCapacity.store(maxFrames, std::memory_order_release);
}

std::vector<float> JackCatcher::Recorded(int input) const
{
  const int n = RecordedFrames();
  if (input < 0 || input > 1 || !m_pRecord[input])
    return {};
  return std::vector<float>(m_pRecord[input].get(), m_pRecord[input].get() + n);
}

bool JackCatcher::Connect(const char* source, int input)
{
  if (!m_pClient || input < 0 || input > 1)
    return false;
  auto* client = static_cast<jack_client_t*>(m_pClient);
  return jack_connect(client, source, jack_port_name(static_cast<jack_port_t*>(m_pPorts[input]))) == 0;
}

int JackCatcher::Process(unsigned frames, void* user)
{
  auto* self = static_cast<JackCatcher*>(user);
  const int capacity = self->m_nCapacity.load(std::memory_order_acquire);
  const int recorded = self->m_nRecorded.load(std::memory_order_relaxed);
  if (capacity > recorded) {
    // Clips the last period: with room for 1000 frames and 900 recorded, 256 arriving frames add
    // 100.
    const int n =
        static_cast<int>(frames) < capacity - recorded ? static_cast<int>(frames) : capacity - recorded;
    for (int p = 0; p < 2; ++p) {
      const auto* in = static_cast<const float*>(
          jack_port_get_buffer(static_cast<jack_port_t*>(self->m_pPorts[p]), frames));
      for (int i = 0; i < n; ++i)
        self->m_pRecord[p][recorded + i] = in[i];
    }
    self->m_nRecorded.store(recorded + n, std::memory_order_release);
  }
  if (self->m_nFirstNonZeroNs.load(std::memory_order_relaxed) != 0) return 0;
  for (void* port : self->m_pPorts) {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(static_cast<jack_port_t*>(port), frames));
    for (unsigned i = 0; i < frames; ++i) {
      if (in[i] != 0.0f) {
        // The stamp is the time of the callback that found the sample, not of the sample's place
        // in the period.
        self->m_nFirstNonZeroNs.store(NowNs(), std::memory_order_relaxed);
        return 0;
      }
    }
  }
  return 0;
}

} // namespace test
