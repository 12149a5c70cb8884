// The index of a fill of the caller log's read buffer, made in one look at its
// bytes: its line ends, the places of the pair of bytes that the header search
// looks for, and whether a byte 26 stands in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "calllog/scan/vector_width.h"

/// Whether the reader of the caller log finds its line ends only when a line is
/// read (UseWideIndex's `lines_when_read`, with SetBitsOfLineEnds), not with the
/// pairs of each fill: in the plain build, where the pairs are sought with memchr
/// and the line ends cost a look at every word of the text, a log whose lines
/// mostly belong to no record (modem and event lines, activity lines) is then
/// mostly passed over unlooked at. The vector index finds the line ends in the
/// same look as the pairs, for next to nothing.
#if defined(CALLBAR_X86_VECTORS)
inline constexpr bool kLinesWhenRead = false;
#else
inline constexpr bool kLinesWhenRead = true;
#endif

/// Two bytes looked for together: `front` standing `span` places in front of
/// `back` (1: right in front of it).
struct BytePair {
  char front;
  char back;
  std::size_t span;
};

/// How many places of each byte of a pair the plain index found in the last fill
/// in which it looked for that byte, kept from fill to fill: it looks with memchr
/// for the byte found fewer times and compares the other at each place, so that a
/// log where '#' stands in most lines is searched for its 'C's.
struct PairCounts {
  std::size_t fronts = 0;
  std::size_t backs = 0;
};

/// The plain index of a byte's places (as the reader's SetBitsOfByte): each 64
/// places of text[0, length) as eight 64-bit words whose bytes are compared at
/// once, (length + 63) / 64 words of bits, those past `length` clear. No branch
/// for each place found, as a search for each has: the line ends of the plain
/// build, of a fill or of a stretch of it. The bytes up to the next multiple of 64
/// past `length` must be readable.
void SetBitsOfLineEnds(const char* text, std::size_t length, char line_end, std::uint64_t* bits);

/// Where `line_end` stands in text[0, length) (not looked for when `line_bits` is
/// null, which only kLinesWhenRead allows), and where the bytes of `pair` stand
/// (the bit of its back byte set), as words of bits: (length + 63) / 64 words
/// each, the bits past `length` clear. True when a byte `stop` stands in
/// the text. The `pair.span` bytes in front of the text and the bytes up to the
/// next multiple of 64 past `length` must be readable. `counts` is used by the
/// plain index only.
bool IndexLinesAndPairs(const char* text, std::size_t length, char line_end, BytePair pair,
                        char stop, std::uint64_t* line_bits, std::uint64_t* pair_bits,
                        PairCounts& counts);
