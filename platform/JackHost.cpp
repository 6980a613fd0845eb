/*
 * Finds running JACK servers and keeps one client on a chosen server. CJackClient is meant to be
 * used in the order Open, RegisterOutputs, Activate, Close: m_pPorts and m_nPorts have to be
 * filled before activation, because OnProcess reads them on JACK's thread without a lock. Once
 * active, JACK calls the static callbacks with the object as user pointer; they pass the port
 * buffers to the owner's handler or update atomics that the UI thread polls. ListJackServers works
 * apart from the class and probes a server by briefly opening a client on it.
 */
#include "platform/JackHost.h"

#include <dirent.h>
#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Trace.h"

namespace platform {

namespace {

constexpr size_t kServerNameLength = 63;

jack_client_t* Client(void* p)
{
  return static_cast<jack_client_t*>(p);
}

// Several status bits can be set together, so the server bit is tested alone: 0x11 contains
// JackServerFailed (0x10) and gives "is not running", while 0x01 gives "refused the client". A
// long server name cuts the text at 159 characters.
std::string StatusText(const std::string& server, jack_status_t status)
{
  char text[160];
  std::snprintf(text, sizeof text, "JACK server \"%s\" %s (status 0x%02X)", server.c_str(),
                (status & JackServerFailed) ? "is not running" : "refused the client",
                static_cast<unsigned>(status));
  return text;
}

jack_client_t* OpenQuiet(const std::string& server, const char* name, jack_status_t* status)
{
  // JackServerName makes jack_client_open read one more argument after status, so this flag and
  // the server name passed below belong together.
  const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
  return jack_client_open(name, options, status, server.c_str());
}

bool Answers(const std::string& server)
{
  jack_status_t status{};
  jack_client_t* client = OpenQuiet(server, "quorvane_probe", &status);
  if (!client)
    return false;
  jack_client_close(client);
  return true;
}

void TraceError(const char* text)
{
  Trace("JACK: %s\n", text);
}
void TraceInfo(const char* text)
{
  Trace("JACK info: %s\n", text);
}

// Physical playback ports (physical inputs of the server), in order; the
// caller frees the array with jack_free.
const char** PhysicalPlayback(jack_client_t* client)
{
  return jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
}

int CountOf(const char** names)
{
  int n = 0;
  while (names && names[n])
    ++n;
  return n;
}

} // namespace

std::string DefaultJackServerName()
{
  const char* env = std::getenv("JACK_DEFAULT_SERVER");
  return env && *env ? std::string(env) : std::string("default");
}

std::vector<std::string> ListJackServers(int maxServers)
{
  std::vector<std::string> servers;
  if (maxServers <= 0)
    return servers;
  const std::string defaultName = DefaultJackServerName();
  if (Answers(defaultName))
    servers.push_back(defaultName.substr(0, kServerNameLength));

  const std::string suffix = "_" + std::to_string(getuid()) + "_0";
  std::vector<std::string> found;
  if (DIR* dir = opendir("/dev/shm")) {
    while (dirent* entry = readdir(dir)) {
      const std::string file = entry->d_name;
      // The size test demands at least one character between prefix and suffix, which also keeps
      // the two from overlapping. For user 1000, "jack_default_1000_0" has 19 characters and a
      // 7-character suffix, so the name is the 19 - 5 - 7 = 7 characters from position 5:
      // "default".
      if (file.size() <= 5 + suffix.size() || file.compare(0, 5, "jack_") != 0 ||
          file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      found.push_back(file.substr(5, file.size() - 5 - suffix.size()));
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    if (static_cast<int>(servers.size()) >= maxServers)
      break;
    // The default server was already probed above; skipping it avoids a duplicate entry, or a
    // second probe when it did not answer.
    if (name == defaultName)
      continue;
    if (!Answers(name))
      continue;
    servers.push_back(name.substr(0, kServerNameLength));
  }
  return servers;
}

void RouteJackMessagesToTrace()
{
  jack_set_error_function(&TraceError);
  jack_set_info_function(&TraceInfo);
}

CJackClient::~CJackClient()
{
  Close();
}

bool CJackClient::Open(const std::string& server, const char* clientName, std::string& error)
{
  Close();
  jack_status_t status{};
  jack_client_t* client = OpenQuiet(server, clientName, &status);
  if (!client) {
    error = StatusText(server, status);
    return false;
  }
  m_pClient = client;
  m_bShutdown = false;
  m_nXruns = 0;
  // The buffer-size callback is installed only by Activate, so the first value has to be asked for
  // here.
  m_nBufferSize = static_cast<int>(jack_get_buffer_size(client));
  return true;
}

void CJackClient::Close()
{
  if (!m_pClient)
    return;
  jack_client_t* client = Client(m_pClient);
  // A client whose server died answers -1 here after a short wait; its
  // memory is released all the same.
  if (m_bActive && !IsShutdown())
    jack_deactivate(client);
  // The ports, buffers and handlers are cleared only after the client is closed, since JACK's
  // thread may use them until then. The shutdown flag and the xrun count stay readable until the
  // next successful Open.
  jack_client_close(client);
  m_pClient = nullptr;
  m_bActive = false;
  m_nPorts = 0;
  std::fill(std::begin(m_pPorts), std::end(m_pPorts), nullptr);
  std::fill(std::begin(m_pBuffers), std::end(m_pBuffers), nullptr);
  m_pProcess = nullptr;
  m_pShutdown = nullptr;
  m_pUser = nullptr;
}

int CJackClient::GetSampleRate() const
{
  return m_pClient ? static_cast<int>(jack_get_sample_rate(Client(m_pClient))) : 0;
}

int CJackClient::GetPhysicalPlaybackCount() const
{
  if (!m_pClient)
    return 0;
  const char** names = PhysicalPlayback(Client(m_pClient));
  const int n = CountOf(names);
  if (names)
    jack_free(names);
  return n;
}

int CJackClient::GetOutputCountToRegister() const
{
  // With 0 physical ports this gives 2, with 8 it gives 8 and with 40 it gives 32, the size of
  // m_pPorts.
  return std::clamp(GetPhysicalPlaybackCount(), kMinPorts, kMaxPorts);
}

bool CJackClient::RegisterOutputs(std::string& error)
{
  if (!m_pClient) {
    error = "no JACK client";
    return false;
  }
  jack_client_t* client = Client(m_pClient);
  const int count = GetOutputCountToRegister();
  for (int i = 0; i < count; ++i) {
    m_pPorts[i] =
        jack_port_register(client, OutputName(i).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!m_pPorts[i]) {
      // Ports registered before the refused one are given back, and m_nPorts is set only after the
      // loop, so a partial set is never counted.
      for (int k = 0; k < i; ++k) {
        jack_port_unregister(client, static_cast<jack_port_t*>(m_pPorts[k]));
        m_pPorts[k] = nullptr;
      }
      error = "JACK refused port " + OutputName(i);
      return false;
    }
  }
  m_nPorts = count;
  return true;
}

std::string CJackClient::OutputName(int index)
{
  if (index < 0 || index >= kMaxPorts)
    return {};
  return "out_" + std::to_string(index + 1);
}

void CJackClient::GetPlaybackLatency(unsigned& minFrames, unsigned& maxFrames) const
{
  minFrames = maxFrames = 0;
  if (!m_pClient)
    return;
  jack_client_t* client = Client(m_pClient);
  const char** names = PhysicalPlayback(client);
  // The first range replaces the initial zeros; otherwise the minimum would stay at 0. Ranges
  // 256..512 and 128..1024 give 128..1024, and without physical ports both results remain 0.
  bool first = true;
  for (int i = 0; names && names[i]; ++i) {
    jack_port_t* port = jack_port_by_name(client, names[i]);
    if (!port)
      continue;
    jack_latency_range_t range{};
    jack_port_get_latency_range(port, JackPlaybackLatency, &range);
    minFrames = first ? range.min : std::min(minFrames, static_cast<unsigned>(range.min));
    maxFrames = first ? range.max : std::max(maxFrames, static_cast<unsigned>(range.max));
    first = false;
  }
  if (names)
    jack_free(names);
}

bool CJackClient::Activate(ProcessHandler process, ShutdownHandler shutdown, void* user, std::string& error)
{
  if (!m_pClient) {
    error = "no JACK client";
    return false;
  }
  jack_client_t* client = Client(m_pClient);
  // The handlers are stored first because OnProcess can run before jack_activate returns. The
  // callbacks too must be installed before activation, as JACK does not accept them on an active
  // client.
  m_pProcess = process;
  m_pShutdown = shutdown;
  m_pUser = user;
  if (jack_set_process_callback(client, &CJackClient::OnProcess, this) != 0 ||
      jack_set_buffer_size_callback(client, &CJackClient::OnBufferSize, this) != 0 ||
      jack_set_xrun_callback(client, &CJackClient::OnXrun, this) != 0) {
    error = "JACK refused the callbacks";
    return false;
  }
  jack_on_info_shutdown(
      client,
      [](jack_status_t, const char* reason, void* self) {
        static_cast<CJackClient*>(self)->NoteShutdown(reason);
      },
      this);
  if (jack_activate(client) != 0) {
    error = "JACK did not activate the client";
    return false;
  }
  m_bActive = true;
  const char** names = PhysicalPlayback(client);
  // Connecting needs an active client, so it comes last. The loop ends at the shorter list: with
  // two outputs and one physical port, only out_1 is connected. A refused connection does not make
  // Activate fail.
  for (int i = 0; i < m_nPorts && names && names[i]; ++i)
    jack_connect(client, jack_port_name(static_cast<jack_port_t*>(m_pPorts[i])), names[i]);
  if (names)
    jack_free(names);
  return true;
}

int CJackClient::GetVersion()
{
  int major = 0, minor = 0, micro = 0, proto = 0;
  jack_get_version(&major, &minor, &micro, &proto);
  // Each part is cut to one byte, so 1.9.21 with protocol 0 becomes 0x01091500.
  return ((major & 0xFF) << 24) | ((minor & 0xFF) << 16) | ((micro & 0xFF) << 8) | (proto & 0xFF);
}

int CJackClient::OnProcess(unsigned frames, void* user)
{
  auto* self = static_cast<CJackClient*>(user);
  // JACK may hand out different buffers in each period, so the pointers are fetched anew every
  // time. Without a handler the buffers are zeroed below, because their contents are otherwise
  // undefined.
  for (int i = 0; i < self->m_nPorts; ++i)
    self->m_pBuffers[i] =
        static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(self->m_pPorts[i]), frames));
  if (self->m_pProcess)
    self->m_pProcess(self->m_pUser, self->m_pBuffers, self->m_nPorts, static_cast<int>(frames));
  else
    for (int i = 0; i < self->m_nPorts; ++i)
      std::memset(self->m_pBuffers[i], 0, sizeof(float) * frames);
  return 0;
}

int CJackClient::OnBufferSize(unsigned frames, void* user)
{
  static_cast<CJackClient*>(user)->m_nBufferSize.store(static_cast<int>(frames), std::memory_order_relaxed);
  return 0;
}

int CJackClient::OnXrun(void* user)
{
  static_cast<CJackClient*>(user)->m_nXruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void CJackClient::NoteShutdown(const char* reason)
{
  // The exchange lets only the first call after an Open reach the handler. The flag is set before
  // the handler runs, so IsShutdown is already true inside it.
  if (m_bShutdown.exchange(true, std::memory_order_acq_rel))
    return;
  if (m_pShutdown)
    m_pShutdown(m_pUser, reason);
}

} // namespace platform
