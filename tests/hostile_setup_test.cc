// Set-ups a careless or hostile hand can make, and signals mid-run: nothing is
// lost, nothing hangs, nothing is left behind, and no byte of a file acts on the
// sysop's terminal.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/expected_stamp.h"
#include "support/injector.h"
#include "support/run_board.h"

namespace {

constexpr std::string_view kSettings = "Hostile Board\r\n0\r\nCALLBAR.RPT\r\n";
constexpr std::string_view kColours = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nY\r\n";
constexpr std::string_view kCallerLog =
    "CALLER # 17\r\n"
    "  JOHN DOE from SOMEWHERE at 14:22 on 03-07-94 2400 Node 1\r\n"
    "  Error Correction\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 18\r\n"
    "  MARY ROE from ELSEWHERE at 09:05 on 03-09-94 14400 Node 2\r\n";
constexpr std::string_view kOldReport = "\x02\r\nyesterday's report\r\n";
constexpr std::string_view kOldErrorLog =
    "CALLBAR Color Config File not Found on:   MONDAY 03-07-1994\r\n";
constexpr std::string_view kColoursMissing = "CALLBAR Color Config File not Found on: ";
constexpr std::string_view kTemporaryPrefix = ".CALLBAR.RPT.";

// A signal test that fails ends by this deadline instead of hanging.
constexpr std::chrono::seconds kDeadline(10);

/// A board with every file in place and yesterday's report.
void SetUpBoard(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
  board.WriteWorkFile("CALLBAR.RPT", kOldReport);
}

std::string SettingsWithReportPath(std::string_view path) {
  return "Hostile Board\r\n0\r\n" + std::string(path) + "\r\n";
}

bool HoldsTemporary(const Board& board) {
  for (const std::string& name : board.WorkFileNames()) {
    if (name.starts_with(kTemporaryPrefix)) return true;
  }
  return false;
}

/// Puts a shell script in the board's program directory that runs the program
/// after `before` (shell words; the program's path is in $program) and makes it
/// the program the board runs. The program itself stays where it was.
void WrapProgram(Board& board, const std::string& before) {
  const std::string program = board.binary;
  board.binary = board.ProgramPath("wrapper.sh");
  board.WriteProgramFile("wrapper.sh", "#!/bin/bash\nprogram='" + program + "'\n" + before + "\n");
  std::filesystem::permissions(board.binary, std::filesystem::perms(0755));
}

/// The report a board set up by SetUpBoard gets from a run that goes well.
std::string NormalReport() {
  Board board;
  SetUpBoard(board);
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0) << run.standard_output;
  return board.ReadWorkFile("CALLBAR.RPT");
}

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
  SetUpBoard(board);
  board.WriteWorkFile("callbar.err", kOldErrorLog);
  board.WriteWorkFile("MY.CFG", SettingsWithReportPath(test.report_path));
  board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath(test.report_path));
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
    SetUpBoard(board);
    board.WriteWorkFile("CALLBAR.ERR", kOldErrorLog);
    const std::string path =
        test.program_dir ? board.ProgramPath(test.name) : std::string(test.name);
    board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath(path));
    const std::string own =
        test.program_dir ? board.ProgramPath(test.name) : board.WorkPath(test.name);
    const std::string before = ReadWholeFile(own);
    RunResult run = RunBoard(board, {});
    EXPECT_EQ(run.status, 5) << run.standard_output;
    EXPECT_NE(run.standard_output.find("fatal error 5 (access denied) creating " + path),
              std::string::npos)
        << run.standard_output;
    EXPECT_EQ(ReadWholeFile(own), before);
    EXPECT_FALSE(HoldsTemporary(board));
  }
}

// --- Signals ----------------------------------------------------------------

struct SignalCase {
  int number;
  int status;
};

// Ctrl-Break and the other signals a sysop or the system sends to stop a run.
constexpr SignalCase kSignals[] = {
    {SIGINT, 255}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}, {SIGUSR1, 138},
};

std::string SignalName(int number) { return sigabbrev_np(number); }

/// Checks the end of a run that `signal` stopped: its status, "^C" for Ctrl-Break,
/// nothing on standard output.
void ExpectEndedBySignal(const RunResult& run, const SignalCase& signal) {
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.signal, 0) << "the signal's default action ended the run";
  EXPECT_EQ(run.status, signal.status);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(run.standard_error, "");
  if (signal.number == SIGINT) {
    EXPECT_TRUE(run.screen.ends_with("^C\r\n")) << testing::PrintToString(run.screen);
  } else {
    EXPECT_EQ(run.screen.find("^C"), std::string::npos);
  }
}

