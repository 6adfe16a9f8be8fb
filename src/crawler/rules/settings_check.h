// The checks a crawl passes before it sends its first request: settings
// that cannot work stop it with a message naming the setting.
#pragma once

#include <string>
#include <vector>

#include "crawler/report/crawl_report.h"
#include "mainwindow/crawl_settings.h"

namespace tarvik {

// What is wrong with |settings| for a crawl, each as a kSetting entry whose
// subject is the box's caption (GBK): a site address that is not http:// or
// https://, a pattern that does not compile (with the engine's message), a
// picture folder left empty while the default folder is not ticked, network
// settings ReadNetworkSettings refuses. Makes and writes nothing. Empty when
// the crawl may start. Any thread; reads the controls once.
std::vector<ReportEntry> CheckCrawlSettings(const CrawlSettings& settings);

// The settings the crawl uses otherwise than written: a thread count that
// does not parse or lies outside 1 to 100 (a settings file's "0", "abc") is
// used clamped, and each such box gets a warning (kWarning) naming the
// value read and the value used. Any thread.
std::vector<ReportEntry> SettingsWarnings(const CrawlSettings& settings);

// Makes the picture root |root| (GBK, all levels) and proves a file can be
// written there, leaving no trace of the proof; what fails is a kSetting
// entry naming the picture folder box, with the system's reason. The crawl
// calls it once its settings passed CheckCrawlSettings. Any thread.
std::vector<ReportEntry> PreparePictureRoot(const std::string& root);

// The checks of CheckCrawlSettings that concern reading the site (the site
// address, the patterns, the network settings), without the picture folder:
// nothing is made or written. For reading pages without saving anything.
std::vector<ReportEntry> CheckSiteSettings(const CrawlSettings& settings);

}  // namespace tarvik
