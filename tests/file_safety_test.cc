// Set-ups of the board's files a careless or hostile hand can make: the report
// never overwrites a file the run uses, the error log is never a file it reads,
// closed standard descriptors are no file of the run, and a report rewritten in
// place, or in an append-only directory, loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/injector.h"
#include "support/run_board.h"

namespace {

// An error log a run of an earlier day left.
const std::string kOldErrorLog = std::string(kColoursMissing) + std::string(kPastStamp) + "\r\n";

// --- The report never overwrites the run's own files ------------------------

struct OwnFileCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string report_path;  // in the work directory
  std::string own_file;     // the file there that must stay as it was
};

void PrintTo(const OwnFileCase& test, std::ostream* out) { *out << test.name; }

class OwnFileTest : public testing::TestWithParam<OwnFileCase> {};

// The run is root's, which the host lets write anything: only the program's own
// check keeps these files.
TEST_P(OwnFileTest, TheReportLeavesTheFileAsItWasAndTheRunEndsWithCode5) {
  const OwnFileCase& test = GetParam();
  Board board;
  SetUpWholeBoard(board);
  board.WriteWorkFile("callbar.err", kOldErrorLog);
  board.WriteWorkFile("MY.CFG", WholeBoardSettings("0", test.report_path));
  board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings("0", test.report_path));
  std::filesystem::create_hard_link(board.WorkPath("CALLERS.LOG"), board.WorkPath("LOG.LNK"));
  std::filesystem::create_symlink("CALLERS.LOG", board.WorkPath("log.sym"));
  const std::string own_path = board.WorkPath(test.own_file);
  const std::string before = ReadWholeFile(own_path);
  const std::vector<std::string> names = board.WorkFileNames();

  RunResult run = RunBoard(board, {.arguments = test.arguments});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.standard_output, "callbar: fatal error 5 (access denied) creating " +
                                     test.report_path +
                                     ": the report would overwrite a file this run uses\r\n");
  EXPECT_EQ(ReadWholeFile(own_path), before);
  EXPECT_EQ(board.WorkFileNames(), names);
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), kOldErrorLog);
}

const OwnFileCase kOwnFileCases[] = {
    {"CallerLog", {}, "CALLERS.LOG", "CALLERS.LOG"},
    {"CallerLogByHardLink", {}, "LOG.LNK", "CALLERS.LOG"},
    {"CallerLogBySymbolicLink", {}, "log.sym", "CALLERS.LOG"},
    {"ErrorLog", {}, "callbar.err", "callbar.err"},
    {"SettingsNamedByArgument", {"MY.CFG"}, "MY.CFG", "MY.CFG"},
};

INSTANTIATE_TEST_SUITE_P(Files, OwnFileTest, testing::ValuesIn(kOwnFileCases),
                         [](const testing::TestParamInfo<OwnFileCase>& info) {
                           return std::string(info.param.name);
                         });

// The files beside the program, named by their full path, and the error log
// under another letter case.
TEST(OwnFileTest, FilesBesideTheProgramAndAnErrorLogInOtherCase) {
  struct Case {
    const char* name;
    bool program_dir;  // else the work directory
  };
  const Case cases[] = {
      {"CALLBAR.CFG", true}, {"CALLBAR.COL", true}, {"callbar", true}, {"CALLBAR.ERR", false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpWholeBoard(board);
    board.WriteWorkFile("CALLBAR.ERR", kOldErrorLog);
    const std::string path =
        test.program_dir ? board.ProgramPath(test.name) : std::string(test.name);
    board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings("0", path));
    const std::string own =
        test.program_dir ? board.ProgramPath(test.name) : board.WorkPath(test.name);
    const std::string before = ReadWholeFile(own);
    RunResult run = RunBoard(board, {});
    EXPECT_EQ(run.status, 5) << run.standard_output;
    EXPECT_NE(run.standard_output.find("fatal error 5 (access denied) creating " + path),
              std::string::npos)
        << run.standard_output;
    EXPECT_EQ(ReadWholeFile(own), before);
    EXPECT_FALSE(HoldsTemporaryReport(board));
  }
}

// --- A report named like the error log -----------------------------------------

