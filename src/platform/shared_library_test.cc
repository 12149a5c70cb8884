/*
 * Loads one library that exists and one that does not, looks up functions in the first, and checks
 * that a failure leaves a reason naming what was asked for.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SharedLibraryTest, TheCLibraryLoadsAndGivesItsFunctions) {
  SharedLibrary library;
  ShortText reason;
  ASSERT_TRUE(LoadSharedLibrary("libc.so.6", library, reason)) << std::string(TextView(reason));
  EXPECT_NE(FindLibraryFunction(library, "strlen", reason), nullptr);
  EXPECT_EQ(FindLibraryFunction(library, "no_such_function_anywhere", reason), nullptr);
  EXPECT_NE(std::string(TextView(reason)).find("no_such_function_anywhere"), std::string::npos)
      << std::string(TextView(reason));
}

TEST(SharedLibraryTest, AMissingLibraryGivesTheLoadersReasonNamingIt) {
  SharedLibrary library;
  ShortText reason;
  EXPECT_FALSE(LoadSharedLibrary("libcallbar-no-such-library.so.0", library, reason));
  const std::string words(TextView(reason));
  EXPECT_NE(words.find("libcallbar-no-such-library.so.0"), std::string::npos) << words;
  // These words belong to the system's text for a missing file, so a reason that only repeated the
  // name would fail here.
  EXPECT_NE(words.find("No such file"), std::string::npos) << words;
}

}  // namespace
