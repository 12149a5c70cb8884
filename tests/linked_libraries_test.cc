// The libraries the program loads: the C library and its maths library, nothing of
// the C++ runtime, so that a run starts fast and an install needs no more. SQLite is
// loaded only by a run with a history (tests/history_test.cc), never at start-up.
#include <gtest/gtest.h>

#include <string>

#include "support/board.h"
#include "support/run_board.h"

namespace {

TEST(LinkedLibrariesTest, TheProgramLoadsNoCxxRuntime) {
  if (CALLBAR_SANITIZED) GTEST_SKIP() << "the sanitizers bring a runtime of their own";
  Board board;
  // The dynamic loader lists what it would load for the program, and runs none of it.
  const RunResult run = RunBoard(board, {.environment = {"LD_TRACE_LOADED_OBJECTS=1"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.standard_output.find("libc.so"), std::string::npos) << run.standard_output;
  for (const char* library : {"libstdc++", "libgcc_s", "libsqlite3"}) {
    EXPECT_EQ(run.standard_output.find(library), std::string::npos) << run.standard_output;
  }
}

}  // namespace
