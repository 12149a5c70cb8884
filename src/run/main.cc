// The entry point of callbar.
#include "platform/files.h"
#include "platform/process.h"
#include "run/run.h"

int main(int argc, char** argv) {
  // Before any file is opened, so that none of them becomes standard output.
  OpenClosedStandardStreams();
  EndRun(RunCallbar(argc, argv));
}
