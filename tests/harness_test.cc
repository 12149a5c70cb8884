// The test harness itself: what a run under it sees and what it hands back.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/board.h"
#include "support/run_board.h"

namespace {

/// A board whose "program" is the shell script `script`.
void UseScript(Board& board, const std::string& script) {
  board.binary = board.ProgramPath("probe.sh");
  board.WriteProgramFile("probe.sh", "#!/bin/sh\n" + script);
  // The script is started directly through its #! line, so it needs the execute bits; read and
  // execute for others let it also run under kNobody.
  std::filesystem::permissions(board.binary, std::filesystem::perms(0755));
}

TEST(HarnessTest, ScreenAndStandardOutputAreKeptApartByteForByte) {
  Board board;
  UseScript(board,
            "printf 'screen\\r\\nline\\n\\032' > /dev/tty\n"
            "printf 'out\\n'\n"
            "printf 'err' >&2\n"
            "stty size < /dev/tty > size.txt\n"
            "pwd > where.txt\n"
            "printf '%s|' \"$@\" > args.txt\n"
            "exit 7\n");
  RunOptions options;
  options.arguments = {"one", "two words"};
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 7);
  // The bare \n must come back without an added CR, so the terminal may not translate output; \032
  // in the script is octal for 0x1A.
  EXPECT_EQ(run.screen, "screen\r\nline\n\x1A");
  EXPECT_EQ(run.standard_output, "out\n");
  EXPECT_EQ(run.standard_error, "err");
  EXPECT_EQ(board.ReadWorkFile("size.txt"), "25 80\n");
  // The shell's printf repeats its format for each argument, so an argument split at its space
  // would give "one|two|words|".
  EXPECT_EQ(board.ReadWorkFile("args.txt"), "one|two words|");
  EXPECT_EQ(board.ReadWorkFile("where.txt"), board.work_dir + "\n");
}

TEST(HarnessTest, RunsAsTheUnprivilegedUser) {
  Board board;
  UseScript(board, "id -u > uid.txt; id -g >> uid.txt\n");
  RunOptions options;
  options.uid = kNobody;
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.status, 0);
  // User and group must both change, and the script can only create uid.txt if that user may write
  // the work directory.
  EXPECT_EQ(board.ReadWorkFile("uid.txt"), "65534\n65534\n");
}

TEST(HarnessTest, ControlCOnTheTerminalInterruptsTheProgram) {
  Board board;
  // With exec, sleep replaces the shell, so the interrupt ends the very process being run.
  UseScript(board, "printf ready > /dev/tty\nexec sleep 30\n");
  RunOptions options;
  options.while_running = [](RunningProgram& program) {
    ASSERT_TRUE(program.WaitForScreen("ready"));
    program.TypeControlC();
  };
  RunResult run = RunBoard(board, options);
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_EQ(run.screen, "ready");  // no echo of the ^C by the terminal itself
}

}  // namespace
