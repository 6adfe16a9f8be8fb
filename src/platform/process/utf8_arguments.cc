// The program's arguments for C-style parsers, the same on every system.
#include <string>
#include <vector>

#include "platform/process/process.h"

namespace tarvik {

Utf8Arguments::Utf8Arguments(int argc, char** argv) : arguments_(ProgramArguments(argc, argv)) {
  pointers_.reserve(arguments_.size() + 1);
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

}  // namespace tarvik
