// The screen: the controlling terminal, never standard output. Texts are
// code-page-437 bytes, shown as their glyphs on a UTF-8 terminal. With no
// terminal, screen output is dropped. Each operation is one write.
#pragma once

#include <csignal>
#include <string_view>

/// Opens the terminal and installs the Ctrl-Break handler; call once, first.
void SetUpConsole();

/// True when screen output goes to a terminal.
bool ConsoleActive();

/// Writes text at the cursor.
void ConsoleWrite(std::string_view cp437);

/// Moves to column 1 of the cursor's row, clears the row and writes text there.
void ConsoleRewriteRow(std::string_view cp437);

/// Clears the screen and puts the cursor at the top left.
void ConsoleClearScreen();

/// Set when Ctrl-Break is pressed; it is acted on at the next check.
extern volatile std::sig_atomic_t console_break_pressed;

/// Shows "^C" and a line end and ends the run with 255.
[[noreturn]] void EndRunOnBreak();

/// Acts on a pending Ctrl-Break. Cheap enough to call after every record.
inline void CheckBreak() {
  if (console_break_pressed != 0) EndRunOnBreak();
}

/// The UTF-8 form of a code-page-437 byte.
std::string_view Cp437Glyph(unsigned char byte);
