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

namespace {

// The Unicode characters of code page 437's upper half, bytes 128 to 255.
constexpr char32_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80  Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88  êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4,
    0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90  ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98  ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0  áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8  ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0  ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8  ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0  └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8  ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0  ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8  ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0  αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8  ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264,
    0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0  ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8  °∙·√ⁿ²■ and no-break space
};

// The glyphs code page 437 draws for the control bytes 1 to 31; byte 0 is blank.
constexpr char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00 ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08 ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10 ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18 ↑↓→←∟↔▲▼
};
constexpr char32_t kHouse = 0x2302;  // ⌂, byte 127

struct Glyph {
  char bytes[4];
  std::size_t length;
};

constexpr Glyph Utf8(char32_t point) {
  if (point < 0x80) return Glyph{{static_cast<char>(point)}, 1};
  if (point < 0x800) {
    return Glyph{{static_cast<char>(0xC0 | (point >> 6)), static_cast<char>(0x80 | (point & 0x3F))},
                 2};
  }
  return Glyph{
      {static_cast<char>(0xE0 | (point >> 12)), static_cast<char>(0x80 | ((point >> 6) & 0x3F)),
       static_cast<char>(0x80 | (point & 0x3F))},
      3};
}

// Every byte as the character code page 437 draws for it, so that no byte of a
// text can act on the terminal; the screen's own line ends and control
// sequences are written around the texts.
constexpr std::array<Glyph, 256> BuildGlyphs() {
  std::array<Glyph, 256> glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t point = byte < 32     ? kControlGlyphs[byte]
                           : byte == 127 ? kHouse
                           : byte < 128  ? static_cast<char32_t>(byte)
                                         : kUpperHalf[byte - 128];
    glyphs[byte] = Utf8(point);
  }
  return glyphs;
}

constexpr std::array<Glyph, 256> kGlyphs = BuildGlyphs();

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

void SetUpConsole() {
  if (terminal < 0) {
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
