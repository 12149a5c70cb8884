/*
 * Turns settings texts into RunSettings through ReadSettingLines and FillSettings and checks the
 * board name, node line, report path, node number and the all-nodes choice. Most cases are read
 * from memory; one test writes a file larger than its read buffer and reads it from disk.
 * LoadSettings itself is not called, so the search for CALLBAR.CFG is not covered.
 */
#include "settings/load_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "model/memory_text.h"
#include "platform/files.h"
#include "platform/line_reader.h"

namespace {

/// RunSettings from a settings text, as LoadSettings fills them after reading;
/// `node_valid` receives whether the node line was a number.
void FillFromText(std::string_view bytes, RunSettings& settings, bool& node_valid) {
  MemoryText text(bytes);
  TextReader& reader = text.reader;
  SettingLine lines;
  ReadSettingLines(reader, 3, lines);
  // Just three values are kept, but the lines behind them must be consumed too.
  EXPECT_TRUE(AtEndOfText(reader));
  node_valid = FillSettings(lines, settings);
}

// `node_text` is the line as read, even when it is refused, because DescribeNodeLine quotes it in
// the error detail. A refused line and a valid 0 both give number 0 and all nodes; `node_error`
// alone tells them apart.
struct SettingsCase {
  const char* name;
  std::string bytes;
  std::string system_name;
  std::string node_text;
  std::string report_path;
  std::int16_t node_number;
  bool all_nodes;
  bool node_error;  // the node error line is due
};

// The node line may have leading spaces, a sign or "$" for hexadecimal, so "$1F" is 31. A leading
// tab or a trailing space makes it invalid, which is why "5 ;node" fails: cutting the comment
// leaves "5 ". "-0" is a valid request for all nodes, whereas 65536 is refused and must not wrap
// to 0.
TEST(FillSettingsTest, SettingsFiles) {
  // Longer than a ShortText can hold: the case expects the first 255 characters, and the next line
  // still read as the node.
  const std::string long_name(300, 'B');
  std::string twenty = "Board\r\n4\r\nREPORT.TXT\r\n";
  for (int i = 4; i <= 20; ++i) twenty += "extra " + std::to_string(i) + "\r\n";

  // A line is skipped as a comment only when ";" is its first character. " ;note" therefore counts
  // as a line holding one space and pushes "Board" into the node line and "3" into the report
  // path. In the marked file, the two bytes of the accented e become the single byte 0x82, while
  // the euro sign and the incomplete last sequence each become "?". The last case splits its
  // literal because the B of the name would otherwise be read as another hexadecimal digit of the
  // escape.
  const SettingsCase cases[] = {
      {"one node", "Board\r\n5\r\nREPORT.TXT\r\n", "Board", "5", "REPORT.TXT", 5, false, false},
      {"all nodes", "Board\r\n0\r\nREPORT.TXT\r\n", "Board", "0", "REPORT.TXT", 0, true, false},
      {"comment lines anywhere", ";head\r\nBoard\r\n;a\r\n;b\r\n2\r\n;c\r\nR.TXT\r\n;tail\r\n",
       "Board", "2", "R.TXT", 2, false, false},
      {"space then ; shifts the lines", " ;note\r\nBoard\r\n3\r\n", " ", "Board", "3", 0, true,
       true},
      {"empty line 2", "Board\r\n\r\nR.TXT\r\n", "Board", "", "R.TXT", 0, true, true},
      {"trailing spaces and comments", "My Board  ; the name\r\n7;node\r\nR.TXT ;path\r\n",
       "My Board  ", "7", "R.TXT ", 7, false, false},
      {"digit, space, comment", "Board\r\n5 ;node\r\nR\r\n", "Board", "5 ", "R", 0, true, true},
      {"leading spaces", "Board\r\n 5\r\nR\r\n", "Board", " 5", "R", 5, false, false},
      {"plus sign", "Board\r\n+5\r\nR\r\n", "Board", "+5", "R", 5, false, false},
      {"trailing space", "Board\r\n5 \r\nR\r\n", "Board", "5 ", "R", 0, true, true},
      {"leading tab", "Board\r\n\t5\r\nR\r\n", "Board", "\t5", "R", 0, true, true},
      {"letters", "Board\r\nabc\r\nR\r\n", "Board", "abc", "R", 0, true, true},
      {"hexadecimal", "Board\r\n$1F\r\nR\r\n", "Board", "$1F", "R", 31, false, false},
      {"minus zero", "Board\r\n-0\r\nR\r\n", "Board", "-0", "R", 0, true, false},
      {"negative node", "Board\r\n-3\r\nR\r\n", "Board", "-3", "R", -3, false, false},
      {"lowest 16-bit node", "Board\r\n-32768\r\nR\r\n", "Board", "-32768", "R", -32768, false,
       false},
      {"highest 16-bit node", "Board\r\n32767\r\nR\r\n", "Board", "32767", "R", 32767, false,
       false},
      {"just above 16 bits", "Board\r\n32768\r\nR\r\n", "Board", "32768", "R", 0, true, true},
      {"just below 16 bits", "Board\r\n-32769\r\nR\r\n", "Board", "-32769", "R", 0, true, true},
      {"65536 does not wrap to 0", "Board\r\n65536\r\nR\r\n", "Board", "65536", "R", 0, true, true},
      {"70000 does not wrap", "Board\r\n70000\r\nR\r\n", "Board", "70000", "R", 0, true, true},
      {"$10000 does not wrap", "Board\r\n$10000\r\nR\r\n", "Board", "$10000", "R", 0, true, true},
      {"empty file", "", "", "", "", 0, true, true},
      {"comments only", ";one\r\n;two\r\n", "", "", "", 0, true, true},
      {"name line only", "Board\r\n", "Board", "", "", 0, true, true},
      {"no report line", "Board\r\n1\r\n", "Board", "1", "", 1, false, false},
      {"long line", long_name + "\r\n6\r\nR\r\n", std::string(255, 'B'), "6", "R", 6, false, false},
      {"twenty counted lines", twenty, "Board", "4", "REPORT.TXT", 4, false, false},
      {"carriage returns alone", "Board\r5\rR\r", "Board", "5", "R", 5, false, false},
      {"line feeds alone end the lines of a Unix text", "Board\n5\nR\n", "Board", "5", "R", 5,
       false, false},
      {"line feed before the line end", "Board\r\n5\n\r\nR\r\n", "Board", "5\n", "R", 0, true,
       true},
      {"byte 26 ends the file", "Board\r\n5\r\n\x1AR\r\n", "Board", "5", "", 5, false, false},
      {"without a mark the name is code page 437", "Caf\xC3\xA9\r\n0\r\nR\r\n", "Caf\xC3\xA9", "0",
       "R", 0, true, false},
      {"a marked file names the board in UTF-8",
       "\xEF\xBB\xBF; settings\r\nCaf\xC3\xA9 \xE2\x82\xAC\xC3\r\n0\r\nR\r\n", "Caf\x82 ??", "0",
       "R", 0, true, false},
      {"only the name of a marked file is turned",
       "\xEF\xBB\xBF"
       "B\r\n\xC3\xA9\r\nR\xC3\xA9.TXT\r\n",
       "B", "\xC3\xA9", "R\xC3\xA9.TXT", 0, true, true},
  };
  for (const SettingsCase& c : cases) {
    RunSettings settings;
    bool node_valid = true;
    FillFromText(c.bytes, settings, node_valid);
    EXPECT_EQ(TextView(settings.SystemName), c.system_name) << c.name;
    EXPECT_EQ(TextView(settings.NodeText), c.node_text) << c.name;
    EXPECT_EQ(TextView(settings.ReportPath), c.report_path) << c.name;
    EXPECT_EQ(settings.NodeNumber, c.node_number) << c.name;
    EXPECT_EQ(settings.AllNodes, c.all_nodes) << c.name;
    EXPECT_EQ(!node_valid, c.node_error) << c.name;
  }
}

// Fills the same record twice. The empty second text must clear the name and path and turn node 9
// back into all nodes, so nothing of the first fill survives.
TEST(FillSettingsTest, OverwritesEarlierValues) {
  RunSettings settings;
  bool node_valid = false;
  FillFromText("Old\r\n9\r\nOLD.TXT\r\n", settings, node_valid);
  FillFromText("", settings, node_valid);
  EXPECT_EQ(settings.SystemName.length, 0);
  EXPECT_EQ(settings.ReportPath.length, 0);
  EXPECT_EQ(settings.NodeNumber, 0);
  EXPECT_TRUE(settings.AllNodes);
}

// A settings file larger than the read buffer, read from disk as LoadSettings
// reads it: long lines and twenty counted lines, read to the end.
TEST(FillSettingsTest, LargeFileThroughTheReadBuffer) {
  // The random number keeps test runs that share the temporary directory from using each other's
  // file.
  std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("callbar_settings_" + std::to_string(std::random_device{}()) + ".cfg");
  // The comment line alone takes 4103 bytes, more than the buffer of 4096, so the board name is
  // reached only after a refill. With the twenty long lines the file comes to 10155 bytes.
  std::string bytes = ";" + std::string(4100, 'c') + "\r\nBoard\r\n12 \r\n";
  for (int i = 0; i < 20; ++i) bytes += std::string(300, 'r') + "\r\n";
  {
    // The inner block closes the stream, and so flushes it, before the file is opened for reading.
    // Binary mode keeps each CR LF as written.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  FileHandle file;
  // An assertion that stops the test, since nothing below can work without an open file.
  ASSERT_TRUE(OpenForReading(path.c_str(), file));
  char buffer[4096];
  TextReader reader;
  AttachTextFile(reader, file, path.c_str(), buffer, sizeof buffer);
  SettingLine lines;
  ReadSettingLines(reader, 3, lines);
  EXPECT_TRUE(AtEndOfText(reader));
  CloseFile(file, path.c_str());
  std::filesystem::remove(path);

  RunSettings settings;
  // The trailing space of "12 " makes the node line invalid, so all nodes are counted although the
  // digits can be read.
  EXPECT_FALSE(FillSettings(lines, settings));
  EXPECT_EQ(TextView(settings.SystemName), "Board");
  EXPECT_EQ(TextView(settings.NodeText), "12 ");
  EXPECT_EQ(TextView(settings.ReportPath), std::string(255, 'r'));
  EXPECT_TRUE(settings.AllNodes);
}

}  // namespace
