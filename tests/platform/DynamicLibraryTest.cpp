/*
 * Opens a shared library at run time, looks up functions by name, and checks that a library name
 * can be redirected to another.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace {

class DynamicLibraryTest : public ::testing::Test {
protected:
  // Replacements live outside the library object, so without this a redirected name would still
  // apply in the next test.
  void TearDown() override { platform::ClearLibraryReplacements(); }
};

}  // namespace

TEST_F(DynamicLibraryTest, LoadsALibraryAndResolvesItsSymbols)
{
  platform::CDynamicLibrary library;
  ASSERT_TRUE(library.Open("libm.so.6"));
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(library.Resolve("cos", cosine));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_FALSE(library.Resolve("no_such_symbol_here", cosine));
  // The failed lookup must overwrite the address of cos found before, or a caller could go on
  // using the wrong function.
  EXPECT_EQ(cosine, nullptr);
  library.Close();
  EXPECT_FALSE(library.IsOpen());
  EXPECT_EQ(library.Resolve("cos"), nullptr);
}

TEST_F(DynamicLibraryTest, AReplacedNameCanMakeALibraryMissing)
{
  platform::SetLibraryReplacement("libm.so.6", "libquorvane-missing.so.0");
  platform::CDynamicLibrary library;
  EXPECT_FALSE(library.Open("libm.so.6"));
  EXPECT_FALSE(library.GetError().empty());
  platform::SetLibraryReplacement("libm.so.6", "");
  EXPECT_TRUE(library.Open("libm.so.6"));
}
