/*
 * Checks which files the sweep of a folder deletes, by filling a temporary folder with names that
 * differ in process id, ending and file type, and comparing both the returned count and what is
 * left. The process id inside a name decides: the test takes its own, that of a child that has
 * ended, and one that is running.
 */
#include "app/ProgramFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ProgramFolder.h"
#include "tests/support/ByteFile.h"

namespace {

void Touch(const std::string& path)
{
  ASSERT_TRUE(test::WriteFile(path, {1, 2, 3}));
}

bool Exists(const std::string& path)
{
  // lstat looks at the entry itself, so a symbolic link counts as existing even when its target is
  // gone.
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The id of a process that has just ended.
long EndedProcess()
{
  const pid_t child = fork();
  // _exit leaves the child without running the exit handlers or flushing the output buffers it
  // shares in copy with the test program.
  if (child == 0)
    _exit(0);
  int status = 0;
  // Until it is waited for, an ended child stays in the process table and its id still looks
  // alive.
  waitpid(child, &status, 0);
  return child;
}

} // namespace

TEST(ProgramFiles, TheSweepTakesOnlyOwnAndOrphanedFilesOfItsKind)
{
  test::TempDir dir;
  const std::string own = platform::ProgramFilePrefix();
  const std::string ended = "~quorvane_" + std::to_string(EndedProcess()) + "_";
  // Process 1 always runs: its files belong to another running instance.
  const std::string running = "~quorvane_1_";

  const std::string ownUndo = dir.File(own + "0804A2B0_001.tmp");
  const std::string ownRecording = dir.File(own + "20240101120000.rec");
  const std::string endedUndo = dir.File(ended + "0804A2B0_002.tmp");
  const std::string runningUndo = dir.File(running + "0804A2B0_003.tmp");
  const std::string runningRecording = dir.File(running + "20240101120000.rec");
  const std::string legacyUndo = dir.File("~quorvane_0804A2B0_004.tmp");
  const std::string unrelatedTmp = dir.File("song.tmp");
  const std::string unrelatedName = dir.File("~quorvane_notes.txt");
  const std::string folder = dir.File(own + "folder.tmp");
  for (const std::string& path : {ownUndo, ownRecording, endedUndo, runningUndo, runningRecording, legacyUndo,
                                  unrelatedTmp, unrelatedName})
    Touch(path);
  // A folder with an own name and the right ending: only its type keeps it from being swept.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

  // The three are the own, the ended process's and the old-style file without a process id.
  EXPECT_EQ(DeleteProgramFiles(dir.Path(), ".tmp"), 3);
  EXPECT_FALSE(Exists(ownUndo));
  EXPECT_FALSE(Exists(endedUndo));
  EXPECT_FALSE(Exists(legacyUndo));
  EXPECT_TRUE(Exists(runningUndo)) << "another running instance keeps its undo files";
  EXPECT_TRUE(Exists(unrelatedTmp));
  EXPECT_TRUE(Exists(unrelatedName));
  EXPECT_TRUE(Exists(folder));
  EXPECT_TRUE(Exists(ownRecording)) << "the undo sweep leaves recordings alone";

  EXPECT_EQ(DeleteProgramFiles(dir.Path(), ".rec"), 1);
  EXPECT_FALSE(Exists(ownRecording));
  EXPECT_TRUE(Exists(runningRecording));
}

TEST(ProgramFiles, ASymbolicLinkIsNotFollowedOrRemoved)
{
  test::TempDir dir;
  const std::string target = dir.File("precious.wav");
  Touch(target);
  const std::string link = dir.File(platform::ProgramFilePrefix() + "link.tmp");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // The count of 0 shows that the link was not removed; the target is checked separately.
  EXPECT_EQ(DeleteProgramFiles(dir.Path(), ".tmp"), 0);
  EXPECT_TRUE(Exists(target));
}

TEST(ProgramFiles, AMissingFolderDeletesNothing)
{
  EXPECT_EQ(DeleteProgramFiles("/no/such/folder/anywhere", ".tmp"), 0);
}
