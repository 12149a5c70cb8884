// The index of a fill of the caller log's read buffer, made in one look at its
// bytes: its line ends, the places of the pair of bytes that the header search
// looks for, and whether a byte 26 stands in it.
#pragma once

#include <cstddef>
#include <cstdint>

/// Two bytes looked for together: `front` standing `span` places in front of
/// `back` (1: right in front of it).
struct BytePair {
  char front;
  char back;
  std::size_t span;
};

/// Where `line_end` stands in text[0, length), and where the bytes of `pair`
/// stand (the bit of its back byte set), as words of bits: (length + 63) / 64
/// words each, the bits past `length` clear. True when a byte `stop` stands in
/// the text. The `pair.span` bytes in front of the text and the bytes up to the
/// next multiple of 64 past `length` must be readable.
bool IndexLinesAndPairs(const char* text, std::size_t length, char line_end, BytePair pair,
                        char stop, std::uint64_t* line_bits, std::uint64_t* pair_bits);
