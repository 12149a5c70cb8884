// A temporary board for whole-program tests.
//
// A Board is a fresh directory tree that a test owns for its lifetime:
//
//   <tmp>/callbar-board-XXXXXX/      <tmp> is TempRoot(), which every user can reach
//     program/callbar   the board's own copy of the built program (mode 0755), so that
//                       ProgramDir is program/ and CALLBAR.CFG / CALLBAR.COL go there
//     work/             the current directory of the run: CALLERS.LOG, callbar.err and
//                       relative report paths live here
//
// Files are written byte for byte: CR LF, byte 26 and any other byte go in unchanged.
// The tree is removed when the Board goes out of scope.
//
//   Board board;
//   board.WriteProgramFile("CALLBAR.CFG", SettingsText("My Board"));   // support/board_files.h
//   board.WriteWorkFile("CALLERS.LOG", "...");
//   RunResult run = RunBoard(board, {});            // see run_board.h
//   EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kSomeMessage));
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Board {
  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  std::string root;         // the whole tree
  std::string program_dir;  // holds the program; no trailing "/"
  std::string work_dir;     // the current directory of a run; no trailing "/"
  std::string binary;       // program_dir + "/callbar"

  /// The full path of `name` in the program directory or the work directory.
  std::string ProgramPath(std::string_view name) const;
  std::string WorkPath(std::string_view name) const;

  /// Creates or replaces a file with exactly `bytes`.
  void WriteProgramFile(std::string_view name, std::string_view bytes) const;
  void WriteWorkFile(std::string_view name, std::string_view bytes) const;

  /// The whole content of a file; fails the test (and gives "") when it cannot be read.
  std::string ReadProgramFile(std::string_view name) const;
  std::string ReadWorkFile(std::string_view name) const;

  bool WorkFileExists(std::string_view name) const;

  /// The names in the work directory, sorted.
  std::vector<std::string> WorkFileNames() const;
};

/// The directory boards and staged files are made in, ending in "/": TMPDIR when
/// every user may reach it, else /tmp.
std::string TempRoot();

/// Opens the board's directories to everybody, for a run as an unprivileged user;
/// the work directory writable or not.
void OpenBoardToEverybody(const Board& board, bool writable_work_dir);

/// Writes `bytes` to `path`, creating or replacing the file.
void WriteWholeFile(const std::string& path, std::string_view bytes);

/// The content of `path`; fails the test when it cannot be read.
std::string ReadWholeFile(const std::string& path);
