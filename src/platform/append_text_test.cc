/*
 * Exercises AppendToTextFile on real files in a scratch directory: creating the log, finding it in
 * another letter case, cutting an end-of-file mark, following links, and failing. Each test sets
 * up the directory, appends by bare file name, then compares the bytes and names left on disk.
 * Calls that may end the run go through a child process, whose exit status and output are checked
 * while the parent inspects the files. The last test forks several writers onto one log.
 */
#include "platform/append_text.h"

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

// The tests append to a bare name and read back through Path, so the current directory must be
// dir_ while they run.
class AppendTextTest : public TestDirectory {};

// --- Appending to a text file ----------------------------------------------

TEST_F(AppendTextTest, AppendCreatesTheLogInLowerCaseAndAddsToIt) {
  AppendToTextFile("callbar.err", "one\r\n");
  AppendToTextFile("callbar.err", "two\r\n");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"callbar.err"});
  EXPECT_EQ(Get(Path("callbar.err")), "one\r\ntwo\r\n");
}

TEST_F(AppendTextTest, AppendUsesAnExistingLogOfAnyLetterCase) {
  Put(Path("CALLBAR.ERR"), "old\r\n");
  AppendToTextFile("callbar.err", "new\r\n");
  // On a file system that tells letter case apart, a second, lower-case log would show up in this
  // listing.
  EXPECT_EQ(Names(dir_), std::set<std::string>{"CALLBAR.ERR"});
  EXPECT_EQ(Get(Path("CALLBAR.ERR")), "old\r\nnew\r\n");
}

TEST_F(AppendTextTest, AppendRemovesAnEndOfFileMarkInTheLast128Bytes) {
  struct Case {
    std::string old_log;
    std::string kept;
  };
  // These lengths put the mark on either side of the window's edge. 100 + 1 + 127 bytes has it at
  // offset 100, the first byte searched, so it is cut; 99 + 1 + 128 has it at offset 99, one byte
  // too early, so it stays.
  const std::string a99(99, 'a'), a100(100, 'a');
  const Case cases[] = {
      {"", ""},
      {"line\r\n", "line\r\n"},
      {"line\r\n\x1A", "line\r\n"},
      {"line\r\n\x1Ajunk after the mark", "line\r\n"},
      {"a\x1A"
       "b\x1A"
       "c",
       "a"},  // the first mark in the window counts
      {"\x1A", ""},
      // 228 bytes: the window is bytes 100 to 227.
      {a100 + "\x1A" + std::string(127, 'b'), a100},
      {a99 + "\x1A" + std::string(128, 'b'), a99 + "\x1A" + std::string(128, 'b')},
  };
  for (const Case& test : cases) {
    Put(Path("callbar.err"), test.old_log);
    AppendToTextFile("callbar.err", "added\r\n");
    EXPECT_EQ(Get(Path("callbar.err")), test.kept + "added\r\n") << test.old_log.size();
  }
}

TEST_F(AppendTextTest, ALogThatIsALinkToAMissingFileIsCreatedWhereTheLinkPoints) {
  fs::create_directory(Path("logs"));
  // The target is relative to the directory that holds the link, and board.err does not exist yet.
  fs::create_symlink("logs/board.err", Path("callbar.err"));
  const ChildResult made = RunInChild([] { AppendToTextFile("callbar.err", "one\r\n"); });
  EXPECT_EQ(made.status, 0) << made.output;
  AppendToTextFile("callbar.err", "two\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("callbar.err")));
  EXPECT_EQ(Get(Path("logs/board.err")), "one\r\ntwo\r\n");

  // A link into a missing directory fails as creating the file there would.
  fs::remove(Path("callbar.err"));
  fs::create_symlink("nowhere/board.err", Path("callbar.err"));
  const ChildResult lost = RunInChild([] { AppendToTextFile("callbar.err", "one\r\n"); });
  // Creating a file in a missing directory gives ENOENT, which is code 3 for every operation but
  // opening, where it is 2.
  EXPECT_EQ(lost.status, 3) << lost.output;
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"callbar.err", "logs"}));
}

