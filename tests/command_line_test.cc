// The command line: --help and --version, the options before the settings path and
// their usage errors, an unknown option refused, "--" before a settings path that
// begins with "-", and the words after the settings path warned about.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

const std::string kSettings = SettingsText("Option Board");
constexpr char kCallerLog[] =
    "CALLER # 5\r\n"
    "  JANE ROE from ELSEWHERE at 09:10 on 04-01-94 9600 Node 1\r\n"
    "  ANSI graphics\r\n";

/// A complete board: a run without options would write a report.
void SetUpFullBoard(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", kCallerLog);
}

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string expected_start;  // of standard output
};

class OptionTest : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, AnswersOnStandardOutputAndTouchesNothing) {
  Board board;
  SetUpFullBoard(board);
  RunResult run = RunBoard(board, {.arguments = GetParam().arguments});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(run.standard_output.rfind(GetParam().expected_start, 0), 0u) << run.standard_output;
  EXPECT_EQ(run.standard_output.back(), '\n');
  EXPECT_EQ(run.standard_output.find('\r'), std::string::npos);
  // Neither the settings nor the caller log were read: no report, no error log.
  EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLERS.LOG"}));
}

const OptionCase kOptionCases[] = {
    {"Help", {"--help"}, "Usage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"},
    {"HelpWithMoreArguments",
     {"--help", "CALLBAR.CFG"},
     "Usage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"},
    {"HelpBeforeAnUnknownOption",
     {"--help", "--bogus"},
     "Usage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"},
    {"Version", {"--version"}, "callbar " CALLBAR_VERSION "\n"},
    {"ShortHelp", {"-h"}, "Usage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"},
    {"ShortVersion", {"-V"}, "callbar " CALLBAR_VERSION "\n"},
    {"HelpAmongLetters", {"-qh"}, "Usage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"},
    {"HelpAfterTheNewOptions",
     {"--no-report", "--node=2", "--report=x", "-q", "--help"},
     "Usage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionTest, testing::ValuesIn(kOptionCases),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(OptionTest, VersionIsOneLine) {
  Board board;
  RunResult run = RunBoard(board, {.arguments = {"--version"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "callbar " CALLBAR_VERSION "\n");
}

TEST(OptionTest, HelpNamesTheFilesAndTheManual) {
  Board board;
  RunResult run = RunBoard(board, {.arguments = {"--help"}});
  for (const char* word :
       {"CALLBAR.CFG",  "CALLBAR.COL",  "CALLERS.LOG", "callbar.err",   "--version",
        "callbar(1)",   "--json=FILE",  "--html=FILE", "--ansi=FILE",   "--log=PATH",
        "--since=DATE", "--until=DATE", "--days=N",    "--report=FILE", "--no-report",
        "--node=N",     "-q, --quiet",  "-h, --help",  "-V, --version", "\n  255 ",
        "\n  128+N ",   " 101 "}) {
    EXPECT_NE(run.standard_output.find(word), std::string::npos) << word;
  }
}

/// The settings directory that --help names.
std::string SettingsDirectoryOfHelp(const Board& board) {
  const std::string help = RunBoard(board, {.arguments = {"--help"}}).standard_output;
  constexpr std::string_view kLead = "\nSettings directory of this program: ";
  const std::size_t start = help.find(kLead);
  if (start == std::string::npos) return "(none in: " + help + ")";
  const std::size_t end = help.find('\n', start + kLead.size());
  return help.substr(start + kLead.size(), end - start - kLead.size());
}

TEST(OptionTest, HelpNamesTheSettingsDirectoryInUse) {
  Board board;
  // A program outside a bin directory has only its own, with or without settings.
  EXPECT_EQ(SettingsDirectoryOfHelp(board), board.program_dir + "/");
  // In a bin directory, with nothing beside it: the install's directory, found from it.
  const std::string bin = board.root + "/opt/board/bin";
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(board.binary, bin + "/callbar");
  board.binary = bin + "/callbar";
  const std::string installed = SettingsDirectoryOfHelp(board);
  EXPECT_NE(installed, bin + "/");
  EXPECT_EQ(installed.rfind(board.root + "/", 0), 0u) << installed;
  EXPECT_EQ(installed.find("/."), std::string::npos) << installed;
  // The colour file alone beside it makes it a board-local copy.
  WriteWholeFile(bin + "/CALLBAR.COL", kPlainColours);
  EXPECT_EQ(SettingsDirectoryOfHelp(board), bin + "/");
}

// The whole text in one write, the exit statuses at its end even for a program in
// a directory of a path's full length.
TEST(OptionTest, HelpIsWholeFromADeepDirectory) {
  Board board;
  std::string deep = board.root;
  while (deep.size() < 3900) deep += "/" + std::string(200, 'd');
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(board.binary, deep + "/callbar");
  board.binary = deep + "/callbar";
  const std::string help = RunBoard(board, {.arguments = {"--help"}}).standard_output;
  EXPECT_NE(help.find("\nSettings directory of this program: " + deep + "/\n"), std::string::npos);
  EXPECT_TRUE(help.ends_with("See callbar(1).\n")) << help.substr(help.size() - 200);
}

struct UnknownCase {
  std::vector<std::string> arguments;
  const char* shown;  // the option as the answer shows it
};

// A first argument that begins with "-" and is not one of the two options is a
// mistyped command: one line on standard error, status 1, and the board untouched,
// even where a settings file of that name lies in the current directory.
TEST(UnknownOptionTest, IsRefusedOnStandardErrorAndTouchesNothing) {
  const UnknownCase cases[] = {
      {{"-H"}, "-H"},
      {{"-v"}, "-v"},
      {{"-qx"}, "-qx"},
      {{"-"}, "-"},
      {{"--helpx"}, "--helpx"},
      {{"--HELP"}, "--HELP"},
      {{"--version=1"}, "--version=1"},
      {{"--bogus", "--help"}, "--bogus"},
      {{"-x", "CALLBAR.CFG"}, "-x"},
      {{"-\x1B[2J\r"}, "-?[2J?"},  // bytes that would steer the terminal
      {{"-\xC2\x9B"
        "2J\xC3\xA9"},
       "-?2J\xC3\xA9"},  // a C1 control in UTF-8; é stays
  };
  for (const UnknownCase& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    Board board;
    SetUpFullBoard(board);
    board.WriteWorkFile(c.arguments.front(), kSettings);
    RunResult run = RunBoard(board, {.arguments = c.arguments});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standard_error,
              std::string("callbar: unknown option '") + c.shown + "'; try 'callbar --help'\n");
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(board.WorkFileNames(),
              (std::vector<std::string>{c.arguments.front(), "CALLERS.LOG"}));
  }
}

struct DoubleDashCase {
  std::vector<std::string> arguments;  // all after "--"
  const char* settings_file;           // written in the current directory, or null
  const char* board_name;              // in the report
};

// "--" ends the options: the argument after it is the settings path, whatever it
// begins with; with none after it, the settings are found as with no argument.
TEST(DoubleDashTest, TheNextArgumentIsTheSettingsPath) {
  const DoubleDashCase cases[] = {
      {{"-board.cfg"}, "-board.cfg", "Named After Dashes"},
      {{"--help"}, "--help", "Named After Dashes"},
      {{"--"}, "--", "Named After Dashes"},
      {{}, nullptr, "Option Board"},
  };
  for (const DoubleDashCase& c : cases) {
    SCOPED_TRACE(c.settings_file != nullptr ? c.settings_file : "(none)");
    Board board;
    SetUpFullBoard(board);
    if (c.settings_file != nullptr) {
      board.WriteWorkFile(c.settings_file, "Named After Dashes\r\n0\r\nNAMED.RPT\r\n");
    }
    std::vector<std::string> arguments = {"--"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    RunResult run = RunBoard(board, {.arguments = arguments});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
    const std::string report =
        board.ReadWorkFile(c.settings_file != nullptr ? "NAMED.RPT" : "CALLBAR.RPT");
    EXPECT_NE(report.find(std::string(" Statistics For ") + c.board_name + " "), std::string::npos);
  }
  // A missing file named after "--" is a missing settings file, as any other.
  Board board;
  SetUpFullBoard(board);
  RunResult missing = RunBoard(board, {.arguments = {"--", "-missing.cfg"}});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kConfigMissing));
}

// A mistyped value is no problem of the board either: the reason and the usage on
// standard error, status 1, nothing logged, nothing written.
TEST(UsageErrorTest, IsRefusedOnStandardErrorAndTouchesNothing) {
  const std::vector<std::string> cases[] = {
      {"--json"},
      {"--json="},
      {"--html", ""},
      {"--ansi=A.ANS", "--ansi=B.ANS"},
      {"--html=a.html", "--html", "b.html"},
      {"--json=-", "--json=-"},
      {"--ansi"},
      {"--ansi="},
      {"--since=2026-02-30"},
      {"--days=0"},
      {"--days=7", "--until=2026-12-24"},
      {"--since=2026-12-01", "--days=7"},
      {"--until=1994-04-31"},
      {"--since=2026-12-24", "--until=2026-12-23"},
      {"--log=-", "--log=-"},
      // A value that begins with "-" is the next option: the one before lacks its value.
      {"--json", "--html=x.html"},
      {"--log", "--days=1"},
      {"--report", "-q"},
      {"--report=a.rpt", "--report=b.rpt"},
      {"--report=a.rpt", "--no-report"},
      {"--no-report", "--report=-"},
      {"--report="},
      {"--node"},
      {"--node="},
      {"--node=1", "--node=2"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    Board board;
    SetUpFullBoard(board);
    RunResult run = RunBoard(board, {.arguments = arguments});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standard_error.rfind("callbar: option '", 0), 0u) << run.standard_error;
    EXPECT_NE(run.standard_error.find("\nUsage: callbar [OPTION]... [--] [SETTINGS-FILE]\n"),
              std::string::npos)
        << run.standard_error;
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLERS.LOG"}));
  }
}

// Words after the settings path are ignored, each with a warning; the run goes on.
TEST(ExtraArgumentTest, IsWarnedAboutAndTheRunGoesOn) {
  Board board;
  SetUpFullBoard(board);
  board.WriteWorkFile("-x.cfg", "Named After Dashes\r\n0\r\nNAMED.RPT\r\n");
  RunResult run = RunBoard(board, {.arguments = {"--", "-x.cfg", "-y", "--json=j\x1B"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_error,
            "callbar: extra argument '-y' ignored\n"
            "callbar: extra argument '--json=j?' ignored\n");
  EXPECT_NE(board.ReadWorkFile("NAMED.RPT").find("Named After Dashes"), std::string::npos);
  EXPECT_FALSE(board.WorkFileExists("j\x1B"));
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
}

// A first argument that does not begin with "-" is the settings path, used unchanged.
TEST(OptionTest, OtherWordsAreSettingsPaths) {
  for (const char* argument : {"help", "version", "CALLBAR.CFG-", "a-b"}) {
    SCOPED_TRACE(argument);
    Board board;
    SetUpFullBoard(board);
    RunResult missing = RunBoard(board, {.arguments = {argument}});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.standard_output, "");
    EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kConfigMissing));

    board.WriteWorkFile(argument, "Named By Option\r\n0\r\nNAMED.RPT\r\n");
    RunResult named = RunBoard(board, {.arguments = {argument}});
    EXPECT_EQ(named.status, 0);
    EXPECT_NE(board.ReadWorkFile("NAMED.RPT").find("Named By Option"), std::string::npos);
  }
}

}  // namespace
