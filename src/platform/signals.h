// The signals of a run. Ctrl-Break (SIGINT) ends it with "^C" and status 255; the
// other signals that would end it and can be caught (hang-up, termination, quit,
// the user and timer signals, ...) end it with 128 + the signal's number. Each is
// acted on at once, wherever the run is waiting, and none leaves the report's
// temporary file behind. A few short steps that must not be cut in half defer
// them: a signal that comes meanwhile is acted on when the step is done.
#pragma once

/// Installs the handlers; call once, first thing in the run. A hang-up that
/// was ignored when the run started (as under nohup) stays ignored.
void SetUpSignals();

/// Notes the temporary file being written, which an end of the run removes until
/// ForgetTemporaryFile. Call with the signals deferred from before its creation.
void NoteTemporaryFile(const char* path);

/// Forgets the noted temporary file: it has been renamed or removed.
void ForgetTemporaryFile();

/// Removes the noted temporary file, if any, and forgets it. Safe in a signal handler.
void RemoveTemporaryFile();

/// Defers the ending signals, Ctrl-Break included, until AllowEndingSignals. Not nested.
void DeferEndingSignals();

/// Lets the signals end the run at once again, and acts on one that came while
/// they were deferred.
void AllowEndingSignals();
