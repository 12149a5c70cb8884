// The plain index of a byte and of a pair of bytes: each byte is sought in turn
// with the C library's memchr, which is vectorised on every processor, and the
// bits of its places set.
#include "util/byte_masks.h"

#include <cstring>

namespace {

/// Sets the bit of every place of text[0, length) where `byte` stands, and of
/// those where `front` stands right in front of it when `kPair`.
template <bool kPair>
void SetBitsOf(const char* text, std::size_t length, char byte, char front, std::uint64_t* bits) {
  std::memset(bits, 0, (length + 63) / 64 * sizeof *bits);
  for (const char* at = text;
       (at = static_cast<const char*>(
            std::memchr(at, byte, static_cast<std::size_t>(text + length - at)))) != nullptr;
       ++at) {
    const std::size_t place = static_cast<std::size_t>(at - text);
    // The byte in front of the text can be read.
    if (!kPair || at[-1] == front) bits[place / 64] |= std::uint64_t{1} << (place % 64);
  }
}

}  // namespace

bool IndexBytePlaces(const char* text, std::size_t length, char single, char stop,
                     std::uint64_t* single_bits) {
  SetBitsOf<false>(text, length, single, 0, single_bits);
  return std::memchr(text, stop, length) != nullptr;
}

void IndexPairPlaces(const char* text, std::size_t length, const char* pair,
                     std::uint64_t* pair_bits) {
  SetBitsOf<true>(text, length, pair[1], pair[0], pair_bits);
}
