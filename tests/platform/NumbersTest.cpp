/*
 * Checks number formatting and parsing that must give the same results whatever the process locale
 * is. Where it matters, a test first switches to a locale with a decimal comma, if the machine has
 * one.
 */
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Runs with a comma-decimal locale as the process locale when the machine
// has one; the functions must not notice.
class CommaLocale {
public:
  // setlocale returns null for a locale that is not installed, so names are tried until one works;
  // if none does, the tests run in the C locale.
  CommaLocale()
  {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
      if (std::setlocale(LC_ALL, name)) {
        m_bActive = true;
        break;
      }
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool IsActive() const { return m_bActive; }

private:
  bool m_bActive = false;
};

}  // namespace

TEST(Numbers, FormatsLikePrintfInTheCLocale)
{
  CommaLocale locale;
  EXPECT_EQ(platform::FormatC("%7.7f", 0.5), "0.5000000");
  EXPECT_EQ(platform::FormatC("%f", -1.25), "-1.250000");
  EXPECT_EQ(platform::FormatC("File loaded in %3.3fs!", 1.5), "File loaded in 1.500s!");
  EXPECT_EQ(platform::FormatC("%d:%s", 42, "x"), "42:x");
  // A result of 200 characters ending in 7 shows that long output is not cut.
  const std::string longer = platform::FormatC("%0200d", 7);
  EXPECT_EQ(longer.size(), 200u);
  EXPECT_EQ(longer.back(), '7');
}

TEST(Numbers, ParsesWithADecimalPointWhateverTheLocale)
{
  CommaLocale locale;
  if (!locale.IsActive())
    GTEST_LOG_(INFO) << "no comma-decimal locale installed; checked in the C locale";
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Parsing stops at the first character that does not fit, so "0,5" gives 0 even where the locale
  // uses a comma. Infinity, NaN and overflow such as 1e999 are refused.
  const Case cases[] = {
      {"0.5", true, 0.5},        {"  -12.25xyz", true, -12.25}, {"+3", true, 3.0},
      {"1e3", true, 1000.0},     {"abc", false, 0.0},           {"", false, 0.0},
      {"nan", false, 0.0},       {"inf", false, 0.0},           {"1e999", false, 0.0},
      {"0,5", true, 0.0},
  };
  for (const Case& c : cases) {
    // A failed parse must leave the caller's variable alone, so it starts at a value that no case
    // yields.
    double value = -99.0;
    EXPECT_EQ(platform::ParseDouble(c.text, value), c.ok) << c.text;
    if (c.ok)
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    else
      EXPECT_EQ(value, -99.0) << c.text;
  }
}

TEST(Numbers, IntegersParseAndSaturate)
{
  long long value = 0;
  EXPECT_TRUE(platform::ParseInt(" 42 ", value));
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(platform::ParseInt("-7abc", value));
  EXPECT_EQ(value, -7);
  EXPECT_FALSE(platform::ParseInt("x1", value));
  // ToInt limits the result to the range of int and gives 0 for text that is not a number.
  EXPECT_EQ(platform::ToInt("99999999999"), 2147483647);
  EXPECT_EQ(platform::ToInt("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(platform::ToInt("junk"), 0);
  EXPECT_DOUBLE_EQ(platform::ToDouble("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(platform::ToDouble("junk"), 0.0);
}
