// Writes a seeded caller log of about a given size, for the benchmarks.
//
//   generate_caller_log BYTES SEED PATH
//
// Every record is a header ("CALLER # n"), a detail line (name, place, " at HH:MM
// on MM-DD-YY", a connect speed and "Node N"), an "Error Correction" line for most
// fast connects, an ANSI or ASCII line, a few lines of call statistics and a
// separator. Lines end in CR LF. The same seed always gives the same bytes: the
// random numbers come from a fixed generator, not from the library's distributions.
// The file stops at the last whole record that fits in BYTES.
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

/// Appends one record to `out` and returns its length.
int FormatRecord(Random& random, long caller, const Calendar& date, int minute_of_day, char* out) {
  int speed = PickWeighted(random, kSpeedWeights, CountOf(kSpeedWeights));
  bool corrected = speed >= kFastSpeeds && PickBelow(random, 10) < 8;
  bool ansi = PickBelow(random, 10) < 7;
  int length = std::sprintf(
      out, "CALLER # %ld\r\n%s %s from %s at %02d:%02d on %02d-%02d-%02d %s Baud Node %u\r\n",
      caller, kFirstNames[PickBelow(random, CountOf(kFirstNames))],
      kLastNames[PickBelow(random, CountOf(kLastNames))],
      kPlaces[PickBelow(random, CountOf(kPlaces))], minute_of_day / 60, minute_of_day % 60,
      date.month, date.day, date.year, kSpeeds[speed], 1 + PickBelow(random, 4));
  if (corrected) length += std::sprintf(out + length, "Error Correction\r\n");
  length += std::sprintf(out + length, ansi ? "ANSI Graphics\r\n" : "ASCII Text Only\r\n");
  length += std::sprintf(out + length,
                         "Time On: %u min   Files Up: %u   Down: %u\r\n"
                         "Messages Read: %u   Left: %u\r\n"
                         "------------------------------------------------\r\n",
                         1 + PickBelow(random, 60), PickBelow(random, 3), PickBelow(random, 12),
                         PickBelow(random, 80), PickBelow(random, 4));
  return length;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BYTES SEED PATH\n", argv[0]);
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
      char record[512];
      int length = FormatRecord(random, caller, date, minutes[i], record);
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
