#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