// A caller log that never opens (a FIFO nobody writes) or never ends (a link to
// /dev/zero, no header in it): every signal ends the run at once, and the old
// report and the error log stay as they were.
TEST(SignalTest, ACallerLogThatNeverOpensOrNeverEndsIsStopped) {
  struct Input {
    const char* name;
    const char* waiting_call;  // the call the program waits in
  };
  for (const Input input : {Input{"fifo", "\topen\t"}, Input{"endless", "\tread\t"}}) {
    for (const SignalCase& signal : kSignals) {
      SCOPED_TRACE(std::string(input.name) + " " + SignalName(signal.number));
      Board board;
      SetUpBoard(board);
      std::filesystem::remove(board.WorkPath("CALLERS.LOG"));
      if (std::string_view(input.name) == "fifo") {
        ASSERT_EQ(mkfifo(board.WorkPath("CALLERS.LOG").c_str(), 0644), 0);
      } else {
        std::filesystem::create_symlink("/dev/zero", board.WorkPath("CALLERS.LOG"));
      }
      const std::string trace = board.root + "/trace";
      RunOptions options;
      options.environment = InjectorEnvironment({"CALLBAR_FAULT_TRACE=" + trace});
      options.timeout = kDeadline;
      options.while_running = [&](RunningProgram& program) {
        ASSERT_TRUE(WaitForTraceLine(trace, {input.waiting_call, "CALLERS.LOG"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well inside the call
        program.SendSignal(signal.number);
      };
      RunResult run = RunBoard(board, options);
      ExpectEndedBySignal(run, signal);
      EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
      EXPECT_FALSE(board.WorkFileExists("callbar.err"));
    }
  }
}

// The report's replacement held with its temporary file made (while its bytes
// are written, or flushed): the signal removes the temporary file and the old
// report stays.
TEST(SignalTest, ASignalDuringTheReplacementLeavesTheOldReportAndNoTemporaryFile) {
  for (const char* held : {"write", "fsync"}) {
    for (const SignalCase& signal : kSignals) {
      SCOPED_TRACE(std::string(held) + " " + SignalName(signal.number));
      Board board;
      SetUpBoard(board);
      const std::string trace = board.root + "/trace";
      RunOptions options;
      options.environment =
          InjectorEnvironment({"CALLBAR_FAULT_TRACE=" + trace,
                               std::string("CALLBAR_FAULT_FILE=") + kTemporaryPrefix.data(),
                               std::string("CALLBAR_FAULT_KIND=") + held, "CALLBAR_FAULT_HOLD=1"});
      options.timeout = kDeadline;
      options.while_running = [&](RunningProgram& program) {
        ASSERT_TRUE(WaitForTraceLine(trace, {" HOLD"}));
        EXPECT_TRUE(HoldsTemporary(board)) << "held before the temporary file was made";
        program.SendSignal(signal.number);
      };
      RunResult run = RunBoard(board, options);
      ExpectEndedBySignal(run, signal);
      EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
      EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
    }
  }
}

// Started under nohup, a run keeps ignoring the hang-up; it can still be stopped.
TEST(SignalTest, AHangUpIgnoredAtTheStartStaysIgnored) {
  Board board;
  SetUpBoard(board);
  const std::string program = board.binary;
  board.binary = board.ProgramPath("nohup.sh");
  board.WriteProgramFile("nohup.sh", "#!/bin/sh\ntrap '' HUP\nexec '" + program + "'\n");
  std::filesystem::permissions(board.binary, std::filesystem::perms(0755));
  const std::string trace = board.root + "/trace";
  RunOptions options;
  options.environment = InjectorEnvironment(
      {"CALLBAR_FAULT_TRACE=" + trace, std::string("CALLBAR_FAULT_FILE=") + kTemporaryPrefix.data(),
       "CALLBAR_FAULT_KIND=fsync", "CALLBAR_FAULT_HOLD=1"});
  options.timeout = kDeadline;
  bool ran_on = false;
  options.while_running = [&](RunningProgram& program) {
    ASSERT_TRUE(WaitForTraceLine(trace, {" HOLD"}));
    program.SendSignal(SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ran_on = !program.Ended();
    program.SendSignal(SIGTERM);
  };
  RunResult run = RunBoard(board, options);
  EXPECT_TRUE(ran_on) << "the hang-up ended the run";
  EXPECT_EQ(run.status, 143);
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
  EXPECT_FALSE(HoldsTemporary(board));
}

// --- Closed standard descriptors ---------------------------------------------

// With standard output closed at the start, a fatal failure while the error log
// is open must not write its report into the log: it goes nowhere.
TEST(DescriptorTest, AFatalReportNeverLandsInTheErrorLog) {
  Board board;
  SetUpBoard(board);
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
  EXPECT_EQ(board.ReadWorkFile("CALLERS.LOG"), kCallerLog);
}

// The report sent to a closed standard output goes nowhere, and no file of the run
// takes it or anything else in its place.
TEST(DescriptorTest, ClosedDescriptorsAreNoFileOfTheRun) {
  for (const std::vector<int>& closed : {std::vector<int>{0, 1, 2}, std::vector<int>{1},
                                         std::vector<int>{1, 2}, std::vector<int>{0, 2}}) {
    SCOPED_TRACE(testing::PrintToString(closed));
    Board board;
    SetUpBoard(board);
    board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath(""));
    std::filesystem::remove(board.ProgramPath("CALLBAR.COL"));
    board.WriteWorkFile("callbar.err", kOldErrorLog);
    RunResult run = RunBoard(board, {.closed_descriptors = closed});
    EXPECT_EQ(run.status, 0) << run.standard_output;
    EXPECT_EQ(board.ReadWorkFile("callbar.err"),
              std::string(kOldErrorLog) + ErrorLine(kColoursMissing));
    EXPECT_EQ(board.ReadWorkFile("CALLERS.LOG"), kCallerLog);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    EXPECT_EQ(board.WorkFileNames(),
              (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG", "callbar.err"}));
  }
}

// --- Text on the terminal ----------------------------------------------------

// A caller's date field that would set the terminal's title, and a board name that
// would clear the screen: only glyphs reach the terminal, the report file keeps the bytes.
constexpr std::string_view kTitleDate = "\x1B]0;PWN\x07";
constexpr std::string_view kClearName = "Board\x1B[2J\x7F";

void SetUpHostileText(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", std::string(kClearName) + "\r\n0\r\nCALLBAR.RPT\r\n");
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", "CALLER # 17\r\n  JOHN DOE from SOMEWHERE at 14:22 on " +
                                         std::string(kTitleDate) + " 2400 Node 1\r\n");
}

/// The screen with the program's own control sequences and line ends taken out.
std::string WithoutOwnSequences(std::string screen) {
  for (const std::string_view own : {"\r\x1B[K", "\x1B[H\x1B[2J", "\r\n"}) {
    for (std::size_t at; (at = screen.find(own)) != std::string::npos;)
      screen.erase(at, own.size());
  }
  return screen;
}

bool HoldsControlByte(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < 32 || byte == 127) return true;
  }
  return false;
}

TEST(TerminalTextTest, ControlBytesOfTheCallerLogAndTheSettingsAreShownAsGlyphs) {
  Board board;
  SetUpHostileText(board);
  RunResult run = RunBoard(board, {});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  const std::string rest = WithoutOwnSequences(run.screen);
  EXPECT_FALSE(HoldsControlByte(rest)) << testing::PrintToString(rest);
  EXPECT_NE(rest.find("Processing Call # 17 on \u2190]0;PW"), std::string::npos) << rest;
  EXPECT_NE(rest.find("\u2022"), std::string::npos) << rest;                // the bell
  EXPECT_NE(rest.find("Board\u2190[2J\u2302"), std::string::npos) << rest;  // the title
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_NE(report.find(kClearName), std::string::npos);
  EXPECT_NE(report.find("\x1B]0;PW"), std::string::npos);
  EXPECT_NE(report.find('\x07'), std::string::npos);
}

// A dumb terminal gets no escape byte at all: the progress line is rewritten after a
// carriage return alone and the screen is not cleared before the report.
TEST(TerminalTextTest, ADumbTerminalGetsNoEscapeByte) {
  Board board;
  SetUpBoard(board);
  RunResult run = RunBoard(board, {.environment = {"TERM=dumb"}});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(run.screen.find('\x1B'), std::string::npos) << testing::PrintToString(run.screen);
  EXPECT_TRUE(
      run.screen.starts_with("\rProcessing Call # 17 on 03-07-1994"
                             "\rProcessing Call # 18 on 03-09-1994\r\n"
                             "Processing Graph Now. . .\r\n"))
      << testing::PrintToString(run.screen);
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
    SetUpBoard(board);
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
    SetUpBoard(board);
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
  const std::string normal_report = NormalReport();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpBoard(board);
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
  SetUpBoard(board);
  const std::string settings = "Hostile Board\r\nX1\r\nCALLBAR.RPT\r\n";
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
    SetUpBoard(board);
    std::filesystem::create_directory(board.WorkPath("sub"));
    if (*test.existing_log != '\0') board.WriteWorkFile(test.existing_log, kOldErrorLog);
    board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath(path));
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

// --- Devices and pipes as the report --------------------------------------------

// A FIFO nobody reads is refused at once instead of waiting for a reader for ever;
// one with a reader gets the report's bytes unchanged.
TEST(DeviceReportTest, AFifoIsWrittenOnlyWhenSomebodyReadsIt) {
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a reader" : "no reader");
    Board board;
    SetUpBoard(board);
    ASSERT_EQ(mkfifo(board.WorkPath("REPORT.FIFO").c_str(), 0644), 0);
    board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath("REPORT.FIFO"));
    const int read_end =
        reader ? open(board.WorkPath("REPORT.FIFO").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    RunResult run = RunBoard(board, {.timeout = kDeadline});
    EXPECT_FALSE(run.timed_out) << "the run waited for a reader";
    if (!reader) {
      EXPECT_EQ(run.status, 101);
      EXPECT_EQ(run.standard_output,
                "callbar: fatal error 101 (write fault) creating REPORT.FIFO: "
                "no program reads the FIFO\r\n");
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.standard_output;
    char bytes[8192];
    const ssize_t got = read(read_end, bytes, sizeof bytes);
    close(read_end);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), NormalReport());
  }
}

