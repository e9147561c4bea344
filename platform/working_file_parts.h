// Where the portable part of the working files meets each system's part: the
// native form of a name, kept ready so that removing it needs no memory.
#pragma once

#include <string>

#include "platform/files.h"

namespace korvane::platform {

// The path's native form in memory of its own; std::bad_alloc without it.
void* NewNativeName(const std::u16string& path);
void FreeNativeName(void* name);
// Creates (or empties) the file for writing. Windows lets others delete it
// meanwhile, so that the console's control thread can remove it while open.
File CreateAtNativeName(const void* name);
// Async-signal-safe on POSIX.
void RemoveAtNativeName(const void* name);

// Holds off, on the calling thread, the signals whose handler removes the
// working files, so that it never runs inside a creation it must wait for
// (POSIX); nothing on Windows. Release gives the thread its signals back.
void HoldStopSignals();
void ReleaseStopSignals();

}  // namespace korvane::platform
