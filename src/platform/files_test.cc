/*
 * Runs the file services against the real file system, in a new temporary directory that is the
 * current one for the length of a test, so relative names resolve inside it. Calls that may end
 * the process, or that need a size limit or an unprivileged user, run in a child through
 * RunInChild, and the parent then examines the exit status and what is left on disk. Comparing the
 * complete set of names in a directory reveals both a stray temporary file and a file made under
 * the wrong name.
 */
#include "platform/files.h"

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
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_child.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory, made the current one for the test and open to uid 65534.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/callbar-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // mkdtemp makes the directory with mode 0700, which would keep an unprivileged child from
    // entering it or creating files there. Tests that need an unwritable directory narrow the mode
    // again themselves.
    chmod(dir_.c_str(), 0777);
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The directory is left before it is removed; otherwise the process would stand in a deleted
    // directory and the next SetUp could not read its current path.
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }

  // The result is absolute, so it stays valid while a test changes the current directory.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static void Put(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the bytes are flushed and the file closed by the end of the
    // statement. An existing file is emptied first but keeps its inode and mode.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The names in a directory, so that a left-over temporary file shows.
  static std::set<std::string> Names(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static std::string ReadAll(FileHandle file) {
    std::string bytes;
    char chunk[64];
    // A count of 0 means the end of the file, so a short read, as from a pipe, only adds fewer
    // bytes and the loop goes on. A failed read does not come back here: it ends the process.
    while (const std::size_t count = ReadFileBytes(file, chunk, sizeof(chunk), "test")) {
      bytes.append(chunk, count);
    }
    return bytes;
  }

  std::string dir_;
  fs::path old_dir_;
};

// --- Opening for reading ---------------------------------------------------

TEST_F(FilesTest, OpenFixedNameFindsTheExactNameOrAnyLetterCase) {
  struct Case {
    std::vector<std::string> files;  // created with their own name as contents
    std::vector<std::string> dirs;
    bool opens;
    // Since a file holds its own name, the bytes read back tell which of several candidates was
    // opened.
    std::string contents;
  };
  const Case cases[] = {
      {{"CALLBAR.CFG"}, {}, true, "CALLBAR.CFG"},
      {{"callbar.cfg"}, {}, true, "callbar.cfg"},
      {{"CallBar.Cfg", "CALLBAR.CFG"}, {}, true, "CALLBAR.CFG"},  // the exact name first
      {{"CALLBAR.CF"}, {}, false, ""},
      {{}, {}, false, ""},
      {{}, {"CALLBAR.CFG"}, false, ""},  // a directory is no file
      {{"callbar.cfg"}, {"CALLBAR.CFG"}, true, "callbar.cfg"},
  };
  for (const Case& test : cases) {
    // The directory is rebuilt for each case, so that an entry of an earlier case cannot satisfy
    // the search.
    fs::remove_all(Path("board"));
    fs::create_directory(Path("board"));
    for (const std::string& name : test.files) Put(Path("board/" + name), name);
    for (const std::string& name : test.dirs) fs::create_directory(Path("board/" + name));
    // Both forms of the directory argument must agree: a prefix ending in a slash, and the empty
    // string for the current directory, which is why the second pass enters "board" first.
    for (const std::string& directory : {Path("board/"), std::string()}) {
      if (directory.empty()) fs::current_path(Path("board"));
      FileHandle file;
      const bool opened = OpenFixedName(directory, "CALLBAR.CFG", file);
      EXPECT_EQ(opened, test.opens) << test.contents << " in '" << directory << "'";
      if (opened) {
        EXPECT_EQ(ReadAll(file), test.contents);
        CloseFile(file, "test");
        EXPECT_EQ(file.descriptor, -1);
      }
      // Steps out again so that the next case does not remove the directory the process stands in.
      fs::current_path(dir_);
    }
  }
}

