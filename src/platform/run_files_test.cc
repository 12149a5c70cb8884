/*
 * Checks how paths are matched to files: whether two names lead to one file, and whether a name
 * leads to a file of the run. Each test works in a fresh current directory, so relative names and
 * those built with Path() meet in one place. The files read and noted are kept in globals that
 * nothing here clears, so they outlast a test within one process.
 */
#include "platform/run_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/test_directory.h"

namespace {

namespace fs = std::filesystem;

class RunFilesTest : public TestDirectory {};

TEST_F(RunFilesTest, NameSameFileSeesOneFileUnderEveryNameAndOneNameNotMadeYet) {
  Put(Path("a.json"), "{}");
  fs::create_directory(Path("sub"));
  fs::create_symlink("a.json", Path("link"));
  // Its target is never made, so stat fails and the match rests on the directory's identity and
  // the last name, once links are resolved.
  fs::create_symlink("sub/new.html", Path("dangling"));
  struct Case {
    const char* first;
    const char* second;
    bool same;
  } const cases[] = {
      {"a.json", "./a.json", true},
      {"a.json", "sub/../a.json", true},
      {"link", "a.json", true},
      {"sub/new.html", "./sub/new.html", true},
      {"dangling", "sub/new.html", true},
      {"new.html", "sub/new.html", false},
      {"a.json", "b.json", false},
      {"b.json", "B.json", false},
      {"a.json", "missing/a.json", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameSameFile(c.first, c.second), c.same) << c.first << " " << c.second;
    EXPECT_EQ(NameSameFile(c.second, c.first), c.same) << c.second << " " << c.first;
  }
}

TEST_F(RunFilesTest, NamesRunFileKnowsTheFilesReadAndNoted) {
  Put(Path("read.log"), "x");
  Put(Path("CallBar.Err"), "x");
  Put(Path("other"), "x");
  FileHandle file;
  ASSERT_TRUE(OpenForReading("read.log", file));
  // The file must stay known as one the run read after this handle is closed.
  CloseFile(file, "read.log");
  NoteRunFiles("callbar.err");
  EXPECT_TRUE(NamesRunFile("read.log"));
  EXPECT_TRUE(NamesRunFile("./CallBar.Err"));
  EXPECT_TRUE(NamesRunFile("/proc/self/exe"));
  EXPECT_FALSE(NamesRunFile("other"));
  EXPECT_FALSE(NamesRunFile("missing"));
}

// The error log's place: its name in any letter case in the current directory,
// made yet or not, however the path reaches it.
TEST_F(RunFilesTest, TheErrorLogsPlaceIsKnownInTheCurrentDirectoryOnly) {
  NoteRunFiles("callbar.err");
  fs::create_directory(Path("sub"));
  // A relative link starts from its own directory: this one ends in sub, while sub/back climbs out
  // to the noted place.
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
