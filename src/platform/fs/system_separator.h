// The character between the parts of a path as the system shows it: "/" on
// Linux, "\" on Windows. Defined by the file system's per-system file.
// Internal to this folder.
#pragma once

namespace tarvik {

extern const char kSystemSeparator;

}  // namespace tarvik
