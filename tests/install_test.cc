// The install: cmake --install into a staging directory (DESTDIR, as a package is
// built) and into a prefix of its own, then the installed program run the way a
// sysop runs it, in a board directory with no argument.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/run_board.h"
#include "support/shell.h"

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & 0111) == 0111;
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

/// True when `path` lies in the directory `prefix`.
bool LiesIn(const std::string& path, const std::string& prefix) {
  return path.rfind(prefix + "/", 0) == 0;
}

/// Where the build installs its files when nothing moves it.
struct InstallLayout {
  std::string program = CALLBAR_INSTALLED_PROGRAM;
  std::string settings = CALLBAR_INSTALLED_SETTINGS;  // no trailing "/"
  std::string docs = CALLBAR_INSTALLED_DOCS;
  std::string manual = CALLBAR_INSTALLED_MANUAL;
};

class InstallTest : public testing::Test {
 protected:
  /// Installs as a package build does: DESTDIR=staging, the configured directories
  /// below it.
  void InstallStaged() {
    const std::string staging = board.root + "/staging";
    Install("DESTDIR=" + Quoted(staging) + " ", "");
    for (std::string* path : {&layout.program, &layout.settings, &layout.docs, &layout.manual}) {
      *path = staging + *path;
    }
  }

  /// Installs with --prefix into a directory of its own; false when the build's
  /// settings directory does not move with the prefix (/etc/callbar for /usr).
  bool InstallMoved() {
    const std::string configured = CALLBAR_INSTALL_PREFIX;
    if (!LiesIn(layout.settings, configured)) return false;
    const std::string prefix = board.root + "/prefix";
    Install("", " --prefix " + Quoted(prefix));
    for (std::string* path : {&layout.program, &layout.settings, &layout.docs, &layout.manual}) {
      if (LiesIn(*path, configured)) *path = prefix + path->substr(configured.size());
    }
    return true;
  }

  /// The installed program in the board, with the example board's caller log in the
  /// work directory and nothing beside the program.
  void UseInstalledProgram() {
    board.binary = layout.program;
    board.WriteWorkFile("CALLERS.LOG", ReadWholeFile(source + "examples/CALLERS.LOG"));
  }

  /// Checks a run with no argument: status 0, no error log, the report of the
  /// installed settings in the board directory.
  void ExpectReportWithNoArgument(const RunOptions& options) {
    RunResult run = RunBoard(board, options);
    EXPECT_EQ(run.status, 0) << run.standard_output;
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(board.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
    const std::string report = board.ReadWorkFile("CALLBAR.RPT");
    EXPECT_EQ(report.rfind("\x02\r\n", 0), 0u);
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 23);
    EXPECT_NE(report.find(" Statistics For Your BBS "), std::string::npos);
    EXPECT_NE(report.find("Number of Calls: 2789 "), std::string::npos);
  }

  Board board;
  InstallLayout layout;
  const std::string source = std::string(CALLBAR_SOURCE_DIR) + "/";

 private:
  void Install(const std::string& environment, const std::string& options) {
    const std::string log = board.root + "/install.log";
    const std::string command = environment + Quoted(CALLBAR_CMAKE_COMMAND) + " --install " +
                                Quoted(CALLBAR_BUILD_DIR) + options + " > " + Quoted(log) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(log);
  }
};

