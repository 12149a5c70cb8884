/*
 * Runs shell commands through popen for the tests, capturing their output and exit status, with
 * helpers to quote an argument and probe for an executable.
 */
#include "support/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

std::pair<int, std::string> Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  char buffer[4096];
  // Drained to end of file before pclose, so the command cannot block on a full pipe or get
  // SIGPIPE.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // `exit 3` gives 3; a shell killed by a signal gives -1, as a failed popen does.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool Installed(const char* program) { return access(program, X_OK) == 0; }
