// Standard output and standard error as files: neither may be one of the run's
// own files, and the run's words (a fatal error's line, the problems repeated)
// go into neither when it is the report file.
#pragma once

/// Ends the run with access denied, before anything is written, when standard
/// output or standard error is one of the run's own files (a file it reads, the
/// error log, the program); the fatal line then goes only to a stream that is
/// none. Bars from the run's words a stream that is the report file
/// `report_path` (null for none or not known yet). Call once the files the run reads and
/// the error log are noted, before the first line is logged.
void CheckStandardStreams(const char* report_path);
