#include "support/injector.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

std::vector<std::string> InjectorEnvironment(std::vector<std::string> settings) {
  settings.push_back(std::string("LD_PRELOAD=") + CALLBAR_IO_FAULTS);
  // A sanitized program wants its runtime first; the injector only passes calls on.
  const char* asan = std::getenv("ASAN_OPTIONS");
  settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                     (asan != nullptr && *asan != '\0' ? ":" : "") + "verify_asan_link_order=0");
  return settings;
}

bool WaitForTraceLine(const std::string& path, const std::vector<std::string>& parts,
                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      if (all) return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void MakeTraceFile(const std::string& path) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  chmod(path.c_str(), 0666);
}
