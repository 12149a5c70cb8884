// Writes a seeded caller log of about a given size, for the benchmarks.
//
//   generate_caller_log [--shape SHAPE] BYTES SEED PATH
//
// Every record is a header ("CALLER # n"), a detail line (name, place, " at HH:MM
// on MM-DD-YY", a connect speed and "Node N"), an "Error Correction" line for most
// fast connects, an ANSI or ASCII line, a few lines of call statistics and a
// separator. The shape says how a board writes them:
//
//   flush     every line flush left, "-" separators, CR LF, dates in order (the default)
//   indented  every line after the header begins with two spaces, "*" separators
//   random    as indented, and every call on a new random date
//   lf        as indented, with LF line ends
//   mixed     records of the first three shapes interleaved, some headers with text
//             in front of "CALLER #", some lines ended by CR CR LF, a few junk lines
//             of over 255 characters between records
//   long      detail lines of 150 to 250 characters with the connect speed near their
//             end (a long place text before " at "), the lines after them indented by
//             a tab
//   chatty    flush, with 10 to 30 activity lines after each call, most holding " #"
//             (message, file and conference numbers)
//   sparse    flush, with enough lines of the board's own between records (modem and
//             event lines, no "#") that nine lines in ten belong to no call
//
// The same seed always gives the same bytes: the random numbers come from a fixed
// generator, not from the library's distributions. The file stops at the last
// whole record that fits in BYTES.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/// A 64-bit state advanced by the splitmix64 steps.
struct Random {
  std::uint64_t state;
};

