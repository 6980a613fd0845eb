#include "tests/support/SpecialFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace test {

bool MakeFifo(const std::string& path)
{
  return ::mkfifo(path.c_str(), 0600) == 0;
}

bool ReturnsWithin(double seconds, const std::string& fifoPath, const std::function<void()>& call)
{
  std::atomic<bool> done{false};
  std::atomic<bool> released{false};
  // The watchdog, not the call, runs on the helper thread: the call may
  // be one that belongs to the UI thread.
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Opening read-write never blocks on Linux, and it is the writer that
    // a blocked open() waits for; opened and closed until the call ends.
    while (!done) {
      released = true;
      const int fd = ::open(fifoPath.c_str(), O_RDWR | O_NONBLOCK);
      if (fd >= 0)
        ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  call();
  done = true;
  watchdog.join();
  return !released;
}

}  // namespace test