// The error log's name in any letter case, in the current directory however it is
// reached, is refused as a report path whether or not the log exists yet; the
// same name in another directory is an ordinary report.
TEST(OwnFileTest, AReportNamedLikeTheErrorLogHereIsRefusedInAnyCase) {
  struct Case {
    const char* existing_log;  // "" for none
    std::string report_path;
    bool refused;
  };
  const Case cases[] = {
      {"Callbar.Err", "callbar.err", true},
      {"", "callbar.err", true},
      {"", "CALLBAR.ERR", true},
      {"", "./Callbar.Err", true},
      {"", "../work/callbar.ERR", true},
      {"callbar.err", "FULL/callbar.err", true},
      {"", "sub/callbar.err", false},
  };
  for (const Case& test : cases) {
    Board board;
    std::string path = test.report_path;
    if (path.starts_with("FULL/")) path = board.work_dir + path.substr(4);
    SCOPED_TRACE(path);
    SetUpWholeBoard(board);
    std::filesystem::create_directory(board.WorkPath("sub"));
    if (*test.existing_log != '\0') board.WriteWorkFile(test.existing_log, kOldErrorLog);
    board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings("0", path));
    const std::vector<std::string> names = board.WorkFileNames();
    RunResult run = RunBoard(board, {});
    if (test.refused) {
      EXPECT_EQ(run.status, 5);
      EXPECT_EQ(run.standard_output, "callbar: fatal error 5 (access denied) creating " + path +
                                         ": the report would overwrite a file this run uses\r\n");
      EXPECT_EQ(board.WorkFileNames(), names);
      if (*test.existing_log != '\0') {
        EXPECT_EQ(board.ReadWorkFile(test.existing_log), kOldErrorLog);
      }
    } else {
      EXPECT_EQ(run.status, 0) << run.standard_output;
      EXPECT_TRUE(board.ReadWorkFile(path).starts_with("\x02\r\n"));
    }
  }
}

// --- The error log is never a file the run reads -------------------------------

struct ErrorLogLinkCase {
  const char* name;
  bool hard;                           // a hard link, else a symbolic one
  bool in_program_dir;                 // the target lies beside the program
  const char* target;                  // the file callbar.err leads to
  std::vector<std::string> arguments;  // the run's arguments
  bool missing = false;                // the target is missing: the link leads nowhere
  bool target_on_input = false;        // the target is the program's standard input
};

void PrintTo(const ErrorLogLinkCase& test, std::ostream* out) { *out << test.name; }

class ErrorLogLinkTest : public testing::TestWithParam<ErrorLogLinkCase> {};

// The node number is invalid, so a line is logged right after the settings are read,
// before the colour file and the caller log are opened: the check does not wait for
// them. The file is untouched and the run ends as for an error log it may not write.
TEST_P(ErrorLogLinkTest, NoLineIsAddedToItAndTheRunEndsWithCode5) {
  const ErrorLogLinkCase& test = GetParam();
  Board board;
  SetUpWholeBoard(board);
  const std::string settings = WholeBoardSettings("X1");
  board.WriteProgramFile("CALLBAR.CFG", settings);
  board.WriteWorkFile("MY.CFG", settings);
  std::filesystem::rename(board.WorkPath("CALLERS.LOG"), board.WorkPath("callers.log"));
  const std::string target =
      test.in_program_dir ? board.ProgramPath(test.target) : board.WorkPath(test.target);
  if (test.hard) {
    std::filesystem::create_hard_link(target, board.WorkPath("callbar.err"));
  } else {
    std::filesystem::create_symlink(target, board.WorkPath("callbar.err"));
  }
  if (test.missing) std::filesystem::remove(target);
  const std::string before = test.missing ? "" : ReadWholeFile(target);
  if (test.target_on_input) WrapProgram(board, "exec \"$program\" \"$@\" < '" + target + "'");

  RunResult run = RunBoard(board, {.arguments = test.arguments});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.standard_output,
            "callbar: fatal error 5 (access denied) opening callbar.err: "
            "the error log is a file this run reads\r\n");
  if (test.missing) {
    EXPECT_FALSE(std::filesystem::exists(target)) << "made through the link and left";
  } else {
    EXPECT_EQ(ReadWholeFile(target), before);
  }
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
}

const ErrorLogLinkCase kErrorLogLinkCases[] = {
    {"CallerLogInOtherCaseBySymbolicLink", false, false, "callers.log", {}},
    {"CallerLogByHardLink", true, false, "callers.log", {}},
    {"SettingsByHardLink", true, true, "CALLBAR.CFG", {}},
    {"ColoursBySymbolicLink", false, true, "CALLBAR.COL", {}},
    {"SettingsNamedByArgument", true, false, "MY.CFG", {"MY.CFG"}},
    {"MissingColoursBySymbolicLink", false, true, "CALLBAR.COL", {}, true},
    // The log named last of several, after the settings and the colours.
    {"LastOfManyLogsBySymbolicLink",
     false,
     false,
     "callers.log",
     {"--log=MY.CFG", "--log=MY.CFG", "--log=MY.CFG", "--log=MY.CFG", "--log=MY.CFG",
      "--log=callers.log"}},
    // The log on standard input is known before the first line is logged, too.
    {"LogOnStandardInputBySymbolicLink", false, false, "callers.log", {"--log=-"}, false, true},
};

