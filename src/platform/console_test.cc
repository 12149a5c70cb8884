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

#include <functional>
#include <string>

#include "platform/test_child.h"

namespace {

TEST(Cp437GlyphTest, LowerHalfPassesUnchanged) {
  for (int byte = 0; byte < 128; ++byte) {
    EXPECT_EQ(Cp437Glyph(static_cast<unsigned char>(byte)), std::string(1, static_cast<char>(byte)))
        << byte;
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
    ConsoleWrite("A\xC9\xCD\xBB\x02\r\n");  // ╔═╗
    ConsoleRewriteRow("row \xDB");          // █
    ConsoleClearScreen();
    ConsoleWrite("");
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.screen, "A\u2554\u2550\u2557\x02\r\n\r\x1B[Krow \u2588\x1B[H\x1B[2J");
}

TEST(ConsoleTest, BreakShowsCaretCAndEndsTheRunAtTheNextScreenWrite) {
  const ScreenResult result = RunOnTerminal([] {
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
    setsid();  // no controlling terminal from here on
    SetUpConsole();
    if (ConsoleActive()) _exit(3);
    ConsoleWrite("dropped");
    ConsoleClearScreen();
  });
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.output, "");

  const ChildResult broken = RunInChild([] {
    setsid();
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
    SetUpConsole();
    int ends[2];
    if (pipe(ends) != 0) _exit(2);
    close(ends[0]);
    _exit(write(ends[1], "x", 1) < 0 && errno == EPIPE ? 0 : 1);
  });
  EXPECT_EQ(result.status, 0);
}

}  // namespace
