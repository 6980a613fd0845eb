#pragma once

// Helpers of the VST tests: the paths of the fixture plug-ins built beside
// the tests, their exported log and check functions, environment settings
// that shape a fixture for one test, and a host made for each test.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vst/Vst2Abi.h"
#include "vst/VstHost.h"

namespace vsttest {

// plugins/<name>.so of the build.
std::string FixturePath(const std::string& name);

// The fixture's exported functions, resolved in the loaded library.
class FixtureApi {
public:
  explicit FixtureApi(const std::string& name);
  ~FixtureApi();
  bool IsOpen() const { return m_pHandle != nullptr; }
  int LogCount() const;
  int Opcode(int i) const;
  int Instance(int i) const;
  int Index(int i) const;
  intptr_t Value(int i) const;
  float Opt(int i) const;
  void ClearLog() const;
  int ChecksFailed() const;
  intptr_t EntryAnswer(int i) const;
  int InstanceNumber(AEffect* effect) const;
  intptr_t CallHost(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                    void* ptr = nullptr, float opt = 0.0f) const;
  int CheckHost(AEffect* effect) const;
  // The opcodes logged for one instance, in order.
  std::vector<int> OpcodesOf(int instance) const;

private:
  template <typename Fn> Fn Get(const char* name) const;
  void* m_pHandle = nullptr;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string m_strName;
  std::string m_strOld;
  bool m_bHadOld = false;
};

// A host for one test, emptied before it is deleted; the scan program is
// the one built beside the tests.
std::unique_ptr<CVstHost, void (*)(CVstHost*)> MakeHost();

// Copies (or links) a file into a folder under a given name.
bool LinkFile(const std::string& target, const std::string& link);
bool CopyFile(const std::string& from, const std::string& to);

} // namespace vsttest
