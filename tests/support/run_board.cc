/*
 * Runs a board's program on a pseudo-terminal, with standard output and normally standard error on
 * pipes, and gathers what it wrote and how it ended. RunBoard forks the child, starts a thread
 * that drains all three streams so that a full buffer does not stall the program, calls the test's
 * while_running, then polls for the end. The two threads share the screen under the program's
 * mutex, while `reaped` and `wait_status` are used without it, on the thread that called RunBoard.
 */
#include "support/run_board.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

// What the drain thread collects besides the screen.
struct Streams {
  std::string standard_output;
  std::string standard_error;
};

/// A terminal that hands bytes through unchanged: no echo, no line editing, no
/// output translation. Ctrl-C still raises SIGINT, and without flushing what the
/// program has already written.
termios TransparentTerminal() {
  termios terminal = {};
  terminal.c_iflag = 0;
  terminal.c_oflag = 0;
  terminal.c_cflag = CS8 | CREAD | CLOCAL;
  terminal.c_lflag = ISIG | NOFLSH;
  terminal.c_cc[VINTR] = 3;   // Ctrl-C
  terminal.c_cc[VQUIT] = 28;  // Ctrl-backslash
  terminal.c_cc[VMIN] = 1;
  terminal.c_cc[VTIME] = 0;
  cfsetispeed(&terminal, B38400);
  cfsetospeed(&terminal, B38400);
  return terminal;
}

// Variables that `extra` sets are left out of the inherited ones, so the child does not get two
// entries for one name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool replaced = false;
    for (const std::string& added : extra) {
      std::size_t equals = added.find('=');
      if (equals == std::string::npos) continue;
      // The "=" is part of the comparison, so that "TMP=/a" replaces TMP but not TMPDIR: "TMP="
      // differs from "TMPD".
      if (text.substr(0, equals + 1) == std::string_view(added).substr(0, equals + 1)) {
        replaced = true;
      }
    }
    if (!replaced) entries.emplace_back(text);
  }
  for (const std::string& added : extra) entries.push_back(added);
  return entries;
}