INSTANTIATE_TEST_SUITE_P(Files, ErrorLogLinkTest, testing::ValuesIn(kErrorLogLinkCases),
                         [](const testing::TestParamInfo<ErrorLogLinkCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Closed standard descriptors ---------------------------------------------

// With standard output closed at the start, a fatal failure while the error log
// is open must not write its report into the log: it goes nowhere.
TEST(DescriptorTest, AFatalReportNeverLandsInTheErrorLog) {
  Board board;
  SetUpWholeBoard(board);
  const std::string marked = std::string(kOldErrorLog) + "\x1A";
  board.WriteWorkFile("callbar.err", marked);
  std::filesystem::remove(board.ProgramPath("CALLBAR.COL"));  // a line for the error log
  RunResult run = RunBoard(
      board,
      {.environment = InjectorEnvironment(
           {"CALLBAR_FAULT_KIND=truncate", "CALLBAR_FAULT_CALL=1", "CALLBAR_FAULT_ERRNO=EIO"}),
       .closed_descriptors = {0, 1, 2}});
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), marked);
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
  EXPECT_EQ(board.ReadWorkFile("CALLERS.LOG"), kTwoCallsLog);
}

// The report sent to a closed standard output goes nowhere, and no file of the run
// takes it or anything else in its place.
TEST(DescriptorTest, ClosedDescriptorsAreNoFileOfTheRun) {
  for (const std::vector<int>& closed : {std::vector<int>{0, 1, 2}, std::vector<int>{1},
                                         std::vector<int>{1, 2}, std::vector<int>{0, 2}}) {
    SCOPED_TRACE(testing::PrintToString(closed));
    Board board;
    SetUpWholeBoard(board);
    board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings("0", ""));
    std::filesystem::remove(board.ProgramPath("CALLBAR.COL"));
    board.WriteWorkFile("callbar.err", kOldErrorLog);
    RunResult run = RunBoard(board, {.closed_descriptors = closed});
    EXPECT_EQ(run.status, 0) << run.standard_output;
    EXPECT_EQ(board.ReadWorkFile("callbar.err"),
              std::string(kOldErrorLog) + ErrorLine(kColoursMissing));
    EXPECT_EQ(board.ReadWorkFile("CALLERS.LOG"), kTwoCallsLog);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    EXPECT_EQ(board.WorkFileNames(),
              (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG", "callbar.err"}));
  }
}

// --- The rewrite in place ----------------------------------------------------

// A report the run may write in a directory it may not: rewritten in place. Under
// a file-size limit smaller than the report, the old report stays byte for byte,
// whether it was shorter or longer than the limit.
TEST(InPlaceTest, AFileSizeLimitLeavesTheOldReport) {
  for (const std::string& old_report :
       {std::string(kOldReport), "\x02\r\n" + std::string(3000, 'y') + "\r\n"}) {
    SCOPED_TRACE(old_report.size());
    Board board;
    SetUpWholeBoard(board);
    board.WriteWorkFile("CALLBAR.RPT", old_report);
    chmod(board.WorkPath("CALLBAR.RPT").c_str(), 0666);
    RunResult run =
        RunBoard(board, {.uid = kNobody, .writable_work_dir = false, .file_size_limit = 1024});
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.signal, 0);
    EXPECT_NE(run.standard_output.find("fatal error 101 (write fault) writing CALLBAR.RPT: "),
              std::string::npos)
        << run.standard_output;
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), old_report);
    EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
  }
}

// --- The rewrite in place gives back every old byte --------------------------

/// True when strace can run a program here (it needs ptrace).
bool StraceWorks() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

// A report that may not be renamed into place (a file mounted on its own: the
// rename refused with EXDEV, by strace) is rewritten in place. Whatever fails on the
// way, the old file is back byte for byte, however much larger than a report it
// was; one too large to be kept is refused before it is touched.
TEST(InPlaceTest, AFailedRewriteGivesBackEveryOldByte) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace a program here (no ptrace)";
  constexpr std::string_view kWriteFault =
      "callbar: fatal error 101 (write fault) writing CALLBAR.RPT: ";
  struct Case {
    const char* name;
    std::size_t old_size;
    const char* fault;  // strace's second injection; "" for none
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"SecondFlushFails", 20000, "fsync:error=EIO:when=2", 101,
       std::string(kWriteFault) + "Input/output error\r\n"},
      {"CutFails", 20000, "ftruncate:error=EIO:when=1", 101,
       std::string(kWriteFault) + "Input/output error\r\n"},
      {"WriteFails", 20000, "pwrite64:error=ENOSPC:when=1", 101,
       std::string(kWriteFault) + "No space left on device\r\n"},
      {"TooLargeToKeep", 1024 * 1024 + 1, "", 101,
       std::string(kWriteFault) +
           "the old file is too large to be kept while it is rewritten in place\r\n"},
      {"NothingFails", 20000, "", 0, ""},
  };
  const std::string normal_report = WholeBoardReport();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpWholeBoard(board);
    std::string old_report(test.old_size, 'o');
    for (std::size_t at = 0; at < old_report.size(); at += 100) old_report[at] = '\n';
    board.WriteWorkFile("CALLBAR.RPT", old_report);
    std::string injections = "-e inject=rename:error=EXDEV";
    if (*test.fault != '\0') injections += std::string(" -e inject=") + test.fault;
    // A sanitized build's leak check cannot run under a tracer.
    WrapProgram(board,
                "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n"
                "exec strace -f -qq -o /dev/null " +
                    injections + " \"$program\"");
    RunResult run = RunBoard(board, {});
    EXPECT_EQ(run.status, test.status);
    EXPECT_EQ(run.standard_output, test.output);
    const std::string report = board.ReadWorkFile("CALLBAR.RPT");
    if (test.status == 0) {
      EXPECT_EQ(report, normal_report);
    } else {
      EXPECT_EQ(report.size(), old_report.size());
      EXPECT_TRUE(report == old_report) << "the old report was not given back whole";
    }
    EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
  }
}

