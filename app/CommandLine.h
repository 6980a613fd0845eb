#pragma once

// The files named on the command line. On Linux each argument is one file
// name. A single argument that holds a double quote is read the way the
// program always read its one command-line string: each double-quoted part
// is a name (an opening quote without a closing one runs to the end) and
// text outside quotes is ignored.

#include <string>
#include <string_view>
#include <vector>

// The quoted names of one command-line string (at most its first 1024
// characters are scanned).
std::vector<std::string> SplitQuotedCommandLine(std::string_view line);

// The file names of the program's arguments (without the program name);
// empty names are dropped.
std::vector<std::string> CommandLineFiles(const std::vector<std::string>& arguments);
