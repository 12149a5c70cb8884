/*
 * Classifies a call's connect word and reads its node number by plain scans over the detail line,
 * keeping no state between calls. For the connect, ConnectClassOf finds the first date mark and
 * hands what follows to ConnectClassAfterDate, which cuts one word behind the date piece and lets
 * ClassOfWord sort it. The node takes a separate path: NodeOfCall finds the node word and
 * NodeAtWord reads the digits behind it.
 */
#include "calllog/call_origin.h"

#include <cstddef>

#include "calllog/record_rules.h"
#include "util/number_parsing.h"

namespace {

/// The word "Node" itself, which stands where a log names no connect.
constexpr std::string_view kNodeName(kNodeWord.data(), kNodeWord.size() - 1);
constexpr std::string_view kLocalName = kSpeedTokens[kLocal];

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// True when `word` is `name` in any letter case; `name` is in capitals.
bool IsNameInAnyCase(std::string_view word, std::string_view name) {
  if (word.size() != name.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (UpperLetter(word[i]) != name[i]) return false;
  }
  return true;
}

ConnectClass ClassOfWord(std::string_view word) {
  ConnectClass result;
  // The comparison is exact in case, so "NODE" goes on and becomes a name.
  if (word.empty() || word == kNodeName) return result;
  bool digits = true;
  bool letters = true;
  for (const char c : word) {
    digits = digits && IsDecimalDigit(c);
    letters = letters && IsLetter(c);
  }
  if (digits) {
    // Stops before the last character, so "0300" becomes "300" and "000" becomes "0", not an empty
    // text.
    std::size_t zeros = 0;
    while (zeros + 1 < word.size() && word[zeros] == '0') ++zeros;
    word = CharsFrom(word, zeros);
  }
  // Tested after the zeros are cut, so a long zero-padded rate can still fit. It also bounds the
  // copy into the text below.
  if ((!digits && !letters) || word.size() > kConnectWordCapacity) {
    result.kind = ConnectKind::kOther;
    return result;
  }
  if (letters && IsNameInAnyCase(word, kLocalName)) {
    result.kind = ConnectKind::kLocal;
    word = kLocalName;
  } else {
    result.kind = digits ? ConnectKind::kRate : ConnectKind::kName;
  }
  result.text.length = static_cast<std::uint8_t>(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) result.text.chars[i] = UpperLetter(word[i]);
  return result;
}

}  // namespace

ConnectClass ConnectClassAfterDate(std::string_view after_on) {
  // When the line ends within the date piece, neither loop runs, start equals end and the class is
  // unknown.
  std::size_t start = kDatePieceSize;
  while (start < after_on.size() && IsConnectBlank(after_on[start])) ++start;
  std::size_t end = start;
  while (end < after_on.size() && !IsConnectBlank(after_on[end])) ++end;
  if (start >= end) return ConnectClass{};
  return ClassOfWord(FirstChars(CharsFrom(after_on, start), end - start));
}

ConnectClass ConnectClassOf(std::string_view detail) {
  const std::size_t on = detail.find(kDateMark);
  if (on == std::string_view::npos) return ConnectClass{};
  return ConnectClassAfterDate(CharsFrom(detail, on + kDateMark.size()));
}

std::int32_t NodeOfCall(std::string_view detail) {
  return NodeAtWord(detail, detail.find(kNodeWord));
}

std::int32_t NodeAtWord(std::string_view detail, std::size_t at) {
  if (at == std::string_view::npos) return kUnknownNode;
  std::size_t i = at + kNodeWord.size();
  if (i >= detail.size() || !IsDecimalDigit(detail[i])) return kUnknownNode;
  while (i + 1 < detail.size() && detail[i] == '0' && IsDecimalDigit(detail[i + 1])) ++i;
  std::int32_t node = 0;
  for (int digits = 0; i < detail.size() && IsDecimalDigit(detail[i]); ++i, ++digits) {
    // A tenth digit gives up before the multiplication, so the value stays at most 999999999 and
    // cannot overflow. Leading zeros were skipped above and do not count.
    if (digits == 9) return kUnknownNode;
    node = node * 10 + (detail[i] - '0');
  }
  return node;
}
