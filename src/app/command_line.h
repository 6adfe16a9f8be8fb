// The program's command line: which mode to run and the settings it gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/language/language.h"

namespace tarvik {

enum class AppMode { kWindow, kHeadless, kServeDemo, kReport, kVerify, kCheckRules };

// Texts as typed (UTF-8); the modes convert them to GBK for the window model.
struct AppOptions {
  AppMode mode = AppMode::kWindow;
  bool demo = false;  // crawl the built-in demo site, served in-process
  std::optional<std::string> configFile;
  std::optional<std::string> siteUrl;
  std::optional<std::string> imageBase;
  std::optional<std::string> outDir;
  bool noCategories = false;
  std::optional<int> collectThreads;
  std::optional<int> downloadThreads;
  std::vector<std::string> connectTo;  // HOST:PORT:HOST2:PORT2
  std::optional<int> maxPictureMb;
  bool quiet = false;
  std::optional<Language> language;  // --lang: over the saved choice and the locale
  bool jsonProgress = false;         // --progress=json: JSON lines on stdout
  bool json = false;                 // --report --json
  bool update = false;          // update mode: stop at the first list page of finished galleries
  bool retryFailed = false;     // fetch only the pictures the ledger lists as failed
  bool dryRun = false;          // read the pages only and estimate the crawl
  bool ledgerInMemory = false;  // hidden: the ledger's file left out, for benchmarks
  // The network settings, as typed; the crawl's settings check judges them.
  std::optional<std::string> proxy;
  std::optional<std::string> userAgent;
  std::optional<std::string> cookie;
  std::optional<std::string> cookiesFile;
  std::optional<std::string> rate;
  std::optional<std::string> attempts;
  std::optional<std::string> pauseMs;
  std::optional<std::string> maxWait;
  bool verifyTls = false;
  bool insecure = false;
  // --serve-demo: where and what the demo site serves.
  int port = 0;
  int latencyMs = 0;
  int categories = 3;
  int listPages = 3;
  int galleries = 6;    // per list page
  int minPictures = 8;  // per gallery
  int maxPictures = 20;
  int pictureWidth = 480;  // pixels; the height is three quarters of it
  int64_t picturePadding = 0;
  int retryAfterSeconds = 0;
  bool changedMarkup = false;
};

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitBadArguments = 2;

// Parses |argv| into |options|. Returns nothing when the program should go
// on; otherwise the exit status to end with, after printing help (0) or a
// clear message on stderr (kExitBadArguments).
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions* options);

}  // namespace tarvik
