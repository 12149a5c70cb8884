// Runs one command several times and reports its median wall time, its median
// CPU time and its largest peak resident set, for the benchmarks.
//
//   measure_run [--runs N] [--warmup N] [--dir DIR] [--pty] [--stdout FILE] -- PROGRAM ARGS...
//
// Without --pty the command runs in a session of its own with no controlling
// terminal, standard input from /dev/null and standard output to /dev/null (or
// FILE). With --pty it runs as the session leader of a new pseudo-terminal whose
// master side this program drains as fast as the command writes; the count of
// bytes the terminal received is reported.
//
// Output, one line: runs=N wall_median=S wall_min=S cpu_median=S maxrss_kb=K tty_bytes=B
// with the times in seconds.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Options {
  int runs = 5;
  int warmup = 1;
  const char* dir = nullptr;
  const char* stdout_path = "/dev/null";
  bool pty = false;
  char** command = nullptr;
};

struct Sample {
  double wall = 0;
  double cpu = 0;
  long maxrss_kb = 0;
  long long tty_bytes = 0;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "measure_run: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(const timeval& value) {
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) * 1e-6;
}

/// In the child: the working directory, then the program.
[[noreturn]] void StartCommand(const Options& options) {
  if (options.dir != nullptr && chdir(options.dir) != 0) _exit(126);
  execvp(options.command[0], options.command);
  _exit(127);
}

/// Waits for `child` and fills the sample's CPU time and peak memory.
void AwaitChild(pid_t child, Sample& sample) {
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) Fail("wait4");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) >= 126) {
    std::fprintf(stderr, "measure_run: %s did not run to its end (status %d)\n", "the command",
                 status);
    std::exit(2);
  }
  sample.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  sample.maxrss_kb = usage.ru_maxrss;
}

Sample RunDetached(const Options& options) {
  Sample sample;
  double start = Now();
  pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    int in = open("/dev/null", O_RDONLY);
    int out = open(options.stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    StartCommand(options);
  }
  AwaitChild(child, sample);
  sample.wall = Now() - start;
  return sample;
}

Sample RunOnTerminal(const Options& options) {
  Sample sample;
  double start = Now();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("posix_openpt");
  const char* slave_name = ptsname(master);
  if (slave_name == nullptr) Fail("ptsname");
  pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    setsid();
    int slave = open(slave_name, O_RDWR);  // the first terminal of the session becomes its own
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    termios modes;
    if (tcgetattr(slave, &modes) == 0) {
      cfmakeraw(&modes);  // bytes pass unchanged, as to a terminal program
      tcsetattr(slave, TCSANOW, &modes);
    }
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
    StartCommand(options);
  }
  char drain[1 << 16];
  for (;;) {
    ssize_t got = read(master, drain, sizeof drain);
    if (got > 0) {
      sample.tty_bytes += got;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // EIO once the child has closed its last descriptor of the terminal
  }
  AwaitChild(child, sample);
  close(master);
  sample.wall = Now() - start;
  return sample;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(argv[i], "--pty") == 0) {
      options.pty = true;
    } else if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && std::strcmp(argv[i], "--warmup") == 0) {
      options.warmup = std::max(0, std::atoi(argv[++i]));
    } else if (i + 1 < argc && std::strcmp(argv[i], "--dir") == 0) {
      options.dir = argv[++i];
    } else if (i + 1 < argc && std::strcmp(argv[i], "--stdout") == 0) {
      options.stdout_path = argv[++i];
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--warmup N] [--dir DIR] [--pty] [--stdout FILE] -- "
                 "PROGRAM ARGS...\n",
                 argv[0]);
    std::exit(2);
  }
  options.command = argv + i;
  return options;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  for (int i = 0; i < options.warmup; ++i) {
    options.pty ? RunOnTerminal(options) : RunDetached(options);
  }
  std::vector<double> walls;
  std::vector<double> cpus;
  long maxrss_kb = 0;
  long long tty_bytes = 0;
  for (int i = 0; i < options.runs; ++i) {
    Sample sample = options.pty ? RunOnTerminal(options) : RunDetached(options);
    walls.push_back(sample.wall);
    cpus.push_back(sample.cpu);
    maxrss_kb = std::max(maxrss_kb, sample.maxrss_kb);
    tty_bytes = sample.tty_bytes;
  }
  std::printf(
      "runs=%d wall_median=%.6f wall_min=%.6f cpu_median=%.6f maxrss_kb=%ld tty_bytes=%lld\n",
      options.runs, Median(walls), *std::min_element(walls.begin(), walls.end()), Median(cpus),
      maxrss_kb, tty_bytes);
  return 0;
}
