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

// Every transfer borrows and gives back a few buffers of 16 to 64 KiB; these
// settings keep the freed memory for the next transfer instead of handing it
// to the kernel and faulting it in again. Call once, before any thread starts.
void KeepFreedBuffersForReuse();

}  // namespace tarvik