/// The next 64 random bits.
std::uint64_t NextBits(Random& random) {
  std::uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/// A number from 0 to `bound` - 1.
unsigned PickBelow(Random& random, unsigned bound) {
  return static_cast<unsigned>((NextBits(random) >> 32) * bound >> 32);
}

/// An index into `weights`, each entry as likely as its weight.
int PickWeighted(Random& random, const unsigned* weights, int count) {
  unsigned total = 0;
  for (int i = 0; i < count; ++i) total += weights[i];
  unsigned pick = PickBelow(random, total);
  for (int i = 0; i < count; ++i) {
    if (pick < weights[i]) return i;
    pick -= weights[i];
  }
  return count - 1;
}

// A board is quiet in the small hours and busiest in the evening.
constexpr unsigned kHourWeights[24] = {30, 22, 14, 8,  5,  4,  5,  8,  12, 14, 16, 18,
                                       20, 20, 22, 26, 32, 40, 52, 64, 72, 74, 66, 48};

constexpr const char* kFirstNames[] = {
    "JOHN", "MARY",    "DAVID", "SUSAN", "MIKE",    "LINDA", "STEVE", "KAREN", "PAUL",  "NANCY",
    "TOM",  "BARBARA", "JIM",   "DONNA", "RICHARD", "LISA",  "GARY",  "CAROL", "KEVIN", "SANDRA"};
constexpr const char* kLastNames[] = {"SMITH",  "JOHNSON", "WILLIAMS", "BROWN",  "JONES",
                                      "MILLER", "DAVIS",   "WILSON",   "MOORE",  "TAYLOR",
                                      "THOMAS", "JACKSON", "WHITE",    "HARRIS", "MARTIN",
                                      "GARCIA", "CLARK",   "LEWIS",    "WALKER", "HALL"};
constexpr const char* kPlaces[] = {"SPRINGFIELD, IL", "AUSTIN, TX",  "PORTLAND, OR", "DAYTON, OH",
                                   "TAMPA, FL",       "BOISE, ID",   "ALBANY, NY",   "MESA, AZ",
                                   "RALEIGH, NC",     "MADISON, WI", "TULSA, OK",    "FRESNO, CA",
                                   "OMAHA, NE",       "RENO, NV",    "BANGOR, ME",   "SALEM, MA"};

// Connect speeds with their shares of the calls; the last one is a speed the
// report has no entry for.
constexpr const char* kSpeeds[] = {"LOCAL", "300",   "1200",  "2400", "4800",
                                   "9600",  "14400", "16800", "28800"};
constexpr unsigned kSpeedWeights[] = {4, 1, 6, 26, 3, 18, 30, 7, 5};
constexpr int kFastSpeeds = 5;  // from 9600 on, most connects correct errors

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct Calendar {
  int month = 1;
  int day = 1;
  int year = 93;  // two digits
};

/// Moves the calendar one day on.
void NextDay(Calendar& calendar) {
  int last = kDaysInMonth[calendar.month - 1];
  if (calendar.month == 2 && calendar.year % 4 == 0) last = 29;
  if (++calendar.day <= last) return;
  calendar.day = 1;
  if (++calendar.month <= 12) return;
  calendar.month = 1;
  calendar.year = (calendar.year + 1) % 100;
}

template <typename T, std::size_t N>
constexpr int CountOf(const T (&)[N]) {
  return static_cast<int>(N);
}

enum class Shape { kFlush, kIndented, kRandom, kLf, kMixed, kLong, kChatty, kSparse };

/// How one record is written.
struct Style {
  const char* indent = "";   // in front of every line after the header
  const char* header = "";   // in front of "CALLER #"
  char separator = '-';      // the character of the separator line
  bool random_date = false;  // a random date instead of the day's
  const char* end = "\r\n";  // the line end of most lines
  const char* odd_end = "";  // the line end of the detail line when not empty
  bool long_detail = false;  // a place text that makes the detail line 150-250 long
  int activity = 0;          // activity lines after the record's lines (chatty)
  int board_lines = 0;       // the board's own lines before the record (sparse)
};

/// The style of the next record of a log of `shape`.
Style PickStyle(Random& random, Shape shape) {
  Style style;
  switch (shape) {
    case Shape::kFlush:
      break;
    case Shape::kIndented:
      style = Style{"  ", "", '*'};
      break;
    case Shape::kRandom:
      style = Style{"  ", "", '*', true};
      break;
    case Shape::kLf:
      style = Style{"  ", "", '*', false, "\n"};
      break;
    case Shape::kMixed:
      style = PickStyle(random, static_cast<Shape>(PickBelow(random, 3)));
      if (PickBelow(random, 10) == 0) style.header = PickBelow(random, 2) ? "*** " : "Node 2: ";
      if (PickBelow(random, 20) == 0) style.odd_end = "\r\r\n";
      break;
    case Shape::kLong:
      style.indent = "\t";
      style.long_detail = true;
      break;
    case Shape::kChatty:
      style.activity = 10 + static_cast<int>(PickBelow(random, 21));
      break;
    case Shape::kSparse:
      style.board_lines = 50 + static_cast<int>(PickBelow(random, 30));
      break;
  }
  return style;
}

// Words of a long place text (a club, a street, a dial-in point), for the long shape.
constexpr const char* kPlaceWords[] = {"OLD",   "MILL",   "ROAD",     "USERS", "GROUP",
                                       "NORTH", "COUNTY", "SYSTEM",   "CLUB",  "VALLEY",
                                       "DATA",  "LINE",   "EXCHANGE", "POINT", "EAST"};
// What a caller did, for the chatty shape; most name a number after " #".
constexpr const char* kActivities[] = {
    "Read message #%u in conference #%u", "Left message #%u to SYSOP",
    "Downloaded file #%u (%u KB)",        "Joined conference #%u of %u",
    "Door #%u opened for %u min",         "Scanned %u new files in area %u",
    "Uploaded file #%u, %u KB",           "Bulletin #%u read, %u lines"};
// The board's own lines between calls, for the sparse shape; none holds a '#'.
constexpr const char* kBoardLines[] = {"%02u:%02u Modem reset, ATZ OK",
                                       "%02u:%02u Waiting for call",
                                       "%02u:%02u RING",
                                       "%02u:%02u No carrier after %u s",
                                       "%02u:%02u Event %u started",
                                       "%02u:%02u Mail packet %u tossed",
                                       "%02u:%02u Disk free %u MB",
                                       "%02u:%02u Screen saver on, line %u idle"};

/// Appends a place text of words until the detail line reaches `room` more characters.
int FormatLongPlace(Random& random, int room, char* out) {
  int length = 0;
  while (length < room) {
    length +=
        std::sprintf(out + length, " %s", kPlaceWords[PickBelow(random, CountOf(kPlaceWords))]);
  }
  return length;
}

/// Appends one record to `out` and returns its length.
int FormatRecord(Random& random, const Style& style, long caller, const Calendar& day,
                 int minute_of_day, char* out) {
  Calendar date = day;
  if (style.random_date) {
    date.month = 1 + static_cast<int>(PickBelow(random, 12));
    date.day = 1 + static_cast<int>(PickBelow(random, 28));
    date.year = static_cast<int>(PickBelow(random, 100));
  }
  int speed = PickWeighted(random, kSpeedWeights, CountOf(kSpeedWeights));
  bool corrected = speed >= kFastSpeeds && PickBelow(random, 10) < 8;
  bool ansi = PickBelow(random, 10) < 7;
  const char* end = style.end;
  const char* indent = style.indent;
  int length = 0;
  for (int i = 0; i < style.board_lines; ++i) {
    length += std::sprintf(out + length, kBoardLines[PickBelow(random, CountOf(kBoardLines))],
                           minute_of_day / 60, minute_of_day % 60, PickBelow(random, 600));
    length += std::sprintf(out + length, "%s", end);
  }
  char place[320];
  int place_length = std::sprintf(place, "%s", kPlaces[PickBelow(random, CountOf(kPlaces))]);
  // The rest of a long detail line is about 60 characters: the place fills it to
  // 150-250 characters.
  if (style.long_detail) {
    place_length +=
        FormatLongPlace(random, 85 + static_cast<int>(PickBelow(random, 85)), place + place_length);
  }
  length += std::sprintf(
      out + length,
      "%sCALLER # %ld%s%s%s %s from %s at %02d:%02d on %02d-%02d-%02d %s Baud Node %u%s",
      style.header, caller, end, style.long_detail ? "" : indent,
      kFirstNames[PickBelow(random, CountOf(kFirstNames))],
      kLastNames[PickBelow(random, CountOf(kLastNames))], place, minute_of_day / 60,
      minute_of_day % 60, date.month, date.day, date.year, kSpeeds[speed], 1 + PickBelow(random, 4),
      *style.odd_end != '\0' ? style.odd_end : end);
  if (corrected) length += std::sprintf(out + length, "%sError Correction%s", indent, end);
  length +=
      std::sprintf(out + length, "%s%s%s", indent, ansi ? "ANSI Graphics" : "ASCII Text Only", end);
  char separator[49];
  std::memset(separator, style.separator, 48);
  separator[48] = '\0';
  length += std::sprintf(out + length,
                         "%sTime On: %u min   Files Up: %u   Down: %u%s"
                         "%sMessages Read: %u   Left: %u%s"
                         "%s%s%s",
                         indent, 1 + PickBelow(random, 60), PickBelow(random, 3),
                         PickBelow(random, 12), end, indent, PickBelow(random, 80),
                         PickBelow(random, 4), end, indent, separator, end);
  for (int i = 0; i < style.activity; ++i) {
    length += std::sprintf(out + length, "%s", indent);
    length += std::sprintf(out + length, kActivities[PickBelow(random, CountOf(kActivities))],
                           1 + PickBelow(random, 9999), 1 + PickBelow(random, 40));
    length += std::sprintf(out + length, "%s", end);
  }
  return length;
}

/// A line of junk between records: 256 to 767 characters, no header mark.
int FormatJunkLine(Random& random, char* out) {
  const int length = 256 + static_cast<int>(PickBelow(random, 512));
  for (int i = 0; i < length; ++i) out[i] = static_cast<char>(' ' + PickBelow(random, 95));
  for (int i = 7; i < length; ++i) {
    if (out[i] == '#' && std::memcmp(out + i - 7, "CALLER ", 7) == 0) out[i] = '+';
  }
  std::memcpy(out + length, "\r\n", 2);
  return length + 2;
}

}  // namespace

