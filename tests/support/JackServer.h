#pragma once

// A JACK server of the test's own: jackd with the dummy back end at
// 48000 Hz and 256-frame periods under a unique name, started and ended by
// its pid. Tests that kill a server use one of these; the others share the
// server tools/run-tests starts (JACK_DEFAULT_SERVER).

#include <string>
#include <vector>
#include <sys/types.h>

namespace test {

class JackServer {
public:
  JackServer();
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // Starts the server and waits (at most 10 s) until it answers; false
  // when it did not come up.
  bool Start();
  // Extra switches of the dummy back end for the next Start ("-P", "40").
  void SetBackEndArguments(std::vector<std::string> arguments) { m_BackEndArguments = std::move(arguments); }
  // Ends the server as a crash would (SIGKILL) and reaps it; the
  // destructor then clears what it left in JACK's registry.
  void Kill();
  // Ends the server orderly (SIGTERM) and reaps it.
  void Terminate();
  bool IsRunning() const { return m_nPid > 0; }
  const std::string& Name() const { return m_strName; }
  // Points libjack in this process at this server.
  void MakeDefault() const;

private:
  void End(int signal);

  std::string m_strName;
  std::vector<std::string> m_BackEndArguments;
  pid_t m_nPid = -1;
  bool m_bKilled = false;
};

// Points libjack at the server tools/run-tests started (JACK_DEFAULT_SERVER),
// or, when there is none, at one of our own started on first use and kept
// until exit. False when no server could start.
bool UseSharedJackServer();

} // namespace test
