// Signals mid-run, from the sysop's Ctrl-Break to the system's hang-up: the run
// ends at once by the program's own exit, not the signal's default action, and
// the old report and the error log stay as they were, with no temporary file left.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/board_files.h"
#include "support/injector.h"
#include "support/run_board.h"

namespace {

// A signal test that fails ends by this deadline instead of hanging.
constexpr std::chrono::seconds kDeadline(10);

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
    int calls;                 // the calls made before the signal is sent
    bool asleep;               // the call blocks
  };
  for (const Input input :
       {Input{"fifo", "\topen\t", 1, true}, Input{"endless", "\tread\t", 2, false}}) {
    for (const SignalCase& signal : kSignals) {
      SCOPED_TRACE(std::string(input.name) + " " + SignalName(signal.number));
      Board board;
      SetUpWholeBoard(board);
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
        // Well inside the call: asleep in the FIFO's open, or back for another read
        // of the endless log.
        ASSERT_TRUE(WaitForTraceLines(trace, {input.waiting_call, "CALLERS.LOG"}, input.calls));
        if (input.asleep) {
          ASSERT_TRUE(program.WaitUntilAsleep()) << "never waited in the call";
        }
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
      SetUpWholeBoard(board);
      const std::string trace = board.root + "/trace";
      RunOptions options;
      options.environment =
          InjectorEnvironment({"CALLBAR_FAULT_TRACE=" + trace,
                               std::string("CALLBAR_FAULT_FILE=") + kTemporaryReportPrefix.data(),
                               std::string("CALLBAR_FAULT_KIND=") + held, "CALLBAR_FAULT_HOLD=1"});
      options.timeout = kDeadline;
      options.while_running = [&](RunningProgram& program) {
        ASSERT_TRUE(WaitForTraceLine(trace, {" HOLD"}));
        EXPECT_TRUE(HoldsTemporaryReport(board)) << "held before the temporary file was made";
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
  SetUpWholeBoard(board);
  WrapProgram(board, "trap '' HUP\nexec \"$program\"");
  const std::string trace = board.root + "/trace";
  RunOptions options;
  options.environment =
      InjectorEnvironment({"CALLBAR_FAULT_TRACE=" + trace,
                           std::string("CALLBAR_FAULT_FILE=") + kTemporaryReportPrefix.data(),
                           "CALLBAR_FAULT_KIND=fsync", "CALLBAR_FAULT_HOLD=1"});
  options.timeout = kDeadline;
  bool ignored = false;
  bool ran_on = false;
  options.while_running = [&](RunningProgram& program) {
    ASSERT_TRUE(WaitForTraceLine(trace, {" HOLD"}));
    program.SendSignal(SIGHUP);
    // An ignored signal is dropped as it is sent; a caught one waits until it is taken.
    ASSERT_TRUE(program.WaitUntilNotPending(SIGHUP));
    ignored = program.Ignores(SIGHUP);
    ran_on = !program.Ended();
    program.SendSignal(SIGTERM);
  };
  RunResult run = RunBoard(board, options);
  EXPECT_TRUE(ignored) << "the hang-up is no longer ignored";
  EXPECT_TRUE(ran_on) << "the hang-up ended the run";
  EXPECT_EQ(run.status, 143) << "a hang-up taken ends the run with 129";
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), kOldReport);
  EXPECT_FALSE(HoldsTemporaryReport(board));
}

// A signal that comes at the program's first file call (standard input is closed,
// so that it opens /dev/null first) ends the run as at any later moment, not by
// the signal's default action.
TEST(SignalTest, ASignalAtTheVeryStartEndsTheRunAsLaterOn) {
  for (const SignalCase& signal : {kSignals[0], kSignals[1]}) {
    SCOPED_TRACE(SignalName(signal.number));
    Board board;
    SetUpWholeBoard(board);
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

/// Opens the FIFO at `path` for writing once the program has opened it for reading.
int OpenFifoWhenRead(const std::string& path, RunningProgram& program) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && !program.Ended()) {
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENXIO) return -1;  // ENXIO: nobody reads it yet
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

TEST(SignalTest, CtrlBreakEndsTheRunWhileItWaitsForItsSettings) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings());
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", kTwoCallsLog);
  // The settings file is a FIFO: while the program waits for its text, the console
  // is set up and the break can be sent before anything is shown. The break ends
  // the run at once, so the program may be gone before the settings are written.
  const std::string fifo = board.WorkPath("BREAK.CFG");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  RunOptions options;
  options.arguments = {"BREAK.CFG"};
  options.while_running = [&](RunningProgram& program) {
    int fd = OpenFifoWhenRead(fifo, program);
    ASSERT_GE(fd, 0) << "the program never opened its settings file";
    EXPECT_EQ(program.Screen(), "");
    program.SendBreak();
    const std::string settings = WholeBoardSettings();
    const ssize_t written = write(fd, settings.data(), settings.size());
    EXPECT_TRUE(written == static_cast<ssize_t>(settings.size()) || (written < 0 && errno == EPIPE))
        << "write: " << written << ", errno " << errno;
    close(fd);
  };
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.screen.substr(run.screen.size() < 4 ? 0 : run.screen.size() - 4), "^C\r\n")
      << testing::PrintToString(run.screen);
  EXPECT_EQ(run.standard_output, "");
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
}

}  // namespace
