// The entry point of callbar.
#include "platform/process.h"
#include "run/run.h"

int main(int argc, char** argv) { EndRun(RunCallbar(argc, argv)); }
