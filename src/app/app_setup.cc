/*
 * Turns parsed command-line options into a state a crawl can start from. PrepareNetwork comes
 * first, so that host routes exist before a request is made. The settings then go into the
 * controls of a WindowModel, which is where the crawler reads them, whether a real window stands
 * behind the model or not: PrepareCrawl and ReadSettingsWithoutWindow both end in ApplySettings.
 * Failures are told on stderr at the place they are found, so callers only have to stop.
 */
#include "app/app_setup.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "crawler/control/crawl_control.h"
#include "demo/demo_catalog.h"
#include "mainwindow/control_ids.h"
#include "mainwindow/main_window_controls.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/profile.h"
#include "platform/http/host_routing.h"
#include "platform/language/catalogue.h"
#include "platform/language/language.h"
#include "platform/process/process.h"
#include "platform/window/headless_toolkit.h"

namespace tarvik {

std::unique_ptr<DemoSite> StartDemoSite(int latencyMs) {
  DemoOptions options;
  options.latencyMs = latencyMs;
  auto site = std::make_unique<DemoSite>(options);
  if (!site->Start(0)) {
    PrintText(stderr, "tarvik: %s\n", TrUtf8("the demo site cannot listen on 127.0.0.1").c_str());
    return nullptr;
  }
  // Only after Start, since the port was left to the system and the routes must name the one it
  // gave.
  AddRoutes(site->ConnectToArguments());
  return site;
}

// The site passes to the caller through |demoSite|, which stays as it was without --demo. The
// routes of --connect-to are added after those of the demo site.
bool PrepareNetwork(const AppOptions& options, std::unique_ptr<DemoSite>* demoSite) {
  if (options.demo) {
    *demoSite = StartDemoSite(0);
    if (!*demoSite) return false;
  }
  return AddRoutes(options.connectTo);
}

void ChooseWindowLanguage(const AppOptions& options, Toolkit& toolkit) {
  // value_or evaluates its argument first, so the saved choice and the locale are read even when
  // --lang decides.
  SetLanguage(options.language.value_or(
      MainWindow::SavedLanguage(toolkit).value_or(SystemLanguage().value_or(Language::kChinese))));
}

// When the settings fail, nothing has been created and no handler is hooked. The handlers are made
// from the object itself, which stays at its address when the pointer to it is returned.
std::unique_ptr<Crawl> PrepareCrawl(const AppOptions& options, MainWindow& mainWindow) {
  if (!ApplySettings(options, mainWindow.Window(), mainWindow.Settings())) return nullptr;
  auto crawl = std::make_unique<Crawl>(mainWindow.Window(), mainWindow.RunDirectoryPath());
  if (options.maxPictureMb) {
    // Widened before the shift: the largest value the command line accepts, 4096, gives 4294967296
    // bytes, which does not fit in 32 bits.
    crawl->limits.picture.maxBodyBytes = int64_t{*options.maxPictureMb} << 20;
  }
  mainWindow.SetCrawlHandlers(WindowCrawlHandlers(*crawl));
  return crawl;
}

// Stops at the first refused route; those before it stay added.
bool AddRoutes(const std::vector<std::string>& routes) {
  for (const std::string& route : routes) {
    if (!AddHostRoute(route)) {
      PrintText(stderr, "tarvik: %s\n", TrUtf8Args("cannot use --connect-to %1", {route}).c_str());
      return false;
    }
  }
  return true;
}

namespace {

// |bytes| with every byte outside printable ASCII as \xNN.
std::string EscapedBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and index outside kDigits. As
    // unsigned it gives 14 and 9, so \xE9 is shown.
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kDigits[b >> 4];
      shown += kDigits[b & 0xF];
    }
  }
  return shown;
}

}  // namespace

bool ReadSettingsWithoutWindow(const AppOptions& options, WindowModel& window) {
  // The controls must exist before ApplySettings, which sets them by their ids.
  AddMainWindowControls(window);
  HeadlessToolkit toolkit;  // a settings file asks it for nothing while it loads
  SettingsFile file(window, toolkit, DataDirectory(), kEditSiteUrl);
  file.SetSavedCheckBoxes(SettingsFileCheckBoxes());
  return ApplySettings(options, window, file);
}

