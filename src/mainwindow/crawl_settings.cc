/*
 * Translates the contents of the window's controls into values a crawl can use. Text and tick
 * getters pass on what a control holds, thread counts are parsed and brought into range, and
 * PictureRoot joins a tick, a folder and a fixed folder name. No value is cached, so two calls in
 * a row can differ when the user edits a box between them.
 */
#include "mainwindow/crawl_settings.h"

#include <algorithm>
#include <utility>

#include "mainwindow/control_ids.h"
#include "text/text.h"

namespace tarvik {
namespace {

// The last level of the picture root, with its separator.
constexpr char kPictureFolderName[] = "\\\xC5\xC0\xB3\xE6\xCD\xBC\xC6\xAC";  // \爬虫图片

}  // namespace

// Keeps a reference to the window model, which must outlive this object; the run directory is an
// own copy.
CrawlSettings::CrawlSettings(const WindowModel& window, std::string runDirectory)
    : window_(window), runDirectory_(std::move(runDirectory)) {}

std::string CrawlSettings::SiteUrl() const { return window_.GetText(kEditSiteUrl); }

int32_t CrawlSettings::CollectThreads() const {
  // "250" gives 100 and "0" gives 1, so a caller gets at least one thread whatever the box holds.
  return std::clamp(ToInt(window_.GetText(kEditCollectThreads)), 1, kMaxThreads);
}

int32_t CrawlSettings::DownloadThreads() const {
  return std::clamp(ToInt(window_.GetText(kEditDownloadThreads)), 1, kMaxThreads);
}

std::string CrawlSettings::CollectThreadsClampedFrom() const {
  // Asks the box for the text it had to correct; CollectThreads sees just the current text and
  // cannot tell.
  return window_.ClampedFrom(kEditCollectThreads);
}

std::string CrawlSettings::DownloadThreadsClampedFrom() const {
  return window_.ClampedFrom(kEditDownloadThreads);
}

bool CrawlSettings::CategoryMode() const { return window_.GetTicked(kCheckCategoryMode); }

bool CrawlSettings::UseDefaultPictureFolder() const {
  return window_.GetTicked(kCheckDefaultFolder);
}

bool CrawlSettings::UpdateOnly() const { return window_.GetTicked(kCheckUpdateOnly); }

std::string CrawlSettings::Proxy() const { return window_.GetText(kEditProxy); }

std::string CrawlSettings::UserAgent() const { return window_.GetText(kEditUserAgent); }

std::string CrawlSettings::ExtraCookie() const { return window_.GetText(kEditCookie); }

std::string CrawlSettings::CookiesFilePath() const { return window_.GetText(kEditCookieFile); }

std::string CrawlSettings::RequestsPerSecondText() const { return window_.GetText(kEditRate); }

std::string CrawlSettings::AttemptsText() const { return window_.GetText(kEditAttempts); }

std::string CrawlSettings::PauseText() const { return window_.GetText(kEditPause); }

std::string CrawlSettings::MaxBackOffText() const { return window_.GetText(kEditMaxBackOff); }

bool CrawlSettings::VerifyTls() const { return window_.GetTicked(kCheckVerifyTls); }

std::string CrawlSettings::PictureFolder() const { return window_.GetText(kEditPictureFolder); }

std::string CrawlSettings::CategoryFrontMarker() const {
  return window_.GetText(kEditCategoryFront);
}

std::string CrawlSettings::CategoryBackMarker() const { return window_.GetText(kEditCategoryBack); }

std::string CrawlSettings::CategoryRegex() const { return window_.GetText(kEditCategoryRegex); }

std::string CrawlSettings::GalleryRegex() const { return window_.GetText(kEditGalleryRegex); }

std::string CrawlSettings::PageCountFrontMarker() const {
  return window_.GetText(kEditPageCountFront);
}

std::string CrawlSettings::PageCountBackMarker() const {
  return window_.GetText(kEditPageCountBack);
}

std::string CrawlSettings::ImageServer() const { return window_.GetText(kEditImageServer); }

std::string CrawlSettings::PictureRoot() const {
  // With the box ticked, a typed folder is ignored. Otherwise "D:\pics" gives "D:\pics\爬虫图片". An
  // empty folder leaves a bare "\爬虫图片", which is why ShowPictureRoot tests for that case before
  // calling this.
  std::string base = UseDefaultPictureFolder() ? runDirectory_ : PictureFolder();
  return base + kPictureFolderName;
}

}  // namespace tarvik
