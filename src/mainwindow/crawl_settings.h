// CrawlSettings: the settings the main window's controls hold, as the crawl
// reads them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window_model.h"

namespace tarvik {

// The crawl's settings, read from the controls at the moment of each call
// (never a snapshot), so a change made during a crawl reaches every later
// reader. Any thread.
inline constexpr int32_t kMaxThreads = 100;

class CrawlSettings {
 public:
  CrawlSettings(const WindowModel& window, std::string runDirectory);

  std::string SiteUrl() const;
  // Leading decimal digits as by atoi, within 1..kMaxThreads.
  int32_t CollectThreads() const;
  int32_t DownloadThreads() const;
  // What a thread box was given when it had to clamp it (a settings file's
  // "abc"); empty when it holds what it was given.
  std::string CollectThreadsClampedFrom() const;
  std::string DownloadThreadsClampedFrom() const;
  bool CategoryMode() const;
  bool UseDefaultPictureFolder() const;
  std::string PictureFolder() const;
  std::string CategoryFrontMarker() const;
  std::string CategoryBackMarker() const;
  std::string CategoryRegex() const;
  std::string GalleryRegex() const;
  std::string PageCountFrontMarker() const;
  std::string PageCountBackMarker() const;
  // Where images are fetched from: an image URL is this + gallery number +
  // "/" + image number + ".jpg".
  std::string ImageServer() const;
  // The run directory + "\爬虫图片" with the default-folder box ticked,
  // otherwise the picture folder + "\爬虫图片".
  std::string PictureRoot() const;
  // Update mode: a category's list pages are walked in order and the walk
  // ends after the first page whose galleries are all finished.
  bool UpdateOnly() const;

  // The network settings, as typed; CheckCrawlSettings says what they may
  // hold. An empty proxy means the environment's proxy variables, an empty
  // user agent the built-in ones, an empty cookie none.
  std::string Proxy() const;
  std::string UserAgent() const;
  std::string ExtraCookie() const;
  // The cookies.txt named in its box (GBK); empty for none.
  std::string CookiesFilePath() const;
  std::string RequestsPerSecondText() const;
  std::string AttemptsText() const;
  std::string PauseText() const;
  std::string MaxBackOffText() const;
  bool VerifyTls() const;

 private:
  const WindowModel& window_;
  const std::string runDirectory_;
};

}  // namespace tarvik
