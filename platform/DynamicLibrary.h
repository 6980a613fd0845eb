#pragma once

// A library loaded at run time with dlopen, resolved with dlsym and closed
// with dlclose. Tests can make a name resolve to another file (or to one
// that does not exist) to exercise the missing-library paths.

#include <string>

namespace platform {

class CDynamicLibrary {
public:
  CDynamicLibrary() = default;
  ~CDynamicLibrary();
  CDynamicLibrary(const CDynamicLibrary&) = delete;
  CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;

  // Loads the library by file name (searched as dlopen does) or path,
  // after applying any replacement set with SetLibraryReplacement.
  // Closes a library already open first. False when it cannot be loaded.
  bool Open(const std::string& name);
  // keepMapped: the library stays mapped after Close (RTLD_NODELETE), for
  // libraries whose own threads may outlive their last call.
  bool Open(const std::string& name, bool keepMapped);
  void Close();
  bool IsOpen() const { return m_pHandle != nullptr; }

  // The address of an exported symbol, or null.
  void* Resolve(const char* symbol) const;

  // Resolves symbol into a function pointer of the caller's type; false
  // when the symbol is missing (the pointer is then null).
  template <typename Fn>
  bool Resolve(const char* symbol, Fn& fn) const
  {
    fn = reinterpret_cast<Fn>(Resolve(symbol));
    return fn != nullptr;
  }

  // True when address lies in this library's own file (not in the program
  // or another library that the lookup reached through dependencies).
  bool IsDefinedHere(const void* address) const;

  // The last dlerror() text, for diagnostics.
  const std::string& GetError() const { return m_strError; }

private:
  void* m_pHandle = nullptr;
  std::string m_strError;
};

// Makes Open(name) load replacement instead; an empty replacement removes
// the entry. Thread: any
void SetLibraryReplacement(const std::string& name, const std::string& replacement);
void ClearLibraryReplacements();
std::string ResolveLibraryName(const std::string& name);

}  // namespace platform
