// The manual page and the bash completion, written from the same option
// table as --help, so the three cannot disagree.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace tarvik {

// tarvik(1) in man(7) markup: name, synopsis, description, every option
// --help lists (hidden ones left out) with its argument, exit status, files.
std::string ManPage(const CLI::App& app);

// A bash completion script: the options, and file or folder names after an
// option whose argument is a file or a folder.
std::string BashCompletion(const CLI::App& app);

}  // namespace tarvik
