/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. Open
 * creates the temporary, the caller writes to it, and Commit puts it in place; until then the
 * target keeps its old content. Abort, also run by Open and the destructor, discards unfinished
 * work.
 */
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

CSafeFileWriter::~CSafeFileWriter()
{
  Abort();
}

bool CSafeFileWriter::Open(const std::string& target)
{
  Abort();
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode))
    return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        target + ".~" + std::to_string(getpid()) + "_" + std::to_string(attempt) + ".tmp";
    // O_EXCL refuses a name already taken, and the loop then tries the next number.
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return false;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists)
      fchmod(fd, existing.st_mode & 07777);
    m_pFile = fdopen(fd, "w+b");
    if (!m_pFile) {
      close(fd);
      unlink(name.c_str());
      return false;
    }
    m_strTarget = target;
    m_strTemporary = name;
    return true;
  }
  return false;
}

bool CSafeFileWriter::Commit()
{
  if (!m_pFile)
    return false;
  const bool written = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
  // Closed even after a failed flush, so the handle is released on either path.
  const bool closed = std::fclose(m_pFile) == 0;
  m_pFile = nullptr;
  if (!written || !closed || std::rename(m_strTemporary.c_str(), m_strTarget.c_str()) != 0) {
    unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
    return false;
  }
  m_strTemporary.clear();
  return true;
}

void CSafeFileWriter::Abort()
{
  if (m_pFile) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
  // Commit clears the name, so a later Abort removes nothing.
  if (!m_strTemporary.empty()) {
    unlink(m_strTemporary.c_str());
    m_strTemporary.clear();
  }
}

}  // namespace platform
