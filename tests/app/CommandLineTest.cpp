/*
 * Pins down how a command line becomes a list of file names. SplitQuotedCommandLine is checked
 * with a table of whole lines and one overlong line, CommandLineFiles with ready-made argument
 * lists, where a lone argument holding double quotes is split in the same way.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Names = std::vector<std::string>;

struct QuotedCase {
  const char* line;
  Names names;
};

class QuotedCommandLine : public testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedCommandLine, EachDoubleQuotedPartIsOneName)
{
  EXPECT_EQ(SplitQuotedCommandLine(GetParam().line), GetParam().names) << GetParam().line;
}

// Text outside quotes is dropped, and a quote left open takes the rest of the line. An empty pair
// of quotes still gives one empty name, while a line without quotes gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedCommandLine,
    testing::Values(QuotedCase{"\"/a b/one.wav\" \"/c/two.wav\"", {"/a b/one.wav", "/c/two.wav"}},
                    QuotedCase{"\"/a/one.wav\" and \"/c/two.wav\" ignored", {"/a/one.wav", "/c/two.wav"}},
                    QuotedCase{"\"/a/open ended.wav", {"/a/open ended.wav"}},
                    QuotedCase{"\"/a/one.wav\" \"/b/rest of line", {"/a/one.wav", "/b/rest of line"}},
                    QuotedCase{"no quotes here", {}}, QuotedCase{"\"\"", {""}}, QuotedCase{"", {}}));

TEST(CommandLine, OnlyTheFirst1024CharactersAreScanned)
{
  // The line has 1102 characters. The first 1024 are the opening quote and 1023 letters, so the
  // closing quote is never reached.
  const std::string line = "\"" + std::string(1100, 'a') + "\"";
  const Names names = SplitQuotedCommandLine(line);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 1023u);
}

TEST(CommandLine, EachArgumentIsOneFileName)
{
  EXPECT_EQ(CommandLineFiles({}), Names{});
  EXPECT_EQ(CommandLineFiles({"/music/my song.wav"}), Names{"/music/my song.wav"});
  EXPECT_EQ(CommandLineFiles({"/a.wav", "/b c.wav"}), (Names{"/a.wav", "/b c.wav"}));
  EXPECT_EQ(CommandLineFiles({"/a.wav", "", "/b.wav"}), (Names{"/a.wav", "/b.wav"}));
}

TEST(CommandLine, ASingleArgumentWithDoubleQuotesIsSplit)
{
  EXPECT_EQ(CommandLineFiles({"\"/a b.wav\" \"/c.wav\""}), (Names{"/a b.wav", "/c.wav"}));
  // With several arguments, a quote is part of a name.
  EXPECT_EQ(CommandLineFiles({"/odd\"name.wav", "/b.wav"}), (Names{"/odd\"name.wav", "/b.wav"}));
}
