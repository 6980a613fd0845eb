#pragma once

// Locale-free numbers. Everything written to or read from a file or a
// dialog goes through these, so a comma-decimal user locale never changes
// what the program writes or how it parses it.

#include <string>
#include <string_view>

namespace platform {

// printf-style formatting in the C locale ("%7.7f", "%3.3fs", "%d", ...).
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Parses a number at the start of text (leading blanks and a '+' allowed,
// trailing text ignored, as strtod/strtol do in the C locale). False, and
// value untouched, when no number starts there; ParseDouble also refuses
// infinities, NaN and values out of the double range. ParseInt saturates.
bool ParseDouble(std::string_view text, double& value);
bool ParseInt(std::string_view text, long long& value);

// atof/atoi in the C locale: 0 when no number starts the text; integers
// saturate at the int range.
double ToDouble(std::string_view text);
int ToInt(std::string_view text);

}  // namespace platform
