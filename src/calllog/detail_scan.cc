#include "calllog/detail_scan.h"

#include <cstdint>
#include <cstring>

#include "calllog/call_tally.h"
#include "util/short_text.h"

namespace {

/// The SpeedCount entries of the number tokens whose "00" begins at `pair`:
/// every number token ends in "00", and the characters in front tell which.
unsigned SpeedsEndingAt(const char* begin, const char* pair) {
  const std::size_t lead = static_cast<std::size_t>(pair - begin);
  unsigned found = 0;
  if (lead >= 1 && pair[-1] == '3') found |= 1u << k300;
  if (lead >= 2) {
    const char a = pair[-2], b = pair[-1];
    if (a == '1' && b == '2') found |= 1u << k1200;
    if (a == '2' && b == '4') found |= 1u << k2400;
    if (a == '4' && b == '8') found |= 1u << k4800;
    if (a == '9' && b == '6') found |= 1u << k9600;
    if (lead >= 3 && pair[-3] == '1') {
      if (a == '4' && b == '4') found |= 1u << k14400;
      if (a == '6' && b == '8') found |= 1u << k16800;
    }
  }
  return found;
}

}  // namespace

DetailMarks ScanDetailPlain(std::string_view detail) {
  DetailMarks marks;
  const char* s = detail.data();
  const std::size_t n = detail.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (s[i] == '0' && s[i + 1] == '0') marks.speeds |= SpeedsEndingAt(s, s + i);
    if (i + 3 < n && s[i] == ' ' && s[i + 3] == ' ') {
      if (marks.at == kNowhere && s[i + 1] == 'a' && s[i + 2] == 't') marks.at = i;
      if (marks.on == kNowhere && s[i + 1] == 'o' && s[i + 2] == 'n') marks.on = i;
    }
    if (i + 5 <= n && std::memcmp(s + i, "LOCAL", 5) == 0) marks.speeds |= 1u << kLocal;
  }
  return marks;
}

DetailMarks ScanDetail(std::string_view detail) {
  if (detail.size() > kShortTextCapacity) return ScanDetailPlain(detail);
  // The line is copied between line ends, with room in front of it and behind
  // it, so that the scan made for lines in the read buffer can look at it.
  constexpr std::size_t kFront = 3, kBehind = 72;
  char padded[kFront + kShortTextCapacity + kBehind] = {};
  std::memset(padded, 13, kFront);
  if (!detail.empty()) std::memcpy(padded + kFront, detail.data(), detail.size());
  padded[kFront + detail.size()] = 13;
  return ScanDetailInPlace(padded + kFront, detail.size());
}
