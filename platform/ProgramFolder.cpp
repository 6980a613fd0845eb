/*
 * Decides where the program keeps its files and names the temporary ones by process.
 * ResolveProgramFolders picks the folders and SetProgramFolders stores them in one shared,
 * unlocked object that GetProgramFolders returns by reference, so the store must come before other
 * threads read. ProgramFilePrefix writes the process id into a file name, ProgramFileOwner reads
 * it back, and IsProcessRunning tells whether that owner still lives.
 */
#include "platform/ProgramFolder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

CProgramFolders& Installed()
{
  // Until SetProgramFolders is called, both folders are the current directory.
  static CProgramFolders folders{".", "."};
  return folders;
}

bool IsWritableFolder(const std::string& folder)
{
  struct stat st {};
  // Creating a file in a directory takes search permission as well as write permission.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

// Creates folder and its parents (mode 0700); true when it exists after.
bool MakeFolders(const std::string& folder)
{
  if (folder.empty())
    return false;
  // The search starts at 1 to pass over a leading '/'. For "/home/u/.config" it makes "/home" and
  // "/home/u" here. Errors from mkdir are ignored, since existing folders cause them too; the
  // final stat decides.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string XdgFolder(const char* variable, const char* fallback)
{
  const char* value = std::getenv(variable);
  // A relative value is passed over, like an unset one.
  if (value && value[0] == '/')
    return std::string(value) + "/quorvane";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return std::string(home) + "/" + fallback + "/quorvane";
  return std::string("/tmp/quorvane-") + std::to_string(getuid());
}

} // namespace

std::string GetExecutableFolder()
{
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return ".";
  // readlink writes no terminator, so the length comes from n.
  std::string full(path, static_cast<size_t>(n));
  const size_t slash = full.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : full.substr(0, slash);
}

CProgramFolders ResolveProgramFolders(const std::string& executableFolder)
{
  if (IsWritableFolder(executableFolder))
    return {executableFolder, executableFolder};
  CProgramFolders folders{XdgFolder("XDG_CONFIG_HOME", ".config"), XdgFolder("XDG_CACHE_HOME", ".cache")};
  MakeFolders(folders.strSettings);
  MakeFolders(folders.strTemporary);
  return folders;
}

void SetProgramFolders(const CProgramFolders& folders)
{
  Installed() = folders;
}

const CProgramFolders& GetProgramFolders()
{
  return Installed();
}

std::string JoinPath(const std::string& folder, std::string_view name)
{
  if (folder.empty())
    return std::string(name);
  if (folder.back() == '/')
    return folder + std::string(name);
  return folder + "/" + std::string(name);
}

std::string ProgramFilePrefix()
{
  return std::string(kProgramFileStem) + std::to_string(static_cast<long>(getpid())) + "_";
}

bool ProgramFileOwner(std::string_view name, long& pid)
{
  if (name.substr(0, kProgramFileStem.size()) != kProgramFileStem)
    return false;
  name.remove_prefix(kProgramFileStem.size());
  long value = 0;
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') {
    // Checked before multiplying, so value * 10 + 9 cannot overflow a long.
    if (value > (LONG_MAX - 9) / 10)
      return false;
    value = value * 10 + (name[digits] - '0');
    ++digits;
  }
  // "~quorvane_123_a" gives 123; "~quorvane_123" is refused for want of the closing '_'.
  if (digits == 0 || digits >= name.size() || name[digits] != '_' || value <= 0)
    return false;
  pid = value;
  return true;
}

bool IsProcessRunning(long pid)
{
  // kill treats 0 and negative ids as process groups, and a larger id would change in the cast to
  // pid_t.
  if (pid <= 0 || pid > INT_MAX)
    return false;
  // Signal 0 only checks for the process; EPERM means it exists but belongs to someone else.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace platform