// Sources are applied from weakest to strongest, each overwriting the control the one before may
// have set: settings file, demo addresses, single flags. An option not given leaves its control
// alone. Each return of false comes before the first change to a control, so a failure leaves
// |window| as it was.
bool ApplySettings(const AppOptions& options, WindowModel& window, SettingsFile& file) {
  // Paths are GBK inside: one that is not UTF-8 (a Latin-1 name, say) has no
  // faithful form there and would name another folder or file.
  const std::pair<const char*, const std::optional<std::string>*> paths[] = {
      {"--out", &options.outDir},
      {"--config", &options.configFile},
      {"--cookies", &options.cookiesFile}};
  for (const auto& [flag, path] : paths) {
    if (*path && !IsValidUtf8(**path)) {
      PrintText(stderr, "tarvik: %s\n",
                TrUtf8Args("%1: the path %2 is not valid UTF-8; name it in UTF-8",
                           {flag, EscapedBytes(**path)})
                    .c_str());
      return false;
    }
  }
  if (options.configFile) {
    // The settings layer ignores files it cannot read; say so here instead.
    std::error_code error;
    // Through GBK like every path, so a Chinese name survives on Windows too.
    const std::filesystem::path config = FsPath(Utf8ToGbk(*options.configFile));
    // The error_code overloads report failure without throwing, so a missing file or a folder ends
    // in this message.
    if (!std::filesystem::is_regular_file(config, error)) {
      PrintText(
          stderr, "tarvik: %s\n",
          TrUtf8Args("the settings file %1 is not a regular file", {*options.configFile}).c_str());
      return false;
    }
    // A file of exactly the limit passes. The left side runs first and sets |error|, which the
    // right side then reads.
    if (std::filesystem::file_size(config, error) > kMaxProfileFileBytes || error) {
      PrintText(stderr, "tarvik: %s\n",
                TrUtf8Args("the settings file %1 is over %2 MiB",
                           {*options.configFile, std::to_string(kMaxProfileFileBytes >> 20)})
                    .c_str());
      return false;
    }
    // Opening it is the test for read permission, which the type and size checks do not need.
    if (!std::ifstream(config)) {
      PrintText(stderr, "tarvik: %s\n",
                TrUtf8Args("cannot read the settings file %1", {*options.configFile}).c_str());
      return false;
    }
    std::string path = Utf8ToGbk(*options.configFile);
    file.LoadSettings(path);
  }
  if (options.demo) {
    window.SetText(kEditSiteUrl, kDemoHomeUrl);
    window.SetText(kEditImageServer, kDemoImageBase);
  }
  // After the demo block, so --demo --site keeps the given address and takes just the image server
  // from the demo.
  if (options.siteUrl) window.SetText(kEditSiteUrl, Utf8ToGbk(*options.siteUrl));
  if (options.imageBase) window.SetText(kEditImageServer, Utf8ToGbk(*options.imageBase));
  if (options.outDir) {
    window.SetText(kEditPictureFolder, Utf8ToGbk(*options.outDir));
    window.SetTicked(kCheckDefaultFolder, false);
  }
  if (options.noCategories) window.SetTicked(kCheckCategoryMode, false);
  if (options.update) window.SetTicked(kCheckUpdateOnly, true);
  if (options.proxy) window.SetText(kEditProxy, Utf8ToGbk(*options.proxy));
  if (options.userAgent) window.SetText(kEditUserAgent, Utf8ToGbk(*options.userAgent));
  if (options.cookie) window.SetText(kEditCookie, Utf8ToGbk(*options.cookie));
  if (options.cookiesFile) window.SetText(kEditCookieFile, Utf8ToGbk(*options.cookiesFile));
  // These numbers travel as the text that was typed and are not checked here.
  if (options.rate) window.SetText(kEditRate, Utf8ToGbk(*options.rate));
  if (options.attempts) window.SetText(kEditAttempts, Utf8ToGbk(*options.attempts));
  if (options.pauseMs) window.SetText(kEditPause, Utf8ToGbk(*options.pauseMs));
  if (options.maxWait) window.SetText(kEditMaxBackOff, Utf8ToGbk(*options.maxWait));
  if (options.verifyTls) window.SetTicked(kCheckVerifyTls, true);
  // Comes after --verify-tls, so with both flags given the box ends unticked.
  if (options.insecure) window.SetTicked(kCheckVerifyTls, false);
  if (options.collectThreads) {
    // Digits are the same bytes in GBK and UTF-8, so no conversion is needed.
    window.SetText(kEditCollectThreads, std::to_string(*options.collectThreads));
  }
  if (options.downloadThreads) {
    window.SetText(kEditDownloadThreads, std::to_string(*options.downloadThreads));
  }
  return true;
}

}  // namespace tarvik
