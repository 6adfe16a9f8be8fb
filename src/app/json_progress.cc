/*
 * Turns the start, the events, the problems and the final figures of a crawl into strings of one
 * JSON object each, which the caller writes out. A line begins in EventLine, which puts the event
 * name and the time first, gains its own fields and is serialised by Line. Nothing is remembered
 * between calls, so the order of the lines is the caller's. Failed pages and pictures go out
 * through JsonEvent, and JsonProblem stays silent about them so that they are not told twice.
 */
#include "app/json_progress.h"

#include <nlohmann/json.hpp>

#include <ctime>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"

namespace tarvik {
namespace {

using Json = nlohmann::ordered_json;

// An indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so the
// newline added here is the only one and a reader can split on it.
std::string Line(const Json& object) {
  // Converted texts are UTF-8 already; a stray byte is replaced, never thrown.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string Utf8(const std::string& gbk) { return GbkToUtf8(gbk); }

Json EventLine(const char* name) {
  // Because both inner lists are pairs that start with a string, the library builds an object and
  // not an array. The ordered type keeps these two keys ahead of those added later.
  return Json{{"event", name}, {"time", static_cast<int64_t>(std::time(nullptr))}};
}

// Null means that the entry gets no problem line. The switch has no default, so a compiler that
// warns about unhandled enum values points here when a kind is added.
const char* ProblemName(ReportKind kind) {
  switch (kind) {
    case ReportKind::kSetting:
      return "setting";
    case ReportKind::kSite:
      return "site";
    case ReportKind::kLedger:
      return "ledger";
    case ReportKind::kWarning:
      return "warning";
    case ReportKind::kCutShort:
      return "cut_short";
    case ReportKind::kPageFailed:
    case ReportKind::kPictureFailed:
      break;
  }
  return nullptr;
}

}  // namespace

std::string JsonStarted(const std::string& site, const std::string& folder) {
  Json line = EventLine("started");
  line["site"] = Utf8(site);
  line["folder"] = NativePath(folder);
  return Line(line);
}

std::string JsonEvent(const CrawlEvent& event) {
  // Starts as JSON null and is replaced in each case; a new kind without a case would be written
  // as the bare line "null".
  Json line;
  switch (event.kind) {
    case CrawlEventKind::kGallery:
      line = EventLine("gallery");
      line["url"] = Utf8(event.url);
      line["title"] = Utf8(event.title);
      line["folder"] = NativePath(event.path);
      line["pictures"] = event.pictures;
      line["skipped"] = event.skipped;
      break;
    case CrawlEventKind::kPictureSaved:
      line = EventLine("saved");
      line["url"] = Utf8(event.url);
      line["gallery"] = Utf8(event.gallery);
      line["picture"] = event.picture;
      line["path"] = NativePath(event.path);
      break;
    case CrawlEventKind::kPictureFailed:
      line = EventLine("failed");
      line["url"] = Utf8(event.url);
      line["gallery"] = Utf8(event.gallery);
      line["picture"] = event.picture;
      line["reason"] = Utf8(event.reason);
      break;
    case CrawlEventKind::kPageFailed:
      line = EventLine("page_failed");
      line["url"] = Utf8(event.url);
      line["reason"] = Utf8(event.reason);
      break;
  }
  return Line(line);
}

std::string JsonProblem(const ReportEntry& entry) {
  const char* kind = ProblemName(entry.kind);
  // The caller appends the result unchecked, so an empty string adds no line.
  if (kind == nullptr) return {};
  Json line = EventLine("problem");
  line["kind"] = kind;
  line["subject"] = Utf8(entry.subject);
  line["reason"] = Utf8(entry.reason);
  return Line(line);
}

std::string JsonFinished(const CrawlSummary& summary, const std::string& status, int exitStatus,
                         const CrawlEstimate* estimate) {
  Json line = EventLine("finished");
  line["status"] = status;
  line["exit_status"] = exitStatus;
  line["galleries"] = summary.galleries;
  line["pictures"] = summary.pictures;
  line["saved"] = summary.saved;
  line["skipped"] = summary.skipped;
  line["failed"] = summary.failed;
  line["pages_failed"] = summary.pagesFailed;
  line["seconds"] = summary.seconds;
  // Without an estimate the key is absent altogether; with one, a figure that is not known is
  // null, which keeps it apart from a real 0.
  if (estimate != nullptr) {
    auto orNull = [](const std::optional<int64_t>& value) {
      return value ? Json(*value) : Json(nullptr);
    };
    line["estimate"] = {{"pictures", estimate->pictures},
                        {"on_disk", estimate->onDisk},
                        {"to_fetch", estimate->toFetch},
                        {"pages_read", estimate->pagesRead},
                        {"ms_per_page", estimate->msPerPage},
                        {"download_threads", estimate->downloadThreads},
                        {"seconds", orNull(estimate->Seconds())},
                        {"seconds_at_page_speed", orNull(estimate->secondsAtPageSpeed)},
                        {"seconds_at_politeness", orNull(estimate->secondsAtPoliteness)}};
  }
  return Line(line);
}

}  // namespace tarvik
