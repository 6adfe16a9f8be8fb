// tarvik --check-rules: the crawl's markers and patterns tried on the site as
// the command line's settings give them, reported on stdout.
#pragma once

#include "app/command_line.h"

namespace tarvik {

// Reads the home page, the first category's first list page and its first
// gallery with |options|' settings (as --headless would crawl) and prints
// what each marker and pattern matched, saving nothing and making no folder.
// Returns kExitOk when every step found something, kExitSomeFailed when one
// found nothing or a page could not be read, kExitBadArguments for settings
// that cannot work (each said on stderr, as --headless says them). Call from
// the main thread.
int RunCheckRules(const AppOptions& options);

}  // namespace tarvik
