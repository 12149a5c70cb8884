// Test support: a fresh directory, made the current one for a test of the file
// services and open to uid 65534, with small helpers to put and get files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/files.h"

// A fresh directory, made the current one for the test and open to uid 65534.
class TestDirectory : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/callbar-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    chmod(dir_.c_str(), 0777);
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The names in a directory, so that a left-over temporary file shows.
  static std::set<std::string> Names(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static std::string ReadAll(FileHandle file) {
    std::string bytes;
    char chunk[64];
    while (const std::size_t count = ReadFileBytes(file, chunk, sizeof(chunk), "test")) {
      bytes.append(chunk, count);
    }
    return bytes;
  }

  std::string dir_;
  std::filesystem::path old_dir_;
};
