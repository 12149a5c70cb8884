// The carriage returns and the bytes of one mark in a stretch of text, as bit
// masks: one bit per byte, so that line ends and marks are found with a few
// word operations instead of a search per line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/vector_width.h"

inline constexpr std::size_t kLineIndexSpan = 64 * 1024;  // bytes indexed at most

struct LineIndex {
  const char* data = nullptr;  // the text whose bytes data[from, to) are indexed
  std::uint32_t fill = 0;      // the buffer fill they came from
  char mark = 0;               // the byte whose places `marks` holds
  std::size_t from = 0;
  std::size_t to = 0;  // from plus a whole number of 64-byte words; at most end
  // Bit k of word j stands for the byte data[from + 64 * j + k]. The word after
  // the last is all ones, so that a search stops at `to` at the latest.
  std::uint64_t returns[kLineIndexSpan / 64 + 1];
  std::uint64_t marks[kLineIndexSpan / 64 + 1];
};

/// Indexes the whole 64-byte words of data[from, end), at most kLineIndexSpan bytes:
/// the carriage returns, and the bytes equal to `mark`. True when a byte 26, the
/// end-of-text mark, stands among the indexed bytes.
bool BuildLineIndex(LineIndex& index, const char* data, std::uint32_t fill, std::size_t from,
                    std::size_t end, char mark);

/// BuildLineIndex with blocks of the given width, which the processor must offer.
bool BuildLineIndexWith(VectorWidth width, LineIndex& index, const char* data, std::uint32_t fill,
                        std::size_t from, std::size_t end, char mark);

/// The first place at or after `at` whose bit is set in `bits` (returns or marks
/// of `index`); `to` or beyond when there is none. `at` must lie in [from, to].
inline std::size_t NextIndexed(const LineIndex& index, const std::uint64_t* bits, std::size_t at) {
  const std::size_t offset = at - index.from;
  std::size_t word = offset / 64;
  std::uint64_t seen = bits[word] & (~std::uint64_t{0} << (offset % 64));
  while (seen == 0) seen = bits[++word];
  return index.from + word * 64 + static_cast<unsigned>(__builtin_ctzll(seen));
}

/// A walk over the set bits of one of the masks of an index, lowest first: the
/// line ends of a record, one after another, cost a bit operation each.
struct IndexWalk {
  const std::uint64_t* bits;
  std::size_t from;    // the index's first place
  std::size_t word;    // the word being walked
  std::uint64_t left;  // its bits not yet taken
};

/// A walk over `bits` of `index` from the place `at`, which must lie in [from, to].
inline IndexWalk WalkIndex(const LineIndex& index, const std::uint64_t* bits, std::size_t at) {
  const std::size_t offset = at - index.from;
  return {bits, index.from, offset / 64, bits[offset / 64] & (~std::uint64_t{0} << (offset % 64))};
}

/// The next place of the walk; `to` or beyond when none is left, and then the
/// walk must not be taken further.
inline std::size_t TakeNext(IndexWalk& walk) {
  while (walk.left == 0) walk.left = walk.bits[++walk.word];
  const std::size_t place =
      walk.from + walk.word * 64 + static_cast<unsigned>(__builtin_ctzll(walk.left));
  walk.left &= walk.left - 1;
  return place;
}
