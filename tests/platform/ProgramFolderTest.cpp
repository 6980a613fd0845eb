/*
 * Checks where the program keeps its settings and temporary files: in the executable's folder when
 * that can be written, otherwise in a quorvane folder under the XDG directories or HOME. The
 * fallback cases swap environment variables through a scoped setter and work in a temporary
 * folder, so the variables return to their old state when a test ends. Other cases cover path
 * joining, file names that carry the id of the process owning them, and the check whether a
 * process still runs.
 */
#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/ByteFile.h"

namespace {

// Sets an environment variable for one scope.
class CScopedEnv {
public:
  CScopedEnv(const char* name, const std::string& value) : m_strName(name)
  {
    // getenv returns a pointer into the environment, which setenv may change, so the old value is
    // copied first.
    if (const char* old = std::getenv(name)) {
      m_bHad = true;
      m_strOld = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~CScopedEnv()
  {
    // An unset variable and an empty one are different states, so a variable that did not exist is
    // removed again.
    if (m_bHad)
      setenv(m_strName.c_str(), m_strOld.c_str(), 1);
    else
      unsetenv(m_strName.c_str());
  }

private:
  std::string m_strName, m_strOld;
  bool m_bHad = false;
};

bool IsFolder(const std::string& path)
{
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TEST(ProgramFolder, AWritableExecutableFolderHoldsEverything)
{
  test::TempDir dir;
  const auto folders = platform::ResolveProgramFolders(dir.Path());
  EXPECT_EQ(folders.strSettings, dir.Path());
  EXPECT_EQ(folders.strTemporary, dir.Path());
}

TEST(ProgramFolder, AReadOnlyExecutableFolderFallsBackToTheXdgFolders)
{
  // Root can write whatever the mode bits say, so the fallback would not happen.
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not stop root";
  test::TempDir dir;
  const std::string program = dir.File("bin");
  // With mode 0500 the owner can list and enter the folder but not create files in it.
  ASSERT_EQ(mkdir(program.c_str(), 0500), 0);
  CScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
  CScopedEnv cache("XDG_CACHE_HOME", dir.File("cache"));
  const auto folders = platform::ResolveProgramFolders(program);
  EXPECT_EQ(folders.strSettings, dir.File("config") + "/quorvane");
  EXPECT_EQ(folders.strTemporary, dir.File("cache") + "/quorvane");
  // The test created neither folder, so finding them shows that resolving makes them.
  EXPECT_TRUE(IsFolder(folders.strSettings));
  EXPECT_TRUE(IsFolder(folders.strTemporary));
  chmod(program.c_str(), 0700);
}

TEST(ProgramFolder, AMissingExecutableFolderFallsBackToHome)
{
  test::TempDir dir;
  CScopedEnv home("HOME", dir.Path());
  // An empty value counts as unset and a relative one is passed over, so both paths come from
  // HOME.
  CScopedEnv config("XDG_CONFIG_HOME", "");
  CScopedEnv cache("XDG_CACHE_HOME", "relative/is/ignored");
  const auto folders = platform::ResolveProgramFolders(dir.File("gone"));
  EXPECT_EQ(folders.strSettings, dir.Path() + "/.config/quorvane");
  EXPECT_EQ(folders.strTemporary, dir.Path() + "/.cache/quorvane");
  EXPECT_TRUE(IsFolder(folders.strSettings));
}

TEST(ProgramFolder, TheExecutableFolderIsWhereTheTestRuns)
{
  const std::string folder = platform::GetExecutableFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  EXPECT_EQ(stat((folder + "/platform_tests").c_str(), &st), 0) << folder;
}

TEST(ProgramFolder, JoinPathAddsOneSlash)
{
  EXPECT_EQ(platform::JoinPath("/a", "b.ini"), "/a/b.ini");
  EXPECT_EQ(platform::JoinPath("/a/", "b.ini"), "/a/b.ini");
  EXPECT_EQ(platform::JoinPath("", "b.ini"), "b.ini");
}

TEST(ProgramFolder, ProgramFileNamesCarryTheProcessId)
{
  const std::string prefix = platform::ProgramFilePrefix();
  EXPECT_EQ(prefix, "~quorvane_" + std::to_string(getpid()) + "_");
  long pid = 0;
  ASSERT_TRUE(platform::ProgramFileOwner(prefix + "0804A2B0_001.tmp", pid));
  EXPECT_EQ(pid, getpid());
}

struct OwnerCase {
  const char* name;
  long pid; // 0: no owner
};

class ProgramFileOwnerTest : public testing::TestWithParam<OwnerCase> {};

TEST_P(ProgramFileOwnerTest, ReadsTheOwnerOnlyFromWellFormedNames)
{
  long pid = 0;
  const bool found = platform::ProgramFileOwner(GetParam().name, pid);
  EXPECT_EQ(found, GetParam().pid != 0);
  if (found) {
    EXPECT_EQ(pid, GetParam().pid);
  }
}

// The owner is the number between "~quorvane_" and the next underscore. "20240101120000.rec" has
// no underscore after its digits, and "0804A2B0" is not all decimal digits. An empty number, zero
// and one too large for a long are refused too.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramFileOwnerTest,
                         testing::Values(OwnerCase{"~quorvane_123_20240101120000.rec", 123},
                                         OwnerCase{"~quorvane_7_0804A2B0_001.tmp", 7},
                                         OwnerCase{"~quorvane_20240101120000.rec", 0},
                                         OwnerCase{"~quorvane_0804A2B0_001.tmp", 0},
                                         OwnerCase{"~quorvane__1.tmp", 0}, OwnerCase{"~quorvane_0_1.tmp", 0},
                                         OwnerCase{"~quorvane_99999999999999999999999_1.tmp", 0},
                                         OwnerCase{"quorvane_12_1.tmp", 0}, OwnerCase{"~quorvane_12", 0}));

TEST(ProgramFolder, ARunningProcessIsSeenAndAnEndedOneIsNot)
{
  EXPECT_TRUE(platform::IsProcessRunning(getpid()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(0);
  int status = 0;
  // An ended child keeps its process id as a zombie until it is waited for, so the check has to
  // come after waitpid.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_FALSE(platform::IsProcessRunning(child));
  // To POSIX calls such as kill, zero and negative numbers mean process groups, not one process.
  EXPECT_FALSE(platform::IsProcessRunning(0));
  EXPECT_FALSE(platform::IsProcessRunning(-5));
}
