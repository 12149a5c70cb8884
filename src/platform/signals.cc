// The signal handlers of a run, and the temporary file they remove.
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/console.h"
#include "platform/path_text.h"

namespace {

// The signals that end a process by default and may be caught, but for SIGINT.
// The signals of a fault in the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGSYS, SIGTRAP) are left to the host and its sanitizers.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

volatile std::sig_atomic_t deferring = 0;
volatile std::sig_atomic_t deferred_signal = 0;  // an ending signal other than SIGINT
volatile std::sig_atomic_t temporary_noted = 0;
char temporary_path[kPathCapacity + 1];

[[noreturn]] void EndOnSignal(int number) {
  RemoveTemporaryFile();
  if (number == SIGINT) {
    ShowBreak();
    _exit(255);
  }
  _exit(128 + number);
}

void HandleSignal(int number) {
  if (deferring == 0) EndOnSignal(number);
  if (number == SIGINT) {
    console_break_pressed = 1;
  } else {
    deferred_signal = number;
  }
}

void Install(int number, const sigset_t& held_off) {
  struct sigaction action = {};
  action.sa_handler = HandleSignal;
  action.sa_mask = held_off;  // one handler at a time
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

void Ignore(int number) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(number, &ignore, nullptr);
}

}  // namespace

void SetUpSignals() {
  sigset_t held_off;
  sigemptyset(&held_off);
  sigaddset(&held_off, SIGINT);
  for (const int number : kEndingSignals) sigaddset(&held_off, number);
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&held_off, number);

  Install(SIGINT, held_off);
  for (const int number : kEndingSignals) {
    struct sigaction before = {};
    if (number == SIGHUP && sigaction(number, nullptr, &before) == 0 &&
        before.sa_handler == SIG_IGN) {
      continue;
    }
    Install(number, held_off);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) Install(number, held_off);
  // A closed pipe or socket is a write fault of the call that meets it.
  Ignore(SIGPIPE);
  // A write past a file-size limit then fails with EFBIG, a write fault, instead of
  // ending the run before it can put the old report back.
  Ignore(SIGXFSZ);
}

void NoteTemporaryFile(const char* path) {
  temporary_noted = 0;
  const std::size_t length = std::strlen(path);
  if (length > kPathCapacity) return;
  std::memcpy(temporary_path, path, length + 1);
  // The handler reads the path only once it is marked whole.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  temporary_noted = 1;
}

void ForgetTemporaryFile() { temporary_noted = 0; }

void RemoveTemporaryFile() {
  if (temporary_noted == 0) return;
  temporary_noted = 0;
  unlink(temporary_path);
}

void DeferEndingSignals() {
  deferring = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void AllowEndingSignals() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  deferring = 0;
  // A signal from here on is acted on by its handler; one from before is acted on now.
  if (deferred_signal != 0) EndOnSignal(deferred_signal);
  if (console_break_pressed != 0) EndOnSignal(SIGINT);
}
