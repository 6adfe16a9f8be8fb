#include "crawler/rules/settings_check.h"

#include <string>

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
  if (!EnsureFolder(root)) {
    problems->push_back(
        {ReportKind::kSetting, kFolderCaption,
         "the picture folder " + ShownPath(root) + " cannot be created (is a file in the way?)"});
    return;
  }
  FileWriter probe(root + "\\.tarvik-write-test");
  if (!probe.Ok() || !probe.Write("x")) {
    problems->push_back({ReportKind::kSetting, kFolderCaption,
                         "the picture folder is not writable: " + probe.Error()});
  }
}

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

}  // namespace tarvik
