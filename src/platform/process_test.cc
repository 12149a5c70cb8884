#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/test_child.h"

namespace {

TEST(FindProgramDirTest, NamesTheDirectoryThatHoldsThisProgram) {
  char target[4096];
  const ssize_t length = readlink("/proc/self/exe", target, sizeof target);
  ASSERT_GT(length, 0);
  std::string program_dir(target, static_cast<std::size_t>(length));
  program_dir.erase(program_dir.rfind('/') + 1);
  ASSERT_TRUE(std::filesystem::exists(program_dir + "callbar_unit_tests"));

  PathText directory;
  FindProgramDir(directory);
  EXPECT_EQ(PathView(directory), program_dir);
}

TEST(EndRunTest, HandsTheStatusToTheHost) {
  for (const int status : {0, 1, 5, 255}) {
    EXPECT_EQ(RunInChild([status] { EndRun(status); }).status, status);
  }
}

// A child that ends through exit() empties the stdio buffers it was born with;
// the runner's pending output must not turn up as the child's own.
TEST(EndRunTest, AChildDoesNotRepeatTheRunnersPendingOutput) {
  std::printf("(pending runner output) ");  // no line end: it stays in the buffer
  const ChildResult result = RunInChild([] { EndRun(0); });
  std::printf("\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
}

}  // namespace
