// A crawl through the real stack: the demo site on loopback, the host routes
// of the HTTP layer, the window model with a headless toolkit, real threads
// and a temporary picture folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "crawler/control/crawl_control.h"
#include "crawler/stages/gallery_stage.h"
#include "crawler/state/crawl.h"
#include "demo/demo_site.h"
#include "mainwindow/control_ids.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/http/host_routing.h"
#include "platform/window/headless_toolkit.h"
#include "platform/window/window_model.h"
#include "site/site_address.h"
#include "support/demo_routing.h"
#include "support/eventually.h"
#include "support/test_paths.h"

namespace tarvik {

namespace fs = std::filesystem;

class CrawlFixture : public ::testing::Test {
 protected:
  void StartSite(DemoOptions options) {
    site_ = test::ServeDemo(std::move(options));
    ASSERT_TRUE(site_);
    runDir_ = fs::temp_directory_path() /
              ("tarvik-crawl-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_));
    fs::remove_all(runDir_);
    fs::create_directories(runDir_);
    toolkit_ = std::make_unique<HeadlessToolkit>();
    toolkit_->InstallPump();
    mainWindow_ = std::make_unique<MainWindow>(window_, *toolkit_, GbkFromFsPath(runDir_));
    crawl_ = std::make_unique<Crawl>(window_, GbkFromFsPath(runDir_));
    crawl_->limits.retryDelayMs = 20;  // the attempts, not the waits, are under test
    mainWindow_->SetCrawlHandlers(WindowCrawlHandlers(*crawl_));
  }

  void TearDown() override {
    crawl_.reset();
    mainWindow_.reset();
    toolkit_.reset();
    if (site_) site_->Stop();
    ClearHostRoutes();
    if (!runDir_.empty()) fs::remove_all(runDir_);
  }

  // Clicks Start and waits (pumping) until the crawl has returned.
  void CrawlToEnd() {
    window_.Click(kButtonStart);
    WaitForCrawl();
  }

  void WaitForCrawl() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (crawl().crawlThread.IsRunning() && std::chrono::steady_clock::now() < deadline) {
      toolkit_->RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(crawl().crawlThread.IsRunning()) << "the crawl did not end";
    WaitForPoolsStopped();
  }

  // Waits until the pools have let go of their last workers.
  void WaitForPoolsStopped() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Crawl& g = crawl();
    while ((g.categoryPool.State() != PoolState::Stopped ||
            g.collectPool.State() != PoolState::Stopped ||
            g.downloadPool.State() != PoolState::Stopped) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Polls |done| for up to |seconds|.
  static bool WaitFor(const std::function<bool()>& done, int seconds = 30) {
    return Eventually(done, seconds * 1000);
  }

  fs::path PictureRoot() const {
    return runDir_ / test::U8Path("\xE7\x88\xAC\xE8\x99\xAB\xE5\x9B\xBE\xE7\x89\x87");
  }  // 爬虫图片

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Every regular file below the run folder, relative to it.
  std::set<std::string> FilesBelowRun() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(runDir_)) {
      if (entry.is_regular_file()) files.insert(test::U8Text(fs::relative(entry.path(), runDir_)));
    }
    return files;
  }

  // A demo site of |categories| x |listPages| x |galleries| galleries with
  // |minPictures| to |maxPictures| pictures each.
  static DemoOptions SiteOf(int categories, int listPages, int galleries, int minPictures,
                            int maxPictures) {
    DemoOptions options;
    options.categories = categories;
    options.listPagesPerCategory = listPages;
    options.galleriesPerListPage = galleries;
    options.minPictures = minPictures;
    options.maxPictures = maxPictures;
    return options;
  }

  fs::path GalleryFolder(const DemoGallery& gallery) const {
    const DemoCategory& category = site_->Categories()[gallery.category];
    return PictureRoot() / FsPath(CategoryFolder(category.url, category.name)) /
           FsPath(SafeFolderName(gallery.title));
  }

  // Every picture file on disk holds exactly its own bytes; returns how many
  // there are. With |allPresent| every picture must be there except those in
  // |missing| (gallery number, picture number), which must not.
  int CheckPicturesOnDisk(bool allPresent, const std::set<std::pair<int, int>>& missing = {}) {
    int saved = 0;
    for (const DemoGallery& gallery : site_->Galleries()) {
      for (int m = 1; m <= gallery.pictureCount; ++m) {
        fs::path file = GalleryFolder(gallery) / (std::to_string(m) + ".jpg");
        bool expected = allPresent && !missing.count({gallery.number, m});
        if (allPresent) {
          EXPECT_EQ(fs::exists(file), expected) << file;
        }
        if (!fs::exists(file)) continue;
        ++saved;
        EXPECT_EQ(ReadFile(file), site_->ExpectedPictureBytes(gallery.number, m)) << file;
      }
    }
    return saved;
  }

  void ExpectPicturesOnDisk(const std::set<std::pair<int, int>>& missing = {}) {
    CheckPicturesOnDisk(true, missing);
  }

  void ExpectNoPartialFiles() {
    for (const std::string& file : FilesBelowRun()) {
      EXPECT_EQ(file.find(".part"), std::string::npos) << file;
    }
  }

  int PictureRequests() const {
    int count = 0;
    for (const DemoRequest& request : site_->RequestLog()) {
      if (request.path.rfind("/pic/", 0) == 0) ++count;
    }
    return count;
  }

  // The crawler under test, made by StartSite.
  Crawl& crawl() { return *crawl_; }
  const Crawl& crawl() const { return *crawl_; }

  std::unique_ptr<DemoSite> site_;
  WindowModel window_;
  std::unique_ptr<HeadlessToolkit> toolkit_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<Crawl> crawl_;
  fs::path runDir_;
  static inline int serial_ = 0;
};

}  // namespace tarvik
