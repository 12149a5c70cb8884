// Code page 437 text as the host's converter turns it into UTF-8: what a UTF-8
// terminal shows of the report, and what the outputs in UTF-8 must hold.
#pragma once

#include <string>
#include <string_view>

/// `bytes` of code page 437 in UTF-8, by the host's iconv.
std::string Cp437ToUtf8(std::string_view bytes);
