// The standard streams, Ctrl+C and the other requests to stop, for the
// command-line tool.
#pragma once

#include <string>

namespace korvane::platform {

bool StderrIsTerminal();
// Writes text to the standard streams: wide console output on a Windows
// console, UTF-8 otherwise.
void WriteStdout(const std::u16string& text);
void WriteStderr(const std::u16string& text);
// Writes to a pipe whose reader has gone fail quietly instead of ending the
// process (POSIX: SIGPIPE ignored; Windows does so anyway).
void KeepRunningOnClosedPipes();
// Calls `handler` on the first request to stop and writes `notice` (ASCII) to
// stderr; a second one removes the working files (RemoveWorkingFiles) and
// ends the process as usual. The requests: Ctrl+C, and on POSIX SIGHUP (the
// terminal closed) and SIGTERM; on a Windows console its closing, which ends
// the process once InterruptibleWorkEnded is called (or, the working files
// removed, just before the system's grace runs out). `handler` must only set
// flags; `notice` must outlive the process's use of it.
void OnFirstInterrupt(void (*handler)(), const char* notice);
// The work that the handler stops has ended, its files written.
void InterruptibleWorkEnded();

}  // namespace korvane::platform
