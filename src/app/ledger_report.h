// tarvik --report: what the ledger of a picture folder says is missing, read
// from the ledger and the disk alone, without a single request.
#pragma once

#include "app/command_line.h"

namespace tarvik {

// Prints every incomplete gallery ("incomplete: <folder> (<title>): K of N
// pictures on disk"), every failed picture still missing with its reason and
// a last line of totals, for the picture folder that --out, --config or the
// default gives; with --json, one JSON document instead, every gallery in it
// (docs/json.md). Returns kExitOk when every gallery is complete,
// kExitSomeFailed when something is missing, kExitBadArguments when the
// ledger is missing or cannot be read (after a message on stderr).
int RunReport(const AppOptions& options);

// tarvik --verify: re-reads every picture the ledger of the picture folder
// knows and judges it as a download is judged. Prints a line for each one
// damaged (moved aside) or missing, both kept in the ledger as failed for
// --retry-failed, then a summary. kExitOk when every picture is whole,
// kExitSomeFailed otherwise, kExitBadArguments without a usable ledger or
// while a crawl is saving into the folder.
int RunVerify(const AppOptions& options);

}  // namespace tarvik
