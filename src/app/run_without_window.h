// The modes that need no window, shared by both executables: tarvik (which
// loads no Qt library, so a headless crawl runs on a server without a
// display's libraries) and tarvik-window (the window, which tarvik hands over
// to).
#pragma once

#include <optional>

#include "app/command_line.h"

namespace tarvik {

// Runs |options|' mode unless it is the window: the exit status, or nothing
// for the window mode.
std::optional<int> RunWithoutWindow(const AppOptions& options);

// Readies the process for transfers; call once, on the main thread, before
// any other thread starts. Freed memory up to 1 MiB per arena stays for the
// next transfer (each borrows and gives back a few buffers of 16 to 64 KiB)
// instead of going back to the kernel to be faulted in again. (libcurl is
// started by the crawl's start, on the thread that starts its threads.)
void PrepareForTransfers();

// The last step of a run that made transfers, after the crawl has been torn
// down: waits, a few seconds at most, until every thread it started has
// exited, so the program never ends under one (says so on stderr when one
// would not end).
void EndTransfers();

}  // namespace tarvik
