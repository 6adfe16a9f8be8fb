/*
 * Turns a crawl's progress figures into one line of text and writes it to stderr, dropping updates
 * that come too soon unless forced, and leaves a terminal's line open until it is finished.
 */
#include "app/progress_line.h"

#include <cstdio>

#include "platform/process/process.h"
#include "platform/sync/monotonic_clock.h"

namespace tarvik {

std::string FormatProgress(const ProgressFigures& figures) {
  std::string line = figures.status[0] + " | " + figures.status[1] + " | " + figures.status[2];
  char buffer[96];
  if (figures.rate) {
    std::snprintf(buffer, sizeof(buffer), " | %.1f pictures/s", *figures.rate);
    line += buffer;
  }
  if (figures.secondsLeft) {
    // Minutes are not split into hours: 65 gives 1:05 and 3600 gives 60:00.
    const int64_t seconds = *figures.secondsLeft;
    std::snprintf(buffer, sizeof(buffer), " | %s%lld:%02lld left",
                  figures.lowerBound ? "at least " : "", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    line += buffer;
  }
  return line;
}

ProgressLine::ProgressLine(bool enabled) : enabled_(enabled), terminal_(IsTerminal(stderr)) {}

void ProgressLine::Show(const ProgressFigures& figures, bool force) {
  if (!enabled_) return;
  int64_t now = MonotonicMilliseconds();
  int64_t interval = terminal_ ? 100 : 1000;
  if (!force && now - lastMs_ < interval) return;
  lastMs_ = now;
  std::string line = FormatProgress(figures);
  // The escape erases the old line first, so a shorter one leaves no remains behind.
  if (terminal_) {
    PrintText(stderr, "\r\033[K%s", line.c_str());
  } else {
    PrintText(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressLine::Finish() {
  // Off a terminal each line has already ended itself.
  if (enabled_ && terminal_ && drawn_) WriteText(stderr, "\n");
  drawn_ = false;
}

}  // namespace tarvik
