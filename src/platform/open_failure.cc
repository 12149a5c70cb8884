// The last file the run could not open for reading, and why.
#include "platform/open_failure.h"

#include <string.h>
#include <unistd.h>

#include "platform/path_text.h"

namespace {

// The absolute path, ": " and the host's text fit whole: a path is at most
// kPathCapacity bytes, the current directory as long again.
char failure[2 * kPathCapacity + 256];
std::size_t failure_length = 0;
int failure_error_number = 0;

void Join(std::string_view piece) {
  const std::size_t room = sizeof failure - failure_length;
  const std::size_t count = piece.size() < room ? piece.size() : room;
  if (count > 0) memcpy(failure + failure_length, piece.data(), count);
  failure_length += count;
}

}  // namespace

void NoteOpenFailure(std::string_view path, int error_number, bool is_path) {
  failure_length = 0;
  failure_error_number = error_number;
  if (is_path && (path.empty() || path.front() != '/')) {
    // A directory that cannot be named (removed while the run is in it) leaves
    // the path as it was given.
    char directory[kPathCapacity + 1];
    if (getcwd(directory, sizeof directory) != nullptr) {
      const std::string_view current(directory);
      Join(current);
      if (current.empty() || current.back() != '/') Join("/");
    }
  }
  Join(path);
  Join(": ");
  Join(strerror(error_number));
}

std::string_view LastOpenFailure() { return std::string_view(failure, failure_length); }

int LastOpenErrorNumber() { return failure_error_number; }
