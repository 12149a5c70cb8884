/*
 * Feeds argument lists to ReadCommandLine and checks the CommandLine that comes out: refusals
 * first, then what accepted lines store, then the windows of dates. A CommandLine holds pointers
 * into the words it was read from, and this decides how a case is built. Read is the short way,
 * but its words die when it returns, so its result is good for numbers, flags, actions, problem
 * texts and null checks. Cases that compare paths or arguments build argv themselves and keep the
 * words alive beside it.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Reads `words` as the arguments after the program's name.
CommandLine Read(std::vector<std::string> words) {
  // Goes in before the pointers are taken, as inserting moves the strings and may move their
  // characters too.
  words.insert(words.begin(), "callbar");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  static CommandLine line;
  // The static line keeps what the last call left; without the reset an option of one case would
  // count as given twice in the next.
  line = CommandLine{};
  ReadCommandLine(static_cast<int>(words.size()), argv.data(), line);
  // The pointers into `words` are gone; keep what the cases look at as texts.
  return line;
}

struct RefusedCase {
  std::vector<std::string> words;
  CommandAction action;
  const char* problem;  // for a usage error, its start
};

// Rows with kHelp and kVersion stand among the refusals because these two end the reading as well,
// whatever comes after them.
TEST(CommandLineTest, ProblemsEndTheReading) {
  const RefusedCase cases[] = {
      {{"-x"}, CommandAction::kUnknownOption, ""},
      {{"-qx"}, CommandAction::kUnknownOption, ""},
      {{"--quiet=1"}, CommandAction::kUnknownOption, ""},
      {{"--no-rep"}, CommandAction::kUnknownOption, ""},
      {{"-"}, CommandAction::kUnknownOption, ""},
      {{"--hel"}, CommandAction::kUnknownOption, ""},  // no shortened names
      {{"--jso=x"}, CommandAction::kUnknownOption, ""},
      {{"--HTML=x"}, CommandAction::kUnknownOption, ""},
      {{"--version=1"}, CommandAction::kUnknownOption, ""},
      {{"--json"}, CommandAction::kUsageError, "needs a value"},
      {{"--log"}, CommandAction::kUsageError, "needs a value"},
      {{"--json="}, CommandAction::kUsageError, "the value is empty"},
      {{"--html", ""}, CommandAction::kUsageError, "the value is empty"},
      {{"--ansi=a", "--ansi=b"}, CommandAction::kUsageError, "given twice"},
      {{"--json=a", "--json", "a"}, CommandAction::kUsageError, "given twice"},
      {{"--since=2026-12-24", "--since=2026-12-24"}, CommandAction::kUsageError, "given twice"},
      {{"--days=1", "--days=1"}, CommandAction::kUsageError, "given twice"},
      {{"--since=2026-02-29"}, CommandAction::kUsageError, "not a date"},
      {{"--until=26-12-24"}, CommandAction::kUsageError, "not a date"},
      {{"--since=12-24-2026"}, CommandAction::kUsageError, "not a date"},
      {{"--since=2026-1-05"}, CommandAction::kUsageError, "not a date"},
      {{"--until=1900-02-29"}, CommandAction::kUsageError, "not a date"},
      {{"--days=0"}, CommandAction::kUsageError, "not a number of days"},
      {{"--days=-3"}, CommandAction::kUsageError, "needs a value, not one that begins"},
      {{"--days=100000"}, CommandAction::kUsageError, "not a number of days"},
      {{"--days=3x"}, CommandAction::kUsageError, "not a number of days"},
      {{"--days=30", "--since=2026-01-01"}, CommandAction::kUsageError, "cannot be given with"},
      {{"--until=2026-01-01", "--days=30"}, CommandAction::kUsageError, "cannot be given with"},
      {{"--since=2026-01-02", "--until=2026-01-01"}, CommandAction::kUsageError, "the window"},
      {{"--log=-", "--log=a", "--log=-"}, CommandAction::kUsageError, "standard input"},
      {{"--json=x", "--bogus", "--help"}, CommandAction::kUnknownOption, ""},
      {{"--json", "--html=x.html"}, CommandAction::kUsageError, "needs a value, not one"},
      {{"--json", "--"}, CommandAction::kUsageError, "needs a value, not one"},
      {{"--log=--x"}, CommandAction::kUsageError, "needs a value, not one"},
      {{"--report=a", "--report=a"}, CommandAction::kUsageError, "given twice"},
      {{"--report=a", "--no-report"}, CommandAction::kUsageError, "cannot be given with"},
      {{"--node=1", "--node", "1"}, CommandAction::kUsageError, "given twice"},
      {{"--help", "--bogus"}, CommandAction::kHelp, ""},
      {{"-h", "--bogus"}, CommandAction::kHelp, ""},
      {{"-qV"}, CommandAction::kVersion, ""},
      {{"--json=a", "--version", "--json=b"}, CommandAction::kVersion, ""},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
    const CommandLine line = Read(c.words);
    EXPECT_EQ(line.action, c.action);
    // rfind from position 0 can match only at the start, so this asks whether the problem begins
    // with the text of the row. The view points to a string literal and outlives the words.
    EXPECT_EQ(std::string(line.problem).rfind(c.problem, 0), 0u) << line.problem;
  }
}

TEST(CommandLineTest, ARefusalNamesTheArgumentAsGiven) {
  struct Case {
    std::vector<std::string> words;
    // Counted without the program's name, hence the 1 added where argv is indexed.
    std::size_t named;  // the word the refusal names
  };
  const Case cases[] = {
      {{"--metrics=m.prom"}, 0},
      {{"--metrics", "m.prom", "--json=-"}, 0},
      {{"--days", "7", "--since=2026-01-01"}, 0},
      {{"--report=a", "--no-report"}, 1},
      {{"--since=2026-01-02", "--until", "2026-01-01"}, 1},
      {{"--json=a", "--json=b"}, 1},
  };
  // Taken by copy, since the program's name is put into its words; the copy lives to the end of
  // the body, as the pointers in argv need.
  for (Case c : cases) {
    SCOPED_TRACE(c.words.front());
    c.words.insert(c.words.begin(), "callbar");
    std::vector<char*> argv;
    for (std::string& word : c.words) argv.push_back(word.data());
    argv.push_back(nullptr);
    static CommandLine line;
    line = CommandLine{};
    ReadCommandLine(static_cast<int>(c.words.size()), argv.data(), line);
    ASSERT_EQ(line.action, CommandAction::kUsageError);
    // Compares addresses, not characters: the refusal has to hand back the very word of argv. For
    // --until 2026-01-01 that is the word --until, not its date.
    EXPECT_EQ(line.argument, argv[c.named + 1]) << line.argument;
  }
}

TEST(CommandLineTest, OptionsThenTheSettingsPathThenExtraWords) {
  // The words stay alive through the whole test, so the texts behind the pointers can be compared.
  // Values come both after "=" and as the next word.
  std::vector<std::string> words = {"--json", "out.json",    "--log=a.log", "--html=-", "--log",
                                    "-",      "--log=b.log", "BOARD.CFG",   "--ansi=x", "more"};
  words.insert(words.begin(), "callbar");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  static CommandLine line;
  // No null is pushed onto argv here, so its size is the argument count as it stands.
  ReadCommandLine(static_cast<int>(argv.size()), argv.data(), line);
  ASSERT_EQ(line.action, CommandAction::kRun);
  EXPECT_STREQ(line.json_path, "out.json");
  EXPECT_STREQ(line.html_path, "-");
  EXPECT_EQ(line.ansi_path, nullptr);  // after the settings path: an extra word
  ASSERT_EQ(line.log_count, 3);
  EXPECT_STREQ(line.logs[0], "a.log");
  EXPECT_STREQ(line.logs[1], "-");
  EXPECT_STREQ(line.logs[2], "b.log");
  EXPECT_STREQ(line.settings_path, "BOARD.CFG");
  // BOARD.CFG is argv[8] of 11 words, which leaves 11 - 8 - 1 = 2, the first at index 9.
  EXPECT_EQ(line.extra_count, 2);
  EXPECT_STREQ(argv[line.first_extra], "--ansi=x");
  EXPECT_FALSE(line.window.limited);
}

TEST(CommandLineTest, TheSettingsOfOneRun) {
  std::vector<std::string> words = {"callbar",    "-q",       "--node", " 2",
                                    "--report=-", "--json=-", "cfg"};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  static CommandLine line;
  ReadCommandLine(static_cast<int>(argv.size()), argv.data(), line);
  ASSERT_EQ(line.action, CommandAction::kRun);
  EXPECT_TRUE(line.quiet);
  EXPECT_FALSE(line.no_report);
  EXPECT_STREQ(line.node, " 2");  // as written, as the settings' node line is kept
  EXPECT_STREQ(line.report_path, "-");
  EXPECT_STREQ(line.settings_path, "cfg");
  const CommandLine none = Read({"--quiet", "--no-report"});
  ASSERT_EQ(none.action, CommandAction::kRun);
  EXPECT_TRUE(none.no_report);
  // --no-report sets a flag of its own and leaves the path null.
  EXPECT_EQ(none.report_path, nullptr);
  const CommandLine neither = Read({});
  EXPECT_FALSE(neither.quiet);
  EXPECT_FALSE(neither.no_report);
  EXPECT_EQ(neither.node, nullptr);
}

// The word after "--" is the settings path even when it looks like an option: --json=k is then no
// second --json, so its row is not refused as given twice.
TEST(CommandLineTest, DoubleDashEndsTheOptions) {
  struct Case {
    std::vector<std::string> words;
    const char* settings;
    int extra;
  };
  const Case cases[] = {
      {{"--", "-board.cfg"}, "-board.cfg", 0},
      {{"--", "--"}, "--", 0},
      {{"--", "-"}, "-", 0},
      {{"--json=j", "--", "--json=k"}, "--json=k", 0},
      {{"--", "a", "b"}, "a", 1},
      {{"--"}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    const CommandLine line = Read(c.words);
    ASSERT_EQ(line.action, CommandAction::kRun);
    // The path can only be checked for null, as its characters went with the words of Read.
    if (c.settings == nullptr) {
      EXPECT_EQ(line.settings_path, nullptr);
    } else {
      ASSERT_NE(line.settings_path, nullptr);
    }
    EXPECT_EQ(line.extra_count, c.extra);
  }
}

TEST(CommandLineTest, WindowsOfDates) {
  const CommandLine both = Read({"--since=2026-12-01", "--until=2026-12-31"});
  EXPECT_TRUE(both.window.limited);
  EXPECT_EQ(both.window.first, CivilDayOf(2026, 12, 1));
  EXPECT_EQ(both.window.last, CivilDayOf(2026, 12, 31));
  // Without --days the day passed as today plays no part, so 0 will do.
  EXPECT_EQ(WindowOf(both, 0).first, both.window.first);

  // The ends may be equal; only a first day after the last one is refused.
  const CommandLine one_day = Read({"--since=2026-12-24", "--until=2026-12-24"});
  EXPECT_EQ(one_day.action, CommandAction::kRun);

  const CommandLine since = Read({"--since=1994-01-01"});
  // With no --until the window keeps its default last day, which must not shut out even the end of
  // the year 9999.
  EXPECT_TRUE(InDateWindow(since.window, CivilDayOf(9999, 12, 31)));
  EXPECT_FALSE(InDateWindow(since.window, CivilDayOf(1993, 12, 31)));

  // --days=N: the N days that end today.
  const CommandLine days = Read({"--days=30"});
  const CivilDay today = CivilDayOf(2026, 12, 24);
  const DateWindow window = WindowOf(days, today);
  EXPECT_TRUE(window.limited);
  // Today is one of the 30 days: 6 from November 25 to 30 and 24 in December, so the first is
  // today - 29.
  EXPECT_EQ(window.first, CivilDayOf(2026, 11, 25));
  EXPECT_EQ(window.last, today);
  // One day takes off 1 - 1 = 0, so the window is today alone.
  EXPECT_EQ(WindowOf(Read({"--days=1"}), today).first, today);
  EXPECT_FALSE(WindowOf(Read({}), today).limited);
}

}  // namespace
