// The outputs beside the report (--json, --html, --ansi) in whole runs, checked
// with real tools: a JSON parser and the shipped schema, a strict HTML5 parser, a
// headless browser's screenshots, and a terminal multiplexer for the colours. A
// test whose tool is not installed is skipped and says which one it needs.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/ansi_text.h"
#include "support/board.h"
#include "support/cp437_text.h"
#include "support/run_board.h"
#include "support/shell.h"

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

const std::string kTools = std::string(CALLBAR_SOURCE_DIR) + "/tests/outputs/";
const std::string kSchema = std::string(CALLBAR_SOURCE_DIR) + "/doc/callbar.schema.json";
constexpr int kSkipStatus = 77;  // a helper script's answer when its library is missing
constexpr const char* kBrowser = "/usr/bin/chromium-headless-shell";

/// A caller log of `calls` calls per hour, caller numbers from `first_number`, on
/// node 1 and node 2 in turn; the first call on 01-02-94, the rest on 01-31-94.
std::string CallerLog(const std::map<int, int>& calls, int first_number = 1001) {
  std::string log = "  Indented junk line\r\n";
  int number = first_number;
  for (auto [hour, count] : calls) {
    for (int i = 0; i < count; ++i, ++number) {
      char detail[160];
      std::snprintf(detail, sizeof detail, "JOHN DOE from TOWN, ST at %02d:15 on %s %s Node %d\r\n",
                    hour, number == first_number ? "01-02-94" : "01-31-94",
                    number % 3 == 0 ? "14400" : "2400", 1 + number % 2);
      log += "CALLER # " + std::to_string(number) + "\r\n" + detail;
      if (number % 2 == 0) log += "Error Correction\r\n";
      log += number % 4 == 0 ? "Graphics: ANSI\r\n" : "Graphics: NONE\r\n";
    }
  }
  return log;
}

// The six parts in six colours that tell apart on a terminal.
constexpr std::string_view kColourFile =
    "; entry 1 frame, 2 title, 3 bars, 4 scale numbers, 5 hour labels, 6 totals\r\n"
    "RED\r\nGREEN\r\nBLUE\r\nCYAN\r\nMAGNETA\r\nBROWN\r\nY\r\n";

class OutputsTest : public testing::Test {
 protected:
  /// Settings with `name`, `node` and the report file CALLBAR.RPT.
  void SetUpBoard(std::string_view name, std::string_view node, const std::string& log) {
    board_.WriteProgramFile("CALLBAR.CFG",
                            std::string(name) + "\r\n" + std::string(node) + "\r\nCALLBAR.RPT\r\n");
    board_.WriteProgramFile("CALLBAR.COL", kColourFile);
    board_.WriteWorkFile("CALLERS.LOG", log);
  }

  RunResult Run(std::vector<std::string> arguments) {
    return RunBoard(board_, {.arguments = std::move(arguments)});
  }

  json ReadJson(std::string_view name) {
    return json::parse(board_.ReadWorkFile(name), nullptr, false);
  }

  Board board_;
};

