// Caller-log texts held in memory for the micro-benchmarks.
#pragma once

#include <string>

/// About `bytes` of typical caller-log records, CR LF line ends.
std::string MakeTypicalLog(std::size_t bytes);

/// `count` lines of `width` characters each, made by repeating `unit`, CR LF line ends.
std::string MakeRepeatedLines(std::string_view unit, std::size_t width, std::size_t count);
