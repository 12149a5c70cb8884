// The run: every phase once, in order, from the console set-up to the exit.
#pragma once

#include "util/line_reader.h"

/// Opens CALLERS.LOG in the current directory for the caller-log pass.
bool OpenCallerLog(TextReader& reader, char* buffer, std::size_t capacity);

/// Runs the program and returns its exit status.
int RunCallbar(int argc, char** argv);