TEST_F(OutputsTest, JsonMatchesTheSchemaAndTheReportForEveryKindOfBoard) {
  struct Case {
    const char* what;
    std::string name;
    const char* node;
    std::string log;
    int calls;
    int counted;
    json first_date;
    int days;
  } const cases[] = {
      {"box characters", "\xC9\xCD\xCD \x82t\xE9 \xCD\xCD\xBB", "0",
       CallerLog({{0, 3}, {14, 9}, {23, 2}}), 14, 14, "1994-01-02", 30},
      {"hostile name", "\"</script><script>\\\x01\x1B[2J", "0", CallerLog({{5, 1}}), 1, 1,
       "1994-01-02", 1},
      {"node mode", "Node Two", "2", CallerLog({{0, 3}, {14, 9}, {23, 2}}), 7, 7, "1994-01-02", 30},
      {"empty log", "Quiet", "0", "", 0, 0, nullptr, 0},
      {"one call", "Solo", "0", CallerLog({{9, 1}}, 77), 1, 1, "1994-01-02", 1},
      // Caller numbers that restart: the report's figure is the span, not a count.
      {"restarted numbers", "Again", "0", CallerLog({{1, 5}}, 900) + CallerLog({{2, 2}}, 1),
       2 - 900 + 1, 7, "1994-01-02", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpBoard(c.name, c.node, c.log);
    const RunResult run = Run({"--json", "out.json"});
    ASSERT_EQ(run.status, 0) << run.standard_output;
    const json object = ReadJson("out.json");
    ASSERT_FALSE(object.is_discarded()) << board_.ReadWorkFile("out.json");
    EXPECT_EQ(object["board"], Cp437ToUtf8(c.name));
    EXPECT_EQ(object["node"], std::string_view(c.node) == "0" ? json("all") : json(2));
    EXPECT_EQ(object["calls"], c.calls);
    EXPECT_EQ(object["counted"], c.counted);
    EXPECT_EQ(object["first_date"], c.first_date);
    EXPECT_EQ(object["days"], c.days);
    EXPECT_EQ(object["version"], CALLBAR_VERSION);
    EXPECT_EQ(object["logs"], json({"CALLERS.LOG"}));
    int hours = 0;
    for (const json& count : object["hours"]) hours += count.get<int>();
    EXPECT_EQ(hours, c.counted);
    // The report file is written as ever, the error log untouched.
    EXPECT_TRUE(board_.WorkFileExists("CALLBAR.RPT"));
    EXPECT_FALSE(board_.WorkFileExists("callbar.err"));

    const auto [status, output] =
        Shell("/usr/bin/python3 " + Quoted(kTools + "validate_json.py") + " " + Quoted(kSchema) +
              " " + Quoted(board_.WorkPath("out.json")));
    if (status == kSkipStatus) GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;
  }
}

TEST_F(OutputsTest, HtmlIsOneStrictHtml5PageWithNothingToFetch) {
  const std::string hostile = "<script>alert(1)</script></svg><b>&amp";  // ";" begins a comment
  SetUpBoard(hostile, "0", CallerLog({{0, 3}, {14, 9}, {23, 2}}));
  const RunResult run = Run({"--html=page.html"});
  ASSERT_EQ(run.status, 0) << run.standard_output;
  const auto [status, output] = Shell("/usr/bin/python3 " + Quoted(kTools + "check_html.py") + " " +
                                      Quoted(board_.WorkPath("page.html")));
  if (status == kSkipStatus) GTEST_SKIP() << output;
  ASSERT_EQ(status, 0) << output;
  // Three hours and two days with calls; of the week's 168 cells four have calls (the
  // first call, at hour 0, on a Sunday, the rest on a Monday).
  EXPECT_EQ(output, "h1 Calls to " + hostile +
                        "\nscripts 0\nfetches 0\nhour-rows 24\nrects bar=3 cell=4 cell0=164 dbar=2"
                        "\nsections 6\nsections-without-table 0\nlang en\n");
}

/// The bars of a screenshot in the colour `bar`, left to right: (middle column,
/// height in pixels); `background` the colour of the page's corner.
std::vector<std::pair<double, int>> Bars(const std::string& png, const char* bar = "1f5fa8",
                                         std::string* background = nullptr) {
  const auto [status, output] = Shell("/usr/bin/python3 " + Quoted(kTools + "check_screenshot.py") +
                                      " bars " + Quoted(png) + " " + bar);
  EXPECT_EQ(status, 0) << output;
  std::vector<std::pair<double, int>> bars;
  std::istringstream lines(output);
  for (double x; lines >> x;) {
    int height = 0;
    lines >> height;
    bars.emplace_back(x, height);
  }
  lines.clear();
  std::string word;
  lines >> word;
  if (background != nullptr && word == "background") lines >> *background;
  return bars;
}

class BrowserTest : public OutputsTest {
 protected:
  void SetUp() override {
    if (!Installed(kBrowser)) GTEST_SKIP() << "chromium-headless-shell is not installed";
    const auto [status, output] = Shell("/usr/bin/python3 -c 'import PIL'");
    if (status != 0) GTEST_SKIP() << "python3-pil is not installed";
  }

  /// A screenshot of the page at `width` pixels wide, in the light colour scheme
  /// or the dark one.
  std::string Screenshot(const std::string& page, int width, bool dark = false) {
    const std::string png =
        board_.WorkPath("shot-" + std::to_string(width) + (dark ? "-dark" : "") + ".png");
    const auto [status, output] =
        Shell(std::string(kBrowser) + " --no-sandbox --hide-scrollbars --disable-gpu " +
              (dark ? "--blink-settings=preferredColorScheme=0 " : "") +
              "--window-size=" + std::to_string(width) + ",1400 --screenshot=" + Quoted(png) + " " +
              Quoted("file://" + board_.WorkPath(page)));
    EXPECT_EQ(status, 0) << output;
    return png;
  }
};

TEST_F(BrowserTest, TheTallestBarStandsAtTheBusiestHourAndAnEmptyHourHasNone) {
  // Hours 0 and 23 have calls, so the bars found span the whole day.
  SetUpBoard("\xC9\xCD Box \xCD\xBB <script>x</script></svg>", "0",
             CallerLog({{0, 6}, {3, 2}, {14, 20}, {15, 10}, {23, 5}}));
  ASSERT_EQ(Run({"--html=page.html"}).status, 0);
  for (int width : {1280, 360}) {
    SCOPED_TRACE(std::to_string(width) + " px");
    const std::vector<std::pair<double, int>> bars = Bars(Screenshot("page.html", width));
    ASSERT_EQ(bars.size(), 5u);
    const double first = bars.front().first;
    const double step = (bars.back().first - first) / 23;
    std::map<int, int> heights;
    for (auto [x, height] : bars) heights[static_cast<int>((x - first) / step + 0.5)] = height;
    EXPECT_EQ(heights.size(), 5u);
    for (int hour : {0, 3, 14, 15, 23}) EXPECT_TRUE(heights.count(hour)) << "hour " << hour;
    for (auto [hour, height] : heights) EXPECT_LE(height, heights[14]) << "hour " << hour;
    // In proportion, within a pixel or two of rounding.
    EXPECT_NEAR(heights[15] * 2.0, heights[14], 3);
    EXPECT_NEAR(heights[3] * 10.0, heights[14], 12);
  }
}

TEST_F(BrowserTest, FollowsTheReadersDarkScheme) {
  SetUpBoard("Night Owl", "0", CallerLog({{0, 6}, {3, 2}, {14, 20}, {15, 10}, {23, 5}}));
  ASSERT_EQ(Run({"--html=page.html"}).status, 0);
  std::string light_background;
  std::string dark_background;
  EXPECT_EQ(Bars(Screenshot("page.html", 1280), "1f5fa8", &light_background).size(), 5u);
  EXPECT_EQ(Bars(Screenshot("page.html", 1280, true), "6aaeff", &dark_background).size(), 5u);
  EXPECT_EQ(light_background, "fcfcfa");
  EXPECT_EQ(dark_background, "16181b");
}

TEST_F(BrowserTest, FitsANarrowScreenAndAPagePerSectionAndHostileTextStaysText) {
  SetUpBoard(std::string(46, 'W') + "</svg><script>", "0",
             CallerLog({{0, 1}, {12, 123456 / 1000}, {23, 1}}));
  ASSERT_EQ(Run({"--html=page.html"}).status, 0);
  const auto [status, output] = Shell("/usr/bin/python3 " + Quoted(kTools + "check_screenshot.py") +
                                      " edge " + Quoted(Screenshot("page.html", 360)));
  EXPECT_EQ(output, "overflow 0\n");
  EXPECT_EQ(status, 0);

  // The browser's own reading of the page: the name is the heading's text.
  const auto [dump_status, dom] =
      Shell(std::string(kBrowser) + " --no-sandbox --disable-gpu --dump-dom " +
            Quoted("file://" + board_.WorkPath("page.html")));
  EXPECT_EQ(dump_status, 0);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_NE(dom.find("<h1>Calls to " + std::string(46, 'W') + "&lt;/svg&gt;&lt;script&gt;</h1>"),
            std::string::npos);
  EXPECT_EQ(Bars(Screenshot("page.html", 1280)).size(), 3u);

  // On paper, no section takes more than a page.
  const std::string page = board_.ReadWorkFile("page.html");
  const std::regex section("<section ");
  const auto sections = std::distance(std::sregex_iterator(page.begin(), page.end(), section),
                                      std::sregex_iterator());
  EXPECT_GE(sections, 5);
  const std::string pdf = board_.WorkPath("page.pdf");
  const auto [print_status, print_output] = Shell(
      std::string(kBrowser) + " --no-sandbox --disable-gpu --no-pdf-header-footer " +
      "--print-to-pdf=" + Quoted(pdf) + " " + Quoted("file://" + board_.WorkPath("page.html")));
  ASSERT_EQ(print_status, 0) << print_output;
  const std::string document = ReadWholeFile(pdf);
  const std::regex page_object("/Type\\s*/Page[^s]");
  EXPECT_LE(std::distance(std::sregex_iterator(document.begin(), document.end(), page_object),
                          std::sregex_iterator()),
            sections);
}

/// A caller log of four months from 1994-01-01 on four nodes: a few calls every
/// hour of every day, many on Wednesday evenings at 20:00, fewer in the other
/// evening hours, one more every hour from March on. Seven connect classes, long
/// names among them; 14400 only before March and 57600 only from March on, so
/// that a window from March has changes of every width against the one before.
std::string FourMonthLog() {
  std::string log;
  int number = 1;
  for (int day = 0; day < 120; ++day) {
    // 1994-01-01 is a Saturday; the months have 31, 28, 31 and 30 days.
    const int month = day < 31 ? 1 : day < 59 ? 2 : day < 90 ? 3 : 4;
    const int of_month = day + 1 - (month == 1 ? 0 : month == 2 ? 31 : month == 3 ? 59 : 90);
    const bool wednesday = (day + 6) % 7 == 3;
    for (int hour = 0; hour < 24; ++hour) {
      const int calls = 1 + (hour >= 18 ? 2 : 0) + (wednesday && hour == 20 ? 6 : 0) + day % 3 +
                        (month >= 3 ? 1 : 0);
      for (int i = 0; i < calls; ++i, ++number) {
        static const char* const kConnects[] = {"TELNET", "115200", "RLOGIN", "38400",
                                                "2400",   "14400",  "26400"};
        const char* connect = kConnects[number % 7];
        if (month >= 3 && number % 7 == 5) connect = "57600";
        char detail[160];
        std::snprintf(detail, sizeof detail,
                      "PAT SMITH from TOWN, ST at %02d:%02d on %02d-%02d-94 %s Node %d\r\n", hour,
                      i, month, of_month, connect, 1 + number % 4);
        log += "CALLER # " + std::to_string(number) + "\r\n" + detail + "Graphics: ANSI\r\n";
      }
    }
  }
  return log;
}

TEST_F(BrowserTest, NothingRunsPastTheEdgeNoLabelOverlapsAndTheStrongestCellIsTheBusiest) {
  SetUpBoard("Four Months BBS", "0", FourMonthLog());
  ASSERT_EQ(
      Run({"--html=page.html", "--json=page.json", "--since=1994-03-02", "--until=1994-04-30"})
          .status,
      0);
  // The busiest weekday and hour, as the JSON object counts them.
  const json object = ReadJson("page.json");
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  int peak = 0;
  std::vector<std::string> busiest;
  for (int day = 0; day < 7; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const int count = object["weekday_hours"][day][hour].get<int>();
      char name[32];
      std::snprintf(name, sizeof name, "%s %02d:00", kDays[day], hour);
      if (count > peak) busiest.clear();
      if (count >= peak) busiest.push_back(name);
      peak = count > peak ? count : peak;
    }
  }
  ASSERT_EQ(busiest, std::vector<std::string>{"Wednesday 20:00"});
  // Every table of the page is there: four nodes, seven classes, the period before.
  ASSERT_EQ(object["nodes"].size(), 4u);
  ASSERT_EQ(object["connects"].size(), 7u);
  ASSERT_TRUE(object["previous"].is_object());

  for (int width : {360, 500, 700, 840, 1280}) {
    SCOPED_TRACE(std::to_string(width) + " px");
    // The browser's layout of the page, read by a page of the tests in a frame.
    const auto [status, dom] = Shell(
        std::string(kBrowser) + " --no-sandbox --disable-gpu --allow-file-access-from-files " +
        "--virtual-time-budget=5000 --window-size=" + std::to_string(width) + ",2400 --dump-dom " +
        Quoted("file://" + kTools + "label_boxes.html?page=file://" +
               board_.WorkPath("page.html")));
    ASSERT_EQ(status, 0) << dom;
    const std::size_t start = dom.find("<pre id=\"result\">"), end = dom.find("</pre>", start);
    ASSERT_NE(start, std::string::npos);
    std::istringstream lines(dom.substr(start + 17, end - start - 17));
    std::string cells;
    int texts = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_EQ(line.rfind("overlap ", 0), std::string::npos) << line;
      EXPECT_EQ(line.rfind("past-edge ", 0), std::string::npos) << line;
      EXPECT_EQ(line.rfind("element-past-edge ", 0), std::string::npos) << line;
      if (line.rfind("scroll-width ", 0) == 0) {
        EXPECT_EQ(line, "scroll-width " + std::to_string(width));
      }
      if (line.rfind("texts ", 0) == 0) texts = std::atoi(line.c_str() + 6);
      if (line.rfind("cell ", 0) == 0) cells += line.substr(5) + "\n";
    }
    EXPECT_GT(texts, 30);
    if (width != 360 && width != 1280) continue;
    board_.WriteWorkFile("cells.txt", cells);
    for (bool dark : {false, true}) {
      SCOPED_TRACE(dark ? "dark" : "light");
      const std::string png = board_.WorkPath("shot.png");
      const auto [shot_status, shot_output] =
          Shell(std::string(kBrowser) + " --no-sandbox --hide-scrollbars --disable-gpu " +
                (dark ? "--blink-settings=preferredColorScheme=0 " : "") +
                "--window-size=" + std::to_string(width) + ",4000 --screenshot=" + Quoted(png) +
                " " + Quoted("file://" + board_.WorkPath("page.html")));
      ASSERT_EQ(shot_status, 0) << shot_output;
      EXPECT_EQ(Shell("/usr/bin/python3 " + Quoted(kTools + "check_screenshot.py") + " edge " +
                      Quoted(png))
                    .second,
                "overflow 0\n");
      const std::string strongest =
          Shell("/usr/bin/python3 " + Quoted(kTools + "check_screenshot.py") + " strongest " +
                Quoted(png) + " " + Quoted(board_.WorkPath("cells.txt")))
              .second;
      EXPECT_EQ(strongest.rfind("strongest Wednesday 20:00:", 0), 0u) << strongest;
    }
  }
}

