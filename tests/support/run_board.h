// Running the built program on a Board, the way a board's caller would see it.
//
// RunBoard starts the board's copy of the program in the board's work directory with
// a real pseudo-terminal (80 x 25) as its controlling terminal and standard input, and
// with standard output and standard error each on a pipe of their own. The terminal
// passes bytes unchanged (no echo, no output translation), so `screen` holds exactly
// the bytes the program sent to its console, `standard_output` exactly what went to
// standard output. It waits for the program to end and for all three to be drained.
// With `.standard_error_on_terminal = true`, standard error is the terminal as well,
// as for a sysop who runs the program by hand; `screen` then holds both.
//
//   RunResult run = RunBoard(board, {.arguments = {"OTHER.CFG"}});
//   EXPECT_EQ(run.status, 0);
//   EXPECT_EQ(run.screen, "");
//
// The program starts with every signal at its default action and none blocked.
//
// Runs as an unprivileged user (`.uid = kNobody`) open the board's directories to
// everybody first (the work directory writable unless `.writable_work_dir = false`);
// files the test wrote stay owned by root, so a file made read-only with chmod is
// really read-only for the program.
//
// `while_running` is called once the program has started, while the harness keeps
// draining its output (the program may have ended already); it can wait for screen
// text, press Ctrl-Break or feed a FIFO:
//
//   options.while_running = [](RunningProgram& program) {
//     ASSERT_TRUE(program.WaitForScreen("Processing"));
//     program.SendBreak();
//   };
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/board.h"

/// The unprivileged user a run can be started as.
inline constexpr int kNobody = 65534;

/// The program while it runs, as seen from the test.
struct RunningProgram {
  pid_t pid = -1;
  int terminal = -1;  // the pseudo-terminal's master side

  /// What the terminal has received so far.
  std::string Screen();

  /// Waits until the screen holds `text`; false when it did not within `timeout`.
  bool WaitForScreen(std::string_view text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

  /// Sends the program SIGINT (Ctrl-Break); it is pending when this returns.
  void SendBreak();

  /// Sends the program `number`; it is pending when this returns.
  void SendSignal(int number);

  /// Types Ctrl-C on the terminal, whose line discipline sends SIGINT a moment later.
  void TypeControlC();

  /// True once the program has ended (its status is then kept for RunBoard).
  bool Ended();

  /// Waits until the program sleeps in a call that blocks (a FIFO's open, a read
  /// of a pipe); false when it did not within `timeout` or ended first.
  bool WaitUntilAsleep(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  /// Waits until signal `number` is no longer pending: delivered or discarded.
  bool WaitUntilNotPending(int number,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

  /// True when the program ignores signal `number`.
  bool Ignores(int number);

  // Filled by the harness.
  std::mutex mutex;
  std::condition_variable changed;
  std::string screen;
  bool drained = false;  // the terminal and both pipes have reached their end
  bool reaped = false;
  int wait_status = 0;
};

// Every field has a default, so designated initializers may name any few of them:
// RunBoard(board, {.arguments = {"OTHER.CFG"}, .uid = kNobody}).
struct RunOptions {
  std::vector<std::string> arguments = {};    // argv[1], argv[2], ...
  int uid = -1;                               // run as this user and group (e.g. kNobody)
  bool writable_work_dir = true;              // with `uid`: may the user create files in work/
  std::vector<std::string> environment = {};  // extra NAME=VALUE entries
  bool standard_error_on_terminal = false;    // standard error goes to the screen too
  std::function<void(RunningProgram&)> while_running = nullptr;
  std::chrono::seconds timeout = std::chrono::seconds(60);  // then the program is killed
  std::vector<int> closed_descriptors = {};  // closed in the program before it starts
  long file_size_limit = -1;                 // a limit on the size of files it writes, in bytes
};

struct RunResult {
  int status = -1;  // the exit status, or -1 when the program did not exit by itself
  int signal = 0;   // the signal that ended it, if one did
  bool timed_out = false;
  std::string screen;           // the bytes the terminal got
  std::string standard_output;  // the bytes standard output got
  std::string standard_error;
};

/// Runs the board's program in its work directory and waits for its end.
RunResult RunBoard(const Board& board, const RunOptions& options);

/// Runs the board's program from a shell, for standard streams other than the
/// terminal and the pipes: `script` gets the program as $0; `options.arguments`
/// are replaced.
RunResult RunFromShell(Board& board, const std::string& script, RunOptions options = {});
