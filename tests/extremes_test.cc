// Inputs far beyond what a board normally holds: a caller log of 1 GB, one line of
// 100 MB, 100 000 bare headers, a settings file of 10 MB, a caller log that is a
// pipe, and paths longer than the 79 characters of the old system. Each run must
// end with the right report, and the program's peak memory must not grow with its
// input. The inputs are made in the board at test time.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "run/error_log.h"
#include "support/board.h"
#include "support/board_files.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

extern char** environ;

namespace {

const std::string kSettings = SettingsText("Extreme Board");

// Two calls, repeated to make a log of any size.
constexpr std::string_view kFirstCall =
    "CALLER # 1\r\n"
    "  JOHN DOE from SOMEWHERE at 14:22 on 03-07-94 2400 Node 1\r\n"
    "  Error Correction\r\n"
    "  ANSI graphics\r\n";
constexpr std::string_view kSecondCall =
    "CALLER # 2\r\n"
    "  MARY ROE from ELSEWHERE at 09:05 on 03-08-94 14400 Node 2\r\n"
    "\r\n";

/// A call that ends a log: caller number `caller`, a local call on the last day.
std::string LastCall(long caller) {
  return "CALLER # " + std::to_string(caller) +
         "\r\n  SYSOP from LOCAL at 23:40 on 12-31-95 LOCAL Node 1\r\n\r\n";
}

// The peak memory of a run may exceed that of the smallest run by this much.
constexpr long kGrowthAllowanceKb = 1024;
// Without sanitizers, no run may need more than this.
constexpr long kPeakLimitKb = 8 * 1024;

struct MeasuredRun {
  int status = -1;
  long peak_kb = -1;  // the program's high-water mark of resident memory
  std::string standard_output;
};

/// The high-water mark of resident memory of process `pid`, from its status file.
long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

/// Runs the board's program in its work directory without a terminal and measures
/// its peak memory. The memory is read as the program exits, under ptrace: the
/// resource usage that wait4 reports would include the test process the child was
/// forked from. `while_running` is called once the program has started.
MeasuredRun RunMeasured(const Board& board, const std::vector<std::string>& arguments,
                        const std::function<void()>& while_running = nullptr) {
  std::vector<std::string> texts = {board.binary};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // A sanitized program looks for leaks with ptrace at its end, which a traced one cannot.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("ASAN_OPTIONS=")) environment.emplace_back(*entry);
  }
  environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string output_path = board.root + "/standard-output";

  MeasuredRun result;
  const pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    setsid();  // no controlling terminal: the screen output is dropped
    const int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0 || dup2(output, STDOUT_FILENO) < 0 || chdir(board.work_dir.c_str()) != 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);  // stopped at the start of the program
  if (!WIFSTOPPED(status)) {
    ADD_FAILURE() << "the program did not start";
    return result;
  }
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  std::thread helper;
  if (while_running) helper = std::thread(while_running);
  for (;;) {
    if (waitpid(child, &status, 0) < 0 && errno != EINTR) break;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    int signal_to_pass = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      result.peak_kb = PeakResidentKb(child);
    } else if (WSTOPSIG(status) != SIGTRAP) {
      signal_to_pass = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, child, nullptr, signal_to_pass);
  }
  if (helper.joinable()) helper.join();
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  result.standard_output = ReadWholeFile(output_path);
  return result;
}

/// How often `WriteRepeated` writes `piece` to fill `size` bytes after `head`.
long RepeatCount(std::string_view head, std::string_view piece, long long size) {
  const long per_chunk = std::max<long>(1, (1 << 20) / static_cast<long>(piece.size()));
  const long long chunk = per_chunk * static_cast<long long>(piece.size());
  const long long room = size - static_cast<long long>(head.size());
  return room <= 0 ? 0 : static_cast<long>((room + chunk - 1) / chunk) * per_chunk;
}

/// Writes `head`, then `piece` over and over until the file holds at least `size`
/// bytes, then `tail`, in chunks of about 1 MB.
void WriteRepeated(const std::string& path, std::string_view head, std::string_view piece,
                   long long size, std::string_view tail) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  const long per_chunk = RepeatCount("", piece, 1);
  std::string chunk;
  for (long i = 0; i < per_chunk; ++i) chunk += piece;
  std::fwrite(head.data(), 1, head.size(), file);
  for (long count = RepeatCount(head, piece, size); count > 0; count -= per_chunk) {
    std::fwrite(chunk.data(), 1, chunk.size(), file);
  }
  std::fwrite(tail.data(), 1, tail.size(), file);
  ASSERT_EQ(std::fclose(file), 0);
}

/// The number after `label` in the report's totals; -1 when the label is absent.
long TotalAfter(const std::string& report, std::string_view label) {
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return -1;
  return std::atol(report.c_str() + at + label.size());
}

/// A board with the usual settings and colours and `log` as its caller log.
void SetUpBoard(const Board& board, std::string_view log) {
  board.WriteProgramFile("CALLBAR.CFG", kSettings);
  board.WriteProgramFile("CALLBAR.COL", kPlainColours);
  board.WriteWorkFile("CALLERS.LOG", log);
}