/// The foreground colour (30 to 37, 0 for the default) of each cell of a
/// tmux capture with -e, line by line.
std::vector<std::vector<std::pair<std::string, int>>> Colours(const std::string& capture) {
  std::vector<std::vector<std::pair<std::string, int>>> lines(1);
  int colour = 0;
  for (std::size_t at = 0; at < capture.size();) {
    if (capture[at] == '\x1B' && capture.compare(at, 2, "\x1B[") == 0) {
      const std::size_t end = capture.find_first_not_of("0123456789;", at + 2);
      if (end != std::string::npos && capture[end] == 'm') {
        std::istringstream codes(capture.substr(at + 2, end - at - 2));
        std::string code;
        if (end == at + 2) colour = 0;
        while (std::getline(codes, code, ';')) {
          const int value = code.empty() ? 0 : std::atoi(code.c_str());
          if (value == 0 || value == 39) colour = 0;
          if (value >= 30 && value <= 37) colour = value;
        }
      }
      at = end == std::string::npos ? capture.size() : end + 1;
      continue;
    }
    if (capture[at] == '\n') {
      lines.emplace_back();
      ++at;
      continue;
    }
    // One character of UTF-8.
    std::size_t length = 1;
    while (at + length < capture.size() && (capture[at + length] & 0xC0) == 0x80) ++length;
    lines.back().emplace_back(capture.substr(at, length), colour);
    at += length;
  }
  return lines;
}

