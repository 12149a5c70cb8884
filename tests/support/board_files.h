// The texts a whole-program test sets a board up with, written once for every test.
//
//   board.WriteProgramFile("CALLBAR.CFG", SettingsText("My Board"));
//   board.WriteProgramFile("CALLBAR.COL", kPlainColours);
//
// The error log's messages come from the program itself (run/error_log.h), and a
// line as the error log holds it from ErrorLine (support/expected_stamp.h).
#pragma once

#include <string>
#include <string_view>

#include "support/board.h"

/// A colour file that gives each of the six parts a colour of its own, numbered 1
/// to 6, and asks for colour.
inline constexpr std::string_view kPlainColours = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nY\r\n";

/// A settings file: the board's name, the node line (0 for all nodes) and the
/// report path, each line ended by CR LF.
std::string SettingsText(std::string_view board_name, std::string_view node = "0",
                         std::string_view report_path = "CALLBAR.RPT");

/// The stamp of an error-log line written on an earlier day than any test runs.
inline constexpr std::string_view kPastStamp = "  MONDAY 03-07-1994";

// --- A board with every file in place ----------------------------------------

/// The settings SetUpWholeBoard writes, or with another node line or report path.
std::string WholeBoardSettings(std::string_view node = "0",
                               std::string_view report_path = "CALLBAR.RPT");

/// Two calls on two nodes, the first with an error-correcting connect and ANSI.
inline constexpr std::string_view kTwoCallsLog =
    "CALLER # 17\r\n"
    "  JOHN DOE from SOMEWHERE at 14:22 on 03-07-94 2400 Node 1\r\n"
    "  Error Correction\r\n"
    "  ANSI graphics\r\n"
    "CALLER # 18\r\n"
    "  MARY ROE from ELSEWHERE at 09:05 on 03-09-94 14400 Node 2\r\n";

/// Yesterday's report: bytes no new report is.
inline constexpr std::string_view kOldReport = "\x02\r\nyesterday's report\r\n";

/// Writes WholeBoardSettings and kPlainColours beside the program, kTwoCallsLog as
/// CALLERS.LOG and kOldReport as CALLBAR.RPT in the work directory.
void SetUpWholeBoard(const Board& board);

/// The report a board set up by SetUpWholeBoard gets from a run that goes well.
std::string WholeBoardReport();

/// The start of the name of the report CALLBAR.RPT's temporary file.
inline constexpr std::string_view kTemporaryReportPrefix = ".CALLBAR.RPT.";

/// True while the work directory holds a temporary file of the report CALLBAR.RPT.
bool HoldsTemporaryReport(const Board& board);

/// Puts a shell script in the board's program directory that runs the program
/// after `before` (shell words; the program's path is in $program) and makes it
/// the program the board runs. The program itself stays where it was.
void WrapProgram(Board& board, const std::string& before);
