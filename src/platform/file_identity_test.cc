/*
 * Runs NameSameFile on real files and links in a test directory, over existing files, names not
 * made yet and a missing directory.
 */
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_directory.h"

namespace {

namespace fs = std::filesystem;

class FileIdentityTest : public TestDirectory {};

TEST_F(FileIdentityTest, NameSameFileSeesOneFileUnderEveryNameAndOneNameNotMadeYet) {
  Put(Path("a.json"), "{}");
  fs::create_directory(Path("sub"));
  fs::create_symlink("a.json", Path("link"));
  // Nothing is made at sub/new.html, so this link can only be matched by its target's directory
  // and name.
  fs::create_symlink("sub/new.html", Path("dangling"));
  struct Case {
    const char* first;
    const char* second;
    bool same;
  } const cases[] = {
      {"a.json", "./a.json", true},
      {"a.json", "sub/../a.json", true},
      {"link", "a.json", true},
      {"sub/new.html", "./sub/new.html", true},
      {"dangling", "sub/new.html", true},
      {"new.html", "sub/new.html", false},
      {"a.json", "b.json", false},
      {"b.json", "B.json", false},
      {"a.json", "missing/a.json", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameSameFile(c.first, c.second), c.same) << c.first << " " << c.second;
    // The answer must not depend on which name comes first.
    EXPECT_EQ(NameSameFile(c.second, c.first), c.same) << c.second << " " << c.first;
  }
}

}  // namespace