TEST_F(OutputsTest, AnsiShowsEachPartInItsColourOnATerminal) {
  if (!Installed("/usr/bin/tmux")) GTEST_SKIP() << "tmux is not installed";
  SetUpBoard("Box \xCD Board", "0", CallerLog({{0, 3}, {14, 9}, {23, 2}}));
  ASSERT_EQ(Run({"--ansi=callers.ans"}).status, 0);
  const std::string ansi = board_.ReadWorkFile("callers.ans");

  // Every escape taken out, the report file is left, byte for byte.
  EXPECT_EQ(StripEscapes(ansi), board_.ReadWorkFile("CALLBAR.RPT"));

  // The terminal shows UTF-8: the code page 437 bytes are turned, the escapes pass.
  board_.WriteWorkFile("callers.utf8", Cp437ToUtf8(ansi));
  const std::string socket = board_.WorkPath("tmux.socket");
  const std::string tmux = "/usr/bin/tmux -u -S " + Quoted(socket) + " -f /dev/null ";
  auto [status, output] = Shell("LANG=C.UTF-8 " + tmux + "new-session -d -x 100 -y 30 " +
                                Quoted("cat " + board_.WorkPath("callers.utf8") + "; sleep 60"));
  ASSERT_EQ(status, 0) << output;
  std::string capture;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::tie(status, capture) = Shell(tmux + "capture-pane -e -p");
    if (capture.find("From: 01-02-1994") != std::string::npos &&
        capture.find("To: 01-31-1994") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Shell(tmux + "kill-server");
  const auto lines = Colours(capture);
  ASSERT_GE(lines.size(), 23u) << capture;

  // Line 1 of the screen holds the byte-2 line's glyph; the canvas starts on line 2.
  struct Case {
    int line;    // from 0
    int column;  // from 1
    const char* glyph;
    int colour;
  } const cases[] = {
      {1, 6, "╔", 31},   {1, 22, "╡", 32}, {1, 24, "C", 32}, {1, 60, "╞", 32},  {1, 61, "═", 31},
      {2, 2, "1", 36},   {2, 6, "╫", 31},  {2, 7, "─", 31},  {16, 8, "█", 34},  {8, 50, "█", 34},
      {7, 51, "─", 31},  {3, 79, "║", 31}, {7, 2, "1", 36},  {17, 6, "╚", 31},  {18, 8, "0", 35},
      {18, 78, "3", 35}, {19, 1, "│", 33}, {19, 3, "L", 33}, {22, 79, "│", 33},
  };
  for (const Case& c : cases) {
    ASSERT_GE(lines[c.line].size(), static_cast<std::size_t>(c.column)) << capture;
    const auto& [glyph, colour] = lines[c.line][c.column - 1];
    EXPECT_EQ(glyph, c.glyph) << "line " << c.line << ", column " << c.column;
    EXPECT_EQ(colour, c.colour) << "line " << c.line << ", column " << c.column;
  }
}

// The colour files an install and the example board ship name each entry's part;
// they stay valid settings that colour the parts as their comments say.
TEST_F(OutputsTest, TheShippedColourFilesColourThePartsTheirCommentsName) {
  for (const char* shipped : {"/etc/CALLBAR.COL", "/examples/CALLBAR.COL"}) {
    SCOPED_TRACE(shipped);
    SetUpBoard("Rusty", "0", CallerLog({{0, 3}, {14, 9}, {23, 2}}));
    board_.WriteProgramFile("CALLBAR.COL",
                            ReadWholeFile(std::string(CALLBAR_SOURCE_DIR) + shipped));
    ASSERT_EQ(Run({"--ansi=callers.ans"}).status, 0);
    EXPECT_FALSE(board_.WorkFileExists("callbar.err"));
    const std::string ansi = board_.ReadWorkFile("callers.ans");
    for (const char* coloured : {
             "     \x1B[1;33m\xC9\xCD",           // entry 1, YELLOW: the frame
             "\x1B[1;36m\xB5 CallBar",            // entry 2, BCYAN: the title
             "\x1B[1;31m\xDB\xDB",                // entry 3, BRED: the bars
             " \x1B[1;37m15  \x1B[0m\x1B[1;33m",  // entry 4, WHITE: the scale numbers
             "       \x1B[0;35m00 01",            // entry 5, MAGNETA: the hours
             "\x1B[1;33m\xB3 Local:",             // entry 6, YELLOW: the totals
         }) {
      EXPECT_NE(ansi.find(coloured), std::string::npos) << coloured + 1;
    }
  }
}

TEST_F(OutputsTest, StandardOutputTakesAnOutputNamedDash) {
  SetUpBoard("Dash", "0", CallerLog({{4, 2}}));
  const RunResult run = Run({"--json=-"});
  ASSERT_EQ(run.status, 0);
  const json object = json::parse(run.standard_output, nullptr, false);
  ASSERT_FALSE(object.is_discarded()) << run.standard_output;
  EXPECT_EQ(object["board"], "Dash");
  EXPECT_EQ(board_.WorkFileNames(), (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG"}));
}

// A path that would overwrite a file of the run, the report or another output
// ends the run with access denied before anything is written.
TEST_F(OutputsTest, APathThatNamesAFileOfTheRunEndsTheRunWithNothingWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool error_log = true;
    std::string report_path = "CALLBAR.RPT";
  } cases[] = {
      {"the caller log", {"--json=CALLERS.LOG"}},
      {"the caller log through a link", {"--html=log.link"}},
      {"a caller log of the command line", {"--log=old.log", "--json=./old.log"}},
      {"the report file", {"--html=./CALLBAR.RPT"}},
      {"the error log", {"--ansi=callbar.err"}},
      {"the error log in another letter case", {"--ansi=CALLBAR.ERR"}},
      {"the error log not made yet", {"--json=callbar.err"}, false},
      {"the settings", {"--json=", "CALLBAR.CFG"}},  // a name in the program's directory
      {"the colour file", {"--html=", "CALLBAR.COL"}},
      {"the program", {"--ansi=", "callbar"}},
      {"two outputs", {"--json=out.txt", "--ansi=./out.txt"}},
      {"two outputs not made yet", {"--html=sub/../new.txt", "--ansi=new.txt"}},
      {"standard output twice", {"--json=-", "--html=-"}},
      {"standard output taken by the report", {"--ansi=-"}, true, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.WriteProgramFile("CALLBAR.CFG", "Clash\r\n0\r\n" + c.report_path + "\r\n");
    board.WriteProgramFile("CALLBAR.COL", kColourFile);
    board.WriteWorkFile("CALLERS.LOG", CallerLog({{1, 1}}));
    board.WriteWorkFile("old.log", CallerLog({{2, 1}}));
    board.WriteWorkFile("out.txt", "old output\r\n");
    std::filesystem::create_directory(board.WorkPath("sub"));
    std::filesystem::create_symlink("CALLERS.LOG", board.WorkPath("log.link"));
    if (c.error_log) board.WriteWorkFile("CallBar.Err", "old line\r\n");
    std::vector<std::string> names_before = board.WorkFileNames();
    if (c.arguments.size() == 2 && c.arguments[0].back() == '=') {
      c.arguments = {c.arguments[0] + board.ProgramPath(c.arguments[1])};
    }

    RunResult run = RunBoard(board, {.arguments = c.arguments});
    EXPECT_EQ(run.status, 5) << run.standard_output;
    EXPECT_NE(run.standard_output.find("callbar: fatal error 5 (access denied)"), std::string::npos)
        << run.standard_output;
    EXPECT_EQ(board.WorkFileNames(), names_before);
    EXPECT_EQ(board.ReadWorkFile("CALLERS.LOG"), CallerLog({{1, 1}}));
    EXPECT_EQ(board.ReadWorkFile("old.log"), CallerLog({{2, 1}}));
    EXPECT_EQ(board.ReadWorkFile("out.txt"), "old output\r\n");
    if (c.error_log) {
      EXPECT_EQ(board.ReadWorkFile("CallBar.Err"), "old line\r\n");
    }
    EXPECT_EQ(board.ReadProgramFile("CALLBAR.COL"), kColourFile);
    const std::string_view before_report = run.standard_output;
    EXPECT_EQ(before_report.find("\x02\r\n"), std::string_view::npos);
  }
}

TEST_F(OutputsTest, AFailedWriteKeepsTheOldOutput) {
  SetUpBoard("Full", "0", CallerLog({{1, 1}}));
  board_.WriteWorkFile("page.html", "old page\n");
  // Room for the report file (about 2 KB), not for the page (about 10 KB).
  const RunResult run =
      RunBoard(board_, {.arguments = {"--html=page.html"}, .file_size_limit = 4096});
  EXPECT_EQ(run.status, 101) << run.standard_output;
  EXPECT_EQ(board_.ReadWorkFile("page.html"), "old page\n");
  EXPECT_TRUE(board_.WorkFileExists("CALLBAR.RPT"));
  EXPECT_EQ(board_.WorkFileNames(),
            (std::vector<std::string>{"CALLBAR.RPT", "CALLERS.LOG", "page.html"}));
}

}  // namespace

#else

TEST(OutputsTest, NeedsAJsonParser) { GTEST_SKIP() << "nlohmann-json3-dev is not installed"; }

#endif