/// The run of a small board: its report and its peak memory, the yardstick of the rest.
struct Yardstick {
  std::string report;
  long peak_kb;
};

Yardstick SmallRun(std::string_view log) {
  Board board;
  SetUpBoard(board, log);
  const MeasuredRun run = RunMeasured(board, {});
  EXPECT_EQ(run.status, 0);
  return {board.ReadWorkFile("CALLBAR.RPT"), run.peak_kb};
}

/// Checks that a run ended normally within the memory of a small one.
void ExpectSmallMemory(const MeasuredRun& run, long small_kb) {
  EXPECT_EQ(run.status, 0) << run.standard_output;
  EXPECT_EQ(run.standard_output, "");
  ASSERT_GT(run.peak_kb, 0);
  EXPECT_LE(run.peak_kb, small_kb + kGrowthAllowanceKb) << "a small run needs " << small_kb;
  if (!CALLBAR_SANITIZED) {
    EXPECT_LE(run.peak_kb, kPeakLimitKb);
  }
  std::printf("peak memory %ld kB (a small run: %ld kB)\n", run.peak_kb, small_kb);
}

const std::string kTwoCalls = std::string(kFirstCall) + std::string(kSecondCall);

/// True when the board's file system has room for `bytes` more, with 1 GB to spare
/// for everything else that runs beside the test.
bool HasRoomFor(const Board& board, std::uintmax_t bytes) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(board.root, error);
  return !error && space.available >= bytes + (1ULL << 30);
}

TEST(ExtremesTest, AOneGigabyteLogIsCountedInFullInSmallMemory) {
  const Yardstick small = SmallRun(kTwoCalls + LastCall(3));
  Board board;
  if (!HasRoomFor(board, 1ULL << 30)) GTEST_SKIP() << "no room for a 1 GB caller log";
  SetUpBoard(board, "");
  // Caller 1 opens the log, so that the number of calls is the last caller number.
  const long pairs = RepeatCount("", kTwoCalls, 1LL << 30);
  const long calls = 2 * pairs + 1;
  WriteRepeated(board.WorkPath("CALLERS.LOG"), "", kTwoCalls, 1LL << 30, LastCall(calls));
  const MeasuredRun run = RunMeasured(board, {});
  ExpectSmallMemory(run, small.peak_kb);
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_EQ(TotalAfter(report, "Number of Calls:"), calls);
  EXPECT_EQ(TotalAfter(report, "Local:"), 1);
  EXPECT_EQ(TotalAfter(report, "  2400:"), pairs);
  EXPECT_EQ(TotalAfter(report, " 14400:"), pairs);
  EXPECT_EQ(TotalAfter(report, "Error Correction Connects:"), pairs);
  EXPECT_EQ(TotalAfter(report, "ANSI Graphics Selected By:"), pairs);
  EXPECT_NE(report.find("From: 03-07-1994 "), std::string::npos);
  EXPECT_NE(report.find("To: 12-31-1995 "), std::string::npos);
}

TEST(ExtremesTest, ALogThatIsOneLineOf100MegabytesCountsAsItsFirst255Characters) {
  // A header, cut where any line is cut; the file ends without a line end.
  const std::string head = "CALLER # 7 ";
  const Yardstick small = SmallRun(head);
  Board board;
  SetUpBoard(board, "");
  WriteRepeated(board.WorkPath("CALLERS.LOG"), head, "x#x at 12 on 01-01-94 2400 ", 100 << 20, "");
  const MeasuredRun run = RunMeasured(board, {});
  ExpectSmallMemory(run, small.peak_kb);
  std::string first_characters;
  while (first_characters.size() < 300) first_characters += "x#x at 12 on 01-01-94 2400 ";
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), SmallRun(head + first_characters).report);
}

TEST(ExtremesTest, AHundredMegabyteLineBetweenRecordsIsPassedOver) {
  const Yardstick small = SmallRun(kTwoCalls + LastCall(3));
  Board board;
  if (!HasRoomFor(board, 1ULL << 30)) GTEST_SKIP() << "no room for a 1 GB caller log";
  SetUpBoard(board, "");
  WriteRepeated(board.WorkPath("CALLERS.LOG"), kTwoCalls, "a # not a header, ", 100 << 20,
                "\r\n" + LastCall(3));
  const MeasuredRun run = RunMeasured(board, {});
  ExpectSmallMemory(run, small.peak_kb);
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), small.report);
}

TEST(ExtremesTest, AHundredThousandBareHeaders) {
  auto headers = [](int count) {
    std::string log;
    for (int caller = 1; caller <= count; ++caller) {
      log += "CALLER # " + std::to_string(caller) + "\r\n";
    }
    return log;
  };
  const Yardstick small = SmallRun(headers(10));
  Board board;
  SetUpBoard(board, headers(100000));
  const MeasuredRun run = RunMeasured(board, {});
  ExpectSmallMemory(run, small.peak_kb);
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  // Whatever a bare header counts for, 99 990 more of them count 99 990 times as much.
  EXPECT_EQ(TotalAfter(report, "Number of Calls:") - TotalAfter(small.report, "Number of Calls:"),
            99990);
  for (std::string_view label :
       {"Local:", "  2400:", "Error Correction Connects:", "ANSI Graphics Selected By:"}) {
    EXPECT_EQ(TotalAfter(report, label), 0) << label;
  }
}

