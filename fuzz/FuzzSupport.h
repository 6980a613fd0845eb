#pragma once

// What the fuzz targets share: the fuzzer's bytes as a file that a reader
// taking a path can open (an in-memory file, rewritten for every input),
// as a stream for the readers taking a FILE*, and the codec libraries kept
// loaded for the whole run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzsupport {

// A memory file whose path (/proc/self/fd/N) opens as a regular file.
// One per process; every Set replaces the whole content.
class CMemoryFile {
public:
  static CMemoryFile& Instance();
  // Replaces the content; false when it cannot be written.
  bool Set(const uint8_t* data, size_t size);
  const char* Path() const { return m_strPath.c_str(); }

private:
  CMemoryFile();
  int m_nFd = -1;
  std::string m_strPath;
};

// The bytes as a read-only stream, or null when it cannot be opened.
FILE* OpenBytes(const uint8_t* data, size_t size);

// Loads the library once and never unloads it: the readers load and unload
// it for each read, and a leak found inside it must still be reported
// with the library's own function names.
void KeepLibraryLoaded(const char* name);

}  // namespace fuzzsupport
