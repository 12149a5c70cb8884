/*
 * Makes a throwaway directory tree around a copy of the program, moves whole files in and out of
 * it and deletes it at the end. The constructor takes its parent directory from TempRoot and fills
 * in the path strings, from which the other methods build their paths. A file that cannot be
 * written or read raises a non-fatal gtest failure, so the test runs on.
 */
#include "support/board.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

/// True when every user may enter `path` and each directory above it.
bool EverybodyMayEnter(const std::string& path) {
  // Made absolute and free of "..", so that the walk by parent_path below passes through real
  // parents and ends at the root.
  std::filesystem::path way = std::filesystem::absolute(path).lexically_normal();
  for (;;) {
    struct stat status;
    if (stat(way.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        (status.st_mode & S_IXOTH) == 0) {
      return false;
    }
    // The root has passed the check above by the time this ends the walk.
    if (way == way.root_path()) return true;
    way = way.parent_path();
  }
}

}  // namespace

std::string TempRoot() {
  // A run as the unprivileged user reaches its board only through directories it
  // may enter; a TMPDIR in a private home or a mktemp -d directory is none.
  const char* tmp = std::getenv("TMPDIR");
  // An unset TMPDIR is ruled out before it is dereferenced; an empty or closed one also gives
  // /tmp.
  std::string root = tmp != nullptr && *tmp != '\0' && EverybodyMayEnter(tmp) ? tmp : "/tmp";
  if (root.back() != '/') root += '/';
  return root;
}

Board::Board() {
  std::string pattern = TempRoot() + "callbar-board-XXXXXX";
  // mkdtemp overwrites the six X in place. On failure root stays empty, which the destructor takes
  // as nothing to remove.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a board under " << TempRoot();
    return;
  }
  root = pattern;
  program_dir = root + "/program";
  work_dir = root + "/work";
  binary = program_dir + "/callbar";
  std::filesystem::create_directory(program_dir);
  std::filesystem::create_directory(work_dir);
  std::filesystem::copy_file(CALLBAR_BINARY, binary);
  std::filesystem::permissions(binary, std::filesystem::perms(0755));
}

Board::~Board() {
  if (root.empty()) return;
  std::error_code ignored;
  // A test may have left read-only files or a directory closed to everybody.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
    // The owner's bits are added before the iterator steps into the entry, so a closed
    // subdirectory can still be listed and emptied.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(root, ignored);
}

std::string Board::ProgramPath(std::string_view name) const {
  return program_dir + "/" + std::string(name);
}

std::string Board::WorkPath(std::string_view name) const {
  return work_dir + "/" + std::string(name);
}

void Board::WriteProgramFile(std::string_view name, std::string_view bytes) const {
  WriteWholeFile(ProgramPath(name), bytes);
}

void Board::WriteWorkFile(std::string_view name, std::string_view bytes) const {
  WriteWholeFile(WorkPath(name), bytes);
}

std::string Board::ReadProgramFile(std::string_view name) const {
  return ReadWholeFile(ProgramPath(name));
}

std::string Board::ReadWorkFile(std::string_view name) const {
  return ReadWholeFile(WorkPath(name));
}

bool Board::WorkFileExists(std::string_view name) const {
  std::error_code ignored;
  // The link itself is examined, not its target, so a dangling symbolic link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(WorkPath(name), ignored));
}

std::vector<std::string> Board::WorkFileNames() const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(work_dir, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets a test compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void OpenBoardToEverybody(const Board& board, bool writable_work_dir) {
  // mkdtemp creates the root with mode 0700, which would keep another user out of everything below
  // it.
  chmod(board.root.c_str(), 0755);
  chmod(board.program_dir.c_str(), 0755);
  chmod(board.work_dir.c_str(), writable_work_dir ? 0777 : 0555);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the check that follows.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
