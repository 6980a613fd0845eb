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
  jack_deactivate(client);
  jack_client_close(client);
  m_pClient = nullptr;
  m_pPorts[0] = m_pPorts[1] = nullptr;
}

int JackCatcher::Process(unsigned frames, void* user)
{
  auto* self = static_cast<JackCatcher*>(user);
  if (self->m_nFirstNonZeroNs.load(std::memory_order_relaxed) != 0) return 0;
  for (void* port : self->m_pPorts) {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(static_cast<jack_port_t*>(port), frames));
    for (unsigned i = 0; i < frames; ++i) {
      if (in[i] != 0.0f) {
        self->m_nFirstNonZeroNs.store(NowNs(), std::memory_order_relaxed);
        return 0;
      }
    }
  }
  return 0;
}

} // namespace test
