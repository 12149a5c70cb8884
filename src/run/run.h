// The run: every phase once, in order, from the console set-up to the exit.
#pragma once

/// What the command line asks for.
enum class CommandAction { kRun, kHelp, kVersion, kUnknownOption };

struct CommandLine {
  CommandAction action = CommandAction::kRun;
  const char* settings_path = nullptr;   // kRun: the settings file named, or null
  const char* unknown_option = nullptr;  // kUnknownOption: the argument as given
};

/// Only the first argument counts: an option, or the settings file; after a first
/// "--" the second is the settings file, whatever it begins with.
CommandLine ReadCommandLine(int argc, char** argv);

/// Runs the program and returns its exit status.
int RunCallbar(int argc, char** argv);