TEST(ExtremesTest, ATenMegabyteSettingsFileIsReadForItsFirstValues) {
  const Yardstick small = SmallRun(kTwoCalls);
  struct Case {
    const char* name;
    std::string head;
    std::string piece;
    std::string tail;
    std::string same_as;  // a small settings file with the same result
  };
  const std::string long_name(255, 'N');
  const Case cases[] = {
      {"comments after the values", kSettings, "; a comment of the sysop\r\n", "", kSettings},
      {"a name of 10 MB", "", "N", "\r\n0\r\nCALLBAR.RPT\r\n",
       long_name + "\r\n0\r\nCALLBAR.RPT\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Board reference;
    SetUpBoard(reference, kTwoCalls);
    reference.WriteProgramFile("CALLBAR.CFG", test.same_as);
    ASSERT_EQ(RunMeasured(reference, {}).status, 0);

    Board board;
    SetUpBoard(board, kTwoCalls);
    WriteRepeated(board.ProgramPath("CALLBAR.CFG"), test.head, test.piece, 10 << 20, test.tail);
    const MeasuredRun run = RunMeasured(board, {});
    ExpectSmallMemory(run, small.peak_kb);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), reference.ReadWorkFile("CALLBAR.RPT"));
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  }
}

TEST(ExtremesTest, ACallerLogThatIsAPipeIsReadToItsEnd) {
  const std::string log = kTwoCalls + LastCall(3);
  const Yardstick small = SmallRun(log);
  for (const std::string& fed : {log, std::string()}) {
    Board board;
    SetUpBoard(board, "");
    std::filesystem::remove(board.WorkPath("CALLERS.LOG"));
    ASSERT_EQ(mkfifo(board.WorkPath("CALLERS.LOG").c_str(), 0644), 0);
    const MeasuredRun run = RunMeasured(board, {}, [&] {
      // Opening waits for the program to open its end; the log goes in small pieces.
      const int pipe = open(board.WorkPath("CALLERS.LOG").c_str(), O_WRONLY);
      ASSERT_GE(pipe, 0);
      for (std::size_t at = 0; at < fed.size(); at += 7) {
        const std::string_view piece = std::string_view(fed).substr(at, 7);
        ASSERT_EQ(write(pipe, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      }
      close(pipe);
    });
    ExpectSmallMemory(run, small.peak_kb);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), fed.empty() ? SmallRun("").report : small.report);
  }
}

/// A directory path under `root` of `depth` components of 40 characters each.
std::string DeepDirectory(const std::string& root, int depth) {
  std::string path = root;
  for (int level = 0; level < depth; ++level) {
    path += "/" + std::string(39, static_cast<char>('a' + level % 26)) + std::to_string(level % 10);
  }
  std::filesystem::create_directories(path);
  return path;
}

TEST(ExtremesTest, ProgramAndSettingsPathsLongerThanTheOldLimits) {
  const Yardstick small = SmallRun(kTwoCalls);
  {
    SCOPED_TRACE("the program in a directory 300 characters deep");
    Board board;
    SetUpBoard(board, kTwoCalls);
    board.program_dir = DeepDirectory(board.root, 7);
    ASSERT_GT(board.program_dir.size(), 255u);
    board.binary = board.program_dir + "/callbar";
    std::filesystem::copy_file(CALLBAR_BINARY, board.binary);
    std::filesystem::permissions(board.binary, std::filesystem::perms(0755));
    board.WriteProgramFile("CALLBAR.CFG", kSettings);
    board.WriteProgramFile("CALLBAR.COL", kPlainColours);
    const MeasuredRun run = RunMeasured(board, {});
    ExpectSmallMemory(run, small.peak_kb);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), small.report);
    EXPECT_FALSE(board.WorkFileExists("callbar.err")) << "the colour file was found";
  }
  {
    SCOPED_TRACE("a settings path of 300 characters as the argument");
    Board board;
    SetUpBoard(board, kTwoCalls);
    std::filesystem::remove(board.ProgramPath("CALLBAR.CFG"));
    const std::string settings = DeepDirectory(board.root, 7) + "/OTHER.CFG";
    WriteWholeFile(settings, kSettings);
    const MeasuredRun run = RunMeasured(board, {settings});
    ExpectSmallMemory(run, small.peak_kb);
    EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), small.report);
    EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  }
  {
    SCOPED_TRACE("a settings path longer than the host allows");
    Board board;
    SetUpBoard(board, kTwoCalls);
    std::string settings;
    while (settings.size() < 5000) settings += "./";
    settings += "CALLBAR.CFG";
    const MeasuredRun run = RunMeasured(board, {settings});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(board.ReadWorkFile("callbar.err"), ErrorLine(kConfigMissing));
    EXPECT_FALSE(board.WorkFileExists("CALLBAR.RPT"));
  }
}

}  // namespace
