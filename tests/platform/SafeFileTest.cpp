/*
 * Checks that a file is replaced as a whole or not at all: the bytes written through the writer
 * reach the target at Commit, and a writer that fails or is dropped leaves the old content. The
 * order of calls is Open, writing to GetFile, then Commit. Counting the files in the folder shows
 * whether a temporary one stayed behind.
 */
#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <filesystem>

#include "tests/support/ByteFile.h"

namespace {

size_t FilesIn(const std::string& folder)
{
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    ++n;
  return n;
}

}  // namespace

TEST(SafeFile, CommitReplacesTheTargetAndKeepsItsPermissions)
{
  test::TempDir dir;
  const std::string target = dir.File("song.wav");
  ASSERT_TRUE(test::WriteFile(target, {1, 2, 3}));
  // A new file usually gets 0644 or 0600, so 0640 afterwards must have been taken over from the
  // old target.
  chmod(target.c_str(), 0640);
  platform::CSafeFileWriter writer;
  ASSERT_TRUE(writer.Open(target));
  std::fputs("new", writer.GetFile());
  EXPECT_EQ(test::ReadFile(target), (std::vector<uint8_t>{1, 2, 3})) << "untouched until committed";
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(test::ReadFile(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file left behind";
}

TEST(SafeFile, AnAbandonedWriteLeavesTheTargetAndNoLitter)
{
  test::TempDir dir;
  const std::string target = dir.File("keep.wav");
  ASSERT_TRUE(test::WriteFile(target, {9}));
  {
    platform::CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(target));
    std::fputs("half", writer.GetFile());
  }
  EXPECT_EQ(test::ReadFile(target), std::vector<uint8_t>{9});
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(SafeFile, AWriteErrorFailsTheCommitAndKeepsTheTarget)
{
  // A file-size limit makes writes fail the way a full disk does.
  test::TempDir dir;
  const std::string target = dir.File("full.wav");
  ASSERT_TRUE(test::WriteFile(target, {7, 7}));
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // The hard limit stays as it is, so the soft one can be raised again without privileges.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Starts as true, so a failed Open fails the test as well.
  bool committed = true;
  {
    platform::CSafeFileWriter writer;
    if (writer.Open(target)) {
      // The 4096 bytes exceed the limit of 1000, but stdio may buffer them, so the error may come
      // only at the flush and Commit has to report it.
      const std::vector<uint8_t> block(4096, 1);
      std::fwrite(block.data(), 1, block.size(), writer.GetFile());
      committed = writer.Commit();
    }
  }
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(committed);
  EXPECT_EQ(test::ReadFile(target), (std::vector<uint8_t>{7, 7}));
  EXPECT_EQ(FilesIn(dir.Path()), 1u);
}

TEST(SafeFile, OpenFailsInAFolderThatDoesNotExist)
{
  platform::CSafeFileWriter writer;
  EXPECT_FALSE(writer.Open("/nonexistent-folder-quorvane/x.wav"));
  EXPECT_EQ(writer.GetFile(), nullptr);
  EXPECT_FALSE(writer.Commit());
}