TEST_F(FilesTest, OpenForReadingRefusesDirectoriesButTakesDevicesAndPipes) {
  FileHandle file;
  EXPECT_FALSE(OpenForReading(dir_.c_str(), file));
  EXPECT_FALSE(OpenForReading(Path("missing").c_str(), file));
  // The descriptor is stored only after a successful open that is not a directory, so two refusals
  // leave the handle at its initial -1.
  EXPECT_EQ(file.descriptor, -1);

  ASSERT_TRUE(OpenForReading("/dev/null", file));
  EXPECT_EQ(ReadAll(file), "");
  CloseFile(file, "/dev/null");

  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  // Opening one end of a pipe blocks until the other end is opened, so the writer needs its own
  // thread. Its close is what lets ReadAll see the end of the file.
  std::thread writer([this] {
    const int end = open(Path("pipe").c_str(), O_WRONLY);
    if (end >= 0) {
      EXPECT_EQ(write(end, "piped", 5), 5);
      close(end);
    }
  });
  ASSERT_TRUE(OpenForReading(Path("pipe").c_str(), file));
  EXPECT_EQ(ReadAll(file), "piped");
  CloseFile(file, "pipe");
  writer.join();
}

TEST_F(FilesTest, AFailedReadIsAReadFault) {
  Put(Path("log"), "x");
  const ChildResult result = RunInChild([this] {
    // The read fails with EBADF, which maps to 100 for a read; other operations may give another
    // code.
    FileHandle file{open(Path("log").c_str(), O_WRONLY)};  // a descriptor that cannot read
    char byte;
    ReadFileBytes(file, &byte, 1, "log");
  });
  EXPECT_EQ(result.status, 100);
}

// --- Appending to a text file ----------------------------------------------

TEST_F(FilesTest, AppendCreatesTheLogInLowerCaseAndAddsToIt) {
  AppendToTextFile("callbar.err", "one\r\n");
  AppendToTextFile("callbar.err", "two\r\n");
  // The single name shows that the second call found the log the first one made.
  EXPECT_EQ(Names(dir_), std::set<std::string>{"callbar.err"});
  EXPECT_EQ(Get(Path("callbar.err")), "one\r\ntwo\r\n");
}

TEST_F(FilesTest, AppendUsesAnExistingLogOfAnyLetterCase) {
  Put(Path("CALLBAR.ERR"), "old\r\n");
  AppendToTextFile("callbar.err", "new\r\n");
  // A second file called "callbar.err" would show here if only the exact name were looked up.
  EXPECT_EQ(Names(dir_), std::set<std::string>{"CALLBAR.ERR"});
  EXPECT_EQ(Get(Path("CALLBAR.ERR")), "old\r\nnew\r\n");
}

TEST_F(FilesTest, AppendRemovesAnEndOfFileMarkInTheLast128Bytes) {
  struct Case {
    std::string old_log;
    std::string kept;
  };
  // These lengths put the mark on either side of the window's edge. Both logs are 228 bytes, so
  // the last 128 start at byte 100: after a100 the mark is the first byte inside and is cut, after
  // a99 it is byte 99, just outside, and stays.
  const std::string a99(99, 'a'), a100(100, 'a');
  // No text after a mark here contains a complete line, because whole lines after a mark would
  // keep it in place. The literals are split where a "b" or "c" would otherwise extend the hex
  // escape.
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

TEST_F(FilesTest, ALogThatIsALinkToAMissingFileIsCreatedWhereTheLinkPoints) {
  fs::create_directory(Path("logs"));
  // The target is relative to the link's own directory and does not exist yet, so the lookup finds
  // a link but no file to open.
  fs::create_symlink("logs/board.err", Path("callbar.err"));
  // Run in a child because a failure would end the whole test program; the second append can run
  // here once the file exists.
  const ChildResult made = RunInChild([] { AppendToTextFile("callbar.err", "one\r\n"); });
  EXPECT_EQ(made.status, 0) << made.output;
  AppendToTextFile("callbar.err", "two\r\n");
  EXPECT_TRUE(fs::is_symlink(Path("callbar.err")));
  EXPECT_EQ(Get(Path("logs/board.err")), "one\r\ntwo\r\n");

  // A link into a missing directory fails as creating the file there would.
  fs::remove(Path("callbar.err"));
  fs::create_symlink("nowhere/board.err", Path("callbar.err"));
  const ChildResult lost = RunInChild([] { AppendToTextFile("callbar.err", "one\r\n"); });
  // The missing directory gives ENOENT on a create, hence 3 (path not found) and not 2.
  EXPECT_EQ(lost.status, 3) << lost.output;
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"callbar.err", "logs"}));
}

