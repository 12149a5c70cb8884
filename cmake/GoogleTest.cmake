# GoogleTest, found the CMake way: its own package file (Debian: libgtest-dev) or,
# failing that, a plain install of its headers and libraries.
find_package(GTest QUIET)
if(NOT TARGET GTest::gtest_main)
  message(FATAL_ERROR
    "The tests need GoogleTest, which was not found. Install it (Debian and Ubuntu: "
    "apt-get install libgtest-dev), or build without the tests: -DCALLBAR_TESTS=OFF")
endif()
include(GoogleTest)
