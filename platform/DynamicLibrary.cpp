#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex g_ReplacementsLock;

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
  return it == Replacements().end() ? name : it->second;
}

CDynamicLibrary::~CDynamicLibrary()
{
  Close();
}

bool CDynamicLibrary::Open(const std::string& name)
{
  Close();
  const std::string file = ResolveLibraryName(name);
  m_pHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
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

void* CDynamicLibrary::Resolve(const char* symbol) const
{
  if (!m_pHandle)
    return nullptr;
  return dlsym(m_pHandle, symbol);
}

}  // namespace platform
