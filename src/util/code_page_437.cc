// UTF-8 text turned into code page 437.
#include "util/code_page_437.h"

namespace {

constexpr char kUnknown = '?';

/// The byte 128 to 255 whose character is `point`; kUnknown when there is none.
char UpperHalfByte(char32_t point) {
  for (int byte = 128; byte < 256; ++byte) {
    if (kCp437Characters[byte] == point) return static_cast<char>(byte);
  }
  return kUnknown;
}

/// The range the continuation byte at `place` (1 to 3) of a sequence led by `lead`
/// must lie in; the second byte's range keeps out overlong forms, the surrogates
/// and code points above 0x10FFFF.
void ContinuationRange(unsigned char lead, int place, unsigned char& low, unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  if (place != 1) return;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
}

/// The number of bytes of a sequence that `lead` begins; 0 when it begins none.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // a continuation byte, C0, C1 or F5 to FF: ill-formed by itself
}

}  // namespace

std::size_t WellFormedUtf8Length(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  const int length = SequenceLength(lead);
  if (length == 0 || text.size() < static_cast<std::size_t>(length)) return 0;
  for (int place = 1; place < length; ++place) {
    unsigned char low;
    unsigned char high;
    ContinuationRange(lead, place, low, high);
    const unsigned char byte = static_cast<unsigned char>(text[place]);
    if (byte < low || byte > high) return 0;
  }
  return static_cast<std::size_t>(length);
}

ShortText Cp437FromUtf8(std::string_view utf8) {
  ShortText text;
  std::size_t at = 0;
  while (at < utf8.size() && text.length < kShortTextCapacity) {
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    const int length = SequenceLength(lead);
    if (length == 1) {
      text.chars[text.length++] = static_cast<char>(lead);
      ++at;
      continue;
    }
    // The lead byte and the continuation bytes that fit make one sequence; when it
    // breaks off early, those bytes together are one ill-formed subpart.
    char32_t point = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    int taken = 1;
    while (length > 0 && taken < length && at + taken < utf8.size()) {
      const unsigned char next = static_cast<unsigned char>(utf8[at + taken]);
      unsigned char low, high;
      ContinuationRange(lead, taken, low, high);
      if (next < low || next > high) break;
      point = (point << 6) | (next & 0x3F);
      ++taken;
    }
    text.chars[text.length++] = taken == length ? UpperHalfByte(point) : kUnknown;
    at += static_cast<std::size_t>(taken);
  }
  return text;
}
