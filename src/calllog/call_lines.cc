#include "calllog/call_lines.h"

#include <bit>
#include <cstring>

#include "util/conversions.h"

std::int32_t CallerNumberOf(std::string_view header) {
  header = StripBlanks(header);
  const std::size_t digits = header.size() - 9;
  if (header.size() >= 10 && digits <= 8 && header[8] == ' ') {
    // The common form, a space and one to eight digits, is read as one word, its
    // first byte lowest: the digits are moved to its top, '0's put in front of
    // them, and all eight are checked and added up at once. The eight bytes can
    // be read: a line lies in a buffer with bytes behind it, a kept header in a text.
    std::uint64_t word;
    std::memcpy(&word, header.data() + 9, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    constexpr std::uint64_t kZeros = 0x3030303030303030u;
    const unsigned unused = 8 * static_cast<unsigned>(8 - digits);  // bits behind the digits
    const std::uint64_t front = unused == 0 ? 0 : ~std::uint64_t{0} >> (64 - unused);
    word = (unused == 0 ? word : word << unused) | (kZeros & front);
    // Every byte '0' to '9': its high half is 3, and adding 6 keeps it 3.
    constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u;
    if ((word & kHighHalves) == kZeros && ((word + 0x0606060606060606u) & kHighHalves) == kZeros) {
      word = (word & 0x0F0F0F0F0F0F0F0Fu) * (10 * 256 + 1) >> 8;              // pairs of digits
      word = (word & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1) >> 16;          // fours
      word = (word & 0x0000FFFF0000FFFFu) * (10000 * 4294967296u + 1) >> 32;  // all eight
      return static_cast<std::int32_t>(word);
    }
  }
  return ParseInteger(CharsFrom(header, 8)).value;
}

std::int32_t CutCallHourByRule(std::string_view piece) {
  return ParseInteger(FirstChars(piece, 2)).value;
}

ShortText CutCallDate(std::string_view piece) {
  piece = FirstChars(piece, 8);
  const bool this_century = IsOfThisCentury(piece);
  const std::size_t head = piece.size() < 6 ? piece.size() : 6;
  ShortText date;
  StoreText(date, FirstChars(piece, head));
  JoinText(date, this_century ? "20" : "19");
  JoinText(date, CharsFrom(piece, head));
  return date;
}
