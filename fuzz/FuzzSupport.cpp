/*
 * Hands the fuzzer's bytes to readers as a path or a stream. One descriptor, made on first use,
 * serves the whole process, so the path stays the same while Set swaps the content.
 */
#include "fuzz/FuzzSupport.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace fuzzsupport {

CMemoryFile& CMemoryFile::Instance()
{
  static CMemoryFile file;
  return file;
}

CMemoryFile::CMemoryFile()
{
  m_nFd = memfd_create("fuzz-input", 0);
  if (m_nFd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  m_strPath = "/proc/self/fd/" + std::to_string(m_nFd);
}

bool CMemoryFile::Set(const uint8_t* data, size_t size)
{
  // Drops the tail a longer previous input would leave.
  if (ftruncate(m_nFd, 0) != 0)
    return false;
  size_t done = 0;
  while (done < size) {
    // May write less than asked, hence the loop.
    const ssize_t n = pwrite(m_nFd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

FILE* OpenBytes(const uint8_t* data, size_t size)
{
  static uint8_t nothing[1];
  return fmemopen(size ? const_cast<uint8_t*>(data) : nothing, size, "rb");
}

void KeepLibraryLoaded(const char* name)
{
  // The handle is never closed, which keeps the library mapped.
  if (!dlopen(name, RTLD_NOW | RTLD_GLOBAL)) {
    std::fprintf(stderr, "fuzz: %s cannot be loaded: %s\n", name, dlerror());
    std::abort();
  }
}

}  // namespace fuzzsupport
