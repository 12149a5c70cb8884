// RunFacts: what the outputs beside the report show of the run itself, besides
// the settings and the counts.
#pragma once

#include "util/calendar.h"

struct RunFacts {
  DateWindow window;                  // the dates whose calls count
  const char* const* logs = nullptr;  // the caller logs read, in order
  int log_count = 0;
  CivilDay today = 0;  // the run's date on the local clock
};
