// Standard error, written in one piece and never a cause of failure.
#include "platform/standard_streams.h"

#include <unistd.h>

#include "platform/host_calls.h"
#include "util/code_page_437.h"

namespace {

bool output_barred = false;
bool error_barred = false;

}  // namespace

void BarStandardStreams(bool output, bool error) {
  output_barred = output_barred || output;
  error_barred = error_barred || error;
}

bool IsStandardStreamBarred(int descriptor) {
  return descriptor == STDOUT_FILENO ? output_barred : descriptor == STDERR_FILENO && error_barred;
}

void WriteStandardError(std::string_view bytes) {
  if (error_barred) return;
  // A failed write is let go: standard error is a courtesy to the sysop.
  (void)WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}

std::size_t ShowSafely(std::string_view bytes, char* shown, std::size_t size) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < bytes.size() && used < size;) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      shown[used++] = byte < 0x20 || byte == 0x7F ? '?' : bytes[i];
      ++i;
      continue;
    }
    const std::size_t length =
        WellFormedUtf8Length(std::string_view(bytes.data() + i, bytes.size() - i));
    const bool c1_in_utf8 =
        length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
    if (length == 0 || c1_in_utf8) {
      // A C1 control in UTF-8 (both bytes), or a byte of none: as a single byte
      // 0x80 to 0x9F a terminal of eight-bit controls acts on it.
      shown[used++] = c1_in_utf8 || byte <= 0x9F ? '?' : bytes[i];
      i += c1_in_utf8 ? 2 : 1;
      continue;
    }
    if (size - used < length) break;  // a character is never cut in two
    for (std::size_t k = 0; k < length; ++k) shown[used++] = bytes[i + k];
    i += length;
  }
  return used;
}

void WriteShown(std::string_view text) {
  char shown[256];
  while (!text.empty()) {
    // A character is never cut in two: a piece ends before the lead byte of
    // one that would not end in it.
    std::size_t count = text.size() < sizeof shown ? text.size() : sizeof shown;
    if (count < text.size()) {
      for (std::size_t back = 1; back <= 3 && back < count; ++back) {
        const unsigned char byte = static_cast<unsigned char>(text[count - back]);
        if (byte < 0x80) break;
        if (byte >= 0xC2 && WellFormedUtf8Length(std::string_view(
                                text.data() + count - back, text.size() - count + back)) > back) {
          count -= back;
          break;
        }
      }
    }
    const std::string_view piece(text.data(), count);
    WriteStandardError(std::string_view(shown, ShowSafely(piece, shown, count)));
    text.remove_prefix(count);
  }
}
