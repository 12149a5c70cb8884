// Line-by-line reading of a text file or of a text held in memory.
//
// A carriage return ends a line and one line feed directly after it is skipped;
// a line feed anywhere else is an ordinary character. Only the first 255
// characters of a line are seen, the rest of it is skipped. A byte 26 ends the
// text for good. Reading past the end gives an empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files.h"
#include "util/line_index.h"
#include "util/short_text.h"

struct TextReader {
  FileHandle file;         // the open file; no file for a text held in memory
  const char* path = "";   // named in the report of a failed read
  char* buffer = nullptr;  // the read buffer of a file
  std::size_t capacity = 0;
  const char* data = nullptr;  // the unread bytes are data[position, end)
  std::size_t position = 0;
  std::size_t end = 0;
  std::uint32_t fills = 0;           // buffer fills so far: the bytes in it change with each
  LineIndex* index = nullptr;        // when set, built anew for each fill (CR and '#')
  bool final = false;                // no bytes follow `end`: end of file or a byte 26 was met
  bool skip_line_feed = false;       // a line ended in a carriage return at the buffer's end
  char scratch[kShortTextCapacity];  // a line that straddles two buffer fills
};

/// Reads `file` through `buffer`; the caller keeps the buffer alive and closes the file.
void AttachTextFile(TextReader& reader, FileHandle file, const char* path, char* buffer,
                    std::size_t capacity);

/// Reads the `size` bytes at `data` in place, as if they were a file.
void AttachMemoryText(TextReader& reader, const char* data, std::size_t size);

/// From the next fill on, builds `index` for each fill: its carriage returns and
/// the places of `mark`. The end-of-file mark is sought in the same look.
void IndexEachFill(TextReader& reader, LineIndex& index, char mark);

/// True when no byte is left or the next byte is 26. Consumes nothing.
bool AtEndOfText(TextReader& reader);

/// Passes over whole lines that cannot hold `mark` within their first 255
/// characters, looking only at the bytes equal to `mark[anchor]`. Stops at the
/// start of a line that holds it, at the end of the text, or in front of a line
/// that runs past the bytes in the buffer; the next read then gives that line.
/// True when it stopped in front of a line that holds the mark.
bool SkipLinesWithout(TextReader& reader, std::string_view mark, std::size_t anchor);

/// The next line (at most 255 characters), valid until the next read.
std::string_view ReadLineView(TextReader& reader);

/// The next line, as ReadLineView, and in `holds_mark` whether it holds the byte
/// `mark`: a line without it needs no search for a text that contains it.
std::string_view ReadLineViewNoting(TextReader& reader, char mark, bool& holds_mark);

/// The next line into `text`.
void ReadTextLine(TextReader& reader, ShortText& text);
