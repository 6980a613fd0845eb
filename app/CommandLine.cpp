/*
 * Turns program arguments into file names, reading a lone argument with a double quote in it as a
 * whole quoted command line.
 */
#include "app/CommandLine.h"

std::vector<std::string> SplitQuotedCommandLine(std::string_view line)
{
  line = line.substr(0, 1024);
  std::vector<std::string> names;
  size_t pos = 0;
  // The search goes on behind each closing quote: "a.wav" x "b c.wav" gives a.wav and b c.wav, and
  // x is dropped.
  while (true) {
    const size_t open = line.find('"', pos);
    if (open == std::string_view::npos)
      break;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) {
      names.emplace_back(line.substr(open + 1));
      break;
    }
    names.emplace_back(line.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  return names;
}

std::vector<std::string> CommandLineFiles(const std::vector<std::string>& arguments)
{
  std::vector<std::string> names;
  if (arguments.size() == 1 && arguments.front().find('"') != std::string::npos)
    names = SplitQuotedCommandLine(arguments.front());
  else
    names = arguments;
  std::erase_if(names, [](const std::string& name) { return name.empty(); });
  return names;
}
