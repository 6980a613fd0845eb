#pragma once

// The program's own temporary files in its temporary folder: undo records
// ("~quorvane_<pid>_..._NNN.tmp") and recordings ("~quorvane_<pid>_....rec").
// The exit sweep deletes the files of this process and those of processes
// that no longer run; files of another running instance are never touched,
// nor any file whose name does not begin with "~quorvane_" and end with the
// extension.

#include <string>
#include <string_view>

// Deletes the program files with the extension (".tmp" or ".rec") in the
// folder; returns how many were deleted. Files that cannot be deleted stay,
// silently.
int DeleteProgramFiles(const std::string& folder, std::string_view extension);
