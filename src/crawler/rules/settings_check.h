// The checks a crawl passes before it sends its first request: settings
// that cannot work stop it with a message naming the setting.
#pragma once

#include <vector>

#include "crawler/crawl_report.h"
#include "mainwindow/crawl_settings.h"

namespace tarvik {

// What is wrong with |settings| for a crawl, each as a kSetting entry whose
// subject is the box's caption (GBK): a site address that is not http:// or
// https://, a pattern that does not compile (with the engine's message), a
// picture folder left empty while the default folder is not ticked, a
// picture root that cannot be created or written (with the system's reason),
// network settings ReadNetworkSettings refuses.
// Makes the picture root as a side effect. Empty when the crawl may start.
// Any thread; reads the controls once.
std::vector<ReportEntry> CheckCrawlSettings(const CrawlSettings& settings);

// The checks of CheckCrawlSettings that concern reading the site (the site
// address, the patterns, the network settings), without the picture folder:
// nothing is made or written. For reading pages without saving anything.
std::vector<ReportEntry> CheckSiteSettings(const CrawlSettings& settings);

}  // namespace tarvik
