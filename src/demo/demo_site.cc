#include "demo/demo_site.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <string_view>

#include <httplib.h>

#include "demo/demo_sockets.h"
#include "platform/sync/monotonic_clock.h"

namespace tarvik {

namespace {

// Whether the Cookie header |header| holds the pair |wanted| ("name=value").
bool HasCookie(std::string_view header, std::string_view wanted) {
  size_t at = 0;
  while (at <= header.size()) {
    size_t end = header.find(';', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view pair = header.substr(at, end - at);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    while (pair.ends_with(' ')) pair.remove_suffix(1);
    if (pair == wanted) return true;
    at = end + 1;
  }
  return false;
}

constexpr int kListenBacklog = 1024;
constexpr size_t kKeepAliveMaxRequests = 1000000;
constexpr int kMinWorkers = 8;

// Hands each accepted connection to a worker pool and counts it: the library
// gives its task queue exactly one task per connection.
class CountingTaskQueue : public httplib::TaskQueue {
 public:
  CountingTaskQueue(size_t threads, DemoRequestLog* log) : pool_(threads), log_(log) {}

  void enqueue(std::function<void()> task) override {
    log_->CountConnection();
    pool_.enqueue(std::move(task));
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  DemoRequestLog* log_;
};

// A canonical decimal number: digits only, no leading zero, at most 9 digits.
std::optional<int> ParseNumber(std::string_view text) {
  if (text.empty() || text.size() > 9 || text[0] == '0') return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The host name of a Host header: lower case, without a port.
std::string HostName(std::string_view header) {
  size_t colon = header.rfind(':');
  if (colon != std::string_view::npos) header = header.substr(0, colon);
  std::string host(header);
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return host;
}

void Answer(httplib::Response& response, int status, const char* text) {
  response.status = status;
  response.set_content(std::string("<html><body>") + text + "</body></html>\n", "text/html");
}

}  // namespace

// The library listens with a backlog of 5, so a burst of parallel clients
// would wait out SYN retries; listening again on the bound socket widens it.
class DemoServer : public httplib::Server {
 public:
  void WidenBacklog() { ::listen(svr_sock_, kListenBacklog); }
};

DemoSite::DemoSite(DemoOptions options)
    : options_(std::move(options)),
      catalog_(options_),
      pictures_(options_.pictureWidth, options_.pictureHeight, options_.jpegQuality),
      latencyMs_(options_.latencyMs) {
  SetFaults(options_.faults);
  log_.SetKeepEntries(options_.keepRequestLog);
}

DemoSite::~DemoSite() { Stop(); }

bool DemoSite::Start(int port) {
  if (server_ != nullptr || port < 0 || port > 65535) return false;
  KeepRunningWhenClientsHangUp();
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    stopping_ = false;
  }
  auto server = std::make_unique<DemoServer>();
  size_t workers = static_cast<size_t>(std::max(options_.workerThreads, kMinWorkers));
  // The library owns and deletes the queue it is given.
  server->new_task_queue = [this, workers] { return new CountingTaskQueue(workers, &log_); };
  server->set_keep_alive_max_count(kKeepAliveMaxRequests);
  server->set_keep_alive_timeout(IdleConnectionSeconds());
  server->set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second site
  // bind a port already served instead of failing.
  server->set_socket_options(
      [](socket_t socket) { PrepareListeningSocket(static_cast<intptr_t>(socket)); });
  server->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
        return httplib::Server::HandlerResponse::Handled;
      });

