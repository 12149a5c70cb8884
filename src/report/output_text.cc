/*
 * Grows one heap buffer by appending, with numbers turned into digits first and sent the same way.
 * ReleaseOutput must end its use, since the struct frees nothing by itself.
 */
#include "report/output_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"

// `piece` must not point into `out` itself, because growing may move the buffer.
void AddBytes(OutputText& out, std::string_view piece) {
  if (piece.empty()) return;
  if (piece.size() > out.capacity - out.length) {
    // Doubles from 8192: 20000 bytes added to an empty text reserve 32768.
    std::size_t capacity = out.capacity == 0 ? 8192 : out.capacity;
    while (capacity - out.length < piece.size()) {
      if (capacity > SIZE_MAX / 2) FailIo(ENOMEM, IoOperation::kWrite, "an output");
      capacity *= 2;
    }
    char* grown = static_cast<char*>(std::realloc(out.bytes, capacity));
    if (grown == nullptr) FailIo(ENOMEM, IoOperation::kWrite, "an output");
    out.bytes = grown;
    out.capacity = capacity;
  }
  std::memcpy(out.bytes + out.length, piece.data(), piece.size());
  out.length += piece.size();
}

void AddNumber(OutputText& out, std::int64_t value) {
  // The longest value takes 20 characters, sign included; digits are filled in from the back.
  char digits[24];
  std::size_t at = sizeof digits;
  // Worked on the magnitude as unsigned, so that the lowest value has one too.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = '-';
  AddBytes(out, std::string_view(digits + at, sizeof digits - at));
}

void ReleaseOutput(OutputText& out) {
  std::free(out.bytes);
  out = OutputText{};
}
