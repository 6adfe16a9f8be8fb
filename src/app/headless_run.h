// A crawl without a window: the window model stands alone, the command line
// clicks its buttons, and progress goes to stderr.
#pragma once

#include "app/command_line.h"

namespace tarvik {

// Runs one crawl with |options| and returns the exit status: 0 when every
// announced picture was saved or was already on disk, 1 when some failed (or
// the site yielded no gallery), 2 for bad settings, 128 + N after signal N
// (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT stop the crawl cleanly; a second one
// ends the program at once). A closed stdout or stderr never stops it.
// Prints the summary line on stdout last. Call from the main thread.
int RunHeadless(const AppOptions& options);

}  // namespace tarvik