  int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                        : (server->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return false;
  server->WidenBacklog();

  listenerDone_.store(false);
  DemoServer* raw = server.get();
  listener_ = std::thread([this, raw] {
    raw->listen_after_bind();
    listenerDone_.store(true);
  });
  // A stop issued before the accept loop runs would be missed, so wait for it.
  while (!raw->is_running() && !listenerDone_.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (listenerDone_.load()) {
    listener_.join();
    return false;
  }
  server_ = std::move(server);
  port_.store(bound);
  return true;
}

void DemoSite::Stop() {
  if (server_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(pauseMutex_);
    stopping_ = true;
  }
  pauseWake_.notify_all();
  server_->stop();
  // An idle keep-alive connection holds its worker until its time-out runs
  // out; end them all, again until the workers are done, since a connection
  // accepted at the last moment may reach its worker after a sweep.
  while (!listenerDone_.load()) {
    ShutdownServerConnections(port_.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  listener_.join();
  server_.reset();
  port_.store(0);
}

int DemoSite::Port() const { return port_.load(); }

std::vector<std::string> DemoSite::ConnectToArguments() const {
  std::string target = ":80:127.0.0.1:" + std::to_string(Port());
  return {kDemoPageHost + target, kDemoImageHost + target};
}

std::string DemoSite::ExpectedPictureBytes(int gallery, int image) const {
  const DemoGallery* found = catalog_.FindGallery(gallery);
  if (found == nullptr || image < 1 || image > found->pictureCount) return {};
  return *pictures_.Picture(gallery, image);
}

void DemoSite::SetLatencyMs(int latencyMs) { latencyMs_.store(std::max(0, latencyMs)); }

void DemoSite::SetFaults(const std::vector<PictureFault>& faults) {
  std::lock_guard<std::mutex> lock(faultMutex_);
  faults_.clear();
  for (const PictureFault& fault : faults) faults_.push_back({fault, 0});
}

bool DemoSite::Stopping() {
  std::lock_guard<std::mutex> lock(pauseMutex_);
  return stopping_;
}

void DemoSite::Pause(int ms) {
  std::unique_lock<std::mutex> lock(pauseMutex_);
  pauseWake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void DemoSite::Handle(const httplib::Request& request, httplib::Response& response) {
  const int64_t arrivedMs = MonotonicMilliseconds();
  std::string host = HostName(request.get_header_value("Host"));
  // How many picture requests are being answered at once, the latency
  // included: a client that keeps its limit never pushes this past it.
  struct PictureGauge {
    PictureGauge(bool picture, std::atomic<int>& now, std::atomic<int>& most)
        : now_(picture ? &now : nullptr) {
      if (now_ == nullptr) return;
      int at = now_->fetch_add(1) + 1;
      int seen = most.load();
      while (at > seen && !most.compare_exchange_weak(seen, at)) {
      }
    }
    ~PictureGauge() {
      if (now_ != nullptr) now_->fetch_sub(1);
    }
    PictureGauge(const PictureGauge&) = delete;
    PictureGauge& operator=(const PictureGauge&) = delete;
    std::atomic<int>* now_;
  } gauge(host == kDemoImageHost, picturesNow_, picturesMost_);
  int latency = latencyMs_.load();
  if (latency > 0) Pause(latency);
  int logged = 0;
  if (request.version == "HTTP/1.1" && !request.has_header("Host")) {
    // HTTP/1.1 requires a Host; a header line without a colon, which the
    // library skips, ends up here too.
    Answer(response, 400, "400 Bad Request");
    logged = 400;
  } else if (request.method != "GET" && request.method != "HEAD") {
    Answer(response, 405, "405 Method Not Allowed");
    logged = 405;
  } else if (!options_.requiredCookie.empty() &&
             !HasCookie(request.get_header_value("Cookie"), options_.requiredCookie)) {
    Answer(response, 403, "403 Forbidden");
    logged = 403;
  } else if (host == kDemoPageHost) {
    ServePage(request.path, response);
    logged = response.status;
  } else if (host == kDemoImageHost) {
    logged = ServeImageHost(request, response);
  } else {
    Answer(response, 404, "404 Not Found");
    logged = 404;
  }
  log_.Record({request.method, request.get_header_value("Host"), request.path,
               request.get_header_value("Referer"), logged, request.get_header_value("Cookie"),
               request.get_header_value("User-Agent"), arrivedMs});
}

void DemoSite::ServePage(const std::string& path, httplib::Response& response) {
  const DemoPage* page = catalog_.FindPage(path);
  if (page == nullptr) {
    Answer(response, 404, "404 Not Found");
    return;
  }
  for (int number : options_.unavailableGalleries) {
    const DemoGallery* gallery = catalog_.FindGallery(number);
    if (gallery != nullptr && gallery->url.ends_with(path)) {
      Answer(response, 503, "503 Service Unavailable");
      return;
    }
  }
  response.status = 200;
  response.set_content(page->body,
                       page->utf8 ? "text/html; charset=utf-8" : "text/html; charset=gbk");
}

int DemoSite::ServeImageHost(const httplib::Request& request, httplib::Response& response) {
  std::string_view path = request.path;
  // /thumb/<number>.jpg
  if (path.starts_with("/thumb/") && path.ends_with(".jpg")) {
    auto number = ParseNumber(path.substr(7, path.size() - 7 - 4));
    if (number && catalog_.FindGallery(*number) != nullptr) {
      auto bytes = pictures_.Thumbnail(*number);
      response.status = 200;
      response.set_content(bytes->data(), bytes->size(), "image/jpeg");
      return 200;
    }
  }
  // /pic/<number>/<m>.jpg
  if (path.starts_with("/pic/") && path.ends_with(".jpg")) {
    std::string_view rest = path.substr(5, path.size() - 5 - 4);
    size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
      auto number = ParseNumber(rest.substr(0, slash));
      auto image = ParseNumber(rest.substr(slash + 1));
      const DemoGallery* gallery = number ? catalog_.FindGallery(*number) : nullptr;
      if (gallery != nullptr && image && *image <= gallery->pictureCount) {
        if (request.get_header_value("Referer") != gallery->url) {
          Answer(response, 403, "403 Forbidden");
          return 403;
        }
        return ServePicture(request, response, *gallery, *image);
      }
    }
  }
  Answer(response, 404, "404 Not Found");
  return 404;
}

int DemoSite::ServePicture(const httplib::Request& request, httplib::Response& response,
                           const DemoGallery& gallery, int image) {
  std::optional<PictureFault> fault = TakeFault(gallery.number, image);
  if (fault && fault->kind == PictureFaultKind::kNotFound) {
    Answer(response, 404, "404 Not Found");
    return 404;
  }
  if (fault && fault->kind == PictureFaultKind::kServerErrorFirst) {
    Answer(response, 500, "500 Internal Server Error");
    return 500;
  }
  if (options_.pictureRetryAfterSeconds > 0 ||
      (fault && fault->kind == PictureFaultKind::kRateLimited)) {
    int seconds = fault && fault->kind == PictureFaultKind::kRateLimited
                      ? fault->stallMs / 1000
                      : options_.pictureRetryAfterSeconds;
    Answer(response, 429, "429 Too Many Requests");
    response.set_header("Retry-After", std::to_string(seconds));
    return 429;
  }
  if (fault && fault->kind == PictureFaultKind::kResetConnection) {
    // Where no reset is possible the client gets a server error instead.
    Answer(response, 500, "500 Internal Server Error");
    return ResetServerConnection(Port(), request.remote_port) ? 0 : 500;
  }
  if (fault && fault->kind == PictureFaultKind::kStall) Pause(fault->stallMs);

  std::shared_ptr<const std::string> bytes = pictures_.Picture(gallery.number, image);
  response.status = 200;
  if (fault && (fault->kind == PictureFaultKind::kHtmlUntyped ||
                fault->kind == PictureFaultKind::kHtmlAsJpeg)) {
    // What sites answer for a picture they will not give: a page, as 200.
    static const std::string page =
        "<!DOCTYPE html><html><head><title>Not here</title></head>"
        "<body><p>This picture is not available.</p></body></html>";
    response.set_content(page, "image/jpeg");
    if (fault->kind == PictureFaultKind::kHtmlUntyped) response.headers.erase("Content-Type");
    return 200;
  }
  if (fault && fault->kind == PictureFaultKind::kCutUnsized) {
    // Without a length, the end of the connection is the end of the body.
    // Refusing to go on makes the library close the connection at once.
    response.set_content_provider("image/jpeg", [bytes](size_t, httplib::DataSink& sink) {
      sink.write(bytes->data(), bytes->size() / 2);
      return false;
    });
    return 200;
  }
  if (fault && fault->kind == PictureFaultKind::kGzipped) {
    std::string packed;
    httplib::detail::gzip_compressor().compress(bytes->data(), bytes->size(), true,
                                                [&packed](const char* data, size_t size) {
                                                  packed.append(data, size);
                                                  return true;
                                                });
    response.set_content(packed, "image/jpeg");
    response.set_header("Content-Encoding", "gzip");
    return 200;
  }
  if (fault && fault->kind == PictureFaultKind::kTruncatedBody) {
    // The headers announce the whole picture; half of it is written, and
    // refusing the rest makes the library close the connection.
    response.set_content_provider(bytes->size(), "image/jpeg",
                                  [bytes](size_t, size_t, httplib::DataSink& sink) {
                                    sink.write(bytes->data(), bytes->size() / 2);
                                    return false;
                                  });
    return 200;
  }
  if (fault && fault->kind == PictureFaultKind::kTrickle) {
    int delayMs = fault->stallMs;
    response.set_content_provider(
        bytes->size(), "image/jpeg",
        [this, bytes, delayMs](size_t offset, size_t, httplib::DataSink& sink) {
          Pause(delayMs);
          return !Stopping() && sink.write(bytes->data() + offset, 1);
        });
    return 200;
  }
  if (options_.picturePadding > 0) {
    // Comment segments of the largest size after the start marker: a large
    // picture a viewer (and the crawl's check) takes for whole.
    constexpr size_t kSegment = 4 + 65533;
    static const std::string segment =
        std::string("\xFF\xFE\xFF\xFF", 4) + std::string(65533, '\0');
    auto padding = static_cast<size_t>(options_.picturePadding);
    padding = (padding + kSegment - 1) / kSegment * kSegment;
    response.set_content_provider(bytes->size() + padding, "image/jpeg",
                                  [bytes, padding](size_t offset, size_t, httplib::DataSink& sink) {
                                    constexpr size_t kStart = 2;  // the start marker
                                    if (offset < kStart)
                                      return sink.write(bytes->data() + offset, kStart - offset);
                                    if (offset < kStart + padding) {
                                      size_t within = (offset - kStart) % kSegment;
                                      return sink.write(segment.data() + within, kSegment - within);
                                    }
                                    size_t at = offset - padding;
                                    return sink.write(bytes->data() + at, bytes->size() - at);
                                  });
    return 200;
  }
  if (fault && fault->kind == PictureFaultKind::kEndless) {
    response.set_chunked_content_provider("image/jpeg", [this](size_t, httplib::DataSink& sink) {
      static const std::string chunk(size_t{64} * 1024, 'e');
      return !Stopping() && sink.write(chunk.data(), chunk.size());
    });
    return 200;
  }
  response.set_content(bytes->data(), bytes->size(), "image/jpeg");
  return 200;
}

std::optional<PictureFault> DemoSite::TakeFault(int gallery, int image) {
  std::lock_guard<std::mutex> lock(faultMutex_);
  for (FaultState& state : faults_) {
    if (state.fault.gallery != gallery || state.fault.image != image) continue;
    if (state.fault.kind == PictureFaultKind::kServerErrorFirst ||
        state.fault.kind == PictureFaultKind::kRateLimited) {
      if (state.served >= state.fault.count) continue;
      ++state.served;
    }
    return state.fault;
  }
  return std::nullopt;
}

}  // namespace tarvik
