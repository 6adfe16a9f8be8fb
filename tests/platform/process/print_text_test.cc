// The program's text output: formatted as printf does, and handed to a
// capture instead of the stream while one is set (a window program without
// a console shows its messages itself).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/process/process.h"

namespace tarvik {
namespace {

TEST(PrintTextTest, ACaptureTakesWhatTheStreamWouldGetUntilItIsLifted) {
  std::string captured;
  CaptureText(stderr, [&captured](std::string_view text) { captured += text; });
  PrintText(stderr, "tarvik: %s: %d\n", "the settings file a.ini is over", 16);
  WriteText(stderr, "second line\n");
  CaptureText(stderr, {});
  PrintText(stderr, "not captured\n");
  EXPECT_EQ(captured, "tarvik: the settings file a.ini is over: 16\nsecond line\n");
}

}  // namespace
}  // namespace tarvik
