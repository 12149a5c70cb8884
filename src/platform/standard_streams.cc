// Standard error, written in one piece and never a cause of failure.
#include "platform/standard_streams.h"

#include <unistd.h>

#include "platform/host_calls.h"

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WriteStandardError(std::string_view bytes) {
  // A failed write is let go: standard error is a courtesy to the sysop.
  (void)WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}
