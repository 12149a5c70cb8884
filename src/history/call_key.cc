/*
 * Makes the key by which the history tells one counted call from another. JoinRecordText runs
 * first and fills the caller's buffer; KeyOfCall then hashes that text, so both must be given the
 * same record, and reads the time, node and connect class from the record's second line. The day
 * comes from CallDayOf, and KeyOfCall keeps the latest one in statics, which ties it to one
 * thread.
 */
#include "history/call_key.h"

#include <cstring>

#include "calllog/call_lines.h"
#include "calllog/record_rules.h"
#include "calllog/scan/calendar_words.h"
#include "calllog/scan/eight_bytes.h"
#include "util/text_hash.h"

void JoinRecordText(const KeptRecord& record, RecordText& text) {
  text.length = 0;
  for (int i = 0; i < record.line_count; ++i) {
    if (i > 0) text.bytes[text.length++] = '\n';
    const std::string_view line = TextView(record.lines[i]);
    std::memcpy(text.bytes + text.length, line.data(), line.size());
    text.length += line.size();
  }
}

bool CallDayOf(std::string_view piece, CivilDay& day) {
  // LoadEightBytes takes eight bytes, so a shorter piece is refused before the load.
  if (piece.size() < 8) return false;
  const PieceNumbers numbers = NumbersOfDatePiece(LoadEightBytes(piece.data()));
  const unsigned month = numbers.month, day_of_month = numbers.day, two_digits = numbers.year;
  if (!numbers.digits || month > 12 || day_of_month > 31) return false;
  const int year = YearOfTwoDigits(static_cast<int>(two_digits));
  if (!IsCalendarDate(year, static_cast<int>(month), static_cast<int>(day_of_month))) return false;
  day = CivilDayOf(year, static_cast<int>(month), static_cast<int>(day_of_month));
  return true;
}

CallKey KeyOfCall(const KeptRecord& record, const RecordText& text) {
  CallKey key;
  // The day of the piece the call before had: a log's calls come day by day, so
  // most pieces are that one again.
  static ShortText last_piece;
  static CallKey last_day;
  static bool known = false;
  const std::string_view piece = TextView(record.date_piece);
  if (!known || piece != TextView(last_piece)) {
    // Emptied first, so that a piece that names no day gives length 0 and not the day of the piece
    // before; that answer is kept for the next call too.
    last_day = CallKey{};
    CivilDay day;
    if (CallDayOf(piece, day)) {
      last_day.day_length = static_cast<std::size_t>(FormatIsoDate(day, last_day.day));
    }
    last_piece = record.date_piece;
    known = true;
  }
  std::memcpy(key.day, last_day.day, sizeof key.day);
  key.day_length = last_day.day_length;
  const std::string_view detail =
      record.line_count > 1 ? TextView(record.lines[1]) : std::string_view();
  key.time = FirstChars(AfterMark(detail, detail.find(kTimeMark)), 5);
  key.caller = record.caller;
  key.node = NodeOfCall(detail);
  key.connect = ConnectClassOf(detail);
  TextHash hash;
  FeedText(hash, std::string_view(text.bytes, text.length));
  key.hash = HashValue(hash);
  return key;
}
