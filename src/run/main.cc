// The entry point of callbar.
#include "platform/files.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "run/run.h"

int main(int argc, char** argv) {
  // First of all, so that a signal at the very start ends the run as at any moment.
  SetUpSignals();
  // Before any file is opened, so that none of them becomes standard output.
  OpenClosedStandardStreams();
  EndRun(RunCallbar(argc, argv));
}