TEST_F(FilesTest, AReadOnlyLogEndsTheRunWithAccessDeniedAndKeepsItsContents) {
  Put(Path("callbar.err"), "old\r\n");
  chmod(Path("callbar.err").c_str(), 0444);
  // The second argument makes the child unprivileged; permission bits would not stop a run as
  // root.
  const ChildResult result = RunInChild([] { AppendToTextFile("callbar.err", "new\r\n"); }, true);
  EXPECT_EQ(result.status, 5);
  EXPECT_NE(result.output.find("fatal error 5"), std::string::npos) << result.output;
  EXPECT_EQ(Get(Path("callbar.err")), "old\r\n");
}

TEST_F(FilesTest, AWriteOnlyLogIsStillAppendedTo) {
  Put(Path("callbar.err"), "old\r\n");
  // Without read permission the log's tail cannot be searched for a mark, and the append must
  // still go through.
  chmod(Path("callbar.err").c_str(), 0222);
  const ChildResult result = RunInChild([] { AppendToTextFile("callbar.err", "new\r\n"); }, true);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get(Path("callbar.err")), "old\r\nnew\r\n");
}

TEST_F(FilesTest, ALogInAnUnwritableDirectoryCannotBeCreated) {
  // Takes back the write permission for others that SetUp gave, so the unprivileged child can
  // enter the directory but not add a name to it.
  chmod(dir_.c_str(), 0755);
  const ChildResult result = RunInChild([] { AppendToTextFile("callbar.err", "new\r\n"); }, true);
  EXPECT_EQ(result.status, 5);
  EXPECT_TRUE(Names(dir_).empty());
}

TEST_F(FilesTest, AFullDiskTakesBackThePartOfTheLineAlreadyWritten) {
  Put(Path("callbar.err"), std::string(1000, 'x'));
  const ChildResult result = RunInChild([] {
    // Going past the size limit raises SIGXFSZ, which would kill the child; with the signal
    // ignored, the write fails with EFBIG and the fatal path runs.
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {1010, 1010};
    setrlimit(RLIMIT_FSIZE, &limit);
    AppendToTextFile("callbar.err", "a line longer than ten bytes\r\n");
  });
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(Get(Path("callbar.err")), std::string(1000, 'x'));
}

