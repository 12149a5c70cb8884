#include "settings/settings_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process.h"
#include "platform/test_directory.h"

namespace {

/// A fresh directory tree for settings-directory cases; removed at the end.
class ChooseSettingsDirTest : public TestDirectory {
 protected:
  void SetUp() override {
    TestDirectory::SetUp();
    root = dir_;
    program_dir = root + "/usr/bin/";
    std::filesystem::create_directories(program_dir);
  }

  std::string Choose(std::string_view way) { return Choose(program_dir, "bin", way); }

  static std::string Choose(std::string_view program, std::string_view bindir,
                            std::string_view way) {
    PathText directory;
    ChooseSettingsDir(program, bindir, way, directory);
    return std::string(PathView(directory));
  }

  std::string root;
  std::string program_dir;
};

struct BesideCase {
  const char* file;  // put beside the program
  bool directory;    // as a directory rather than a file
  bool beside;       // the program's own directory is chosen
};

TEST_F(ChooseSettingsDirTest, EitherSettingsFileBesideTheProgramKeepsItsDirectory) {
  // clang-format off
  const BesideCase cases[] = {
      {"CALLBAR.CFG", false, true},
      {"CALLBAR.COL", false, true},
      {"callbar.cfg", false, true},   // any letter case, as the readers take it
      {"Callbar.Col", false, true},
      {"CALLBAR.CFG", true,  false},  // a directory of that name is no settings file
      {"CALLBAR.RPT", false, false},
      {"CALLBAR.CF",  false, false},
  };
  // clang-format on
  for (const BesideCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = program_dir + c.file;
    if (c.directory) {
      std::filesystem::create_directory(path);
    } else {
      std::FILE* file = std::fopen(path.c_str(), "w");
      ASSERT_NE(file, nullptr);
      std::fclose(file);
    }
    EXPECT_EQ(Choose("../../etc/callbar"), c.beside ? program_dir : root + "/etc/callbar/");
    std::filesystem::remove(path);
  }
}

TEST_F(ChooseSettingsDirTest, OtherwiseTheWayIsFollowedWithoutDotsLeft) {
  const struct {
    const char* way;
    std::string expected;
  } cases[] = {
      {"../../etc/callbar", root + "/etc/callbar/"},  // prefix /usr: /etc/callbar
      {"../etc/callbar", root + "/usr/etc/callbar/"},
      {"./../etc//callbar/", root + "/usr/etc/callbar/"},
      {".", program_dir},
      {"", program_dir},
      {"/etc/callbar", "/etc/callbar/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Choose(c.way), c.expected) << c.way;
  // Up from "/" stays at "/".
  EXPECT_EQ(Choose("/bin/", "bin", "../../../etc/callbar"), "/etc/callbar/");
}

// Only a program in the install's directory of programs follows the way; any other
// has its own directory, whatever lies where the way would lead.
TEST_F(ChooseSettingsDirTest, TheWayIsFollowedFromTheInstallsDirectoryOfProgramsOnly) {
  const struct {
    std::string program;
    const char* bindir;
    bool followed;
  } cases[] = {
      {root + "/usr/bin/", "bin", true},     {root + "/usr/bin/", "bin/", true},
      {root + "/usr/bin/", "usr/bin", true}, {root + "/usr/bin/", root.c_str(), false},
      {root + "/usr/sbin/", "bin", false},   {root + "/usr/bin/board/", "bin", false},
      {root + "/board/", "bin", false},      {"/bin/", "bin", true},
      {root + "/usr/bin/", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Choose(c.program, c.bindir, "../etc/callbar"),
              c.followed
                  ? std::filesystem::path(c.program + "../etc/callbar/").lexically_normal().string()
                  : c.program)
        << c.program << " in " << c.bindir;
  }
  const std::string absolute = root + "/usr/bin";
  EXPECT_EQ(Choose(root + "/usr/bin/", absolute, "../etc/callbar"), root + "/usr/etc/callbar/");
}

TEST(FindSettingsDirTest, ChoosesFromTheDirectoryThatHoldsThisProgram) {
  PathText program_dir;
  FindProgramDir(program_dir);
  PathText expected;
  ChooseSettingsDir(PathView(program_dir), CALLBAR_INSTALL_BINDIR, CALLBAR_SETTINGS_FROM_BINDIR,
                    expected);

  PathText directory;
  FindSettingsDir(directory);
  EXPECT_EQ(PathView(directory), PathView(expected));
  EXPECT_EQ(PathView(directory).front(), '/');
  EXPECT_EQ(PathView(directory).back(), '/');
}

}  // namespace
