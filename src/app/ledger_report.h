// tarvik --report: what the ledger of a picture folder says is missing, read
// from the ledger and the disk alone, without a single request.
#pragma once

#include "app/command_line.h"

namespace tarvik {

// Prints every incomplete gallery ("incomplete: <folder> (<title>): K of N
// pictures on disk"), every failed picture still missing with its reason and
// a last line of totals, for the picture folder that --out, --config or the
// default gives. Returns kExitOk when every gallery is complete,
// kExitSomeFailed when something is missing, kExitBadArguments when the
// ledger is missing or cannot be read (after a message on stderr).
int RunReport(const AppOptions& options);

}  // namespace tarvik
