/*
 * Loads shared libraries through dlopen, after passing each name through a process-wide
 * replacement table. The handle lasts until Close, the next Open or the destructor, and addresses
 * from Resolve are usable only while the library stays mapped. One mutex guards the table; the
 * library object has no lock of its own.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex g_ReplacementsLock;

// Built on first use, so it does not depend on the order of static initialisation. Callers hold
// g_ReplacementsLock.
std::map<std::string, std::string>& Replacements()
{
  static std::map<std::string, std::string> replacements;
  return replacements;
}

}  // namespace

void SetLibraryReplacement(const std::string& name, const std::string& replacement)
{
  std::lock_guard lock(g_ReplacementsLock);
  if (replacement.empty())
    Replacements().erase(name);
  else
    Replacements()[name] = replacement;
}

void ClearLibraryReplacements()
{
  std::lock_guard lock(g_ReplacementsLock);
  Replacements().clear();
}

std::string ResolveLibraryName(const std::string& name)
{
  std::lock_guard lock(g_ReplacementsLock);
  const auto it = Replacements().find(name);
  // The replacement is not looked up again, so entries do not chain.
  return it == Replacements().end() ? name : it->second;
}

CDynamicLibrary::~CDynamicLibrary()
{
  Close();
}

bool CDynamicLibrary::Open(const std::string& name)
{
  return Open(name, false);
}

bool CDynamicLibrary::Open(const std::string& name, bool keepMapped)
{
  Close();
  const std::string file = ResolveLibraryName(name);
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL keeps
  // the library's symbols out of later lookups by other libraries.
  m_pHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | (keepMapped ? RTLD_NODELETE : 0));
  if (!m_pHandle) {
    const char* error = dlerror();
    m_strError = error ? error : "cannot load " + file;
    return false;
  }
  m_strError.clear();
  return true;
}

void CDynamicLibrary::Close()
{
  if (m_pHandle) {
    dlclose(m_pHandle);
    m_pHandle = nullptr;
  }
}

bool CDynamicLibrary::IsDefinedHere(const void* address) const
{
  if (!m_pHandle || !address)
    return false;
  Dl_info info{};
  if (dladdr(address, &info) == 0 || !info.dli_fname)
    return false;
  struct link_map* map = nullptr;
  if (dlinfo(m_pHandle, RTLD_DI_LINKMAP, &map) != 0 || !map)
    return false;
  // The load base identifies the object whatever spelling its path has.
  return reinterpret_cast<uintptr_t>(info.dli_fbase) == static_cast<uintptr_t>(map->l_addr) ||
         (map->l_name && std::strcmp(map->l_name, info.dli_fname) == 0);
}

void* CDynamicLibrary::Resolve(const char* symbol) const
{
  if (!m_pHandle)
    return nullptr;
  return dlsym(m_pHandle, symbol);
}

}  // namespace platform
