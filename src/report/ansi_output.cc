// The coloured report: every byte of the report file in its place, with a colour
// escape in front of each run of one part and a reset at each line's end.
#include "report/ansi_output.h"

#include "report/canvas_geometry.h"
#include "report/write_report.h"
#include "util/number_parsing.h"

namespace {

constexpr std::string_view kReset = "\x1B[0m";
constexpr std::string_view kLineEnd = "\r\n";

constexpr char kScaleLine = static_cast<char>(0xC4);  // ─

// A cell that takes the colour in force: a space shows no colour of its own.
constexpr int kAnyPart = -1;

/// The part a cell of canvas row `row` belongs to.
int PartOfCell(int row, int column, char cell, const TitleSpan& title) {
  if (cell == ' ') return kAnyPart;
  if (row == kTitleRow) {
    return column >= title.first && column <= title.last ? kTitlePart : kFramePart;
  }
  if (row == kHourAxisRow) return kHoursPart;
  if (row == kBottomEdgeRow || column == kLeftEdgeColumn || column == kRightEdgeColumn) {
    return kFramePart;
  }
  if (column <= kMarginWidth) return kScalePart;
  // Inside the box: the scale lines, and the cells the bars drew (█ and ▄).
  return cell == kScaleLine ? kFramePart : kBarsPart;
}

/// Writes one line, cells whose part is given by `part_of`, then the reset and the line end.
template <typename PartOf>
void AddColouredLine(OutputText& out, const ColourTable& colours, std::string_view line,
                     PartOf part_of) {
  std::string_view in_force;  // the escape last written; none at a line's start
  std::size_t run_start = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const int part = part_of(static_cast<int>(at) + 1, line[at]);
    if (part == kAnyPart) continue;
    const std::string_view entry = TextView(colours.ColourEntry[part]);
    const std::string_view wanted = IsColourEscape(entry) ? entry : std::string_view();
    if (wanted == in_force) continue;
    AddBytes(out, FirstChars(CharsFrom(line, run_start), at - run_start));
    run_start = at;
    if (!in_force.empty()) AddBytes(out, kReset);
    AddBytes(out, wanted);
    in_force = wanted;
  }
  AddBytes(out, CharsFrom(line, run_start));
  AddBytes(out, kReset);
  AddBytes(out, kLineEnd);
}

}  // namespace

bool IsColourEscape(std::string_view text) {
  if (text.size() < 4 || text[0] != '\x1B' || text[1] != '[' || text.back() != 'm') return false;
  bool digit = false;
  for (char c : FirstChars(CharsFrom(text, 2), text.size() - 3)) {
    if (IsDecimalDigit(c)) {
      digit = true;
    } else if (c != ';') {
      return false;
    }
  }
  return digit;
}

void ComposeAnsi(const RunSettings& settings, const Canvas& canvas, const StatisticsBlock& block,
                 OutputText& out) {
  const ColourTable& colours = settings.Colours;
  if (colours.AnsiFlag.length == 0 || colours.AnsiFlag.chars[0] != 'Y') {
    ReportBytes plain;
    ComposeReport(canvas, block, plain);
    AddBytes(out, std::string_view(plain.bytes, plain.length));
    return;
  }
  AddColouredLine(out, colours, "\x02", [](int, char) { return kAnyPart; });
  const TitleSpan title = TitleSpanOf(settings.SystemName);
  for (int row = 1; row <= kCanvasRows; ++row) {
    AddColouredLine(out, colours, TextView(canvas.Row[row]), [row, &title](int column, char cell) {
      return PartOfCell(row, column, cell, title);
    });
  }
  for (const ShortText& line : block.Line) {
    AddColouredLine(out, colours, TextView(line), [](int, char) { return int{kTotalsPart}; });
  }
}
