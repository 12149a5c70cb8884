// The caller-log pass worked out plainly, line by line from the line rule, as a
// yardstick for the pass the program makes; the marks and tokens are those of
// the record rules, the reading of them its own. A record ends early at a line holding
// "CALLER #", which then opens the next record; a node marker followed by a
// digit names another node; an hour outside 0 to 23 is not counted; years 00 to
// 68 are of this century.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calllog/call_tally.h"
#include "calllog/day_number.h"
#include "calllog/record_rules.h"
#include "model/line_rule.h"
#include "settings/run_settings.h"
#include "util/number_parsing.h"
#include "util/short_text.h"

class PlainCallerLogPass {
 public:
  /// The pass over the readable bytes of `text` (up to its first byte 26).
  explicit PlainCallerLogPass(std::string_view text) : text_(ReadableBytes(text)) {}

  void Tally(const RunSettings& settings, CallTally& tally) {
    ResetTally(tally);
    std::string marker(kNodeWord);
    marker.append(TextView(settings.NodeText));
    for (;;) {
      std::string header;
      if (has_pending_) {
        header = pending_;
        has_pending_ = false;
      } else {
        if (position_ == text_.size()) break;
        header = NextLine();
        if (header.find(kMark) == std::string::npos) continue;
      }
      ended_ = false;
      if (settings.AllNodes) {
        std::string_view number = Strip(header);
        number.remove_prefix(number.size() < 8 ? number.size() : 8);
        const std::int32_t caller = ParseInteger(number).value;
        if (tally.FirstRecord) tally.FirstCaller = caller;
        tally.LastCaller = caller;
        CountCall(std::string(Strip(RecordLine())), tally);
      } else {
        std::string detail(Strip(RecordLine()));
        if (NamesNode(detail, marker)) {
          tally.LastCaller =
              static_cast<std::int32_t>(static_cast<std::uint32_t>(tally.LastCaller) + 1);
          CountCall(detail, tally);
        }
      }
    }
  }

 private:
  static constexpr std::string_view kMark = kCallerMark;

  std::string NextLine() { return std::string(NextExpectedLine(text_, position_)); }

  std::string RecordLine() {
    if (ended_ || position_ == text_.size()) return std::string();
    std::string line = NextLine();
    if (line.find(kMark) == std::string::npos) return line;
    pending_ = line;
    has_pending_ = true;
    ended_ = true;
    return std::string();
  }

  static std::string_view Strip(std::string_view line) {
    while (!line.empty() &&
           (line[0] == 8 || line[0] == 10 || line[0] == 12 || line[0] == 13 || line[0] == 32)) {
      line.remove_prefix(1);
    }
    return line;
  }

  static bool NamesNode(std::string_view detail, std::string_view marker) {
    for (std::size_t at = detail.find(marker); at != std::string_view::npos;
         at = detail.find(marker, at + 1)) {
      const std::size_t after = at + marker.size();
      if (after == detail.size() || detail[after] < '0' || detail[after] > '9') return true;
    }
    return false;
  }

  static std::string_view AfterMark(std::string_view detail, std::string_view mark) {
    std::size_t at = detail.find(mark);
    std::size_t cut = at == std::string_view::npos ? 3 : at + 4;
    return detail.substr(cut < detail.size() ? cut : detail.size());
  }

  static void AddOne(std::int32_t& counter) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1);
  }

  void CountCall(std::string detail, CallTally& tally) {
    AddOne(tally.CountedCalls);
    const std::int32_t hour = ParseInteger(AfterMark(detail, kTimeMark).substr(0, 2)).value;
    if (hour >= 0 && hour < 24) AddOne(tally.HourCount[hour]);

    const std::string_view piece = AfterMark(detail, kDateMark).substr(0, 8);
    const bool this_century = piece.size() == 8 && piece[6] >= '0' && piece[6] <= '9' &&
                              piece[7] >= '0' && piece[7] <= '9' &&
                              (piece[6] - '0') * 10 + (piece[7] - '0') <= 68;
    std::string date(piece.substr(0, 6));
    date.append(this_century ? "20" : "19")
        .append(piece.substr(piece.size() < 6 ? piece.size() : 6));
    if (tally.FirstRecord) {
      StoreText(tally.FirstDate, date);
      tally.FirstDay = DayNumber(date);
    }
    StoreText(tally.LastDate, date);
    tally.LastDay = DayNumber(date);

    for (int speed = 0; speed < kSpeedCount; ++speed) {
      if (detail.find(kSpeedTokens[speed]) != std::string::npos) AddOne(tally.SpeedCount[speed]);
    }
    tally.FirstRecord = false;

    std::string ansi_line = RecordLine();
    if (ansi_line.find(kErrorCorrectionText) != std::string::npos) {
      AddOne(tally.EcCount);
      ansi_line = RecordLine();
    }
    if (ansi_line.find(kAnsiText) != std::string::npos) AddOne(tally.AnsiCount);
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::string pending_;
  bool has_pending_ = false;
  bool ended_ = false;
};
