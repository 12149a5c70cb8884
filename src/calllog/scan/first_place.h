// Where the node word first stands in a detail line, 64 places a round where
// the processor offers it: the calendar tally's search for a call's node.
#pragma once

#include <cstddef>
#include <string_view>

/// The first place of "Node " in `line`, or npos. Behind the line 95 bytes can be
/// read, as behind every line the line reader hands out.
std::size_t FirstNodeWordPlace(std::string_view line);
