// Hostile set-ups of the standard streams and the outputs: standard output named
// twice, standard output or error that is one of the run's own files, a caller
// log that is our own output or a closed or terminal standard input, eight-bit
// controls on standard error, and a directory that cannot be flushed after the
// rename. Each run goes through a shell, so that the streams are what a sysop's
// redirections make them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"
#include "support/shell.h"

namespace {

// An error log with a line of an earlier run.
const std::string kOldErrorLog = std::string(kColoursMissing) + std::string(kPastStamp) + "\r\n";

// A run that should have ended at once ends by this deadline instead of hanging.
constexpr std::chrono::seconds kDeadline(15);

/// A board with every file in place, yesterday's report, and beside the logs a
/// settings file whose report goes to standard output.
void SetUpBoard(const Board& board) {
  SetUpWholeBoard(board);
  board.WriteWorkFile("SCREEN.CFG", WholeBoardSettings("0", ""));
}

/// A shell line that runs the program with `arguments`, its standard streams as
/// `redirections` make them, and keeps its exit status in the work file "status".
std::string ShellLine(const std::string& arguments, const std::string& redirections) {
  return "{ \"$0\" " + arguments + "; echo $? > status; } " + redirections;
}

struct RefusedCase {
  const char* name;
  std::string script;  // the program is $0
  const char* file;    // a work file that must be left as it was
  std::string_view reason;
};

// Standard output is one output at most, however it is named: "-", /dev/stdout,
// /proc/self/fd/1, standard error sent to the same file, or the report of an
// empty report line. A second one ends the run with 5 before anything is
// written: no output made, the old report kept, out.txt holding no output.
TEST(StandardOutputTest, ServesOneOutputWhateverNamesIt) {
  const RefusedCase cases[] = {
      {"- and /dev/stdout into a file", ShellLine("--json=- --html=/dev/stdout", "> out.txt"), "",
       ""},
      {"- and /dev/stdout into a pipe", ShellLine("--json=- --html=/dev/stdout", "| cat > out.txt"),
       "", ""},
      {"/dev/stderr sent where standard output goes",
       ShellLine("--json=/dev/stderr --html=-", "> out.txt 2>&1"), "", ""},
      {"/proc/self/fd/1", ShellLine("--ansi=/proc/self/fd/1 --json=-", "> out.txt"), "", ""},
      {"the file standard output was sent to", ShellLine("--json=- --html=out.txt", "> out.txt"),
       "", ""},
      {"the report of an empty report line",
       ShellLine("--json=/dev/stdout SCREEN.CFG", "> out.txt"), "", ""},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    SetUpBoard(board);
    const RunResult run = RunFromShell(board, c.script);
    EXPECT_EQ(board.ReadWorkFile("status"), "5\n");
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    const std::string out = board.ReadWorkFile("out.txt");
    EXPECT_EQ(out.find('{'), std::string::npos) << out;
    EXPECT_EQ(out.find("<!DOCTYPE"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1B["), std::string::npos) << out;
    EXPECT_NE((out + run.standard_error).find("standard output already takes another output"),
              std::string::npos)
        << out << run.standard_error;
  }
}

// One output on standard output, and the others elsewhere, as before.
TEST(StandardOutputTest, OneOutputThereAndOthersInFilesAreWritten) {
  Board board;
  SetUpBoard(board);
  RunFromShell(board, ShellLine("--json=- --html=page.html --ansi=/dev/null", "> out.txt"));
  EXPECT_EQ(board.ReadWorkFile("status"), "0\n");
  EXPECT_EQ(board.ReadWorkFile("out.txt").front(), '{');
  EXPECT_TRUE(board.WorkFileExists("page.html"));
  EXPECT_NE(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
}

// Standard output or standard error that is one of the run's own files (the
// caller log, the error log) ends the run with 5 before anything is written
// there; one that is the report file gets no fatal line into the old report.
TEST(StandardStreamsTest, NoneIsOneOfTheRunsOwnFiles) {
  const RefusedCase cases[] = {
      {"standard output the caller log", ShellLine("--json=-", ">> CALLERS.LOG"), "CALLERS.LOG",
       "standard output is a file this run uses"},
      {"standard output the caller log, no output asked for", ShellLine("", ">> CALLERS.LOG"),
       "CALLERS.LOG", "standard output is a file this run uses"},
      {"standard output the caller log, an output by its name",
       ShellLine("--json=/dev/stdout", ">> CALLERS.LOG"), "CALLERS.LOG",
       "standard output is a file this run uses"},
      {"standard output the error log", ShellLine("--json=-", ">> callbar.err"), "callbar.err",
       "standard output is a file this run uses"},
      {"standard error the caller log", ShellLine("--json=-", "2>> CALLERS.LOG"), "CALLERS.LOG",
       "standard error is a file this run uses"},
      {"standard error the settings file", ShellLine("SCREEN.CFG", "2>> SCREEN.CFG"), "SCREEN.CFG",
       "standard error is a file this run uses"},
      {"standard output the report file", ShellLine("--json=/dev/stdout", ">> CALLBAR.RPT"),
       "CALLBAR.RPT", "standard output already takes another output"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    SetUpBoard(board);
    board.WriteWorkFile("callbar.err", kOldErrorLog);
    const std::string before = board.ReadWorkFile(c.file);
    const RunResult run = RunFromShell(board, c.script);
    EXPECT_EQ(board.ReadWorkFile("status"), "5\n");
    EXPECT_EQ(board.ReadWorkFile(c.file), before) << "written into " << c.file;
    EXPECT_EQ(board.ReadWorkFile("callbar.err"), kOldErrorLog);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    EXPECT_NE((run.standard_output + run.standard_error).find(c.reason), std::string::npos)
        << run.standard_output << run.standard_error;
  }
}

// A caller log that is our own standard output or error is one of the run's
// files: refused at once, not read while the run holds its write end.
TEST(StandardStreamsTest, ALogThatIsOurOwnOutputIsRefusedAtOnce) {
  const std::string scripts[] = {
      ShellLine("--log=/dev/stdout", "| cat > out.txt"),
      ShellLine("--log=/proc/self/fd/2 2>&1", "| cat > out.txt"),
  };
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    Board board;
    SetUpBoard(board);
    const RunResult run = RunFromShell(board, script, {.timeout = kDeadline});
    ASSERT_FALSE(run.timed_out) << "the run reads its own output";
    EXPECT_EQ(board.ReadWorkFile("status"), "5\n");
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  }
}

// Standard input closed is no log of no calls: it is a named log that cannot be
// opened, the old report kept, the reason on standard error and its status (a
// read fault).
TEST(StandardInputTest, ClosedIsACallerLogNotFound) {
  const struct {
    const char* script;
    const char* detail;
  } cases[] = {
      {"\"$0\" --log=- <&-", "(standard input: Bad file descriptor)"},
      {"\"$0\" --log=/dev/stdin <&-", "(/dev/stdin: Bad file descriptor)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Board board;
    SetUpBoard(board);
    const RunResult run = RunFromShell(board, c.script);
    EXPECT_EQ(run.status, 100);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kCallerLogMissing));
    EXPECT_NE(run.standard_error.find(c.detail), std::string::npos) << run.standard_error;
  }
}

// The run reads no keyboard: a log that is a terminal, however it is named, is
// refused with a word on how to give the log, nothing read or written.
TEST(StandardInputTest, ATerminalIsRefusedForTheLog) {
  const struct {
    const char* argument;
    const char* shown;
  } cases[] = {
      {"--log=-", "callbar: option '--log=-': standard input is a terminal; pipe a caller log in"},
      {"--log=/dev/stdin", "callbar: option '--log=/dev/stdin': /dev/stdin is a terminal; pipe"},
      {"--log=/dev/tty", "callbar: option '--log=/dev/tty': /dev/tty is a terminal; pipe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    Board board;
    SetUpBoard(board);
    const RunResult run = RunBoard(board, {.arguments = {c.argument}, .timeout = kDeadline});
    ASSERT_FALSE(run.timed_out) << "the run waits for the keyboard";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.standard_error.starts_with(c.shown)) << run.standard_error;
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  }
}

// Bytes 0x80 to 0x9F act on a terminal of eight-bit controls (0x9B is CSI, 0x85
// NEL), as single bytes or in UTF-8: wherever a text of the settings or a path
// is shown on standard error they are "?", in every locale and at a terminal.
TEST(StandardErrorTest, ShowsNoEightBitControl) {
  const std::string node_line =
      "\x9B"
      "2J\x85\xC2\x9B";
  const std::string shown =
      "node line '?2J?"
      "?' is not a node number";
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    for (bool terminal : {false, true}) {
      SCOPED_TRACE(std::string(locale) + (terminal ? " at a terminal" : ""));
      Board board;
      SetUpBoard(board);
      board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings(node_line));
      const RunResult run = RunBoard(board, {.arguments = {"--log=missing\x9B"
                                                           "1m.log"},
                                             .environment = {std::string("LC_ALL=") + locale},
                                             .standard_error_on_terminal = terminal});
      EXPECT_EQ(run.status, 2);  // the log named is missing
      const std::string& error = terminal ? run.screen : run.standard_error;
      EXPECT_NE(error.find(shown), std::string::npos) << error;
      EXPECT_NE(error.find("missing?1m.log: No such file or directory)"), std::string::npos)
          << error;
      if (!terminal) {
        for (const char byte : error) {
          const auto value = static_cast<unsigned char>(byte);
          EXPECT_FALSE(value >= 0x80 && value <= 0x9F) << "byte " << int{value};
        }
      }
    }
  }
}

// The new file is renamed into place, then its directory flushed; a flush that
// fails is the write fault it is, for the report and an output alike, and the
// message says the new file is in place.
TEST(ReplacedFileTest, ADirectoryNotFlushedAfterTheRenameIsAWriteFault) {
  if (!Installed("/usr/bin/strace")) GTEST_SKIP() << "needs strace";
  const struct {
    const char* name;
    int fsync;  // the one that fails: the report's file, its directory, then the output's
    const char* file;
  } cases[] = {
      {"the report", 2, "CALLBAR.RPT"},
      {"an output", 4, "out.json"},
  };
  Board normal;
  SetUpBoard(normal);
  RunFromShell(normal, "exec \"$0\" --json=out.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    SetUpBoard(board);
    const RunResult run =
        RunFromShell(board,
                     "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; "
                     "exec strace -f -qq -o /dev/null -e inject=fsync:error=EIO:when=" +
                         std::to_string(c.fsync) + " \"$0\" --json=out.json");
    EXPECT_EQ(run.status, 101);
    EXPECT_EQ(run.standard_output, "callbar: fatal error 101 (write fault) writing " +
                                       std::string(c.file) +
                                       ": Input/output error; the new file is in place, but its "
                                       "directory was not flushed\r\n");
    EXPECT_EQ(board.ReadWorkFile(c.file), normal.ReadWorkFile(c.file)) << "the new file";
  }
}

}  // namespace
