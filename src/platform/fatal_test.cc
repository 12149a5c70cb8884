/*
 * Checks how host error numbers map to exit codes, and the exact text of the fatal report.
 * ExitCodeForError returns, so it is called directly over a table. FailIo ends the process, so it
 * runs in a child through RunInChild, and the parent compares the exit status and the captured
 * output.
 */
#include "platform/fatal.h"

#include <errno.h>
#include <gtest/gtest.h>

#include "platform/test_child.h"

namespace {

struct CodeCase {
  int error_number;
  IoOperation operation;
  int code;
};

TEST(ExitCodeForErrorTest, MapsEveryErrorOnce) {
  // The operation matters as well as the error: ENOENT gives 2 on an open but 3 on a create or
  // rename, and EINVAL gives 100 on an open but 101 on a create.
  const CodeCase cases[] = {
      {ENOENT, IoOperation::kOpen, 2},       {ENOENT, IoOperation::kCreate, 3},
      {ENOENT, IoOperation::kRename, 3},     {ENOTDIR, IoOperation::kOpen, 3},
      {ENOTDIR, IoOperation::kCreate, 3},    {ELOOP, IoOperation::kCreate, 3},
      {ENAMETOOLONG, IoOperation::kOpen, 3}, {EMFILE, IoOperation::kOpen, 4},
      {ENFILE, IoOperation::kCreate, 4},     {EACCES, IoOperation::kCreate, 5},
      {EACCES, IoOperation::kOpen, 5},       {EPERM, IoOperation::kRename, 5},
      {EROFS, IoOperation::kCreate, 5},      {EISDIR, IoOperation::kCreate, 5},
      {ETXTBSY, IoOperation::kOpen, 5},      {EIO, IoOperation::kRead, 100},
      {EIO, IoOperation::kWrite, 101},       {EIO, IoOperation::kClose, 101},
      {EBADF, IoOperation::kRead, 100},      {EINVAL, IoOperation::kOpen, 100},
      {EINVAL, IoOperation::kCreate, 101},   {EINVAL, IoOperation::kOther, 101},
      {ENOSPC, IoOperation::kWrite, 101},    {ENOSPC, IoOperation::kClose, 101},
      {EDQUOT, IoOperation::kWrite, 101},    {EFBIG, IoOperation::kWrite, 101},
      {EPIPE, IoOperation::kWrite, 101},     {0, IoOperation::kWrite, kShortWriteCode},
  };
  for (const CodeCase& test : cases) {
    EXPECT_EQ(ExitCodeForError(test.error_number, test.operation), test.code)
        << "errno " << test.error_number << " operation " << static_cast<int>(test.operation);
  }
}

TEST(FailIoTest, ReportsOneLineOnStandardOutputAndExitsWithTheCode) {
  const ChildResult full = RunInChild([] { FailIo(ENOSPC, IoOperation::kWrite, "/x/REPORT"); });
  EXPECT_EQ(full.status, 101);
  EXPECT_EQ(
      full.output,
      "callbar: fatal error 101 (write fault) writing /x/REPORT: No space left on device\r\n");

  const ChildResult denied = RunInChild([] { FailIo(EACCES, IoOperation::kCreate, "R.TXT"); });
  EXPECT_EQ(denied.status, 5);
  EXPECT_EQ(denied.output,
            "callbar: fatal error 5 (access denied) creating R.TXT: Permission denied\r\n");

  // Error number 0 has no host error behind it, so the text is compared only up to the colon
  // before the reason.
  const ChildResult short_write = RunInChild([] { FailIo(0, IoOperation::kWrite, "R.TXT"); });
  EXPECT_EQ(short_write.status, 101);
  EXPECT_NE(short_write.output.find("fatal error 101 (write fault) writing R.TXT: "),
            std::string::npos);
}

TEST(FailIoTest, ControlBytesInThePathCannotBreakTheLine) {
  // The line feed, carriage return and escape turn into one question mark apiece, and the run 7F
  // 01 1F into three. The printable "[2J" after the escape stays, as does the lone high byte C9.
  const ChildResult result =
      RunInChild([] { FailIo(ENOENT, IoOperation::kCreate, "/a\nb\rc\x1B[2Jd\x7F\x01\x1F \xC9"); });
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.output,
            "callbar: fatal error 3 (path not found) creating /a?b?c?[2Jd??? \xC9: "
            "No such file or directory\r\n");
  // A C1 control in UTF-8 steers a UTF-8 terminal as well, the standard error
  // where the line is repeated.
  const ChildResult c1 = RunInChild([] {
    // The literal is split because a "2" straight after \x9B would be read as part of the hex
    // escape. The pair C2 9B becomes a single question mark, while C3 A9, a printable letter,
    // passes unchanged.
    FailIo(ENOENT, IoOperation::kCreate,
           "/a\xC2\x9B"
           "2J\xC3\xA9");
  });
  EXPECT_EQ(c1.output,
            "callbar: fatal error 3 (path not found) creating /a?2J\xC3\xA9: "
            "No such file or directory\r\n");
}

}  // namespace
