// TransferOutcome: how one HTTP exchange ended, from the HTTP component up to
// the crawl stages that decide whether to try again and tell the user why.
#pragma once

#include <cstdint>
#include <string>

namespace tarvik {

enum class TransferCode {
  kCompleted,       // a whole response arrived; |status| says which
  kTimedOut,        // connect time-out, total deadline, stall or too slow
  kAborted,         // Abort or the cancel flag (Stop, Ctrl-C, closing)
  kTooLarge,        // the body passed the size cap
  kRefusedUrl,      // a URL or method that is never sent (malformed, not http/https)
  kTransportError,  // no connection, reset, body cut short, TLS failure, ...
  kWriteFailed,     // the body sink refused the bytes (disk full, not writable)
  kUnusable,        // an answer no second attempt can mend: a redirect loop, a
                    // certificate that fails, an encoding that cannot be decoded
};

struct TransferOutcome {
  TransferCode code = TransferCode::kCompleted;
  int32_t status = 0;  // the response's status when kCompleted, else 0
  std::string detail;  // libcurl's or our own words for a failure

  // A whole response arrived (whatever its status).
  bool Completed() const { return code == TransferCode::kCompleted; }

  // True for what may succeed a moment later: time-outs, transport errors,
  // and completed answers 408, 429 and 5xx. Never for a refused URL, a body
  // over the cap, a failed write, an abort, an unusable answer or any other
  // status.
  bool WorthRetrying() const {
    if (code == TransferCode::kTimedOut || code == TransferCode::kTransportError) return true;
    return Completed() && (status == 408 || status == 429 || (status >= 500 && status <= 599));
  }

  // One line for the user: "HTTP 503", "timed out: ...", "aborted", ...
  std::string Describe() const {
    if (code == TransferCode::kCompleted) return "HTTP " + std::to_string(status);
    return std::string(Word()) + (code == TransferCode::kAborted ? std::string() : Detail());
  }

  // The word for what went wrong ("timed out", "too large", ...), without
  // the detail; "" for a completed exchange.
  const char* Word() const {
    switch (code) {
      case TransferCode::kCompleted:
        return "";
      case TransferCode::kTimedOut:
        return "timed out";
      case TransferCode::kAborted:
        return "aborted";
      case TransferCode::kTooLarge:
        return "too large";
      case TransferCode::kRefusedUrl:
        return "refused URL";
      case TransferCode::kTransportError:
        return "transport error";
      case TransferCode::kWriteFailed:
        return "write failed";
      case TransferCode::kUnusable:
        return "unusable answer";
    }
    return "unknown";
  }

 private:
  std::string Detail() const { return detail.empty() ? std::string() : ": " + detail; }
};

}  // namespace tarvik
