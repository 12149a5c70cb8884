#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/signals.h"
#include "platform/test_child.h"

namespace {

TEST(Cp437GlyphTest, PrintableAsciiPassesUnchanged) {
  for (int byte = 32; byte < 127; ++byte) {
    EXPECT_EQ(Cp437Glyph(static_cast<unsigned char>(byte)), std::string(1, static_cast<char>(byte)))
        << byte;
  }
}

TEST(Cp437GlyphTest, ControlBytesAreShownAsTheirGlyphs) {
  struct Case {
    unsigned char byte;
    const char* glyph;
  };
  // clang-format off
  const Case cases[] = {
      {0, " "},        {1, "\u263A"},  {2, "\u263B"},  {3, "\u2665"},  {4, "\u2666"},
      {5, "\u2663"},   {6, "\u2660"},  {7, "\u2022"},  {8, "\u25D8"},  {9, "\u25CB"},
      {10, "\u25D9"},  {11, "\u2642"}, {12, "\u2640"}, {13, "\u266A"}, {14, "\u266B"},
      {15, "\u263C"},  {16, "\u25BA"}, {17, "\u25C4"}, {18, "\u2195"}, {19, "\u203C"},
      {20, "\u00B6"},  {21, "\u00A7"}, {22, "\u25AC"}, {23, "\u21A8"}, {24, "\u2191"},
      {25, "\u2193"},  {26, "\u2192"}, {27, "\u2190"}, {28, "\u221F"}, {29, "\u2194"},
      {30, "\u25B2"},  {31, "\u25BC"}, {127, "\u2302"},
  };
  // clang-format on
  for (const Case& test : cases) {
    EXPECT_EQ(Cp437Glyph(test.byte), test.glyph) << "byte " << static_cast<int>(test.byte);
  }
  // No glyph holds a byte a terminal would act on.
  for (int byte = 0; byte < 256; ++byte) {
    for (const char part : Cp437Glyph(static_cast<unsigned char>(byte))) {
      const unsigned char value = static_cast<unsigned char>(part);
      EXPECT_TRUE(value >= 32 && value != 127) << "byte " << byte;
    }
  }
}

TEST(Cp437GlyphTest, UpperHalfAgreesWithTheHostConverter) {
  char name[] = "/tmp/cp437-XXXXXX";
  const int descriptor = mkstemp(name);
  ASSERT_GE(descriptor, 0);
  // One byte per line, so that every line of the converter's answer is one glyph.
  std::string bytes;
  for (int byte = 128; byte < 256; ++byte) {
    bytes += static_cast<char>(byte);
    bytes += '\n';
  }
  ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(descriptor);
  const std::string command = std::string("iconv -f CP437 -t UTF-8 ") + name + " 2>/dev/null";
  FILE* converter = popen(command.c_str(), "r");
  ASSERT_NE(converter, nullptr);
  std::string converted;
  char chunk[1024];
  for (std::size_t count; (count = fread(chunk, 1, sizeof(chunk), converter)) > 0;) {
    converted.append(chunk, count);
  }
  const int status = pclose(converter);
  unlink(name);
  if (status != 0 || converted.empty()) GTEST_SKIP() << "iconv cannot convert CP437 here";

  std::size_t start = 0;
  for (int byte = 128; byte < 256; ++byte) {
    const std::size_t end = converted.find('\n', start);
    ASSERT_NE(end, std::string::npos) << byte;
    EXPECT_EQ(Cp437Glyph(static_cast<unsigned char>(byte)), converted.substr(start, end - start))
        << "byte " << byte;
    start = end + 1;
  }
}

// What a child with a fresh pseudo-terminal as its controlling terminal showed
// on it, and how it ended. Its standard output goes to /dev/null, so only
// what reached the terminal itself is seen.
struct ScreenResult {
  std::string screen;
  int status = -1;
};

ScreenResult RunOnTerminal(const std::function<void()>& body) {
  struct termios raw = {};
  cfmakeraw(&raw);
  int master = -1;
  FlushBeforeFork();
  const pid_t child = forkpty(&master, nullptr, &raw, nullptr);
  if (child < 0) return {};
  if (child == 0) {
    const int null_device = open("/dev/null", O_WRONLY);
    dup2(null_device, STDOUT_FILENO);
    setenv("LC_ALL", "C.UTF-8", 1);
    body();
    _exit(0);
  }
  ScreenResult result;
  char chunk[1024];
  for (;;) {
    const ssize_t count = read(master, chunk, sizeof(chunk));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // EIO once the child's side is closed
    result.screen.append(chunk, static_cast<std::size_t>(count));
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

TEST(ConsoleTest, WritesGlyphsAndControlSequencesToTheTerminal) {
  const ScreenResult result = RunOnTerminal([] {
    SetUpConsole();
    if (!ConsoleActive()) _exit(3);
    ConsoleWrite("A\xC9\xCD\xBB\x02\r\n");  // ╔═╗☻
    ConsoleRewriteRow("row \xDB");          // █
    ConsoleClearScreen();
    ConsoleWrite("");
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen, "A\u2554\u2550\u2557\u263B\r\n\r\x1B[Krow \u2588\x1B[H\x1B[2J");
}

// Only the screen's own line ends and sequences act on the terminal: a text's
// escape, bell, lone carriage return or line feed is shown as a glyph.
TEST(ConsoleTest, ControlBytesOfATextNeverReachTheTerminal) {
  const ScreenResult result = RunOnTerminal([] {
    SetUpConsole();
    ConsoleRewriteRow("on \x1B]0;PWN\x07");
    ConsoleRewriteRow("a\r\nb");
    ConsoleWrite(std::string_view("\x1B[2J\rx\ny\r\n\x00\x7F", 12));
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen,
            "\r\x1B[Kon \u2190]0;PWN\u2022"
            "\r\x1B[Ka\u266A\u25D9b"
            "\u2190[2J\u266Ax\u25D9y\r\n \u2302");
}

// A dumb terminal gets no control sequence: a row is rewritten after a carriage
// return, with spaces over the rest of a longer old text, and the screen is not cleared.
TEST(ConsoleTest, ADumbTerminalGetsCarriageReturnsAndSpacesOnly) {
  const ScreenResult result = RunOnTerminal([] {
    setenv("TERM", "dumb", 1);
    SetUpConsole();
    ConsoleRewriteRow("Processing Call # 10 on 03-07-1994");
    ConsoleRewriteRow("Processing Call # 9 on ");
    ConsoleRewriteRow("Processing Call # 11 on 03-08-1994");
    ConsoleWrite("\r\n");
    ConsoleClearScreen();
    ConsoleWrite("report\r\n");
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen,
            "\rProcessing Call # 10 on 03-07-1994"
            "\rProcessing Call # 9 on " +
                std::string(11, ' ') + "\rProcessing Call # 11 on 03-08-1994\r\nreport\r\n");
}

TEST(ConsoleTest, TheReportOnStandardOutputIsShownAsGlyphsOnlyOnATerminal) {
  const ScreenResult shown = RunOnTerminal([] {
    SetUpConsole();
    dup2(open("/dev/tty", O_WRONLY), STDOUT_FILENO);
    WriteTextToStandardOutput("\x02\r\n\x1B[2J\xDB\r\n");
  });
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.screen, "\u263B\r\n\u2190[2J\u2588\r\n");

  const ChildResult piped = RunInChild([] {
    setsid();
    SetUpConsole();
    WriteTextToStandardOutput("\x02\r\n\x1B[2J\xDB\r\n");
  });
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.output, "\x02\r\n\x1B[2J\xDB\r\n");
}

// Makes a locale whose code set is code page 437 in `directory`; false when the
// host cannot.
bool MakeCp437Locale(const std::string& directory) {
  const std::string command =
      "localedef -i C -f IBM437 '" + directory + "/C.IBM437' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(ConsoleTest, ACp437TerminalGetsTheBytesAndQuestionMarksForControlBytes) {
  char directory[] = "/tmp/cp437-locale-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const bool made = MakeCp437Locale(directory);
  std::string locale_path = directory;
  const ScreenResult result = RunOnTerminal([&locale_path] {
    setenv("LOCPATH", locale_path.c_str(), 1);
    setenv("LC_ALL", "C.IBM437", 1);
    SetUpConsole();
    ConsoleWrite("\xC9\xCD\x1B[2J\x07\r\n");  // ╔═
  });
  std::error_code ignored;
  std::filesystem::remove_all(locale_path, ignored);
  if (!made) GTEST_SKIP() << "localedef cannot make a code-page-437 locale here";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen, "\xC9\xCD?[2J?\r\n");
}

TEST(ConsoleTest, BreakShowsCaretCAndEndsTheRunAtTheNextScreenWrite) {
  const ScreenResult result = RunOnTerminal([] {
    SetUpSignals();  // as the run does, first
    SetUpConsole();
    ConsoleWrite("before");
    raise(SIGINT);
    ConsoleWrite("after");
  });
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.screen, "before^C\r\n");
}

TEST(ConsoleTest, WithoutATerminalOutputIsDroppedButBreakStillEndsTheRun) {
  const ChildResult quiet = RunInChild([] {
    setsid();        // no controlling terminal from here on
    SetUpSignals();  // as the run does, first
    SetUpConsole();
    if (ConsoleActive()) _exit(3);
    ConsoleWrite("dropped");
    ConsoleClearScreen();
  });
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.output, "");

  const ChildResult broken = RunInChild([] {
    setsid();
    SetUpSignals();  // as the run does, first
    SetUpConsole();
    raise(SIGINT);
    ConsoleRewriteRow("dropped");
  });
  EXPECT_EQ(broken.status, 255);
  EXPECT_EQ(broken.output, "");
}

TEST(ConsoleTest, SigpipeIsIgnoredSoAClosedPipeIsAWriteError) {
  const ChildResult result = RunInChild([] {
    setsid();
    SetUpSignals();  // as the run does, first
    SetUpConsole();
    int ends[2];
    if (pipe(ends) != 0) _exit(2);
    close(ends[0]);
    _exit(write(ends[1], "x", 1) < 0 && errno == EPIPE ? 0 : 1);
  });
  EXPECT_EQ(result.status, 0);
}

}  // namespace