// --- An append-only error log -------------------------------------------------

/// Sets or clears the append-only flag of `path`; false where the file system
/// has no such flag.
bool SetAppendOnly(const std::string& path, bool on) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (descriptor < 0) return false;
  int flags = 0;
  bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
    done = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(descriptor);
  return done;
}

// An error log that ends in an end-of-file mark and refuses to be cut: the line
// follows the mark, the run goes on, and the next run keeps both.
TEST(AppendOnlyErrorLogTest, TheLineFollowsAMarkThatCannotBeCut) {
  struct Case {
    const char* name;
    bool real_flag;  // the file system's own flag; else the injector refuses the cut
  };
  for (const Case test : {Case{"flag", true}, Case{"refused", false}}) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpWholeBoard(board);
    std::filesystem::remove(board.ProgramPath("CALLBAR.COL"));
    const std::string marked = std::string(kOldErrorLog) + "\x1A";
    board.WriteWorkFile("callbar.err", marked);
    RunOptions options;
    if (test.real_flag) {
      if (!SetAppendOnly(board.WorkPath("callbar.err"), true)) {
        std::printf("no append-only flag on this file system\n");
        continue;
      }
    } else {
      options.environment = InjectorEnvironment(
          {"CALLBAR_FAULT_KIND=truncate", "CALLBAR_FAULT_CALL=1", "CALLBAR_FAULT_ERRNO=EPERM"});
    }
    RunResult first = RunBoard(board, options);
    RunResult second = RunBoard(board, {});
    if (test.real_flag) SetAppendOnly(board.WorkPath("callbar.err"), false);
    EXPECT_EQ(first.status, 0) << first.standard_output;
    EXPECT_EQ(second.status, 0) << second.standard_output;
    EXPECT_EQ(board.ReadWorkFile("callbar.err"),
              marked + ErrorLine(kColoursMissing) + ErrorLine(kColoursMissing));
    EXPECT_NE(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
  }
}

// --- An append-only directory ----------------------------------------------------

/// Sets the append-only flag of a directory for as long as it lives.
struct AppendOnlyDirectory {
  explicit AppendOnlyDirectory(std::string directory) : path(std::move(directory)) {
    set = SetAppendOnly(path, true);
  }
  ~AppendOnlyDirectory() {
    if (set) SetAppendOnly(path, false);
  }
  std::string path;
  bool set = false;
};

// A directory where files can be made but never removed or renamed gets no
// temporary file: an old report is rewritten in place (a failure gives it back),
// a new one is written under its own name.
TEST(AppendOnlyDirectoryTest, NoTemporaryFileIsEverMadeThere) {
  struct Case {
    const char* name;
    bool old_report;
    bool flush_fails;
  };
  const std::string normal_report = WholeBoardReport();
  for (const Case test : {Case{"OldReport", true, false}, Case{"NewReport", false, false},
                          Case{"OldReportFlushFails", true, true}}) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpWholeBoard(board);
    if (!test.old_report) std::filesystem::remove(board.WorkPath("CALLBAR.RPT"));
    RunOptions options;
    if (test.flush_fails) {
      options.environment = InjectorEnvironment(
          {"CALLBAR_FAULT_KIND=fsync", "CALLBAR_FAULT_FILE=CALLBAR.RPT", "CALLBAR_FAULT_CALL=1"});
    }
    RunResult run;
    {
      AppendOnlyDirectory directory(board.work_dir);
      if (!directory.set) GTEST_SKIP() << "this file system has no append-only flag";
      run = RunBoard(board, options);
    }
    EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
    if (test.flush_fails) {
      EXPECT_EQ(run.status, 101);
      EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    } else {
      EXPECT_EQ(run.status, 0) << run.standard_output;
      EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), normal_report);
    }
  }
}

}  // namespace
