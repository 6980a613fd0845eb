#pragma once

// Writing a file without ever losing the one it replaces: the data goes to
// a temporary file created exclusively in the target's folder; only when
// every write, the flush and the close succeeded is it renamed over the
// target. Otherwise the temporary file is removed and the target is
// untouched.

#include <cstdio>
#include <string>

namespace platform {

class CSafeFileWriter {
public:
  CSafeFileWriter() = default;
  ~CSafeFileWriter();  // abandons an uncommitted file
  CSafeFileWriter(const CSafeFileWriter&) = delete;
  CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

  // Creates the temporary file; false when the folder is not writable.
  bool Open(const std::string& target);
  // The stream to write to (binary, read-write), or null before Open.
  FILE* GetFile() const { return m_pFile; }
  // Checks the stream, closes it and renames it over the target. False,
  // with the target untouched, when anything failed.
  bool Commit();
  // Closes and removes the temporary file.
  void Abort();

private:
  FILE* m_pFile = nullptr;
  std::string m_strTarget;
  std::string m_strTemporary;
};

}  // namespace platform
