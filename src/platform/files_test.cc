#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_child.h"
#include "platform/test_directory.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public TestDirectory {};

// --- Opening for reading ---------------------------------------------------

TEST_F(FilesTest, OpenFixedNameFindsTheExactNameOrAnyLetterCase) {
  struct Case {
    std::vector<std::string> files;  // created with their own name as contents
    std::vector<std::string> dirs;
    bool opens;
    std::string contents;
  };
  const Case cases[] = {
      {{"CALLBAR.CFG"}, {}, true, "CALLBAR.CFG"},
      {{"callbar.cfg"}, {}, true, "callbar.cfg"},
      {{"CallBar.Cfg", "CALLBAR.CFG"}, {}, true, "CALLBAR.CFG"},  // the exact name first
      {{"CALLBAR.CF"}, {}, false, ""},
      {{}, {}, false, ""},
      {{}, {"CALLBAR.CFG"}, false, ""},  // a directory is no file
      {{"callbar.cfg"}, {"CALLBAR.CFG"}, true, "callbar.cfg"},
  };
  for (const Case& test : cases) {
    fs::remove_all(Path("board"));
    fs::create_directory(Path("board"));
    for (const std::string& name : test.files) Put(Path("board/" + name), name);
    for (const std::string& name : test.dirs) fs::create_directory(Path("board/" + name));
    for (const std::string& directory : {Path("board/"), std::string()}) {
      if (directory.empty()) fs::current_path(Path("board"));
      FileHandle file;
      const bool opened = OpenFixedName(directory, "CALLBAR.CFG", file);
      EXPECT_EQ(opened, test.opens) << test.contents << " in '" << directory << "'";
      if (opened) {
        EXPECT_EQ(ReadAll(file), test.contents);
        CloseFile(file, "test");
        EXPECT_EQ(file.descriptor, -1);
      }
      fs::current_path(dir_);
    }
  }
}

TEST_F(FilesTest, OpenForReadingRefusesDirectoriesButTakesDevicesAndPipes) {
  FileHandle file;
  EXPECT_FALSE(OpenForReading(dir_.c_str(), file));
  EXPECT_FALSE(OpenForReading(Path("missing").c_str(), file));
  EXPECT_EQ(file.descriptor, -1);

  ASSERT_TRUE(OpenForReading("/dev/null", file));
  EXPECT_EQ(ReadAll(file), "");
  CloseFile(file, "/dev/null");

  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  std::thread writer([this] {
    const int end = open(Path("pipe").c_str(), O_WRONLY);
    if (end >= 0) {
      EXPECT_EQ(write(end, "piped", 5), 5);
      close(end);
    }
  });
  ASSERT_TRUE(OpenForReading(Path("pipe").c_str(), file));
  EXPECT_EQ(ReadAll(file), "piped");
  CloseFile(file, "pipe");
  writer.join();
}

TEST_F(FilesTest, AFailedReadIsAReadFault) {
  Put(Path("log"), "x");
  const ChildResult result = RunInChild([this] {
    FileHandle file{open(Path("log").c_str(), O_WRONLY)};  // a descriptor that cannot read
    char byte;
    ReadFileBytes(file, &byte, 1, "log");
  });
  EXPECT_EQ(result.status, 100);
}

}  // namespace
