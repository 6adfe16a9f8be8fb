/*
 * Tests settings before they are used and gathers what is wrong as report entries, each under the
 * caption of its box. The public functions combine a few small checks that append to one list, so
 * a user sees several problems at once instead of only the first. Only the picture root check
 * touches the disk; the others just read the settings.
 */
#include "crawler/rules/settings_check.h"

#include <string>
#include <tuple>

#include "crawler/politeness/network_settings.h"
#include "crawler/stages/pattern_search.h"
#include "platform/fs/file_system.h"
#include "platform/fs/file_writer.h"
#include "platform/language/catalogue.h"
#include "platform/regex/regex_engine.h"
#include "text/text.h"

namespace tarvik {
namespace {

// The boxes' captions (UTF-8), said in the window's language.
constexpr char kSiteCaption[] = "抓取网站地址";
constexpr char kFolderCaption[] = "图片存放位置";

// Building the engine is the whole test; it is dropped afterwards and never run on any text.
void CheckPattern(const std::string& pattern, const std::string& caption,
                  std::vector<ReportEntry>* problems) {
  RegexEngine engine(pattern);
  if (!engine.IsValid()) {
    problems->push_back({ReportKind::kSetting, caption,
                         TrArgs("the pattern does not compile: %1", {engine.CompileError()})});
  }
}

// The picture root can hold a file: made, written and thrown away again
// without a trace (an uncommitted writer leaves nothing).
void CheckPictureRoot(const std::string& root, std::vector<ReportEntry>* problems) {
  // An empty answer means the folder is there. Otherwise the write test is skipped, since it would
  // only report the same trouble twice.
  if (std::string why = EnsureFolderOrWhyNot(root); !why.empty()) {
    problems->push_back(
        {ReportKind::kSetting, Tr(kFolderCaption),
         TrArgs("the picture folder %1 cannot be created: %2", {ShownPath(root), why})});
    return;
  }
  FileWriter probe(root + "\\.tarvik-write-test");
  // Write is tried only if the file could be opened, and either failure leaves its reason in
  // Error(). The probe is never committed, which is what keeps the folder clean.
  if (!probe.Ok() || !probe.Write("x")) {
    problems->push_back({ReportKind::kSetting, Tr(kFolderCaption),
                         TrArgs("the picture folder is not writable: %1", {probe.Error()})});
  }
}

constexpr char kCollectThreadsCaption[] = "开启采集线程数";
constexpr char kDownloadThreadsCaption[] = "开启下载线程";

// The site address and the patterns the crawl will use.
void CheckSiteAndPatterns(const CrawlSettings& settings, std::vector<ReportEntry>* problems) {
  std::string site = ToLowerAscii(settings.SiteUrl());
  if (site.empty()) {
    problems->push_back({ReportKind::kSetting, Tr(kSiteCaption), Tr("no site address")});
  } else if (!site.starts_with("http://") && !site.starts_with("https://")) {
    problems->push_back({ReportKind::kSetting, Tr(kSiteCaption),
                         TrArgs("not an http:// or https:// address: %1", {settings.SiteUrl()})});
  }
  // The category pattern matters only in category mode; with the mode off, a broken one does not
  // stop the crawl.
  if (settings.CategoryMode()) {
    CheckPattern(settings.CategoryRegex(), Tr(kCategoryRegexCaption), problems);
  }
  CheckPattern(settings.GalleryRegex(), Tr(kGalleryRegexCaption), problems);
}

void CheckNetwork(const CrawlSettings& settings, std::vector<ReportEntry>* problems) {
  // The values read land in a local that is thrown away; only the problems are wanted here.
  CrawlNetwork network;
  for (ReportEntry& problem : ReadNetworkSettings(settings, &network)) {
    problems->push_back(std::move(problem));
  }
}

}  // namespace

std::vector<ReportEntry> CheckCrawlSettings(const CrawlSettings& settings) {
  std::vector<ReportEntry> problems;
  CheckSiteAndPatterns(settings, &problems);
  // A folder of nothing but blanks counts as empty, and with the default folder ticked the box is
  // not looked at.
  if (!settings.UseDefaultPictureFolder() && TrimText(settings.PictureFolder()).empty()) {
    problems.push_back({ReportKind::kSetting, Tr(kFolderCaption),
                        Tr("no picture folder (tick the default folder or choose one)")});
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
  // Each row pairs the text that was read with the number used instead, so another clamped setting
  // needs only a row here.
  const std::tuple<const char*, std::string, int32_t> counts[] = {
      {kCollectThreadsCaption, settings.CollectThreadsClampedFrom(), settings.CollectThreads()},
      {kDownloadThreadsCaption, settings.DownloadThreadsClampedFrom(), settings.DownloadThreads()},
  };
  for (const auto& [caption, text, used] : counts) {
    // Empty text means the count was used as written, so there is nothing to warn about.
    if (text.empty()) continue;
    warnings.push_back({ReportKind::kWarning, Tr(caption),
                        TrArgs("read \"%1\", used %2 (a whole number of threads from 1 to %3)",
                               {text, ToDecimal(used), ToDecimal(kMaxThreads)})});
  }
  return warnings;
}

}  // namespace tarvik
