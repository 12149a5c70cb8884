// Standard error, written in one piece and never a cause of failure.
#include "platform/standard_streams.h"

#include <unistd.h>

#include "platform/host_calls.h"

void WriteStandardError(std::string_view bytes) {
  // A failed write is let go: standard error is a courtesy to the sysop.
  (void)WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}

std::size_t ShowSafely(std::string_view bytes, char* shown, std::size_t size) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < bytes.size() && used < size; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    const bool c1 = byte == 0xC2 && i + 1 < bytes.size() &&
                    static_cast<unsigned char>(bytes[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
    if (c1) ++i;  // both bytes of the C1 control become the one "?"
    shown[used++] = byte < 0x20 || byte == 0x7F || c1 ? '?' : bytes[i];
  }
  return used;
}

void WriteShown(std::string_view text) {
  // A C1 control is never cut in two: a piece ends before a lead byte 0xC2.
  char shown[256];
  while (!text.empty()) {
    std::size_t count = text.size() < sizeof shown ? text.size() : sizeof shown;
    if (count < text.size() && static_cast<unsigned char>(text[count - 1]) == 0xC2) --count;
    WriteStandardError(
        std::string_view(shown, ShowSafely(std::string_view(text.data(), count), shown, count)));
    text.remove_prefix(count);
  }
}
