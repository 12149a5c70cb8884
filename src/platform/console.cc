// The screen: the controlling terminal, with code page 437 shown as UTF-8.
#include "platform/console.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <cstddef>

#include "platform/process.h"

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

struct Glyph {
  char bytes[4];
  std::size_t length;
};

// Bytes 0 to 127 stand for themselves, so line ends, escape sequences and the
// other control bytes reach the terminal unchanged; the upper half is encoded.
constexpr std::array<Glyph, 256> BuildGlyphs() {
  std::array<Glyph, 256> glyphs{};
  for (int byte = 0; byte < 128; ++byte) {
    glyphs[byte] = Glyph{{static_cast<char>(byte)}, 1};
  }
  for (int byte = 128; byte < 256; ++byte) {
    const char32_t point = kUpperHalf[byte - 128];
    Glyph& glyph = glyphs[byte];
    if (point < 0x800) {
      glyph.bytes[0] = static_cast<char>(0xC0 | (point >> 6));
      glyph.bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
      glyph.length = 2;
    } else {
      glyph.bytes[0] = static_cast<char>(0xE0 | (point >> 12));
      glyph.bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      glyph.bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
      glyph.length = 3;
    }
  }
  return glyphs;
}

constexpr std::array<Glyph, 256> kGlyphs = BuildGlyphs();

int terminal = -1;               // the controlling terminal; -1 when there is none
bool terminal_is_cp437 = false;  // the terminal's code set is code page 437 itself
void NoteBreak(int) { console_break_pressed = 1; }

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

// Writes every byte to the terminal. A terminal that fails (hung up, say) only
// loses the screen output; the run itself goes on.
void WriteTerminal(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(terminal, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Room for a whole report in one write: every byte may become three.
constexpr std::size_t kScreenBufferSize = 8192;

// Writes `prefix` (plain ASCII) and then `cp437` shown as glyphs, in one write
// unless the text is longer than the buffer holds.
void WriteScreen(std::string_view prefix, std::string_view cp437) {
  char buffer[kScreenBufferSize];
  std::size_t used = prefix.size();
  memcpy(buffer, prefix.data(), prefix.size());
  if (terminal_is_cp437) {
    for (std::size_t start = 0; start < cp437.size();) {
      const std::size_t room = kScreenBufferSize - used;
      const std::size_t count = cp437.size() - start < room ? cp437.size() - start : room;
      memcpy(buffer + used, cp437.data() + start, count);
      used += count;
      start += count;
      if (start < cp437.size()) {
        WriteTerminal(buffer, used);
        used = 0;
      }
    }
  } else {
    for (const char byte : cp437) {
      const Glyph& glyph = kGlyphs[static_cast<unsigned char>(byte)];
      if (kScreenBufferSize - used < glyph.length) {
        WriteTerminal(buffer, used);
        used = 0;
      }
      memcpy(buffer + used, glyph.bytes, glyph.length);
      used += glyph.length;
    }
  }
  if (used > 0) WriteTerminal(buffer, used);
}

}  // namespace

volatile std::sig_atomic_t console_break_pressed = 0;

void SetUpConsole() {
  struct sigaction action = {};
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // interrupted calls are retried where they are made
  sigaction(SIGINT, &action, nullptr);
  // A closed pipe or socket is a write fault of the call that meets it.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  // A write past a file-size limit then fails with EFBIG, a write fault, instead of
  // killing the run and leaving a temporary report file behind.
  sigaction(SIGXFSZ, &ignore, nullptr);

  if (terminal < 0) {
    do {
      terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    } while (terminal < 0 && errno == EINTR);
  }
  terminal_is_cp437 = EnvironmentUsesCp437();
}

bool ConsoleActive() { return terminal >= 0; }

void ConsoleWrite(std::string_view cp437) {
  CheckBreak();
  if (terminal < 0) return;
  WriteScreen("", cp437);
}

void ConsoleRewriteRow(std::string_view cp437) {
  CheckBreak();
  if (terminal < 0) return;
  WriteScreen("\r\x1B[K", cp437);
}

void ConsoleClearScreen() {
  CheckBreak();
  if (terminal < 0) return;
  WriteScreen("\x1B[H\x1B[2J", "");
}

void EndRunOnBreak() {
  if (terminal >= 0) WriteTerminal("^C\r\n", 4);
  EndRun(255);
}

std::string_view Cp437Glyph(unsigned char byte) {
  return std::string_view(kGlyphs[byte].bytes, kGlyphs[byte].length);
}
