/*
 * Declares the option table, parses argv against it and settles which mode the program runs in.
 * CLI11 writes most values straight into AppOptions; those that need converting or comparing
 * first, such as the mode flags, the language and the progress format, land in locals. Checks on a
 * single value sit on its option and run during the parse, while rules between options follow it,
 * in an order that matters because --dry-run switches headless on. The result is either an exit
 * status, with the text already printed, or nothing, which tells the caller to go on with the
 * options.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <sstream>

#include "app/command_line_docs.h"
#include "platform/http/host_routing.h"
#include "platform/process/process.h"

namespace tarvik {
namespace {

// A check whose wording stays out of --help: the option's description says
// what it accepts, and its argument keeps the name given to it.
CLI::Validator Unnamed(CLI::Validator check) {
  // CLI11 adds a check's description to the option's type in the help, so without this a thread
  // count would show its range next to N.
  check.description("");
  return check;
}

}  // namespace

// An exit status means the program is done, be it after --help or after an error. |options| may
// then be partly filled, since values are stored as they are parsed.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions* options) {
  CLI::App app{
      "Tarvik: harvests the photo galleries of a gallery site onto the local disk.\n"
      "Without a mode flag it opens the main window."};
  // Asking for the version leaves parse() as an exception, just as --help does, and is answered in
  // the catch block below.
  app.set_version_flag("--version", "tarvik 0.1");

  // One local per mode flag rather than a write to options->mode, so that two of them given
  // together can be noticed after the parse.
  bool headless = false;
  bool serveDemo = false;
  bool report = false;
  bool verify = false;
  bool checkRules = false;
  app.add_flag("--headless", headless, "run one crawl without a window, exit when it ends");
  app.add_flag("--report", report,
               "print the incomplete galleries and failed pictures the ledger of the picture "
               "folder (--out, --config or the default) lists, without a request");
  app.add_flag("--verify", verify,
               "re-read every picture the ledger of the picture folder knows, with the checks a "
               "download passes; mark damaged (moved to N.jpg.damaged) and missing ones failed, "
               "for --retry-failed");
  app.add_flag("--check-rules", checkRules,
               "try the markers and patterns of the settings on the site (home page, first list "
               "page, first gallery) and print what each one matches, without saving anything");
  app.add_flag("--serve-demo", serveDemo, "serve the built-in demo site until interrupted");
  app.add_flag("--demo", options->demo, "crawl the built-in demo site (served in-process)");
  // The check turns down a missing path or a folder during the parse. ApplySettings looks at the
  // file again, for its size and for whether it can be opened.
  app.add_option("--config", options->configFile,
                 "load edit-box settings from this settings file first")
      ->check(Unnamed(CLI::ExistingFile))
      ->type_name("FILE");
  app.add_option("--site", options->siteUrl, "site address (home page URL)")->type_name("URL");
  app.add_option("--image-base", options->imageBase,
                 "image server address, e.g. http://img.example.com/pic/")
      ->type_name("URL");
  app.add_option("--out", options->outDir, "picture folder (unticks the default-folder box)")
      ->type_name("DIR");
  app.add_flag("--no-categories", options->noCategories,
               "category mode off: crawl the site address as one category");
  // Range includes both ends: 1 and 100 pass, 0 and 101 are errors.
  app.add_option("--collect-threads", options->collectThreads, "collection threads (1 to 100)")
      ->check(Unnamed(CLI::Range(1, 100)))
      ->type_name("N");
  app.add_option("--download-threads", options->downloadThreads,
                 "pictures fetched at once (1 to 100)")
      ->check(Unnamed(CLI::Range(1, 100)))
      ->type_name("N");
  // May bring several routes, as connectTo is a list, and the check sees them one at a time.
  app.add_option("--connect-to", options->connectTo,
                 "connect to HOST2:PORT2 whenever a URL names HOST:PORT")
      ->type_name("HOST:PORT:HOST2:PORT2")
      ->check([](const std::string& value) {
        // For CLI11 an empty string means the value is good and other text is the error to show.
        // The parsed route is dropped: options keep the text, and AddRoutes hands it to the HTTP
        // layer later.
        return ParseHostRoute(value) ? std::string()
                                     : "expected HOST:PORT:HOST2:PORT2, got " + value;
      });
  app.add_option("--max-picture-mb", options->maxPictureMb,
                 "largest picture body to accept, in MiB (default 200)")
      ->check(Unnamed(CLI::Range(1, 4096)))
      ->type_name("MIB");
  app.add_flag("--quiet", options->quiet, "no progress output, no line per failure");
  // Stays empty when --lang is not given, which leaves options->language unset so that the saved
  // choice or the locale can decide.
  std::string language;
  app.add_option("--lang", language,
                 "the language of the window and the messages: zh (Chinese) or en (English); "
                 "by default the window's saved choice, else the locale (LC_ALL, LC_MESSAGES, "
                 "LANG): Chinese for the window and English for the command line when it names "
                 "none")
      ->check(Unnamed(CLI::IsMember({"zh", "en"})))
      ->type_name("zh|en");
  // Starts as the default, so leaving the option out and writing --progress line come to the same.
  std::string progress = "line";
  app.add_option("--progress", progress,
                 "--headless: 'line' (the default) keeps one progress line on stderr; 'json' "
                 "writes one JSON object per line on stdout instead: the crawl started, each "
                 "gallery, picture saved or failed, page failed, and the summary")
      ->check(Unnamed(CLI::IsMember({"line", "json"})))
      ->type_name("line|json");
  app.add_flag("--json", options->json,
               "--report: one JSON document on stdout instead of lines of text");
  // From here to --max-wait the values are plain text without a check, so --attempts 50 gets
  // through the parse. ApplySettings copies them into the edit boxes, as if typed there.
  app.add_option("--proxy", options->proxy,
                 "proxy: http://, https://, socks5:// or socks5h://[user:password@]host[:port] "
                 "(default: the environment's http_proxy, https_proxy, all_proxy, no_proxy)")
      ->type_name("URL");
  app.add_option("--user-agent", options->userAgent, "User-Agent of every request")
      ->type_name("TEXT");
  app.add_option("--cookie", options->cookie,
                 "Cookie text sent with every request, e.g. 'age_ok=1; sid=abc'")
      ->type_name("TEXT");
  app.add_option("--cookies", options->cookiesFile,
                 "A cookies.txt (Netscape format, as browsers' export extensions and curl "
                 "write) whose cookies go with the requests they match; only read")
      ->type_name("FILE");
  app.add_option("--rate", options->rate,
                 "at most N requests per second to each host (0: no limit, the default)")
      ->type_name("N");
  app.add_option("--attempts", options->attempts,
                 "attempts per page and picture, 1 to 10 (default 3)")
      ->type_name("N");
  app.add_option("--pause-ms", options->pauseMs,
                 "pause between two requests to a host, in ms, 0.5 to 1.5 times it at random "
                 "(0: none, the default)")
      ->type_name("MS");
  app.add_option("--max-wait", options->maxWait,
                 "longest wait, in seconds, a site may ask for with Retry-After (1 to 3600, "
                 "default 120); a longer one gives the host up for the run")
      ->type_name("SECONDS");
  // A flag of its own next to --verify-tls, not its opposite: with neither given, the box keeps
  // what the settings file or the default says.
  app.add_flag("--insecure", options->insecure,
               "do not verify the certificates of https:// sites (they are verified by default)");
  app.add_flag("--verify-tls", options->verifyTls,
               "verify the certificates of https:// sites (the default; overrides a settings "
               "file that turned it off)");
  app.add_flag("--update", options->update,
               "update mode: stop walking a category at the first list page whose galleries are "
               "all finished");
  // Not one of the mode flags: it is turned into headless after the parse.
  app.add_flag("--dry-run", options->dryRun,
               "read the home, list and gallery pages only (as politely as a crawl) and print the "
               "galleries and pictures found, those already on disk and how long fetching the "
               "rest would take; nothing is written (implies --headless)");
  app.add_flag("--retry-failed", options->retryFailed,
               "--headless: fetch only the pictures the ledger lists as failed, no page request");
  // For benchmarks only, so not in --help: the same crawl with the ledger in
  // memory, to measure what its file costs.
  app.add_flag("--ledger-in-memory", options->ledgerInMemory)->group("");
  // For the build, which installs what it prints: the manual page and the
  // bash completion, from this very table.
  std::string generate;
  // In the empty group, so hidden from the help; its check therefore needs no Unnamed. The value
  // is used only after the parse, when the table it prints is complete.
  app.add_option("--generate", generate)
      ->check(CLI::IsMember({"man", "bash-completion"}))
      ->group("");
  // This and the options down to --changed-markup and --retry-after shape the demo site. They are
  // accepted in other modes too, as no rule below ties them to --serve-demo.
  app.add_option("--port", options->port, "--serve-demo: port on 127.0.0.1 (0 picks a free one)")
      ->check(Unnamed(CLI::Range(0, 65535)))
      ->type_name("PORT");
  app.add_option("--latency", options->latencyMs, "--serve-demo: delay before every answer, in ms")
      ->check(Unnamed(CLI::Range(0, 600000)))
      ->type_name("MS");
  app.add_option("--categories", options->categories, "--serve-demo: categories (1 to 6)")
      ->check(Unnamed(CLI::Range(1, 6)))
      ->type_name("N");
  app.add_option("--list-pages", options->listPages, "--serve-demo: list pages per category")
      ->check(Unnamed(CLI::Range(1, 100000)))
      ->type_name("N");
  app.add_option("--galleries", options->galleries, "--serve-demo: galleries per list page")
      ->check(Unnamed(CLI::Range(0, 10000)))
      ->type_name("N");
  app.add_option("--min-pictures", options->minPictures,
                 "--serve-demo: fewest pictures per gallery")
      ->check(Unnamed(CLI::Range(0, 10000)))
      ->type_name("N");
  app.add_option("--max-pictures", options->maxPictures, "--serve-demo: most pictures per gallery")
      ->check(Unnamed(CLI::Range(0, 10000)))
      ->type_name("N");
  app.add_option("--picture-width", options->pictureWidth, "--serve-demo: picture width in pixels")
      ->check(Unnamed(CLI::Range(16, 4096)))
      ->type_name("PIXELS");
  // Both ends are 64-bit because the upper one, 4294967296 bytes or 4 GiB, is beyond a 32-bit int,
  // and Range needs the two to have one type.
  app.add_option("--picture-padding", options->picturePadding,
                 "--serve-demo: bytes of filler inside each picture (large pictures, streamed)")
      ->check(Unnamed(CLI::Range(int64_t{0}, int64_t{1} << 32)))
      ->type_name("BYTES");
  app.add_flag("--changed-markup", options->changedMarkup,
               "--serve-demo: list and gallery pages after a redesign the patterns do not know");
  app.add_option("--retry-after", options->retryAfterSeconds,
                 "--serve-demo: answer every picture 429 with this Retry-After, in seconds")
      ->check(Unnamed(CLI::Range(0, 999999999)))
      ->type_name("SECONDS");
  app.footer(
      "exit status: 0 every announced image saved or already on disk; 1 some images failed;\n"
      "             2 bad arguments or settings; 128+N stopped by signal N: 130 Ctrl-C,\n"
      "             143 SIGTERM, 129 a closed terminal, 131 Ctrl-\\ (each stops the crawl\n"
      "             cleanly; a second one ends at once); a closed stdout never stops it\n"
      "--check-rules: 0 every marker and pattern found something; 1 some found nothing;\n"
      "             2 bad arguments or settings");

  // --help and --version arrive here as exceptions as well. For them app.exit puts the text in
  // |out| and returns 0; for a real error it fills |err| and returns a code of the library's own,
  // which is folded into kExitBadArguments so that the documented exit statuses hold.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Through WriteText, so a Windows console shows the help's Chinese.
    std::ostringstream out;
    std::ostringstream err;
    int status = app.exit(e, out, err);
    WriteText(stdout, out.str());
    WriteText(stderr, err.str());
    return status == 0 ? kExitOk : kExitBadArguments;
  }
  // Must come before the count of modes and the tests for headless. With --headless given too, the
  // flag is simply set again and the count stays 1. Another mode gets this message, which fits
  // better than the general one below.
  if (options->dryRun) {
    if (serveDemo || report || verify || checkRules) {
      PrintText(stderr,
                "tarvik: --dry-run is a crawl that writes nothing: alone or with --headless\n");
      return kExitBadArguments;
    }
    headless = true;
  }
  // Each flag counts as 0 or 1: --report --verify makes 2 and is refused, while 0 is allowed and
  // means the window.
  if (int(headless) + int(serveDemo) + int(report) + int(verify) + int(checkRules) > 1) {
    PrintText(stderr,
              "tarvik: choose one of --headless, --serve-demo, --report, --verify and "
              "--check-rules\n");
    return kExitBadArguments;
  }
  // The parse let only zh and en through, so ParseLanguage sees no other text.
  if (!language.empty()) options->language = ParseLanguage(language);
  // Returns before a mode is stored: printing the page is the whole run, and the status tells the
  // caller to end.
  if (!generate.empty()) {
    WriteText(stdout, generate == "man" ? ManPage(app) : BashCompletion(app));
    return kExitOk;
  }
  options->jsonProgress = progress == "json";
  // headless already includes --dry-run here, so --dry-run --progress json is accepted without
  // --headless.
  if (options->jsonProgress && !headless) {
    PrintText(stderr, "tarvik: --progress=json needs --headless\n");
    return kExitBadArguments;
  }
  // Without --report the flag would have no effect, so it is refused, and the message names the
  // option a crawl takes instead.
  if (options->json && !report) {
    PrintText(stderr, "tarvik: --json goes with --report (a crawl takes --progress=json)\n");
    return kExitBadArguments;
  }
  if (options->retryFailed && !headless) {
    PrintText(stderr, "tarvik: --retry-failed needs --headless\n");
    return kExitBadArguments;
  }
  // Needs a test of its own: --dry-run has set headless, so the pair passes the test above.
  if (options->retryFailed && options->dryRun) {
    PrintText(stderr, "tarvik: --dry-run reads pages; --retry-failed reads none\n");
    return kExitBadArguments;
  }
  // Update mode decides on list pages where to stop, and a retry takes its pictures from the
  // ledger, so the two have nothing to share.
  if (options->retryFailed && options->update) {
    PrintText(stderr,
              "tarvik: --retry-failed reads no list page; --update cannot be combined with it\n");
    return kExitBadArguments;
  }
  // At most one flag is true by now, so the order of the choices does not affect the result.
  options->mode = headless     ? AppMode::kHeadless
                  : serveDemo  ? AppMode::kServeDemo
                  : report     ? AppMode::kReport
                  : verify     ? AppMode::kVerify
                  : checkRules ? AppMode::kCheckRules
                               : AppMode::kWindow;
  // No exit status: the caller goes on with options->mode.
  return std::nullopt;
}

}  // namespace tarvik
