// Fuzz target: the INI parser on the fuzzer's bytes as a file's text. The
// text it gives back, once written, must read back as itself, and every
// key it lists must be found.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Ini.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
  std::fprintf(stderr, "fuzz: INI rule broken: %s\n", what);
  std::abort();
}

constexpr size_t kMaxSectionsWalked = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::CIniDocument document;
  document.Parse(text);
  // The first write may normalise (a stray carriage return before a line
  // break is read as part of that break); from then on the text is stable.
  platform::CIniDocument again;
  again.Parse(document.Text());
  const std::string written = again.Text();
  platform::CIniDocument third;
  third.Parse(written);
  if (third.Text() != written)
    Fail("the text written does not read back as itself");

  size_t walked = 0;
  for (const std::string& section : document.Sections()) {
    if (++walked > kMaxSectionsWalked)
      break;
    for (const auto& [key, value] : document.Keys(section)) {
      if (!document.GetString(section, key))
        Fail("a listed key is not found");
    }
  }
  // Changing a key keeps the file readable and the value found.
  if (document.SetString("Fuzz", "Key", "1")) {
    const auto value = document.GetString("Fuzz", "Key");
    if (!value || *value != "1")
      Fail("a key just set is not found");
  }
  if (document.IsValidSection(text) && document.SetString(text, "Key", "2")) {
    const auto value = document.GetString(text, "Key");
    if (!value || *value != "2")
      Fail("a key set in a section named by the input is not found");
  }
  return 0;
}