// The pointers lead into `texts`, which must outlive them and stay unchanged. The closing null is
// the end mark execve needs.
std::vector<char*> PointerList(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// Reads the terminal and both pipes until each has reached its end.
void DrainOutput(RunningProgram& program, int out_fd, int err_fd, Streams& streams) {
  pollfd fds[3] = {{program.terminal, POLLIN, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open_count = 3;
  char bytes[4096];
  while (open_count > 0) {
    // A timeout gives 0 with no events set, so the pass does nothing and the loop polls again.
    int ready = poll(fds, 3, 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (int i = 0; i < 3; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {  // end of a pipe; EIO on the terminal once the program has closed it
        // poll skips a negative descriptor, so a stream that has ended is neither polled nor
        // counted again.
        fds[i].fd = -1;
        --open_count;
        continue;
      }
      std::lock_guard<std::mutex> lock(program.mutex);
      if (i == 0) program.screen.append(bytes, static_cast<std::size_t>(n));
      if (i == 1) streams.standard_output.append(bytes, static_cast<std::size_t>(n));
      if (i == 2) streams.standard_error.append(bytes, static_cast<std::size_t>(n));
      program.changed.notify_all();
    }
  }
  std::lock_guard<std::mutex> lock(program.mutex);
  // Wakes those waiting for text that can no longer come.
  program.drained = true;
  program.changed.notify_all();
}

}  // namespace

std::string RunningProgram::Screen() {
  std::lock_guard<std::mutex> lock(mutex);
  return screen;
}

bool RunningProgram::WaitForScreen(std::string_view text, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  // The wait also ends when the output has been drained, so the text is looked for once more: a
  // program that ended without showing it gives false.
  return changed.wait_for(lock, timeout, [&] {
    return screen.find(text) != std::string::npos || drained;
  }) && screen.find(text) != std::string::npos;
}

void RunningProgram::SendBreak() { kill(pid, SIGINT); }

void RunningProgram::SendSignal(int number) { kill(pid, number); }

// Goes through the terminal, which turns byte 3 into SIGINT for its foreground process group;
// SendBreak signals the one process directly.
void RunningProgram::TypeControlC() {
  char control_c = 3;
  while (write(terminal, &control_c, 1) < 0 && errno == EINTR) {
  }
}

// waitpid hands out a child's status once, so it is stored here for RunBoard to read, and later
// calls answer from `reaped`.
bool RunningProgram::Ended() {
  if (reaped) return true;
  int status = 0;
  pid_t done = waitpid(pid, &status, WNOHANG);
  if (done == pid) {
    reaped = true;
    wait_status = status;
  }
  return reaped;
}

namespace {

/// The state letter of `pid` in /proc (R running, S asleep, Z ended...); 0 when gone.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The name in parentheses may hold any byte; the state follows its last ')'.
  const std::size_t name_end = stat.rfind(')');
  // In "42 (a) b) S 1" the last ')' is at 8, so the state is the 'S' at 10.
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? 0 : stat[name_end + 2];
}

/// The signal mask `field` ("SigPnd", "ShdPnd", "SigIgn") of `pid` in /proc.
std::uint64_t ProcessSignalMask(pid_t pid, std::string_view field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    }
  }
  return 0;
}

/// Polls `done` every 2 ms until it holds or `timeout` has passed.
template <typename Done>
bool PollUntil(std::chrono::milliseconds timeout, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Signal 1 is the lowest bit, so SIGTERM, 15, is 0x4000.
std::uint64_t SignalBit(int number) { return std::uint64_t{1} << (number - 1); }

}  // namespace

bool RunningProgram::WaitUntilAsleep(std::chrono::milliseconds timeout) {
  bool asleep = false;
  PollUntil(timeout, [&] {
    // An ended program stops the polling at once but leaves `asleep` false, so the caller need not
    // sit out the timeout.
    if (Ended()) return true;
    asleep = ProcessState(pid) == 'S';
    return asleep;
  });
  return asleep;
}

bool RunningProgram::WaitUntilNotPending(int number, std::chrono::milliseconds timeout) {
  return PollUntil(timeout, [&] {
    // A signal sent with kill is pending for the whole process (ShdPnd), one aimed at a thread in
    // SigPnd, so both are checked. An ended program counts as having nothing pending.
    return Ended() || ((ProcessSignalMask(pid, "SigPnd") | ProcessSignalMask(pid, "ShdPnd")) &
                       SignalBit(number)) == 0;
  });
}

bool RunningProgram::Ignores(int number) {
  return (ProcessSignalMask(pid, "SigIgn") & SignalBit(number)) != 0;
}

RunResult RunBoard(const Board& board, const RunOptions& options) {
  RunResult result;
  // A program that ends while the test still feeds it a pipe must not end the test.
  signal(SIGPIPE, SIG_IGN);
  if (options.uid >= 0) OpenBoardToEverybody(board, options.writable_work_dir);

  // The argument and environment lists are built before the fork, so that the child need not
  // allocate memory.
  std::vector<std::string> arguments = {board.binary};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(options.environment);
  std::vector<char*> argv = PointerList(arguments);
  std::vector<char*> envp = PointerList(environment);

  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the program; the copies dup2 makes in the
  // child lack the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot make pipes";
    return result;
  }
  termios terminal = TransparentTerminal();
  winsize window = {};
  window.ws_row = 25;
  window.ws_col = 80;

  RunningProgram program;
  pid_t pid = forkpty(&program.terminal, nullptr, &terminal, &window);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed: " << strerror(errno);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    return result;
  }
  if (pid == 0) {
    // The child: only calls that are safe between fork and exec.
    dup2(out_pipe[1], STDOUT_FILENO);
    if (!options.standard_error_on_terminal) dup2(err_pipe[1], STDERR_FILENO);
    // Ignored signals and the signal mask survive exec, so without this the program would inherit
    // the SIGPIPE setting made above.
    for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(board.work_dir.c_str()) != 0) _exit(126);
    if (options.uid >= 0) {
      gid_t gid = static_cast<gid_t>(options.uid);
      // The user is changed last: once setuid has given up root, the groups could no longer be
      // set.
      if (setgroups(1, &gid) != 0 || setgid(gid) != 0 ||
          setuid(static_cast<uid_t>(options.uid)) != 0) {
        _exit(126);
      }
    }
    if (options.file_size_limit >= 0) {
      const rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                            static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // Closed after the redirections, so that these cannot open them again. With 0 closed, the
    // program's first open gets descriptor 0.
    for (int descriptor : options.closed_descriptors) close(descriptor);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  program.pid = pid;
  fcntl(program.terminal, F_SETFD, FD_CLOEXEC);
  // The parent must give up its write ends, or the pipes would never reach their end and the join
  // below would wait for ever.
  close(out_pipe[1]);
  close(err_pipe[1]);

  Streams streams;
  std::thread drain(DrainOutput, std::ref(program), out_pipe[0], err_pipe[0], std::ref(streams));

  if (options.while_running) options.while_running(program);

  // The time limit starts only when while_running has returned, so the callback must bound its own
  // waits. A failed ASSERT inside it merely leaves the callback; the program is still waited for
  // here.
  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  while (!program.Ended()) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait may block; the result then carries SIGKILL as its
      // signal as well as timed_out.
      waitpid(pid, &program.wait_status, 0);
      program.reaped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Returns once all three streams have ended, so the output is complete and can be read below
  // without the lock.
  drain.join();
  close(program.terminal);
  close(out_pipe[0]);
  close(err_pipe[0]);

  if (WIFEXITED(program.wait_status)) result.status = WEXITSTATUS(program.wait_status);
  if (WIFSIGNALED(program.wait_status)) result.signal = WTERMSIG(program.wait_status);
  result.screen = program.screen;
  result.standard_output = streams.standard_output;
  result.standard_error = streams.standard_error;
  EXPECT_FALSE(result.timed_out) << "the program did not end within " << options.timeout.count()
                                 << " s";
  return result;
}

RunResult RunFromShell(Board& board, const std::string& script, RunOptions options) {
  const std::string program = board.binary;
  board.binary = "/bin/sh";
  // After -c and the script, the next argument becomes $0, so the script starts the program as
  // "$0". This replaces any arguments the caller set.
  options.arguments = {"-c", script, program};
  RunResult run = RunBoard(board, options);
  board.binary = program;
  return run;
}
