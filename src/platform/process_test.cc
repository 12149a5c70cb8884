#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/test_child.h"

namespace {

TEST(FindProgramDirTest, NamesTheDirectoryThatHoldsThisProgram) {
  PathText directory;
  FindProgramDir(directory);
  const std::string path(PathView(directory));
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(path.back(), '/');
  struct stat status;
  EXPECT_EQ(stat((path + "callbar_unit_tests").c_str(), &status), 0) << path;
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
