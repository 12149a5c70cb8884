// The two options, --help and --version, and every other first argument as the
// path of the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

constexpr char kSettings[] = "Option Board\r\n0\r\nCALLBAR.RPT\r\n";
constexpr char kColours[] = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nY\r\n";
constexpr char kCallerLog[] =
    "CALLER # 5\r\n"
    "  JANE ROE from ELSEWHERE at 09:10 on 04-01-94 9600 Node 1\r\n"
    "  ANSI graphics\r\n";

/// A complete board: a run without options would write a report.
void SetUpFullBoard(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);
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
    {"Help", {"--help"}, "Usage: callbar [SETTINGS-FILE]\n"},
    {"HelpWithMoreArguments", {"--help", "CALLBAR.CFG"}, "Usage: callbar [SETTINGS-FILE]\n"},
    {"Version", {"--version"}, "callbar " CALLBAR_VERSION "\n"},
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
       {"CALLBAR.CFG", "CALLBAR.COL", "CALLERS.LOG", "callbar.err", "--version", "callbar(1)"}) {
    EXPECT_NE(run.standard_output.find(word), std::string::npos) << word;
  }
}

// Anything that is not exactly one of the two options is a settings path, used unchanged.
TEST(OptionTest, NearMissesAreSettingsPaths) {
  for (const char* argument : {"--helpx", "-h", "--HELP", "--version=1", "-V"}) {
    SCOPED_TRACE(argument);
    Board board;
    SetUpFullBoard(board);
    RunResult missing = RunBoard(board, {.arguments = {argument}});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.standard_output, "");
    EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine("CALLBAR Config File not Found on: "));

    board.WriteWorkFile(argument, "Named By Option\r\n0\r\nNAMED.RPT\r\n");
    RunResult named = RunBoard(board, {.arguments = {argument}});
    EXPECT_EQ(named.status, 0);
    EXPECT_NE(board.ReadWorkFile("NAMED.RPT").find("Named By Option"), std::string::npos);
  }
}

}  // namespace
