/*
 * Opens paths of several kinds, from a plain file to a FIFO, and checks that the opening function
 * and the readability check give the same answer and the same errno. Both calls run under a time
 * limit, because a plain open of a FIFO without a writer waits for one.
 */
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/ByteFile.h"
#include "tests/support/SpecialFiles.h"

TEST(RegularFile, OpensOnlyRegularFilesAndNeverBlocks)
{
  test::TempDir dir;
  const std::string regular = dir.File("sound.wav");
  const std::string empty = dir.File("empty.wav");
  const std::string folder = dir.File("folder.vox");
  const std::string fifo = dir.File("pipe.wav");
  ASSERT_TRUE(test::WriteFile(regular, {'R', 'I', 'F', 'F'}));
  ASSERT_TRUE(test::WriteFile(empty, {}));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_TRUE(test::MakeFifo(fifo));

  struct Case {
    const char* name;
    std::string path;
    bool opens;
    int error;  // errno when it does not
  };
  // On Linux fopen in read mode accepts a folder and only the later read fails, so EISDIR at
  // opening takes a check of its own.
  const Case cases[] = {
      {"a regular file", regular, true, 0},
      {"an empty regular file", empty, true, 0},
      {"a folder", folder, false, EISDIR},
      {"a FIFO without a writer", fifo, false, EINVAL},
      {"a character device", "/dev/null", false, EINVAL},
      {"a missing file", dir.File("missing.wav"), false, ENOENT},
  };
  for (const Case& c : cases) {
    FILE* fp = nullptr;
    int error = 0;
    bool readable = false;
    int readableError = 0;
    ASSERT_TRUE(test::ReturnsWithin(5.0, fifo, [&] {
      // A successful call need not reset errno, so it is cleared before both calls and copied
      // straight after them.
      errno = 0;
      fp = platform::OpenRegularFile(c.path.c_str());
      error = errno;
      errno = 0;
      readable = platform::IsReadableRegularFile(c.path.c_str());
      readableError = errno;
    })) << c.name << ": opening blocked";
    EXPECT_EQ(fp != nullptr, c.opens) << c.name;
    EXPECT_EQ(readable, c.opens) << c.name;
    if (!c.opens) {
      EXPECT_EQ(error, c.error) << c.name;
      EXPECT_EQ(readableError, c.error) << c.name;
    }
    if (fp) {
      // The stream is back in blocking mode and reads the file.
      char head[4] = {};
      const size_t n = std::fread(head, 1, sizeof head, fp);
      // The regular file fills head with its 4 bytes; the empty one opens too but gives 0.
      EXPECT_EQ(n, c.path == regular ? 4u : 0u) << c.name;
      std::fclose(fp);
    }
  }
  EXPECT_EQ(platform::OpenRegularFile(nullptr), nullptr);
}
