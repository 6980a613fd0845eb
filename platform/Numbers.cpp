#include "platform/Numbers.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

locale_t CLocale()
{
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Switches the calling thread to the C locale for one scope.
class CScopedCLocale {
public:
  CScopedCLocale() : m_Previous(uselocale(CLocale())) {}
  ~CScopedCLocale() { uselocale(m_Previous); }
  CScopedCLocale(const CScopedCLocale&) = delete;
  CScopedCLocale& operator=(const CScopedCLocale&) = delete;

private:
  locale_t m_Previous;
};

std::string_view StripLead(std::string_view text)
{
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  text.remove_prefix(i);
  // "+5" loses its '+' and parses as 5; "+-5" and a lone "+" keep it, so from_chars finds no
  // number there.
  if (!text.empty() && text[0] == '+' && text.size() > 1 && text[1] != '-')
    text.remove_prefix(1);
  return text;
}

}  // namespace

std::string FormatC(const char* format, ...)
{
  CScopedCLocale scope;
  char small[128];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0)
    return {};
  // n leaves out the terminator: 127 characters still fit in small, 128 take the second pass.
  if (static_cast<size_t>(n) < sizeof small)
    return std::string(small, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  // The first vsnprintf used up args, so the list is started afresh.
  va_start(args, format);
  std::vsnprintf(out.data(), out.size(), format, args);
  va_end(args);
  out.resize(static_cast<size_t>(n));
  return out;
}

bool ParseDouble(std::string_view text, double& value)
{
  text = StripLead(text);
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Out-of-range and non-finite values ("inf", "nan") are refused: no
  // setting or dialog field of the program can use them.
  if (end == text.data() || error != std::errc() || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

bool ParseInt(std::string_view text, long long& value)
{
  text = StripLead(text);
  long long parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (end == text.data())
    return false;
  // On overflow from_chars leaves parsed at 0 but moves end past the digits, so the sign picks the
  // limit.
  if (error == std::errc::result_out_of_range)
    parsed = !text.empty() && text[0] == '-' ? std::numeric_limits<long long>::min()
                                             : std::numeric_limits<long long>::max();
  value = parsed;
  return true;
}

double ToDouble(std::string_view text)
{
  double value = 0.0;
  ParseDouble(text, value);
  return value;
}

int ToInt(std::string_view text)
{
  long long value = 0;
  ParseInt(text, value);
  // "3000000000" gives 2147483647.
  if (value > std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min())
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace platform
