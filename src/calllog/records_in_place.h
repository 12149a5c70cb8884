// Caller records counted where they lie in the read buffer.
#pragma once

#include <string_view>

#include "calllog/call_tally.h"
#include "util/line_index.h"
#include "util/line_reader.h"

/// Which records count: all, or those whose detail line holds the node marker.
struct NodeRule {
  bool all_nodes = true;
  std::string_view marker;  // "Node " and the node text
};

/// Counts the records that lie whole in the reader's buffer, from its position
/// on, which must be the start of a header line, and passes over the lines
/// between them; `index` holds the line ends and '#'s of the buffer, built
/// again when it is of other bytes. A record is counted here only when its
/// header, detail, third and fourth lines each end within 255 characters in the
/// buffer, the detail line starts with no blank and none of them is a header:
/// exactly as the line-by-line pass would count it. Stops at the first record
/// that is not, and returns true with the reader at its header, or returns false
/// with the reader where passing over the lines between records stopped.
bool TallyRecordsInPlace(TextReader& reader, LineIndex& index, const NodeRule& rule,
                         CallTally& tally);
