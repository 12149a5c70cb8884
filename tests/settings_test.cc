// Whole-program tests of where the settings file and the colour file are found,
// and of the error-log lines they raise, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

const std::string kGoodSettings = SettingsText("Test Board");
constexpr char kColours[] = "YELLOW\r\nBCYAN\r\nBRED\r\nWHITE\r\nMAGNETA\r\nYELLOW\r\nY\r\n";

/// The error log of the run, "" when none was written.
std::string ErrorLog(const Board& board) {
  return board.WorkFileExists("callbar.err") ? board.ReadWorkFile("callbar.err") : "";
}

/// A directory of the board outside the program's and the current directory.
std::string MakeOtherDir(const Board& board, const std::string& name) {
  std::string dir = board.root + "/" + name;
  std::filesystem::create_directories(dir);
  return dir;
}

// The settings come from the argument, the colour file still from the program's
// directory: the colour file beside the argument's settings file is not read.
TEST(SettingsProgramTest, ArgumentSettingsColourFileStillFromProgramDir) {
  Board board;
  std::string other = MakeOtherDir(board, "other");
  // The node line tells the two settings files apart: only the argument's is invalid.
  WriteWholeFile(other + "/BOARD.CFG", SettingsText("Other Board", "none", "OTHER.RPT"));
  WriteWholeFile(other + "/CALLBAR.COL", kColours);
  board.WriteProgramFile("CALLBAR.CFG", kGoodSettings);

  RunResult run = RunBoard(board, {.arguments = {"../other/BOARD.CFG"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ErrorLog(board),
            ErrorLine(kNodeInvalid) + ErrorLine(kColoursMissing) + ErrorLine(kCallerLogMissing));
}

TEST(SettingsProgramTest, ColourFileInProgramDirIsFoundWithArgumentSettings) {
  Board board;
  std::string other = MakeOtherDir(board, "other");
  WriteWholeFile(other + "/BOARD.CFG", kGoodSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);

  RunResult run = RunBoard(board, {.arguments = {other + "/BOARD.CFG"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ErrorLog(board), ErrorLine(kCallerLogMissing));
}

// The report path is the argument's settings file's third line, taken from
// the current directory.
TEST(SettingsProgramTest, ReportGoesWhereArgumentSettingsSay) {
  Board board;
  std::string other = MakeOtherDir(board, "other");
  WriteWholeFile(other + "/BOARD.CFG", SettingsText("Other Board", "0 ;all", "../other/OUT.RPT"));
  board.WriteProgramFile("CALLBAR.CFG", kGoodSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", "");

  RunResult run = RunBoard(board, {.arguments = {"../other/BOARD.CFG"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ErrorLog(board), ErrorLine(kNodeInvalid));
  ASSERT_TRUE(std::filesystem::exists(other + "/OUT.RPT"));
  EXPECT_NE(ReadWholeFile(other + "/OUT.RPT").find("Other Board"), std::string::npos);
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
}

// A settings file in the current directory is not the program's settings file.
TEST(SettingsProgramTest, SettingsFileOnlyInCurrentDirIsNotUsed) {
  Board board;
  board.WriteWorkFile("CALLBAR.CFG", kGoodSettings);
  board.WriteWorkFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", "");

  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(ErrorLog(board), ErrorLine(kConfigMissing));
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
  EXPECT_EQ(board.ReadWorkFile("CALLERS.LOG"), "");
}

// The settings and the colour file beside the program, and the lines the error
// log gets for them, in order; no caller log.
struct BesideProgramCase {
  const char* name;
  const char* settings_name;  // the settings file beside the program
  const char* node;           // its node line
  const char* colours_name;   // the colour file beside the program; null for none
  std::vector<std::string_view> messages;
};

void PrintTo(const BesideProgramCase& test, std::ostream* out) { *out << test.name; }

class BesideProgramTest : public testing::TestWithParam<BesideProgramCase> {};

TEST_P(BesideProgramTest, TheErrorLogGetsItsLinesInOrder) {
  const BesideProgramCase& test = GetParam();
  Board board;
  board.WriteProgramFile(test.settings_name, SettingsText("Test Board", test.node));
  if (test.colours_name != nullptr) board.WriteProgramFile(test.colours_name, kColours);

  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0);
  std::string log;
  for (const std::string_view message : test.messages) log += ErrorLine(message);
  EXPECT_EQ(ErrorLog(board), log);
}

const BesideProgramCase kBesideProgramCases[] = {
    // The fixed names are found beside the program whatever their letter case.
    {"LowerCaseFilesNextToTheProgramAreFound",
     "callbar.cfg",
     "x",
     "callbar.col",
     {kNodeInvalid, kCallerLogMissing}},
    // The node error line is written before the colour file is looked for.
    {"NodeErrorLineStandsBeforeColourLine",
     "CALLBAR.CFG",
     "5 ; the node",
     nullptr,
     {kNodeInvalid, kColoursMissing, kCallerLogMissing}},
    // A node number beyond 16 bits is refused instead of wrapping round to 0.
    {"NodeOutsideSixteenBitsIsLogged",
     "CALLBAR.CFG",
     "65536",
     "CALLBAR.COL",
     {kNodeInvalid, kCallerLogMissing}},
};

INSTANTIATE_TEST_SUITE_P(SettingsProgramTest, BesideProgramTest,
                         testing::ValuesIn(kBesideProgramCases),
                         [](const testing::TestParamInfo<BesideProgramCase>& info) {
                           return std::string(info.param.name);
                         });

// An argument naming a missing file ends the run; the program's own settings
// file is no fallback.
TEST(SettingsProgramTest, MissingArgumentFileEndsTheRun) {
  Board board;
  board.WriteProgramFile("CALLBAR.CFG", kGoodSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);
  board.WriteWorkFile("CALLERS.LOG", "");

  RunResult run = RunBoard(board, {.arguments = {"NOSUCH.CFG"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.screen, "");
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(ErrorLog(board), ErrorLine(kConfigMissing));
  EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
}

// The argument is used as written: its letter case is not folded.
TEST(SettingsProgramTest, ArgumentIsNotCaseFolded) {
  Board board;
  board.WriteWorkFile("BOARD.CFG", kGoodSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);

  RunResult run = RunBoard(board, {.arguments = {"board.cfg"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ErrorLog(board), ErrorLine(kConfigMissing));
}

// A deep directory works: the path is not cut to fit a short text.
TEST(SettingsProgramTest, LongSettingsPathWorks) {
  Board board;
  std::string relative = "deep";
  for (int i = 0; i < 8; ++i) relative += "/directory_level_" + std::to_string(i);
  std::filesystem::create_directories(board.WorkPath(relative));
  relative += "/SETTINGS.CFG";
  ASSERT_GT(relative.size(), 79u);
  WriteWholeFile(board.WorkPath(relative), SettingsText("Test Board", "+x"));
  board.WriteProgramFile("CALLBAR.COL", kColours);

  RunResult run = RunBoard(board, {.arguments = {relative}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ErrorLog(board), ErrorLine(kNodeInvalid) + ErrorLine(kCallerLogMissing));

  RunResult absolute = RunBoard(board, {.arguments = {board.WorkPath(relative)}});
  EXPECT_EQ(absolute.status, 0);
}

// Only the first argument names the settings file.
TEST(SettingsProgramTest, LaterArgumentsAreIgnored) {
  Board board;
  board.WriteWorkFile("FIRST.CFG", kGoodSettings);
  board.WriteProgramFile("CALLBAR.COL", kColours);

  RunResult run = RunBoard(board, {.arguments = {"FIRST.CFG", "NOSUCH.CFG"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ErrorLog(board), ErrorLine(kCallerLogMissing));
}

/// `text` with every CR LF line end made a line feed alone.
std::string WithUnixLineEnds(const std::string& text) {
  std::string unix_text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unix_text += text[i];
  }
  return unix_text;
}

// A board whose settings, colour file and caller log have Unix line ends, as a
// Unix board or a copy in FTP ASCII mode writes them, gets the report of its DOS
// copy, with no line in the error log.
TEST(SettingsProgramTest, AUnixBoardGetsTheReportOfItsDosCopy) {
  const std::string examples = std::string(CALLBAR_SOURCE_DIR) + "/examples/";
  std::string reports[2];
  for (bool unix_ends : {false, true}) {
    Board board;
    for (const char* name : {"CALLBAR.CFG", "CALLBAR.COL"}) {
      const std::string text = ReadWholeFile(examples + name);
      board.WriteProgramFile(name, unix_ends ? WithUnixLineEnds(text) : text);
    }
    const std::string log = ReadWholeFile(examples + "CALLERS.LOG");
    board.WriteWorkFile("CALLERS.LOG", unix_ends ? WithUnixLineEnds(log) : log);

    RunResult run = RunBoard(board, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ErrorLog(board), "");
    ASSERT_TRUE(board.WorkFileExists("CALLBAR.RPT"));
    reports[unix_ends] = board.ReadWorkFile("CALLBAR.RPT");
  }
  EXPECT_EQ(reports[1], reports[0]);
  EXPECT_NE(reports[0].find("Number of Calls: 2789"), std::string::npos);
}

}  // namespace

// Settings saved by a modern editor: a UTF-8 byte-order mark in front, a board name
// in UTF-8. The mark shifts no line, and the title shows the name in code page 437,
// as the report's box is drawn. Without the mark the same bytes are code page 437.
TEST(SettingsProgramTest, AMarkedSettingsFileNamesTheBoardInUtf8) {
  const char kCallerLog[] = "CALLER # 3\r\n  A B from C at 10:00 on 06-11-94 2400 Node 1\r\n";
  struct NameCase {
    const char* name;
    const char* settings;
    const char* title;  // as the report file holds it
  };
  const NameCase cases[] = {
      {"marked", "\xEF\xBB\xBF; board\r\nCaf\xC3\xA9 \xE2\x95\x90\r\n0\r\nCALLBAR.RPT\r\n",
       "Caf\x82 \xCD"},  // é ═
      {"not marked", "; board\r\nCaf\xC3\xA9\r\n0\r\nCALLBAR.RPT\r\n", "Caf\xC3\xA9"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteProgramFile("CALLBAR.CFG", c.settings);
    board.WriteProgramFile("CALLBAR.COL",
                           "\xEF\xBB\xBFRED\r\nRED\r\nRED\r\nRED\r\nRED\r\nRED\r\nY\r\n");
    board.WriteWorkFile("CALLERS.LOG", kCallerLog);
    RunResult run = RunBoard(board, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ErrorLog(board), "");
    EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
    const std::string report = board.ReadWorkFile("CALLBAR.RPT");
    EXPECT_NE(report.find(std::string(" ") + c.title + " "), std::string::npos) << report;
    EXPECT_EQ(report.find("\xEF\xBB\xBF"), std::string::npos);
  }
}
