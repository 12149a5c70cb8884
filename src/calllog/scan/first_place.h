// Where the node word first stands in a line, 64 places a round: the calendar
// tally's search for the node of a call whose line the detail scan has not
// looked at (a call of the history).
#pragma once

#include <cstddef>
#include <string_view>

/// The first place of "Node " in `line`, or npos. Behind the line 95 bytes can be
/// read, as behind every line the line reader hands out.
std::size_t FirstNodeWordPlace(std::string_view line);
