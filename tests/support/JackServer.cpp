#include "tests/support/JackServer.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace test {
namespace {

// Runs argv quietly with the server switches in its environment; the pid.
pid_t Spawn(const std::vector<std::string>& args)
{
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.emplace_back("JACK_NO_AUDIO_RESERVATION=1");
  env.emplace_back("JACK_NO_START_SERVER=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Reap(pid_t pid)
{
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

} // namespace

JackServer::JackServer()
{
  static std::atomic<int> counter{0};
  m_strName = "quorvane-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

JackServer::~JackServer()
{
  Terminate();
  // A killed server leaves its entry in JACK's shared registry, which holds
  // only a few servers; a server of the same name reclaims the entry, and
  // ending it orderly frees it.
  if (m_bKilled && Start())
    Terminate();
}

bool JackServer::Start()
{
  if (m_nPid > 0) return true;
  // Servers starting at the same moment (other tests, other builds on the
  // machine) can lose the race for JACK's shared registry: try again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt > 0) usleep(static_cast<useconds_t>(200000 + 100000 * (getpid() % 7)));
    std::vector<std::string> command = {"jackd", "--no-realtime", "-n", m_strName, "-d", "dummy", "-r", "48000", "-p", "256"};
    command.insert(command.end(), m_BackEndArguments.begin(), m_BackEndArguments.end());
    m_nPid = Spawn(command);
    if (m_nPid <= 0) return false;
    const pid_t waiter = Spawn({"jack_wait", "-s", m_strName, "-w", "-t", "10"});
    const int status = waiter > 0 ? Reap(waiter) : -1;
    if (waiter > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    Terminate();
  }
  return false;
}

void JackServer::End(int signal)
{
  if (m_nPid <= 0) return;
  kill(m_nPid, signal);
  Reap(m_nPid);
  m_nPid = -1;
}

void JackServer::Kill()
{
  if (m_nPid > 0)
    m_bKilled = true;
  End(SIGKILL);
}

void JackServer::Terminate() { End(SIGTERM); }

void JackServer::MakeDefault() const
{
  setenv("JACK_DEFAULT_SERVER", m_strName.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
}

bool UseSharedJackServer()
{
  if (std::getenv("JACK_DEFAULT_SERVER")) {
    setenv("JACK_NO_START_SERVER", "1", 1);
    return true;
  }
  static JackServer* server = nullptr;
  if (!server) {
    auto started = std::make_unique<JackServer>();
    if (!started->Start()) return false;
    server = started.release(); // ended by the test process's exit handler below
    std::atexit([] {
      delete server;
      server = nullptr;
    });
  }
  server->MakeDefault();
  return true;
}

} // namespace test
