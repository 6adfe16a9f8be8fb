// What CaptureText set, for each system's WriteText. Internal to this folder.
#pragma once

#include <cstdio>
#include <string_view>

namespace tarvik {

// True when |stream| is being captured; |utf8| then went to the sink.
bool Captured(std::FILE* stream, std::string_view utf8);

}  // namespace tarvik
