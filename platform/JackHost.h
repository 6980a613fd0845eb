#pragma once
// The ASIO-style host layer over JACK: the list of reachable JACK servers
// and one client of a server with our own playback ports. This is the only
// place that includes JACK's headers.
//
// The editor never starts a server: every client opens with
// JackNoStartServer, so a missing server is an error the caller reports.
// The server rules the rate and the period; a client takes what it runs at.
//
// Thread: Open, Activate, Close and the queries on the UI thread. The
// process handler runs on JACK's thread and must not lock, allocate or
// wait; the shutdown and xrun notes are atomics (and the owner's handler,
// which must be as frugal).

#include <atomic>
#include <string>
#include <vector>

namespace platform {

// The server libjack reaches by default: $JACK_DEFAULT_SERVER, else "default".
std::string DefaultJackServerName();

// The servers a client can reach now: the default server first when it
// answers, then every server whose socket /dev/shm/jack_<name>_<uid>_0
// exists and whose client opens (a killed server leaves a dead socket and
// is not listed). At most maxServers names, each cut to 63 characters.
std::vector<std::string> ListJackServers(int maxServers = 32);

// Routes libjack's error and information lines to the program's trace.
void RouteJackMessagesToTrace();

class CJackClient {
public:
  static constexpr int kMaxPorts = 32;
  static constexpr int kMinPorts = 2;

  // Called once per period on JACK's thread with the port buffers of this
  // period (ports[i] holds frames floats).
  using ProcessHandler = void (*)(void* user, float* const* ports, int portCount, int frames);
  // Called once when the server goes away (on a JACK thread).
  using ShutdownHandler = void (*)(void* user, const char* reason);

  CJackClient() = default;
  ~CJackClient();
  CJackClient(const CJackClient&) = delete;
  CJackClient& operator=(const CJackClient&) = delete;

  // Opens a client of server; false with error naming the server and
  // JACK's status when it cannot.
  bool Open(const std::string& server, const char* clientName, std::string& error);
  bool IsOpen() const { return m_pClient != nullptr; }
  void Close();

  int GetSampleRate() const;
  // The period now; a buffer-size change of the server updates it.
  int GetBufferSize() const { return m_nBufferSize.load(std::memory_order_relaxed); }
  // The server's physical playback ports now.
  int GetPhysicalPlaybackCount() const;
  // The number of ports RegisterOutputs makes: min(physical, kMaxPorts),
  // at least kMinPorts.
  int GetOutputCountToRegister() const;

  // Registers out_1..out_n (n from GetOutputCountToRegister); false when
  // any registration fails (none kept then).
  bool RegisterOutputs(std::string& error);
  int GetOutputCount() const { return m_nPorts; }
  // "out_1"...; "" outside the registered range.
  static std::string OutputName(int index);
  // The playback latency range of the physical ports (frames).
  void GetPlaybackLatency(unsigned& minFrames, unsigned& maxFrames) const;

  // Sets the handlers, activates and connects out_i to the i-th physical
  // playback port. False (client still open) when activation fails.
  bool Activate(ProcessHandler process, ShutdownHandler shutdown, void* user, std::string& error);

  bool IsShutdown() const { return m_bShutdown.load(std::memory_order_acquire); }
  int GetXrunCount() const { return m_nXruns.load(std::memory_order_relaxed); }
  // libjack's version as major.minor.micro.proto packed as 0xMMmmuupp.
  static int GetVersion();

private:
  static int OnProcess(unsigned frames, void* self);
  static int OnBufferSize(unsigned frames, void* self);
  static int OnXrun(void* self);

public:
  // Thread: JACK's. The server went away.
  void NoteShutdown(const char* reason);

private:
  void* m_pClient = nullptr;
  void* m_pPorts[kMaxPorts] = {};
  float* m_pBuffers[kMaxPorts] = {};
  int m_nPorts = 0;
  bool m_bActive = false;
  ProcessHandler m_pProcess = nullptr;
  ShutdownHandler m_pShutdown = nullptr;
  void* m_pUser = nullptr;
  std::atomic<int> m_nBufferSize{0};
  std::atomic<int> m_nXruns{0};
  std::atomic<bool> m_bShutdown{false};
};

} // namespace platform
