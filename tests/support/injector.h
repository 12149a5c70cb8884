// The fault injector of tests/fault_injection/, loaded into a run of the program from a
// copy that every user can read.
//
//   RunBoard(board, {.environment = InjectorEnvironment({"CALLBAR_FAULT_TRACE=" + trace})});
//
// The variables it reads are listed at the top of io_faults.cc. Its trace also tells a
// test where a running program is: WaitForTraceLine waits until the program has come
// to a given call (the line is written just before the call is made).
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

/// The environment entries that load the injector, with `settings` for it.
std::vector<std::string> InjectorEnvironment(std::vector<std::string> settings);

/// Waits until the trace file at `path` holds a line containing every one of
/// `parts`; false when it did not within `timeout`.
bool WaitForTraceLine(const std::string& path, const std::vector<std::string>& parts,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// Waits until `count` lines of the trace file at `path` each contain every one of
/// `parts`; false when they did not within `timeout`.
bool WaitForTraceLines(const std::string& path, const std::vector<std::string>& parts, int count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

/// Makes an empty trace file that a run as any user may write.
void MakeTraceFile(const std::string& path);
