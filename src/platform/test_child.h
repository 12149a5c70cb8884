// Test support: runs a piece of code in a forked child, so that a fatal path
// that ends the process can be watched from outside.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

/// The unprivileged user a child becomes when file permissions must count.
inline constexpr uid_t kNobody = 65534;

/// How a child ended and what it wrote to standard output.
struct ChildResult {
  int status = -1;  // the exit status; -1 when the child did not exit normally
  std::string output;
};

/// Empties the test runner's output buffers before a fork, so that a child which
/// ends through exit() does not write the runner's pending lines a second time.
inline void FlushBeforeFork() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

/// Runs `body` in a child (as uid 65534 when `unprivileged`); a body that returns exits with 0.
inline ChildResult RunInChild(const std::function<void()>& body, bool unprivileged = false) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  FlushBeforeFork();
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[1]);
    if (unprivileged &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(254);
    }
    body();
    _exit(0);
  }
  close(pipe_ends[1]);
  ChildResult result;
  char chunk[512];
  for (;;) {
    const ssize_t count = read(pipe_ends[0], chunk, sizeof(chunk));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    result.output.append(chunk, static_cast<std::size_t>(count));
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}