int main(int argc, char** argv) {
  Shape shape = Shape::kFlush;
  if (argc == 6 && std::strcmp(argv[1], "--shape") == 0) {
    constexpr const char* kShapes[] = {"flush", "indented", "random", "lf",
                                       "mixed", "long",     "chatty", "sparse"};
    int found = -1;
    for (int i = 0; i < CountOf(kShapes); ++i) {
      if (std::strcmp(argv[2], kShapes[i]) == 0) found = i;
    }
    if (found < 0) {
      std::fprintf(stderr,
                   "%s: no shape %s (flush, indented, random, lf, mixed, long, chatty, sparse)\n",
                   argv[0], argv[2]);
      return 2;
    }
    shape = static_cast<Shape>(found);
    argc -= 2;
    argv += 2;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s [--shape SHAPE] BYTES SEED PATH\n", argv[0]);
    return 2;
  }
  const unsigned long long target = std::strtoull(argv[1], nullptr, 10);
  Random random{std::strtoull(argv[2], nullptr, 10)};
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::perror(argv[3]);
    return 1;
  }

  static char block[1 << 20];
  std::size_t used = 0;
  unsigned long long written = 0;
  long caller = 1000 + static_cast<long>(PickBelow(random, 9000));
  long records = 0;
  Calendar date;
  bool full = false;
  while (!full) {
    // One day of calls, in the order of their times.
    int minutes[96];
    int calls = 20 + static_cast<int>(PickBelow(random, CountOf(minutes) - 20));
    for (int i = 0; i < calls; ++i) {
      minutes[i] =
          PickWeighted(random, kHourWeights, 24) * 60 + static_cast<int>(PickBelow(random, 60));
    }
    std::sort(minutes, minutes + calls);
    for (int i = 0; i < calls; ++i) {
      char record[8192];
      const Style style = PickStyle(random, shape);
      int length = 0;
      if (shape == Shape::kMixed && PickBelow(random, 50) == 0) {
        length = FormatJunkLine(random, record);
      }
      length += FormatRecord(random, style, caller, date, minutes[i], record + length);
      if (written + used + static_cast<unsigned>(length) > target) {
        full = true;
        break;
      }
      if (used + static_cast<unsigned>(length) > sizeof block) {
        if (std::fwrite(block, 1, used, file) != used) break;
        written += used;
        used = 0;
      }
      std::memcpy(block + used, record, static_cast<std::size_t>(length));
      used += static_cast<std::size_t>(length);
      ++caller;
      ++records;
    }
    NextDay(date);
  }
  bool ok = std::fwrite(block, 1, used, file) == used;
  written += used;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::perror(argv[3]);
    return 1;
  }
  std::fprintf(stderr, "%s: %llu bytes, %ld records\n", argv[3], written, records);
  return 0;
}