TEST_F(InstallTest, PutsEveryFileInItsPlace) {
  InstallStaged();
  EXPECT_TRUE(IsExecutableFile(layout.program));
  EXPECT_TRUE(IsRegularFile(layout.manual));
  for (const char* file :
       {"/copyright", "/changelog.gz", "/callbar.schema.json", "/examples/CALLBAR.CFG",
        "/examples/CALLBAR.COL", "/examples/CALLERS.LOG", "/examples/README.md"}) {
    EXPECT_TRUE(IsRegularFile(layout.docs + file)) << file;
  }
  // The settings and the example board are installed byte for byte, CR LF included.
  for (const char* file : {"CALLBAR.CFG", "CALLBAR.COL"}) {
    EXPECT_EQ(ReadWholeFile(layout.settings + "/" + file), ReadWholeFile(source + "etc/" + file))
        << file;
  }
  for (const char* file : {"CALLBAR.CFG", "CALLBAR.COL", "CALLERS.LOG"}) {
    EXPECT_EQ(ReadWholeFile(layout.docs + "/examples/" + file),
              ReadWholeFile(source + "examples/" + file))
        << file;
  }
  // The examples' README of an install names only files the install holds (and the
  // report the board makes), not the source tree's generator script.
  const std::string readme = ReadWholeFile(layout.docs + "/examples/README.md");
  EXPECT_EQ(readme, ReadWholeFile(source + "examples/README.installed.md"));
  for (std::size_t at = readme.find('`'), end;
       at != std::string::npos && (end = readme.find('`', at + 1)) != std::string::npos;
       at = readme.find('`', end + 1)) {
    const std::string quoted = readme.substr(at + 1, end - at - 1);
    const bool file_name =
        quoted.find('.') != std::string::npos && quoted.find_first_of(" /") == std::string::npos;
    if (!file_name || quoted == "CALLBAR.RPT") continue;
    EXPECT_TRUE(IsRegularFile(layout.docs + "/examples/" + quoted)) << quoted;
  }
}

// cd to the board directory, callbar: the installed settings are found from the
// program's directory, by a sysop who is not root too.
TEST_F(InstallTest, InstalledProgramReportsInTheBoardDirectoryWithNoArgument) {
  InstallStaged();
  UseInstalledProgram();
  ExpectReportWithNoArgument({.uid = kNobody});
  EXPECT_NE(
      RunBoard(board, {.arguments = {"--help"}})
          .standard_output.find("\nSettings directory of this program: " + layout.settings + "/\n"),
      std::string::npos);
}

TEST_F(InstallTest, AnInstallMovedByPrefixFindsItsSettingsToo) {
  if (!InstallMoved()) GTEST_SKIP() << "the settings directory lies outside the prefix";
  EXPECT_TRUE(LiesIn(layout.program, board.root));
  UseInstalledProgram();
  ExpectReportWithNoArgument({});
}

// Another board on the same install names its own settings file; the installed
// colour file still serves it, so the error log stays empty.
TEST_F(InstallTest, ABoardWithSettingsOfItsOwnNamesThem) {
  InstallStaged();
  UseInstalledProgram();
  RunResult run = RunBoard(board, {.arguments = {layout.docs + "/examples/CALLBAR.CFG"}});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  EXPECT_FALSE(board.WorkFileExists("callbar.err"));
  const std::string report = board.ReadWorkFile("CALLBAR.RPT");
  EXPECT_NE(report.find(" Statistics For The Rusty Modem BBS "), std::string::npos);
  EXPECT_NE(report.find("Number of Calls: 2789 "), std::string::npos);
}

// The installed manual, as man lays it out at 80 columns, fits them: no line is
// wider, examples included.
TEST_F(InstallTest, InstalledManualFitsEightyColumns) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "no man here";
  InstallStaged();
  const std::string page = board.root + "/manual.txt";
  const std::string command = "LC_ALL=C.UTF-8 MANWIDTH=80 man -l " + Quoted(layout.manual) + " >" +
                              Quoted(page) + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = ReadWholeFile(page);
  ASSERT_GT(text.size(), 1000u);
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string::npos) line_end = text.size();
    const std::string line = text.substr(line_start, line_end - line_start);
    // Columns are characters: UTF-8 continuation bytes take none.
    const auto columns = std::count_if(line.begin(), line.end(), [](char byte) {
      return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    });
    EXPECT_LE(columns, 80) << line;
    line_start = line_end + 1;
  }
}

TEST_F(InstallTest, InstalledProgramAnswersVersion) {
  InstallStaged();
  board.binary = layout.program;
  RunResult run = RunBoard(board, {.arguments = {"--version"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standard_output, "callbar " CALLBAR_VERSION "\n");
}

}  // namespace
