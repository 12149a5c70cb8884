// The options of the command line, read by the C library's long-option reader.
#pragma once

#include <span>

/// An option of the form --name or --name=VALUE / --name VALUE, and for one that
/// takes no value, where `letter` is given, -letter as well.
struct LongOption {
  const char* name;
  bool takes_value;
  int id;           // what ReadNextOption answers for it; 0 or more
  char letter = 0;  // its short form; 0 for none
};

/// What ReadNextOption answers besides an option's id.
inline constexpr int kOptionsEnd = -1;          // no option left: `next` is the first operand
inline constexpr int kOptionUnknown = -2;       // `text` is not one of the options
inline constexpr int kOptionValueMissing = -3;  // `text` takes a value and has none

/// The reading of one command line, from its first argument on.
struct OptionCursor {
  int next = 1;                  // the argument read next; after kOptionsEnd, the first operand
  const char* value = nullptr;   // the option's value, when it takes one
  const char* text = nullptr;    // the argument as given that held the option
  bool ended_by_dashes = false;  // after kOptionsEnd: a "--" ended the options
  bool started = false;          // the C library's reader has begun this command line
};

/// Reads the next option of `argv`. Options come before the operands: the first
/// argument that is no option (a lone "-" included) ends them, and so does "--",
/// which is passed over. An option is named in full: a shortened name, a letter
/// no option has (-x) or a value given to an option that takes none is unknown.
/// Letters may be joined (-qh): each is answered in turn, with the same `text`. Call
/// with a new cursor for each command line, and stop after anything but an id.
int ReadNextOption(int argc, char** argv, std::span<const LongOption> options,
                   OptionCursor& cursor);
