#include "platform/command_options.h"

#include <getopt.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kMostOptions = 32;

/// True when `argument` is "--" followed by exactly `name`, then its end or "=".
bool NamesInFull(const char* argument, const char* name) {
  if (std::strncmp(argument, "--", 2) != 0) return false;
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument + 2, name, length) != 0) return false;
  const char after = argument[2 + length];
  return after == '\0' || after == '=';
}

}  // namespace

int ReadNextOption(int argc, char** argv, std::span<const LongOption> options,
                   OptionCursor& cursor) {
  option table[kMostOptions + 1] = {};
  const std::size_t count = options.size() < kMostOptions ? options.size() : kMostOptions;
  // "+": the first operand ends the options; ":": a missing value is told apart;
  // then the letters of the options that take no value.
  char letters[2 + kMostOptions + 1] = "+:";
  std::size_t letter_count = 2;
  for (std::size_t i = 0; i < count; ++i) {
    table[i] = {options[i].name, options[i].takes_value ? required_argument : no_argument, nullptr,
                static_cast<int>(i)};
    if (options[i].letter != 0 && !options[i].takes_value) {
      letters[letter_count++] = options[i].letter;
    }
  }
  letters[letter_count] = '\0';
  // The reader keeps its place in globals; it is set from the cursor every time,
  // and 0 first makes the C library start afresh. Between joined letters
  // `next` stays on their argument and the reader keeps its place in it.
  opterr = 0;
  optind = cursor.started ? cursor.next : 0;
  cursor.started = true;
  const int before = cursor.next;
  int index = -1;
  const int answer = getopt_long(argc, argv, letters, table, &index);
  cursor.next = optind;
  cursor.value = optarg;
  // Within joined letters the reader stays on their argument until the last one.
  cursor.text = before < argc ? argv[before] : nullptr;
  if (answer == -1) {
    cursor.ended_by_dashes = optind == before + 1 && std::strcmp(argv[before], "--") == 0;
    return kOptionsEnd;
  }
  if (answer == '?') return kOptionUnknown;
  if (std::strncmp(cursor.text, "--", 2) != 0) {
    for (std::size_t i = 0; i < count; ++i) {
      if (options[i].letter != 0 && options[i].letter == answer) return options[i].id;
    }
    return kOptionUnknown;
  }
  // The reader takes a shortened name for the option it begins; that is refused,
  // so that a new option never changes what an old command line means.
  for (std::size_t i = 0; i < count; ++i) {
    if (!NamesInFull(cursor.text, options[i].name)) continue;
    if (answer == ':') return kOptionValueMissing;
    return static_cast<int>(i) == index ? options[i].id : kOptionUnknown;
  }
  return kOptionUnknown;
}
