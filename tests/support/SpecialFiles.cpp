#include "tests/support/SpecialFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace test {

bool MakeFifo(const std::string& path)
{
  return ::mkfifo(path.c_str(), 0600) == 0;
}

bool ReturnsWithin(double seconds, const std::string& fifoPath, const std::function<void()>& call)
{
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread worker([&] {
    call();
    done.set_value();
  });
  const bool inTime =
      finished.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
  if (!inTime) {
    // Opening read-write never blocks on Linux, and it is the writer the
    // blocked open() waits for. Opened and closed until the call returns.
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int fd = ::open(fifoPath.c_str(), O_RDWR | O_NONBLOCK);
      if (fd >= 0)
        ::close(fd);
    }
  }
  worker.join();
  return inTime;
}

}  // namespace test