TEST_F(FilesTest, ConcurrentRunsNeverMixOrLoseLines) {
  constexpr int kRuns = 6;
  constexpr int kLines = 150;
  std::vector<pid_t> children;
  // Output still buffered at the fork would be copied into the children and could be printed more
  // than once.
  FlushBeforeFork();
  for (int run = 0; run < kRuns; ++run) {
    const pid_t child = fork();
    if (child == 0) {
      for (int line = 0; line < kLines; ++line) {
        // Every line ends in a mark, which the next line must remove.
        const std::string text = "run " + std::to_string(run) + " line " + std::to_string(line);
        AppendToTextFile("callbar.err", text + "\r\n\x1A");
      }
      // Leaves at once, so that a child neither forks further children nor reaches TearDown, which
      // would delete the directory under the others.
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string log = Get(Path("callbar.err"));
  ASSERT_FALSE(log.empty());
  // Exactly one mark may remain, at the very end. One found earlier would mean that a run appended
  // without removing the mark of the run before it.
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
  // Six runs of 150 lines give 900 distinct texts. A line cut away by another run's removal of the
  // mark would lower the count.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRuns * kLines));
  EXPECT_TRUE(seen.count("run 5 line 149"));
}

// --- Replacing a file ------------------------------------------------------

TEST_F(FilesTest, ReplaceCreatesANewFileWithTheUsualMode) {
  // The expected modes are 0644 for mask 022, 0640 for 027 and 0666 for 0, so the temporary file's
  // own mode must not show in the result.
  for (const mode_t mask : {022, 027, 0}) {
    const mode_t old_mask = umask(mask);
    ReplaceFileContents(Path("REPORT.TXT").c_str(), "\x02report\r\n");
    // The mask belongs to the whole process, so it is put back right after the call.
    umask(old_mask);
    struct stat status;
    ASSERT_EQ(stat(Path("REPORT.TXT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(Get(Path("REPORT.TXT")), "\x02report\r\n");
    EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});
    // Removed so that the next mask applies to a new file; an existing one would pass on its old
    // mode.
    unlink(Path("REPORT.TXT").c_str());
  }
}

TEST_F(FilesTest, ReplaceSwapsAnExistingFileWholeAndKeepsItsMode) {
  Put(Path("REPORT.TXT"), std::string(5000, 'o'));
  // An unusual mode that the common masks do not produce from 0666, so it can only come from the
  // old file.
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

TEST_F(FilesTest, ReplaceFollowsLinksAndLeavesThemLinks) {
  fs::create_directory(Path("real"));
  Put(Path("real/report.txt"), "old");
  fs::create_symlink("real/report.txt", Path("link1"));  // relative to the link's directory
  // Following the chain takes both kinds of target: link2 holds an absolute path, link1 one that
  // counts from the directory of the link.
  fs::create_symlink(Path("link1"), Path("link2"));      // a chain, absolute
  ReplaceFileContents(Path("link2").c_str(), "new");
  EXPECT_TRUE(fs::is_symlink(Path("link1")));
  EXPECT_TRUE(fs::is_symlink(Path("link2")));
  EXPECT_EQ(Get(Path("real/report.txt")), "new");
  // The temporary file is made beside the real file, not beside the link, so this is the directory
  // where a left-over would show.
  EXPECT_EQ(Names(Path("real")), std::set<std::string>{"report.txt"});

  fs::create_symlink("real/fresh.txt", Path("dangling"));
  ReplaceFileContents("dangling", "fresh");  // relative to the current directory
  EXPECT_TRUE(fs::is_symlink(Path("dangling")));
  EXPECT_EQ(Get(Path("real/fresh.txt")), "fresh");
}

TEST_F(FilesTest, ReplaceWritesDevicesAndPipesInPlace) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  // O_NONBLOCK lets the read end open before there is a writer. With a reader present the
  // replacement does not block on its open, and the bytes wait in the pipe until they are read
  // below.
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
TEST_F(FilesTest, ReplaceWritesStandardOutputThroughItsLinks) {
  for (const char* path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    const ChildResult result = RunInChild([path] { ReplaceFileContents(path, "\x02report\r\n"); });
    EXPECT_EQ(result.status, 0) << path;
    EXPECT_EQ(result.output, "\x02report\r\n") << path;
  }
  EXPECT_TRUE(Names(dir_).empty());
}

TEST_F(FilesTest, ReplaceFailuresEndTheRunWithTheirCodeAndLeaveNoTrace) {
  Put(Path("REPORT.TXT"), "old");
  fs::create_directory(Path("adir"));
  struct Case {
    std::string path;
    int status;
  };
  // The causes in order: ENOENT and ENOTDIR on a create give 3, a directory as the target gives 5,
  // and /dev/full accepts the open but fails the write with ENOSPC, giving 101.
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

TEST_F(FilesTest, ReplaceUnderAFileSizeLimitKeepsTheOldReport) {
  Put(Path("REPORT.TXT"), "old report");
  const ChildResult result = RunInChild([this] {
    signal(SIGXFSZ, SIG_IGN);
    // The 4000 new bytes exceed the limit of 100, so neither a temporary file nor a rewrite in
    // place can hold them, and the old 10 bytes must survive.
    const struct rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    ReplaceFileContents(Path("REPORT.TXT").c_str(), std::string(4000, 'n'));
  });
  EXPECT_EQ(result.status, 101);
  EXPECT_EQ(Get(Path("REPORT.TXT")), "old report");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(FilesTest, ReplaceRespectsPermissionsOfAnUnprivilegedRun) {
  // A target we may not write, in a directory we may write: access denied.
  Put(Path("REPORT.TXT"), "old");
  // The directory would allow a rename over the report, so the refusal has to come from the
  // target's own permission.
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
  // One byte replaces three, so the file must also be cut after the write, or "nld" would be left.
  result = RunInChild([this] { ReplaceFileContents(Path("REPORT.TXT").c_str(), "n"); }, true);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(Get(Path("REPORT.TXT")), "n");
  struct stat after;
  stat(Path("REPORT.TXT").c_str(), &after);
  // The same inode proves a rewrite in place; a rename would have brought in a new one.
  EXPECT_EQ(after.st_ino, before.st_ino);

  // No target and a directory we may not write: access denied, nothing made.
  result = RunInChild([this] { ReplaceFileContents(Path("NEW.TXT").c_str(), "new"); }, true);
  EXPECT_EQ(result.status, 5) << result.output;
  EXPECT_EQ(Names(dir_), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(FilesTest, ReplaceRewritesInPlaceAReportItMayWriteButNotReplace) {
  // Root's writable report in a sticky directory: the rename is refused to
  // uid 65534, so the report is rewritten where it is and no temporary stays.
  fs::create_directory(Path("shared"));
  // In a sticky directory others may create files but not rename over one they do not own. Here
  // the temporary file can be made and only the last step is refused, so it has to be removed
  // before the rewrite in place.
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

TEST_F(FilesTest, NameSameFileSeesOneFileUnderEveryNameAndOneNameNotMadeYet) {
  Put(Path("a.json"), "{}");
  fs::create_directory(Path("sub"));
  fs::create_symlink("a.json", Path("link"));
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
    // Asked in both orders, because one name may exist while the other does not, and the answer
    // must not depend on which comes first.
    EXPECT_EQ(NameSameFile(c.first, c.second), c.same) << c.first << " " << c.second;
    EXPECT_EQ(NameSameFile(c.second, c.first), c.same) << c.second << " " << c.first;
  }
}

TEST_F(FilesTest, NamesRunFileKnowsTheFilesReadAndNoted) {
  Put(Path("read.log"), "x");
  Put(Path("CallBar.Err"), "x");
  Put(Path("other"), "x");
  FileHandle file;
  ASSERT_TRUE(OpenForReading("read.log", file));
  // The file stays one of the run's own after it is closed, as the check on "read.log" below
  // requires.
  CloseFile(file, "read.log");
  // The noted name differs in case from the file on disk, which must be found all the same.
  NoteRunFiles("callbar.err");
  EXPECT_TRUE(NamesRunFile("read.log"));
  EXPECT_TRUE(NamesRunFile("./CallBar.Err"));
  EXPECT_TRUE(NamesRunFile("/proc/self/exe"));
  EXPECT_FALSE(NamesRunFile("other"));
  EXPECT_FALSE(NamesRunFile("missing"));
}

TEST_F(FilesTest, NamesFileOfAnyCaseLooksInTheCurrentDirectoryOnly) {
  // No file called callbar.err is made in this test, so the matches rest on the name and the
  // directory a path leads to. "sub/back" starts in sub but ends in the current directory and
  // counts; "into-sub" goes the other way and does not.
  fs::create_directory(Path("sub"));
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
  for (const Case& c : cases)
    EXPECT_EQ(NamesFileOfAnyCase(c.path, "callbar.err"), c.names) << c.path;
}
