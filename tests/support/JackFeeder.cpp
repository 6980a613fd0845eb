/*
 * Plays a stereo sound held in memory into two JACK output ports. Open stores the sound and resets
 * the position before it activates the client; from then on JACK's thread runs Process, which
 * reads the samples and advances the position. The position is atomic, so PlayedFrames can be read
 * from another thread meanwhile.
 */
#include "tests/support/JackFeeder.h"

#include <jack/jack.h>

namespace test {

JackFeeder::~JackFeeder()
{
  Close();
}

bool JackFeeder::Open(std::vector<float> interleaved, bool loop)
{
  // Ends an earlier client before the samples are replaced, since its callback would still be
  // reading them.
  Close();
  m_Samples = std::move(interleaved);
  m_bLoop = loop;
  m_nPosition = 0;
  jack_status_t status{};
  auto* client = jack_client_open("quorvane-feed", JackNoStartServer, &status);
  if (!client)
    return false;
  m_pClient = client;
  m_pPorts[0] = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  m_pPorts[1] = jack_port_register(client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  if (!m_pPorts[0] || !m_pPorts[1] || jack_set_process_callback(client, &JackFeeder::Process, this) != 0 ||
      jack_activate(client) != 0) {
    Close();
    return false;
  }
  return true;
}

void JackFeeder::Close()
{
  if (!m_pClient)
    return;
  auto* client = static_cast<jack_client_t*>(m_pClient);
  jack_deactivate(client);
  jack_client_close(client);
  m_pClient = nullptr;
  m_pPorts[0] = m_pPorts[1] = nullptr;
}

int JackFeeder::Process(unsigned frames, void* arg)
{
  auto* self = static_cast<JackFeeder*>(arg);
  auto* left =
      static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(self->m_pPorts[0]), frames));
  auto* right =
      static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(self->m_pPorts[1]), frames));
  // Two floats make a frame; an odd one at the end is dropped.
  const long total = static_cast<long>(self->m_Samples.size() / 2);
  long position = self->m_nPosition.load(std::memory_order_relaxed);
  const bool connected = jack_port_connected(static_cast<jack_port_t*>(self->m_pPorts[0])) > 0 ||
                         jack_port_connected(static_cast<jack_port_t*>(self->m_pPorts[1])) > 0;
  for (unsigned i = 0; i < frames; ++i) {
    // Wrapping sets the position back to 0, so with looping PlayedFrames gives the place within
    // the sound, not a running total.
    if (self->m_bLoop && total > 0 && position >= total)
      position = 0;
    // A position above 0 keeps a started sound going after a disconnect; at 0 it waits for a
    // connection.
    const bool playing = (connected || position > 0) && position < total;
    left[i] = playing ? self->m_Samples[static_cast<size_t>(position) * 2] : 0.0f;
    right[i] = playing ? self->m_Samples[static_cast<size_t>(position) * 2 + 1] : 0.0f;
    if (playing)
      ++position;
  }
  self->m_nPosition.store(position, std::memory_order_release);
  return 0;
}

} // namespace test
