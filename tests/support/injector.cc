/*
 * Stages one copy of the fault-injecting library per test process, builds the environment that
 * preloads it into a run, and follows the trace that the run writes. A test hands the entries from
 * InjectorEnvironment to a run and, while the program is going, polls the trace file to learn how
 * far it has come.
 */
#include "support/injector.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/board.h"

namespace {

// At namespace scope because an atexit handler takes no arguments. It is constructed before the
// handler is registered, so the handler runs before its destructor.
std::string staged_directory;

void RemoveStagedInjector() {
  std::error_code ignored;
  std::filesystem::remove_all(staged_directory, ignored);
}

/// A copy of the injector that a run as any user can load: the build directory may
/// lie where the unprivileged user cannot enter. Made once for the test process,
/// removed at its end.
const std::string& StagedInjector() {
  static const std::string staged = [] {
    std::string directory = TempRoot() + "callbar-injector-XXXXXX";
    if (mkdtemp(directory.data()) == nullptr) {
      ADD_FAILURE() << "cannot stage the injector under " << TempRoot();
      return std::string(CALLBAR_IO_FAULTS);
    }
    staged_directory = directory;
    std::atexit(RemoveStagedInjector);
    const std::string path = directory + "/libcallbar_io_faults.so";
    std::error_code error;
    std::filesystem::copy_file(CALLBAR_IO_FAULTS, path, error);
    if (error) ADD_FAILURE() << "cannot stage the injector: " << error.message();
    // mkdtemp makes the directory for its owner alone; without this another user could not reach
    // the copy.
    chmod(directory.c_str(), 0755);
    chmod(path.c_str(), 0644);
    return path;
  }();
  return staged;
}

}  // namespace

std::vector<std::string> InjectorEnvironment(std::vector<std::string> settings) {
  settings.push_back("LD_PRELOAD=" + StagedInjector());
  // A sanitized program wants its runtime first; the injector only passes calls on.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The caller's own options are kept and come first: "a=1" becomes
  // "a=1:verify_asan_link_order=0", while an unset or empty variable gives the last part without a
  // colon.
  settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                     (asan != nullptr && *asan != '\0' ? ":" : "") + "verify_asan_link_order=0");
  return settings;
}

bool WaitForTraceLine(const std::string& path, const std::vector<std::string>& parts,
                      std::chrono::milliseconds timeout) {
  return WaitForTraceLines(path, parts, 1, timeout);
}

bool WaitForTraceLines(const std::string& path, const std::vector<std::string>& parts, int count,
                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Opened afresh and counted from the top on each pass, so a file that does not exist yet
    // simply counts as no lines and no line is counted twice.
    std::ifstream in(path, std::ios::binary);
    int found = 0;
    for (std::string line; found < count && std::getline(in, line);) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      if (all) ++found;
    }
    if (found >= count) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void MakeTraceFile(const std::string& path) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  // The mode is set apart from the creation because the umask would take write permission away
  // from other users.
  chmod(path.c_str(), 0666);
}