// An error log that is a FIFO: a program reading it gets the line; with none, the
// line would be lost, so the run ends as for an error log it cannot write, at once.
TEST(DeviceReportTest, AnErrorLogFifoTakesALineOnlyWhenSomebodyReadsIt) {
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a reader" : "no reader");
    Board board;
    SetUpBoard(board);
    board.WriteProgramFile("CALLBAR.CFG", "Hostile Board\r\nX1\r\nCALLBAR.RPT\r\n");
    ASSERT_EQ(mkfifo(board.WorkPath("callbar.err").c_str(), 0644), 0);
    const int read_end =
        reader ? open(board.WorkPath("callbar.err").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    RunResult run = RunBoard(board, {.timeout = kDeadline});
    EXPECT_FALSE(run.timed_out);
    if (!reader) {
      EXPECT_EQ(run.status, 101);
      EXPECT_EQ(run.standard_output,
                "callbar: fatal error 101 (write fault) writing callbar.err: "
                "no program reads the FIFO\r\n");
      EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.standard_output;
    char bytes[512];
    const ssize_t got = read(read_end, bytes, sizeof bytes);
    close(read_end);
    ASSERT_GT(got, 0);
    EXPECT_TRUE(std::string(bytes, static_cast<std::size_t>(got))
                    .starts_with("Node Number Invalid, Defaulting To All Nodes On: "));
  }
}

// A report path that names the terminal itself, or standard error on it: the
// report is shown as the screen shows it, and no byte of it acts on the terminal.
TEST(TerminalTextTest, AReportPathNamingATerminalIsShownAsTheScreenIs) {
  for (const char* path : {"/dev/tty", "/dev/stderr"}) {
    SCOPED_TRACE(path);
    Board board;
    SetUpHostileText(board);
    board.WriteProgramFile("CALLBAR.CFG", std::string(kClearName) + "\r\n0\r\n" + path + "\r\n");
    RunResult run = RunBoard(board, {.standard_error_on_terminal = true});
    ASSERT_EQ(run.status, 0) << run.standard_output;
    const std::string rest = WithoutOwnSequences(run.screen);
    EXPECT_FALSE(HoldsControlByte(rest)) << testing::PrintToString(rest);
    EXPECT_NE(rest.find("\u263B"), std::string::npos) << "the report's first line";
    const std::string title = "Board\u2190[2J\u2302";
    const std::size_t first = rest.find(title);
    ASSERT_NE(first, std::string::npos) << rest;
    EXPECT_NE(rest.find(title, first + 1), std::string::npos) << "the report's title";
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
  const std::string normal_report = NormalReport();
  for (const Case test : {Case{"OldReport", true, false}, Case{"NewReport", false, false},
                          Case{"OldReportFlushFails", true, true}}) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpBoard(board);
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

// --- Signals at the very start -----------------------------------------------------

// A signal that comes at the program's first file call (standard input is closed,
// so that it opens /dev/null first) ends the run as at any later moment, not by
// the signal's default action.
TEST(SignalTest, ASignalAtTheVeryStartEndsTheRunAsLaterOn) {
  for (const SignalCase& signal : {kSignals[0], kSignals[1]}) {
    SCOPED_TRACE(SignalName(signal.number));
    Board board;
    SetUpBoard(board);
    const std::string trace = board.root + "/trace";
    RunOptions options;
    options.environment =
        InjectorEnvironment({"CALLBAR_FAULT_TRACE=" + trace, "CALLBAR_FAULT_FILE=/dev/null",
                             "CALLBAR_FAULT_KIND=open", "CALLBAR_FAULT_HOLD=1"});
    options.closed_descriptors = {0};
    options.timeout = kDeadline;
    options.while_running = [&](RunningProgram& program) {
      ASSERT_TRUE(WaitForTraceLine(trace, {"/dev/null", " HOLD"}));
      program.SendSignal(signal.number);
    };
    RunResult run = RunBoard(board, options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.signal, 0) << "the signal's default action ended the run";
    EXPECT_EQ(run.status, signal.status);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
  }
}

// --- Where a fatal report is shown -------------------------------------------------

// The one-line report of a fatal failure stays on standard output and is shown on
// standard error as well whenever that is another file: a standard output that is
// gone, a file or a closed pipe beside a terminal. When both are the same file
// (cron's mail, a terminal) it is there once.
TEST(FatalReportTest, ItReachesStandardErrorWhenThatIsAnotherFile) {
  const std::string line =
      "callbar: fatal error 3 (path not found) creating NO/SUCH.RPT: No such file or directory";
  const std::string broken_pipe =
      "callbar: fatal error 101 (write fault) writing standard output: Broken pipe";
  struct Case {
    const char* name;
    const char* run;          // the shell line that starts the program
    const char* report_path;  // "" for standard output
    bool error_on_terminal;
    std::string output;  // what the pipe of standard output gets
    std::string error;   // what the pipe of standard error gets
    std::string screen;
    std::string file;  // what out.txt holds
  };
  const Case cases[] = {
      {"TwoPipes", "exec \"$program\"", "NO/SUCH.RPT", false, line + "\r\n", line + "\n", "", ""},
      {"OnePipeForBoth", "exec \"$program\" 2>&1", "NO/SUCH.RPT", false, line + "\r\n", "", "", ""},
      {"FileBesideTerminal", "exec \"$program\" >out.txt", "NO/SUCH.RPT", true, "", "", line + "\n",
       line + "\r\n"},
      {"FileForBoth", "exec \"$program\" >out.txt 2>&1", "NO/SUCH.RPT", false, "", "", "",
       line + "\r\n"},
      {"ClosedOutputBesideTerminal", "exec \"$program\" >&-", "NO/SUCH.RPT", true, "", "",
       line + "\n", ""},
      {"TerminalForBoth", "exec \"$program\" >&2", "NO/SUCH.RPT", true, "", "", line + "\r\n", ""},
      {"PipeWithoutReader", "exec > >(:); wait $!; exec \"$program\"", "", false, "",
       broken_pipe + "\n", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Board board;
    SetUpBoard(board);
    board.WriteProgramFile("CALLBAR.CFG", SettingsWithReportPath(test.report_path));
    WrapProgram(board, test.run);
    RunResult run = RunBoard(board, {.standard_error_on_terminal = test.error_on_terminal});
    EXPECT_EQ(run.status, *test.report_path == '\0' ? 101 : 3);
    EXPECT_EQ(run.standard_output, test.output);
    EXPECT_EQ(run.standard_error, test.error);
    // The screen ends with what came after the report; the file holds the line alone.
    EXPECT_TRUE(run.screen.ends_with(test.screen)) << testing::PrintToString(run.screen);
    if (!test.error_on_terminal) {
      EXPECT_EQ(run.screen.find("fatal error"), std::string::npos);
    } else {
      EXPECT_EQ(run.screen.find("fatal error"), run.screen.rfind("fatal error")) << "shown twice";
    }
    if (!test.file.empty()) {
      EXPECT_EQ(board.ReadWorkFile("out.txt"), test.file);
    }
  }
}

}  // namespace
