// The screen: the controlling terminal, never standard output. Texts are
// code-page-437 bytes, shown as their glyphs: on a UTF-8 terminal every byte,
// control bytes included, becomes the character code page 437 draws for it, so
// that no text from a file can act on the terminal. With no terminal, screen
// output is dropped. Each operation is one write.
#pragma once

#include <csignal>
#include <string_view>

/// Opens the terminal; call once, before any other operation of the screen. A
/// quiet run (`quiet` true) leaves it closed: screen output is dropped, as with
/// no terminal.
void SetUpConsole(bool quiet = false);

/// True when screen output goes to a terminal.
bool ConsoleActive();

/// Writes text at the cursor. CR LF is a line end; every other byte, the other
/// control bytes too, is shown as its glyph.
void ConsoleWrite(std::string_view cp437);

/// Clears the screen and puts the cursor at the top left; a dumb terminal
/// (TERM=dumb), which has no way to do it, is left as it is.
void ConsoleClearScreen();

/// Moves to column 1 of the cursor's row, clears the row and writes text there,
/// every byte shown as its glyph. On a dumb terminal (TERM=dumb) the row is
/// rewritten with a carriage return alone and what is left of the old text is
/// covered with spaces.
void ConsoleRewriteRow(std::string_view cp437);

/// Writes the report text to standard output: the bytes unchanged into a file or
/// a pipe, and as the screen shows them (CR LF kept) when it is a terminal. A
/// failure is fatal.
void WriteTextToStandardOutput(std::string_view cp437);

/// Writes the report text to `descriptor` as the screen shows it (CR LF kept) when
/// it is a terminal, and gives true; false, with nothing written, when it is not.
/// A failed write is fatal, reported for `path`.
bool WriteTextIfTerminal(int descriptor, std::string_view cp437, const char* path);

/// Set when Ctrl-Break comes while the run defers it; acted on at the next check.
extern volatile std::sig_atomic_t console_break_pressed;

/// Shows "^C" and a line end and ends the run with 255.
[[noreturn]] void EndRunOnBreak();

/// Acts on a pending Ctrl-Break. Cheap enough to call after every record.
inline void CheckBreak() {
  if (console_break_pressed != 0) EndRunOnBreak();
}

/// Shows "^C" and a line end on the terminal, if there is one. Safe in a signal handler.
void ShowBreak();

/// The UTF-8 form of a code-page-437 byte as the screen shows it: a space for
/// byte 0, the code page's glyph for every other byte (☺ for 1, ⌂ for 127).
std::string_view Cp437Glyph(unsigned char byte);
