// The crawl's status bar: the counters, the state with the pace and the time
// left, and how a crawl ended.
#pragma once

#include <string>

#include "crawler/state/crawl.h"

namespace tarvik {

// Writes the three counters and the crawl's state, pace and time left into
// the status bar. Takes sharedLock. Any thread.
void RefreshStatusBar(Crawl& crawl);

// How the crawl ended, for the whole status bar: "完成：保存 S，跳过 K，失败 F，
// 用时 …", "已停止：…" after Stop, "结束：<reason>" when the site failed (GBK).
std::string EndMessage(Crawl& crawl, bool stopped);

}  // namespace tarvik
