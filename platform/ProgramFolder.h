#pragma once

// The program folder: where the program keeps quorvane.cfg, quorvane.ini,
// quorvane.keys, quorvane.vst and its skins (the settings folder), and its
// undo and recording files (the temporary folder). Both are the
// executable's folder when that folder is writable; otherwise the settings
// go to $XDG_CONFIG_HOME/quorvane and the temporary files to
// $XDG_CACHE_HOME/quorvane.
//
// The application resolves the folders once at start-up and installs them
// here; tests install a temporary folder instead and run the whole program
// against it.
//
// Undo and recording files carry the id of the process that made them
// ("~quorvane_<pid>_..."), so the exit sweep of one instance never takes
// the files of another instance that is still running.

#include <string>
#include <string_view>

namespace platform {

struct CProgramFolders {
  std::string strSettings;  // no trailing slash
  std::string strTemporary; // no trailing slash
};

// The folder of the running executable (no trailing slash), or "." when
// it cannot be found.
std::string GetExecutableFolder();

// The executable's folder when it is writable, else the XDG folders
// (created with mode 0700 when missing).
CProgramFolders ResolveProgramFolders(const std::string& executableFolder);

// Thread: set on the UI thread at start-up, before any other thread
// starts; read from any thread.
void SetProgramFolders(const CProgramFolders& folders);
const CProgramFolders& GetProgramFolders();

// folder + "/" + name.
std::string JoinPath(const std::string& folder, std::string_view name);

// "~quorvane_": the start of every undo and recording file name.
constexpr std::string_view kProgramFileStem = "~quorvane_";
// "~quorvane_<pid>_" for the calling process.
std::string ProgramFilePrefix();
// The process id in a name made from ProgramFilePrefix; false for a name
// without one.
bool ProgramFileOwner(std::string_view name, long& pid);
// True when a process with that id exists (also one of another user).
bool IsProcessRunning(long pid);

} // namespace platform
