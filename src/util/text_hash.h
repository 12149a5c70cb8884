// A 64-bit hash of bytes, for telling texts apart where keeping them whole would
// cost too much: the key of a caller record, the bytes of a log already read.
// Not for anything an adversary chooses to collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

/// The running state of a hash; every text fed changes it.
struct TextHash {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
};

/// Mixes one 64-bit word into the state.
inline void MixWord(TextHash& hash, std::uint64_t word) {
  std::uint64_t x = (hash.state ^ word) * 0xBF58476D1CE4E5B9u;
  x ^= x >> 31;
  hash.state = x * 0x94D049BB133111EBu;
}

/// Feeds `bytes` and their length, eight bytes at a time, so that two texts fed
/// one after the other cannot be told from one text only by where they split.
inline void FeedText(TextHash& hash, std::string_view bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    MixWord(hash, word);
    at += 8;
    left -= 8;
  }
  std::uint64_t last = 0;
  if (left > 0) std::memcpy(&last, at, left);
  MixWord(hash, last);
  MixWord(hash, bytes.size());
}

/// The hash of what was fed, as a signed number (a column of the history holds it).
inline std::int64_t HashValue(const TextHash& hash) {
  std::uint64_t x = hash.state;
  x ^= x >> 33;
  return static_cast<std::int64_t>(x);
}
