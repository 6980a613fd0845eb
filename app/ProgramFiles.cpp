/*
 * Clears a folder of the program's own leftover files and returns how many it deleted. A file must
 * have the program's stem and the given extension, be a regular file, and belong to this process
 * or to none that is running. Subfolders are not entered, and a folder that cannot be opened gives
 * 0.
 */
#include "app/ProgramFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ProgramFolder.h"

namespace {

bool EndsWith(std::string_view text, std::string_view end)
{
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A file of this process, or one left by a process that has ended.
bool IsOrphanOrOwn(std::string_view name)
{
  long owner = 0;
  if (!platform::ProgramFileOwner(name, owner))
    return true; // a name without a process id: no running instance makes those
  return owner == static_cast<long>(getpid()) || !platform::IsProcessRunning(owner);
}

} // namespace

int DeleteProgramFiles(const std::string& folder, std::string_view extension)
{
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return 0;
  int deleted = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    // The length test stops the stem and the extension from matching the same characters of a
    // short name.
    if (name.substr(0, platform::kProgramFileStem.size()) != platform::kProgramFileStem ||
        !EndsWith(name, extension) || name.size() < platform::kProgramFileStem.size() + extension.size())
      continue;
    const std::string path = platform::JoinPath(folder, name);
    struct stat st {};
    // lstat does not follow symbolic links, so a link is skipped.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (!IsOrphanOrOwn(name))
      continue;
    if (unlink(path.c_str()) == 0)
      ++deleted;
  }
  closedir(dir);
  return deleted;
}
