// Test support: shell commands and the checking programs they run (a JSON
// validator, an HTML5 parser, the browser, promtool, the sqlite3 shell).
#pragma once

#include <string>
#include <utility>

/// Runs a shell command; its standard output (and error) and its exit status,
/// -1 when it did not exit normally.
std::pair<int, std::string> Shell(const std::string& command);

/// `text` in single quotes, for a shell command line (a path with no quote in it).
std::string Quoted(const std::string& text);

/// Whether `program` is installed: an executable file at that path.
bool Installed(const char* program);
