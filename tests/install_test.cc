// cmake --install into a staging prefix, then the installed program on the installed
// example board, set up the way the manual tells a sysop to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_stamp.h"
#include "support/run_board.h"

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & 0111) == 0111;
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

class InstallTest : public testing::Test {
 protected:
  void SetUp() override {
    staging = board.root + "/staging";
    const std::string command = Quoted(CALLBAR_CMAKE_COMMAND) + " --install " +
                                Quoted(CALLBAR_BUILD_DIR) + " --prefix " + Quoted(staging) + " > " +
                                Quoted(board.root + "/install.log") + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << ReadWholeFile(board.root + "/install.log");
    examples = staging + "/share/doc/callbar/examples/";
  }

  Board board;
  std::string staging;
  std::string examples;
};

TEST_F(InstallTest, PutsEveryFileInItsPlace) {
  EXPECT_TRUE(IsExecutableFile(staging + "/bin/callbar"));
  for (const char* file :
       {"share/man/man1/callbar.1.gz", "share/doc/callbar/copyright",
        "share/doc/callbar/changelog.gz", "share/doc/callbar/examples/CALLBAR.CFG",
        "share/doc/callbar/examples/CALLBAR.COL", "share/doc/callbar/examples/CALLERS.LOG",
        "share/doc/callbar/examples/README.md"}) {
    EXPECT_TRUE(IsRegularFile(staging + "/" + file)) << file;
  }
  // The example board is installed byte for byte, CR LF line ends included.
  const std::string source = std::string(CALLBAR_SOURCE_DIR) + "/examples/";
  for (const char* file : {"CALLBAR.CFG", "CALLBAR.COL", "CALLERS.LOG"}) {
    EXPECT_EQ(ReadWholeFile(examples + file), ReadWholeFile(source + file)) << file;
  }
}

TEST_F(InstallTest, InstalledProgramReportsOnTheInstalledExampleBoard) {
  board.binary = staging + "/bin/callbar";
  board.WriteWorkFile("CALLERS.LOG", ReadWholeFile(examples + "CALLERS.LOG"));
  const RunOptions options = {.arguments = {examples + "CALLBAR.CFG"}};

  // Nothing is put beside the installed program, so the colour file is missing.
  RunResult first = RunBoard(board, options);
  ASSERT_EQ(first.status, 0) << first.standard_output;
  EXPECT_EQ(first.standard_output, "");
  EXPECT_EQ(board.ReadWorkFile("callbar.err"),
            ErrorLine("CALLBAR Color Config File not Found on: "));
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_EQ(report.rfind("\x02\r\n", 0), 0u);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 23);
  EXPECT_NE(report.find(" Statistics For The Rusty Modem BBS "), std::string::npos);
  EXPECT_NE(report.find("Number of Calls: 2789 "), std::string::npos);

  // With the colour file copied beside the program the error log stays as it was,
  // and the report is the same.
  WriteWholeFile(staging + "/bin/CALLBAR.COL", ReadWholeFile(examples + "CALLBAR.COL"));
  RunResult second = RunBoard(board, options);
  ASSERT_EQ(second.status, 0) << second.standard_output;
  EXPECT_EQ(board.ReadWorkFile("callbar.err"),
            ErrorLine("CALLBAR Color Config File not Found on: "));
  EXPECT_EQ(board.ReadWorkFile("CALLBAR.RPT"), report);
}

TEST_F(InstallTest, InstalledProgramAnswersVersion) {
  board.binary = staging + "/bin/callbar";
  RunResult run = RunBoard(board, {.arguments = {"--version"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "callbar " CALLBAR_VERSION "\n");
}

}  // namespace
