#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_child.h"
#include "platform/test_directory.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public TestDirectory {};

// --- Replacing a file ------------------------------------------------------

TEST_F(ReplaceFileTest, ReplaceCreatesANewFileWithTheUsualMode) {
  for (const mode_t mask : {022, 027, 0}) {
    const mode_t old_mask = umask(mask);
    ReplaceFileContents(Path("REPORT.TXT").c_str(), "\x02report\r\n");
    umask(old_mask);
    struct stat status;
    ASSERT_EQ(stat(Path("REPORT.TXT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(Get(Path("REPORT.TXT")), "\x02report\r\n");
    EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});
    unlink(Path("REPORT.TXT").c_str());
  }
}

TEST_F(ReplaceFileTest, ReplaceSwapsAnExistingFileWholeAndKeepsItsMode) {
  Put(Path("REPORT.TXT"), std::string(5000, 'o'));
  chmod(Path("REPORT.TXT").c_str(), 0604);
  struct stat before;
  stat(Path("REPORT.TXT").c_str(), &before);
  ReplaceFileContents(Path("REPORT.TXT").c_str(), "new");
  struct stat after;
  ASSERT_EQ(stat(Path("REPORT.TXT").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_NE(after.st_ino, before.st_ino);  // a reader of the old file keeps the old bytes
  EXPECT_EQ(Get(Path("REPORT.TXT")), "new");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(ReplaceFileTest, ReplaceFollowsLinksAndLeavesThemLinks) {
  fs::create_directory(Path("real"));
  Put(Path("real/report.txt"), "old");
  fs::create_symlink("real/report.txt", Path("link1"));  // relative to the link's directory
  fs::create_symlink(Path("link1"), Path("link2"));      // a chain, absolute
  ReplaceFileContents(Path("link2").c_str(), "new");
  EXPECT_TRUE(fs::is_symlink(Path("link1")));
  EXPECT_TRUE(fs::is_symlink(Path("link2")));
  EXPECT_EQ(Get(Path("real/report.txt")), "new");
  EXPECT_EQ(Names(Path("real")), std::set<std::string>{"report.txt"});

  fs::create_symlink("real/fresh.txt", Path("dangling"));
  ReplaceFileContents("dangling", "fresh");  // relative to the current directory
  EXPECT_TRUE(fs::is_symlink(Path("dangling")));
  EXPECT_EQ(Get(Path("real/fresh.txt")), "fresh");
}

TEST_F(ReplaceFileTest, ReplaceWritesDevicesAndPipesInPlace) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ReplaceFileContents(Path("pipe").c_str(), "through the pipe");
  char bytes[64];
  const ssize_t count = read(reader, bytes, sizeof(bytes));
  close(reader);
  ASSERT_GT(count, 0);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(count)), "through the pipe");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"pipe"});

  ReplaceFileContents("/dev/null", "gone");
}

// A child's standard output is a pipe: the names that lead to it through the
// host's links take the bytes, though the last link names no file.
TEST_F(ReplaceFileTest, ReplaceWritesStandardOutputThroughItsLinks) {
  for (const char* path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    const ChildResult result = RunInChild([path] { ReplaceFileContents(path, "\x02report\r\n"); });
    EXPECT_EQ(result.status, 0) << path;
    EXPECT_EQ(result.output, "\x02report\r\n") << path;
  }
  EXPECT_TRUE(Names(dir_).empty());
}

TEST_F(ReplaceFileTest, ReplaceFailuresEndTheRunWithTheirCodeAndLeaveNoTrace) {
  Put(Path("REPORT.TXT"), "old");
  fs::create_directory(Path("adir"));
  struct Case {
    std::string path;
    int status;
  };
  const Case cases[] = {
      {Path("missing/REPORT.TXT"), 3},
      {Path("REPORT.TXT/inside"), 3},  // a file where a directory should be
      {Path("adir"), 5},
      {"/dev/full", 101},
  };
  for (const Case& test : cases) {
    const ChildResult result =
        RunInChild([&test] { ReplaceFileContents(test.path.c_str(), "new report"); });
    EXPECT_EQ(result.status, test.status) << test.path << ": " << result.output;
    EXPECT_NE(result.output.find(test.path), std::string::npos) << result.output;
  }
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"REPORT.TXT", "adir"}));
  EXPECT_EQ(Get(Path("REPORT.TXT")), "old");
}

TEST_F(ReplaceFileTest, ReplaceUnderAFileSizeLimitKeepsTheOldReport) {
  Put(Path("REPORT.TXT"), "old report");
  const ChildResult result = RunInChild([this] {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    ReplaceFileContents(Path("REPORT.TXT").c_str(), std::string(4000, 'n'));
  });
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(Get(Path("REPORT.TXT")), "old report");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(ReplaceFileTest, ReplaceRespectsPermissionsOfAnUnprivilegedRun) {
  // A target we may not write, in a directory we may write: access denied.
  Put(Path("REPORT.TXT"), "old");
  chmod(Path("REPORT.TXT").c_str(), 0644);
  ChildResult result =
      RunInChild([this] { ReplaceFileContents(Path("REPORT.TXT").c_str(), "new"); }, true);
  EXPECT_EQ(result.status, 5) << result.output;
  EXPECT_EQ(Get(Path("REPORT.TXT")), "old");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});

  // A writable target in a directory we may not write: rewritten in place.
  chmod(Path("REPORT.TXT").c_str(), 0666);
  chmod(dir_.c_str(), 0755);
  struct stat before;
  stat(Path("REPORT.TXT").c_str(), &before);
  result = RunInChild([this] { ReplaceFileContents(Path("REPORT.TXT").c_str(), "n"); }, true);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get(Path("REPORT.TXT")), "n");
  struct stat after;
  stat(Path("REPORT.TXT").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // No target and a directory we may not write: access denied, nothing made.
  result = RunInChild([this] { ReplaceFileContents(Path("NEW.TXT").c_str(), "new"); }, true);
  EXPECT_EQ(result.status, 5) << result.output;
  EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(ReplaceFileTest, ReplaceRewritesInPlaceAReportItMayWriteButNotReplace) {
  // Root's writable report in a sticky directory: the rename is refused to
  // uid 65534, so the report is rewritten where it is and no temporary stays.
  fs::create_directory(Path("shared"));
  chmod(Path("shared").c_str(), 01777);
  Put(Path("shared/REPORT.TXT"), "old report, longer than the new one");
  chmod(Path("shared/REPORT.TXT").c_str(), 0666);
  const ChildResult result =
      RunInChild([this] { ReplaceFileContents(Path("shared/REPORT.TXT").c_str(), "new"); }, true);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get(Path("shared/REPORT.TXT")), "new");
  EXPECT_EQ(Names(Path("shared")), std::set<std::string>{"REPORT.TXT"});
}

}  // namespace
