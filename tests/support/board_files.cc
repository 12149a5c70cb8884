/*
 * Sets a board up with known settings, colours, log and old report, and lets a test look for what
 * a run left behind. The set-up and the well-made report are built on the same defaults, so
 * changing one of them changes what every test using them starts from.
 */
#include "support/board_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_board.h"

namespace {

constexpr std::string_view kWholeBoardName = "Hostile Board";

}  // namespace

std::string SettingsText(std::string_view board_name, std::string_view node,
                         std::string_view report_path) {
  return std::string(board_name) + "\r\n" + std::string(node) + "\r\n" + std::string(report_path) +
         "\r\n";
}

std::string WholeBoardSettings(std::string_view node, std::string_view report_path) {
  return SettingsText(kWholeBoardName, node, report_path);
}

void SetUpWholeBoard(const Board& board) {
  board.WriteProgramFile("CALLBAR.CFG", WholeBoardSettings());
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", kTwoCallsLog);
  board.WriteWorkFile("CALLBAR.RPT", kOldReport);
}

// The expected text comes from running the program itself on a throwaway board: comparing with it
// shows that two runs agree, not that the report is right.
std::string WholeBoardReport() {
  Board board;
  SetUpWholeBoard(board);
  RunResult run = RunBoard(board, {});
  EXPECT_EQ(run.status, 0) << run.standard_output;
  return board.ReadWorkFile("CALLBAR.RPT");
}

bool HoldsTemporaryReport(const Board& board) {
  for (const std::string& name : board.WorkFileNames()) {
    if (name.starts_with(kTemporaryReportPrefix)) return true;
  }
  return false;
}

void WrapProgram(Board& board, const std::string& before) {
  // Taken before `binary` is pointed at the script; read afterwards, it would make $program the
  // script itself, which would then start itself again.
  const std::string program = board.binary;
  board.binary = board.ProgramPath("wrapper.sh");
  board.WriteProgramFile("wrapper.sh", "#!/bin/bash\nprogram='" + program + "'\n" + before + "\n");
  std::filesystem::permissions(board.binary, std::filesystem::perms(0755));
}
