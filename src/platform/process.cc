// Process services: where the running program lives, and the end of the run.
#include "platform/process.h"

#include <unistd.h>

#include <cstdlib>

void FindProgramDir(PathText& directory) {
  StorePath(directory, "/");
  char target[kPathCapacity + 1];
  const ssize_t length = readlink("/proc/self/exe", target, sizeof(target));
  // A failed or cut-off answer leaves the fallback; so does a path that is not absolute.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(target) || target[0] != '/') {
    return;
  }
  std::size_t end = static_cast<std::size_t>(length);
  while (target[end - 1] != '/') --end;  // keeps everything up to the last "/"
  StorePath(directory, std::string_view(target, end));
}

void EndRun(int status) { std::exit(status & 0xFF); }
