// The screen: the controlling terminal, with code page 437 shown as UTF-8.
#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <cstddef>

#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/host_calls.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "util/code_page_437.h"

namespace {

// Every byte as the character code page 437 draws for it, so that no byte of a
// text can act on the terminal; the screen's own line ends and control
// sequences are written around the texts.
constexpr std::array<Utf8Char, 256> BuildGlyphs() {
  std::array<Utf8Char, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    glyphs[byte] = EncodeUtf8(kCp437Characters[byte]);
  }
  return glyphs;
}

constexpr std::array<Utf8Char, 256> kGlyphs = BuildGlyphs();

int terminal = -1;               // the controlling terminal; -1 when there is none
bool terminal_is_cp437 = false;  // the terminal's code set is code page 437 itself
bool terminal_is_dumb = false;   // TERM=dumb: no control sequences at all
std::size_t row_width = 0;       // the glyphs on the cursor's row, for a dumb rewrite

bool IsCp437CodeSet(const char* name) {
  static constexpr const char* kNames[] = {"CP437", "IBM437", "IBM-437", "437", "CSPC8CODEPAGE437"};
  for (const char* known : kNames) {
    if (strcasecmp(name, known) == 0) return true;
  }
  return false;
}

// Asks the locale of the environment for its code set without changing the
// program's own locale.
bool EnvironmentUsesCp437() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* code_set = nl_langinfo_l(CODESET, locale);
  const bool cp437 = code_set != nullptr && IsCp437CodeSet(code_set);
  freelocale(locale);
  return cp437;
}

// The terminal's own description, as every terminal program reads it; the
// program's settings still come only from its files.
bool TerminalIsDumb() {
  const char* name = getenv("TERM");
  return name != nullptr && strcmp(name, "dumb") == 0;
}

// Room for a whole report in one write: every byte may become three.
constexpr std::size_t kScreenBufferSize = 8192;

// Text on its way to a descriptor, in as few writes as the buffer allows.
struct ScreenWriter {
  int descriptor = -1;
  bool failed = false;  // a write failed; errno tells why, and nothing more is written
  std::size_t used = 0;
  char buffer[kScreenBufferSize];
};

void Flush(ScreenWriter& writer) {
  if (!writer.failed && writer.used > 0 &&
      !WriteAll(writer.descriptor, writer.buffer, writer.used)) {
    writer.failed = true;
  }
  writer.used = 0;
}

void Put(ScreenWriter& writer, const char* bytes, std::size_t size) {
  if (kScreenBufferSize - writer.used < size) Flush(writer);
  memcpy(writer.buffer + writer.used, bytes, size);
  writer.used += size;
}

// Puts `cp437` as glyphs: UTF-8, or the bytes themselves on a code-page-437
// terminal, where a control byte is shown as "?". With `keep_line_ends`, CR LF
// stays a line end. Gives the glyphs written after the last line end, and
// whether there was one.
std::size_t PutText(ScreenWriter& writer, std::string_view cp437, bool keep_line_ends,
                    bool& ended_line) {
  ended_line = false;
  std::size_t glyphs = 0;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    // A run of printable ASCII, most of any text, is the same in every encoding.
    std::size_t plain = i;
    while (plain < cp437.size() && cp437[plain] >= 32 && cp437[plain] < 127) ++plain;
    if (plain > i) {
      Put(writer, cp437.data() + i, plain - i);
      glyphs += plain - i;
      i = plain - 1;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(cp437[i]);
    if (keep_line_ends && byte == '\r' && i + 1 < cp437.size() && cp437[i + 1] == '\n') {
      Put(writer, "\r\n", 2);
      ++i;
      ended_line = true;
      glyphs = 0;
      continue;
    }
    ++glyphs;
    if (terminal_is_cp437) {
      const char shown = byte < 32 || byte == 127 ? '?' : static_cast<char>(byte);
      Put(writer, &shown, 1);
    } else {
      Put(writer, kGlyphs[byte].bytes, kGlyphs[byte].length);
    }
  }
  return glyphs;
}

// Writes text to the terminal after `prefix` (the screen's own sequence), and
// spaces after it up to `cover` glyphs. A terminal that fails (hung up, say)
// only loses the screen output; the run itself goes on.
void WriteScreen(std::string_view prefix, std::string_view cp437, bool keep_line_ends,
                 std::size_t cover = 0) {
  ScreenWriter writer;
  writer.descriptor = terminal;
  Put(writer, prefix.data(), prefix.size());
  bool ended_line = false;
  const std::size_t glyphs = PutText(writer, cp437, keep_line_ends, ended_line);
  for (std::size_t blank = glyphs; blank < cover; ++blank) Put(writer, " ", 1);
  row_width = ended_line ? glyphs : row_width + glyphs;
  Flush(writer);
}

}  // namespace

volatile std::sig_atomic_t console_break_pressed = 0;

void SetUpConsole(bool quiet) {
  if (terminal < 0 && !quiet) {
    terminal = RetryInterrupted([] { return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
  }
  terminal_is_cp437 = EnvironmentUsesCp437();
  terminal_is_dumb = TerminalIsDumb();
}

bool ConsoleActive() { return terminal >= 0; }

void ConsoleWrite(std::string_view cp437) {
  CheckBreak();
  if (terminal < 0) return;
  WriteScreen("", cp437, true);
}

void ConsoleRewriteRow(std::string_view cp437) {
  CheckBreak();
  if (terminal < 0) return;
  const std::size_t old_width = row_width;
  row_width = 0;
  if (terminal_is_dumb) {
    WriteScreen("\r", cp437, false, old_width);
  } else {
    WriteScreen("\r\x1B[K", cp437, false);
  }
}

void ConsoleClearScreen() {
  CheckBreak();
  if (terminal < 0 || terminal_is_dumb) return;
  row_width = 0;
  WriteScreen("\x1B[H\x1B[2J", "", false);
}

bool WriteTextIfTerminal(int descriptor, std::string_view cp437, const char* path) {
  if (isatty(descriptor) == 0) return false;
  ScreenWriter writer;
  writer.descriptor = descriptor;
  bool ended_line = false;
  PutText(writer, cp437, true, ended_line);
  Flush(writer);
  if (writer.failed) FailIo(errno, IoOperation::kWrite, path);
  return true;
}

void WriteTextToStandardOutput(std::string_view cp437) {
  if (!WriteTextIfTerminal(STDOUT_FILENO, cp437, "standard output")) WriteStandardOutput(cp437);
}

void EndRunOnBreak() {
  RemoveTemporaryFile();
  ShowBreak();
  EndRun(255);
}

void ShowBreak() {
  if (terminal >= 0) WriteAll(terminal, "^C\r\n", 4);
}

std::string_view Cp437Glyph(unsigned char byte) {
  return std::string_view(kGlyphs[byte].bytes, kGlyphs[byte].length);
}
