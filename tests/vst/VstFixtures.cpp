/*
 * Gives the VST tests their tools: paths of the built fixture plug-ins, access to what a fixture
 * logged, environment settings undone at the end of a scope, and a host for each test. FixtureApi
 * opens the same library file that the host loads, so both share one log. Entries are read by
 * index and filtered by instance number, which must be fetched while the AEffect is alive.
 */
#include "tests/vst/VstFixtures.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/ByteFile.h"
#include "vst/VstScan.h"

namespace vsttest {

std::string FixturePath(const std::string& name)
{
  return std::string(QUORVANE_VST_FIXTURES) + "/" + name + ".so";
}

FixtureApi::FixtureApi(const std::string& name)
{
  // RTLD_NODELETE keeps the library and its log in memory after the last dlclose, so entries can
  // be read after the host has unloaded the plug-in. A failed open leaves the handle null.
  m_pHandle = dlopen(FixturePath(name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

FixtureApi::~FixtureApi()
{
  if (m_pHandle)
    dlclose(m_pHandle);
}

template <typename Fn> Fn FixtureApi::Get(const char* name) const
{
  // Fn must match the exported function exactly, since nothing checks the cast. The callers below
  // use the result at once, so the library must be open and export the name.
  return m_pHandle ? reinterpret_cast<Fn>(dlsym(m_pHandle, name)) : nullptr;
}

int FixtureApi::LogCount() const
{
  return Get<int (*)()>("fixture_log_count")();
}
int FixtureApi::Opcode(int i) const
{
  return Get<int (*)(int)>("fixture_log_opcode")(i);
}
int FixtureApi::Instance(int i) const
{
  return Get<int (*)(int)>("fixture_log_instance")(i);
}
int FixtureApi::Index(int i) const
{
  return Get<int (*)(int)>("fixture_log_index")(i);
}
intptr_t FixtureApi::Value(int i) const
{
  return Get<intptr_t (*)(int)>("fixture_log_value")(i);
}
float FixtureApi::Opt(int i) const
{
  return Get<float (*)(int)>("fixture_log_opt")(i);
}
void FixtureApi::ClearLog() const
{
  Get<void (*)()>("fixture_log_clear")();
}
int FixtureApi::ChecksFailed() const
{
  return Get<int (*)()>("fixture_checks_failed")();
}
intptr_t FixtureApi::EntryAnswer(int i) const
{
  return Get<intptr_t (*)(int)>("fixture_entry_answer")(i);
}
int FixtureApi::InstanceNumber(AEffect* effect) const
{
  return Get<int (*)(AEffect*)>("fixture_instance_number")(effect);
}
intptr_t FixtureApi::CallHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                              float opt) const
{
  return Get<intptr_t (*)(AEffect*, int32_t, int32_t, intptr_t, void*, float)>("fixture_call_host")(
      effect, opcode, index, value, ptr, opt);
}
int FixtureApi::CheckHost(AEffect* effect) const
{
  return Get<int (*)(AEffect*)>("fixture_check_host")(effect);
}

std::vector<int> FixtureApi::OpcodesOf(int instance) const
{
  std::vector<int> out;
  for (int i = 0; i < LogCount(); ++i) {
    if (Instance(i) == instance)
      out.push_back(Opcode(i));
  }
  return out;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_strName(name)
{
  // Copied into a string because the pointer from getenv may not survive the setenv below. The
  // flag tells a variable that was empty from one that was not set.
  if (const char* old = std::getenv(name)) {
    m_bHadOld = true;
    m_strOld = old;
  }
  // A null value removes the variable for the life of the object.
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
  if (m_bHadOld)
    setenv(m_strName.c_str(), m_strOld.c_str(), 1);
  else
    unsetenv(m_strName.c_str());
}

std::unique_ptr<CVstHost, void (*)(CVstHost*)> MakeHost()
{
  vstscan::SetScannerPath(QUORVANE_VST_SCANNER);
  return {new CVstHost, [](CVstHost* host) {
            // Plug-ins are closed while the host still exists to answer their call-backs.
            host->RemoveAll();
            delete host;
          }};
}

bool LinkFile(const std::string& target, const std::string& link)
{
  return symlink(target.c_str(), link.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to)
{
  const std::vector<uint8_t> bytes = test::ReadFile(from);
  // An empty read counts as failure, so an empty source file is not copied.
  return !bytes.empty() && test::WriteFile(to, bytes);
}

} // namespace vsttest
