// The run: every phase once, in order, from the console set-up to the exit.
#pragma once

/// Runs the program and returns its exit status.
int RunCallbar(int argc, char** argv);