TEST_F(AppendTextTest, AReadOnlyLogEndsTheRunWithAccessDeniedAndKeepsItsContents) {
  Put(Path("callbar.err"), "old\r\n");
  chmod(Path("callbar.err").c_str(), 0444);
  const ChildResult result = RunInChild([] { AppendToTextFile("callbar.err", "new\r\n"); }, true);
  EXPECT_EQ(result.status, 5);
  EXPECT_NE(result.output.find("fatal error 5"), std::string::npos) << result.output;
  EXPECT_EQ(Get(Path("callbar.err")), "old\r\n");
}

TEST_F(AppendTextTest, AWriteOnlyLogIsStillAppendedTo) {
  Put(Path("callbar.err"), "old\r\n");
  // Without read permission the tail cannot be searched for a mark, yet the append must still
  // succeed.
  chmod(Path("callbar.err").c_str(), 0222);
  const ChildResult result = RunInChild([] { AppendToTextFile("callbar.err", "new\r\n"); }, true);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get(Path("callbar.err")), "old\r\nnew\r\n");
}

TEST_F(AppendTextTest, ALogInAnUnwritableDirectoryCannotBeCreated) {
  // Mode 0755 leaves writing to the owner, so the expected denial needs a child that is neither
  // the owner nor root.
  chmod(dir_.c_str(), 0755);
  const ChildResult result = RunInChild([] { AppendToTextFile("callbar.err", "new\r\n"); }, true);
  EXPECT_EQ(result.status, 5);
  EXPECT_TRUE(Names(dir_).empty());
}

TEST_F(AppendTextTest, AFullDiskTakesBackThePartOfTheLineAlreadyWritten) {
  Put(Path("callbar.err"), std::string(1000, 'x'));
  const ChildResult result = RunInChild([] {
    // Left at its default, SIGXFSZ would kill the child at the limit; ignored, it lets the write
    // fail with EFBIG, which shares code 101 with a full disk.
    signal(SIGXFSZ, SIG_IGN);
    // The log holds 1000 bytes, so only 10 of the line's 30 fit. The limit is set in the child and
    // does not bind the test process.
    const struct rlimit limit = {1010, 1010};
    setrlimit(RLIMIT_FSIZE, &limit);
    AppendToTextFile("callbar.err", "a line longer than ten bytes\r\n");
  });
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(Get(Path("callbar.err")), std::string(1000, 'x'));
}

TEST_F(AppendTextTest, ConcurrentRunsNeverMixOrLoseLines) {
  constexpr int kRuns = 6;
  constexpr int kLines = 150;
  std::vector<pid_t> children;
  FlushBeforeFork();
  for (int run = 0; run < kRuns; ++run) {
    const pid_t child = fork();
    if (child == 0) {
      for (int line = 0; line < kLines; ++line) {
        // Every line ends in a mark, which the next line must remove.
        const std::string text = "run " + std::to_string(run) + " line " + std::to_string(line);
        AppendToTextFile("callbar.err", text + "\r\n\x1A");
      }
      // Leaves without running the exit handlers or flushing the stream buffers copied from the
      // parent.
      _exit(0);
    }
    children.push_back(child);
  }
  // Every writer must have ended before the log is read.
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string log = Get(Path("callbar.err"));
  ASSERT_FALSE(log.empty());
  // Only the last append's mark may remain; any other would mean that a writer added its line
  // without cutting the one before.
  EXPECT_EQ(log.back(), '\x1A');
  log.pop_back();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\x1A'), 0);
  std::set<std::string> seen;
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t end = log.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    seen.insert(log.substr(start, end - start));
    start = end + 2;
  }
  // 6 runs of 150 lines give 900 different texts, so a lost line leaves the set short.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRuns * kLines));
  EXPECT_TRUE(seen.count("run 5 line 149"));
}

}  // namespace
