#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// A descriptor of the regular file at path in blocking mode, or -1.
int OpenRegularDescriptor(const char* path)
{
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
  // writer; O_NOCTTY: a terminal never becomes the controlling one.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (!S_ISREG(st.st_mode))
    error = EINVAL;
  else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
      error = errno;
  }
  if (error != 0) {
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

FILE* OpenRegularFile(const char* path)
{
  const int fd = OpenRegularDescriptor(path);
  if (fd < 0)
    return nullptr;
  FILE* fp = ::fdopen(fd, "rb");
  if (!fp) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return fp;
}

bool IsReadableRegularFile(const char* path)
{
  const int fd = OpenRegularDescriptor(path);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

}  // namespace platform
