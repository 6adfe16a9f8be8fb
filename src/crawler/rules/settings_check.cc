#include "crawler/rules/settings_check.h"

#include <string>
#include <tuple>

#include "crawler/politeness/network_settings.h"
#include "crawler/stages/pattern_search.h"
#include "platform/fs/file_system.h"
#include "platform/fs/file_writer.h"
#include "platform/regex/regex_engine.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr char kSiteCaption[] = "\xD7\xA5\xC8\xA1\xCD\xF8\xD5\xBE\xB5\xD8\xD6\xB7";  // 抓取网站地址
constexpr char kFolderCaption[] =
    "\xCD\xBC\xC6\xAC\xB4\xE6\xB7\xC5\xCE\xBB\xD6\xC3";  // 图片存放位置

void CheckPattern(const std::string& pattern, const char* caption,
                  std::vector<ReportEntry>* problems) {
  RegexEngine engine(pattern);
  if (!engine.IsValid()) {
    problems->push_back(
        {ReportKind::kSetting, caption, "the pattern does not compile: " + engine.CompileError()});
  }
}

// The picture root can hold a file: made, written and thrown away again
// without a trace (an uncommitted writer leaves nothing).
void CheckPictureRoot(const std::string& root, std::vector<ReportEntry>* problems) {
  if (std::string why = EnsureFolderOrWhyNot(root); !why.empty()) {
    problems->push_back({ReportKind::kSetting, kFolderCaption,
                         "the picture folder " + ShownPath(root) + " cannot be created: " + why});
    return;
  }
  FileWriter probe(root + "\\.tarvik-write-test");
  if (!probe.Ok() || !probe.Write("x")) {
    problems->push_back({ReportKind::kSetting, kFolderCaption,
                         "the picture folder is not writable: " + probe.Error()});
  }
}

constexpr char kCollectThreadsCaption[] =
    "\xBF\xAA\xC6\xF4\xB2\xC9\xBC\xAF\xCF\xDF\xB3\xCC\xCA\xFD";  // 开启采集线程数
constexpr char kDownloadThreadsCaption[] =
    "\xBF\xAA\xC6\xF4\xCF\xC2\xD4\xD8\xCF\xDF\xB3\xCC";  // 开启下载线程

// The site address and the patterns the crawl will use.
void CheckSiteAndPatterns(const CrawlSettings& settings, std::vector<ReportEntry>* problems) {
  std::string site = ToLowerAscii(settings.SiteUrl());
  if (site.empty()) {
    problems->push_back({ReportKind::kSetting, kSiteCaption, "no site address"});
  } else if (!site.starts_with("http://") && !site.starts_with("https://")) {
    problems->push_back({ReportKind::kSetting, kSiteCaption,
                         "not an http:// or https:// address: " + settings.SiteUrl()});
  }
  if (settings.CategoryMode()) {
    CheckPattern(settings.CategoryRegex(), kCategoryRegexCaption, problems);
  }
  CheckPattern(settings.GalleryRegex(), kGalleryRegexCaption, problems);
}

void CheckNetwork(const CrawlSettings& settings, std::vector<ReportEntry>* problems) {
  CrawlNetwork network;
  for (ReportEntry& problem : ReadNetworkSettings(settings, &network)) {
    problems->push_back(std::move(problem));
  }
}

}  // namespace

std::vector<ReportEntry> CheckCrawlSettings(const CrawlSettings& settings) {
  std::vector<ReportEntry> problems;
  CheckSiteAndPatterns(settings, &problems);
  if (!settings.UseDefaultPictureFolder() && TrimText(settings.PictureFolder()).empty()) {
    problems.push_back({ReportKind::kSetting, kFolderCaption,
                        "no picture folder (tick the default folder or choose one)"});
  }
  CheckNetwork(settings, &problems);
  return problems;
}

std::vector<ReportEntry> PreparePictureRoot(const std::string& root) {
  std::vector<ReportEntry> problems;
  CheckPictureRoot(root, &problems);
  return problems;
}

std::vector<ReportEntry> CheckSiteSettings(const CrawlSettings& settings) {
  std::vector<ReportEntry> problems;
  CheckSiteAndPatterns(settings, &problems);
  CheckNetwork(settings, &problems);
  return problems;
}

std::vector<ReportEntry> SettingsWarnings(const CrawlSettings& settings) {
  std::vector<ReportEntry> warnings;
  const std::tuple<const char*, std::string, int32_t> counts[] = {
      {kCollectThreadsCaption, settings.CollectThreadsClampedFrom(), settings.CollectThreads()},
      {kDownloadThreadsCaption, settings.DownloadThreadsClampedFrom(), settings.DownloadThreads()},
  };
  for (const auto& [caption, text, used] : counts) {
    if (text.empty()) continue;
    warnings.push_back({ReportKind::kWarning, caption,
                        "read \"" + text + "\", used " + ToDecimal(used) +
                            " (a whole number of threads from 1 to " + ToDecimal(kMaxThreads) +
                            ")"});
  }
  return warnings;
}

}  // namespace tarvik
