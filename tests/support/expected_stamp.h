// The error log's date stamp as a test expects it, worked out from the local date
// independently of the program.
#pragma once

#include <string>
#include <string_view>

/// Today's stamp: day name, a space, MM-DD-YYYY, e.g. "  MONDAY 03-07-1994".
std::string ExpectedStamp();

/// One error-log line: `message`, today's stamp, CR LF.
std::string ErrorLine(std::string_view message);
