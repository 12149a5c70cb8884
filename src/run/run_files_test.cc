/*
 * Checks which paths NamesRunFile claims for the run, using real files and links. The guard is set
 * before any file is opened, because opening a file for reading notes it through that guard.
 */
#include "run/run_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/test_directory.h"

namespace {

namespace fs = std::filesystem;

class RunFilesTest : public TestDirectory {};

TEST_F(RunFilesTest, NamesRunFileKnowsTheFilesReadAndNoted) {
  Put(Path("read.log"), "x");
  Put(Path("CallBar.Err"), "x");
  Put(Path("other"), "x");
  GuardRunFiles();
  FileHandle file;
  ASSERT_TRUE(OpenForReading("read.log", file));
  // Closed before the checks: the identity kept at the opening must outlast this handle.
  CloseFile(file, "read.log");
  NoteRunFiles("callbar.err");
  EXPECT_TRUE(NamesRunFile("read.log"));
  EXPECT_TRUE(NamesRunFile("./CallBar.Err"));
  // Neither read nor noted: on Linux this link leads to the running program, which counts as a run
  // file too.
  EXPECT_TRUE(NamesRunFile("/proc/self/exe"));
  EXPECT_FALSE(NamesRunFile("other"));
  EXPECT_FALSE(NamesRunFile("missing"));
}

// The error log's place: its name in any letter case in the current directory,
// made yet or not, however the path reaches it.
TEST_F(RunFilesTest, TheErrorLogsPlaceIsKnownInTheCurrentDirectoryOnly) {
  GuardRunFiles();
  NoteRunFiles("callbar.err");
  fs::create_directory(Path("sub"));
  // A link's target counts from the link's own directory, so this one ends inside sub, while
  // sub/back climbs out to the current directory. Neither target exists, so the place alone
  // decides.
  fs::create_symlink("sub/callbar.err", Path("into-sub"));
  fs::create_symlink("../CALLBAR.ERR", Path("sub/back"));
  struct Case {
    const char* path;
    bool names;
  } const cases[] = {
      {"callbar.err", true}, {"CallBar.ERR", true},        {"./callbar.err", true},
      {"sub/back", true},    {"sub/../CALLBAR.err", true}, {"sub/callbar.err", false},
      {"into-sub", false},   {"callbar.er", false},        {"callbar.err.1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesRunFile(c.path), c.names) << c.path;
}

}  // namespace
