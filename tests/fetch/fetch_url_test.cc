/*
 * Drives both forms of FetchUrl against servers on the local machine and compares the bytes sent
 * with the results handed back. A typical test gives RawHttpServer a handler that builds the
 * reply, calls FetchUrl and then reads the captured request through Requests. The long form
 * returns the body and fills status, headers and cookies through pointers; the streaming form
 * feeds a sink and returns a FetchResult. The proxy and reuse tests take test::LocalServer
 * instead, for its parsed headers and client ports. Header completion and cookie collection are
 * also tested without a server.
 */
#include "fetch/fetch_url.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "fetch/base64.h"
#include "platform/sync/thread_end.h"
#include "support/local_server.h"
#include "support/raw_http_server.h"

namespace tarvik {
namespace {

using test::RawHttpServer;
using test::RawReply;
using test::RawResponse;

// The whole header line without a line end, since it is compared both with split lines and with
// header text that has no final CRLF.
constexpr char kUserAgent[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The header lines of a captured request, without the request line and Host.
std::vector<std::string> SentHeaders(const std::string& request) {
  std::vector<std::string> lines;
  size_t start = request.find("\r\n") + 2;
  while (true) {
    size_t end = request.find("\r\n", start);
    // Two line ends in a row give end == start, the empty line after the headers, so a body is
    // never taken for header lines.
    if (end == std::string::npos || end == start) break;
    std::string line = request.substr(start, end - start);
    // Host is left out because it names the test server's address, which the expected lists do not
    // contain. The other lines keep their order, so the tests check that too.
    if (!line.starts_with("Host: ")) lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

TEST(FetchUrlTest, ImageDownloadCallSendsExactlyItsHeaders) {
  // The explicit length is needed because the fifth byte is zero and would otherwise end the
  // string.
  std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
  RawHttpServer server([&](const std::string&) {
    return RawReply{RawResponse("200 OK", "Content-Type: image/jpeg\r\n", jpeg)};
  });
  // Written without a space after the colon; on the wire it gets one.
  std::string headers = "Referer:http://www.example.com/a/1.html";
  std::string responseHeaders;
  int32_t status = -1;
  // An empty method means GET. The final 15 is the time limit in seconds.
  std::string body = FetchUrl(server.Url("/pic/1/2.jpg"), {}, {}, nullptr, nullptr, &headers,
                              &responseHeaders, &status, {}, {}, {}, 15);
  EXPECT_EQ(body, jpeg);
  EXPECT_EQ(status, 200);
  // The status line and the closing empty line are not part of the reported headers.
  EXPECT_EQ(responseHeaders, "Content-Type: image/jpeg\r\nContent-Length: 10\r\n");
  std::string request = server.Requests().at(0);
  EXPECT_TRUE(request.starts_with("GET /pic/1/2.jpg HTTP/1.1\r\n"));
  // The caller's header comes first and replaces the default Referer; the missing ones follow in a
  // fixed order.
  std::vector<std::string> expected = {"Referer: http://www.example.com/a/1.html", "Accept: */*",
                                       "Accept-Language: zh-cn", kUserAgent};
  EXPECT_EQ(SentHeaders(request), expected);
  EXPECT_TRUE(request.ends_with("\r\n\r\n"));  // no body
}

// The crawl's form: the caller's component keeps its limits, the body goes to
// the sink and never into memory, and the outcome says why it ended.
TEST(FetchUrlTest, StreamingFormFeedsTheSinkAndTypesTheOutcome) {
  const std::string picture(70000, 'p');
  RawHttpServer server([&](const std::string& request) {
    if (request.starts_with("GET /busy ")) {
      return RawReply{RawResponse("429 Too Many", "Retry-After: 7\r\n", "")};
    }
    return RawReply{RawResponse("200 OK", "Content-Type: image/jpeg\r\n", picture)};
  });
  HttpComponent component;
  std::string received;
  // The body may arrive in several pieces, so the sink appends. Returning true asks for more;
  // returning false ends the transfer.
  auto sink = [&received](std::string_view piece) {
    received += piece;
    return true;
  };

  FetchResult saved =
      FetchUrl(server.Url("/pic/1.jpg"), "Referer:http://x/g.html\r\nCookie: a=1", component, sink);
  EXPECT_EQ(saved.outcome.code, TransferCode::kCompleted);
  EXPECT_EQ(saved.outcome.status, 200);
  EXPECT_EQ(saved.bodyBytes, 70000);
  EXPECT_EQ(received, picture);
  EXPECT_EQ(saved.contentType, "image/jpeg");
  EXPECT_EQ(component.ResponseBody(), "");  // streamed, not kept
  std::vector<std::string> expected = {"Referer: http://x/g.html", "Cookie: a=1", "Accept: */*",
                                       "Accept-Language: zh-cn", kUserAgent};
  EXPECT_EQ(SentHeaders(server.Requests().at(0)), expected);

  // The same component serves all the calls of this test, so its limits carry over from one to the
  // next.
  FetchResult busy = FetchUrl(server.Url("/busy"), "", component, sink);
  EXPECT_EQ(busy.outcome.status, 429);
  // The header's value is passed on as text, not converted to a number.
  EXPECT_EQ(busy.retryAfter, "7");
  EXPECT_TRUE(busy.outcome.WorthRetrying());

  FetchResult refused =
      FetchUrl(server.Url("/pic/1.jpg"), "", component, [](std::string_view) { return false; });
  // A sink that refuses a piece ends the call with kWriteFailed, even though the server answered
  // properly.
  EXPECT_EQ(refused.outcome.code, TransferCode::kWriteFailed);

  // Set this late because the limit stays with the component: the 70000 bytes of the earlier calls
  // would exceed it as well.
  component.SetLimits({.maxBodyBytes = 1000});
  FetchResult tooLarge = FetchUrl(server.Url("/pic/1.jpg"), "", component, sink);
  EXPECT_EQ(tooLarge.outcome.code, TransferCode::kTooLarge);

  FetchResult badUrl = FetchUrl("ftp://127.0.0.1/x", "", component, sink);
  // The scheme alone decides here, so no server for it is needed.
  EXPECT_EQ(badUrl.outcome.code, TransferCode::kRefusedUrl);
}

TEST(FetchUrlTest, HeaderTextAssembly) {
  // "U" is the URL passed in, which becomes the Referer when none is given. Missing headers are
  // appended in the order Accept, Referer, Accept-Language, User-Agent, and the text ends without
  // CRLF. The lower-case "accept" is not recognised, so a second Accept joins it, whereas a
  // lower-case "content-type" on a post is found and rewritten with capitals.
  struct Case {
    const char* name;
    std::string headers;
    bool isPost;
    std::string completed;
  } cases[] = {
      {"left out", "", false,
       "Accept: */*\r\nReferer: U\r\nAccept-Language: zh-cn\r\n" + std::string(kUserAgent)},
      {"search is case-sensitive", "accept: text/html", false,
       "accept: text/html\r\nAccept: */*\r\nReferer: U\r\nAccept-Language: zh-cn\r\n" +
           std::string(kUserAgent)},
      {"post gets a form type", "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u",
       true,
       "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u\r\n"
       "Content-Type: application/x-www-form-urlencoded"},
      {"post keeps its own type",
       "content-type: text/plain\r\nAccept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u",
       true,
       "Content-Type: text/plain\r\nAccept: a\r\nReferer: r\r\nAccept-Language: l\r\n"
       "User-Agent: u"},
  };
  for (const Case& c : cases) {
    std::string headers = c.headers;
    CompleteFetchHeaders(headers, "U", c.isPost);
    EXPECT_EQ(headers, c.completed) << c.name;
  }
}

TEST(FetchUrlTest, HeaderLinesOnTheWire) {
  RawHttpServer server([](const std::string&) { return RawReply{RawResponse("200 OK", "", "")}; });
  // The text is split at CRLF only. "X-A: 1\nX-Injected: 2" therefore stays one line with a line
  // feed in its value and is dropped whole, so neither half reaches the server. The split must
  // also work on bytes: pairing 0xA0 with the CR behind it would glue the next header to the
  // value.
  struct Case {
    const char* name;
    std::optional<int32_t> method;
    std::string headers;
    std::vector<std::string> sent;
  } cases[] = {
      {"unknown method is GET; lines trimmed; empty and colon-less lines dropped",
       9,
       " X-A :  1 \r\n\r\nno colon\r\nAccept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: "
       "u",
       {"X-A: 1", "Accept: a", "Referer: r", "Accept-Language: l", "User-Agent: u"}},
      {"bare LF makes a line the component refuses",
       0,
       "X-A: 1\nX-Injected: 2\r\nAccept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u",
       {"Accept: a", "Referer: r", "Accept-Language: l", "User-Agent: u"}},
      {"a raw value ending in a byte a GBK search pairs with the CR keeps the next line",
       0,
       "X-A: \xE5\xBC\xA0\r\nAccept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u",
       {"X-A: \xE5\xBC\xA0", "Accept: a", "Referer: r", "Accept-Language: l", "User-Agent: u"}},
      {"post",
       1,
       "Accept: a\r\nReferer: r\r\nAccept-Language: l\r\nUser-Agent: u",
       {"Accept: a", "Referer: r", "Accept-Language: l", "User-Agent: u",
        "Content-Type: application/x-www-form-urlencoded", "Content-Length: 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string headers = c.headers;
    FetchUrl(server.Url(), c.method, {}, nullptr, nullptr, &headers);
    // One server serves all the cases, so the last captured request belongs to the current one.
    std::string request = server.Requests().back();
    // Only 1 selects POST in this table; both 0 and the unknown 9 go out as GET.
    EXPECT_TRUE(request.starts_with(c.method == 1 ? "POST " : "GET ")) << request;
    EXPECT_EQ(SentHeaders(request), c.sent);
  }
}

TEST(FetchUrlTest, BodiesGoOutAsGiven) {
  RawHttpServer server([](const std::string&) { return RawReply{RawResponse("200 OK", "", "")}; });
  std::string bytes("\x01\x00\x02", 3);
  // When both a text and a byte body are given, the bytes win. They contain a zero, which must not
  // cut the body short.
  FetchUrl(server.Url(), 1, "ignored text", nullptr, nullptr, nullptr, nullptr, nullptr, {}, bytes);
  EXPECT_TRUE(server.Requests().back().ends_with("\r\n\r\n" + bytes));
  // Method 3 is PUT, and it takes the text body unchanged.
  FetchUrl(server.Url(), 3, "a=1&b=2");
  EXPECT_TRUE(server.Requests().back().starts_with("PUT / HTTP/1.1\r\n"));
  EXPECT_TRUE(server.Requests().back().ends_with("\r\n\r\na=1&b=2"));
}

TEST(FetchUrlTest, ResponseCookiesAndMerging) {
  struct Case {
    // Only the exact spelling "Set-Cookie" is collected, and each cookie is cut at its first ";",
    // so "a=1; path=/" gives "a=1".
    std::string headers, collected;
  } cases[] = {
      {"Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n", "a=1; b=2"},
      {"set-cookie: a=1; path=/\r\n", ""},
      {"Content-Type: text/html\r\n", ""},
      {"", ""},
      // A value's last byte of 0x81..0xFE used to take the next line or the
      // attributes with it.
      {"Set-Cookie: name=\xE5\xBC\xA0\r\nSet-Cookie: sid=42\r\n", "name=\xE5\xBC\xA0; sid=42"},
      {"Set-Cookie: a=\x81; path=/\r\nSet-Cookie: b=2\r\n", "a=\x81; b=2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CollectResponseCookies(c.headers), c.collected) << c.headers;

  RawHttpServer server([](const std::string&) {
    return RawReply{RawResponse("200 OK", "Set-Cookie: b=3; path=/\r\n", "x")};
  });
  std::string cookies = "a=1; b=2", responseCookies;
  FetchUrl(server.Url(), {}, {}, &cookies, &responseCookies);
  // The request carries the cookies as they were before the call; merging happens after the
  // response.
  EXPECT_NE(server.Requests().back().find("\r\nCookie: a=1; b=2\r\n"), std::string::npos);
  // The new b=3 replaces b=2 and goes to the front. Both strings receive the merged text, not just
  // what the server set.
  EXPECT_EQ(cookies, "b=3; a=1");
  EXPECT_EQ(responseCookies, "b=3; a=1");

  cookies = "a=1";
  // The last argument, 0, turns merging off: the caller's cookies stay as they are and
  // responseCookies holds only those of this response.
  FetchUrl(server.Url(), {}, {}, &cookies, &responseCookies, nullptr, nullptr, nullptr, {}, {}, {},
           {}, {}, {}, {}, nullptr, 0);
  EXPECT_EQ(cookies, "a=1");
  EXPECT_EQ(responseCookies, "b=3");

  // Given but empty: no Cookie header goes out, and no merge surprises.
  cookies.clear();
  FetchUrl(server.Url(), {}, {}, &cookies, &responseCookies);
  EXPECT_EQ(server.Requests().back().find("Cookie"), std::string::npos);
  EXPECT_EQ(cookies, "b=3");
}

TEST(FetchUrlTest, RedirectsFollowedUnlessNoRedirect) {
  RawHttpServer server([](const std::string& request) {
    // The space after the path keeps longer paths that begin with /old from matching.
    if (request.starts_with("GET /old ")) {
      return RawReply{RawResponse("301 Moved", "Location: /new\r\nSet-Cookie: r=1\r\n", "")};
    }
    return RawReply{RawResponse("200 OK", "", "new")};
  });
  int32_t status = 0;
  EXPECT_EQ(FetchUrl(server.Url("/old"), {}, {}, nullptr, nullptr, nullptr, nullptr, &status),
            "new");
  // After a redirect the caller sees the status of the final page, not the 301.
  EXPECT_EQ(status, 200);
  std::string responseCookies;
  // The 1 stops at the redirect itself, so its own status and cookie are reported and the body is
  // empty.
  EXPECT_EQ(
      FetchUrl(server.Url("/old"), {}, {}, nullptr, &responseCookies, nullptr, nullptr, &status, 1),
      "");
  EXPECT_EQ(status, 301);
  EXPECT_EQ(responseCookies, "r=1");
}

// Whatever goes wrong, the caller gets empty bytes, status 0 and no headers.
TEST(FetchUrlTest, FailuresAreEmpty) {
  // In a RawReply the text is followed by a flag to close the connection and a delay in
  // milliseconds. The first reply promises 50 bytes and sends 5; the second announces a chunk of
  // hexadecimal 10, that is 16 bytes, and sends 4.
  struct Case {
    const char* name;
    RawReply reply;
    std::string path;
  } cases[] = {
      {"body cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort", true}, "/"},
      {"closed mid-body",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123", true},
       "/"},
      {"stalled", {RawResponse("200 OK", "", "late"), false, 30000}, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server([&](const std::string&) { return c.reply; });
    // Old values are put in so that the checks below show they were cleared, not just left alone.
    std::string responseHeaders = "old", responseCookies = "old";
    int32_t status = -1;
    auto start = std::chrono::steady_clock::now();
    // The limit of one second must end the stalled case long before the server's 30 seconds are
    // over; ten seconds leaves room for a slow machine.
    std::string body = FetchUrl(server.Url(c.path), {}, {}, nullptr, &responseCookies, nullptr,
                                &responseHeaders, &status, {}, {}, {}, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The bytes that did arrive, such as "short", are dropped, so a caller cannot take part of a
    // body for the whole.
    EXPECT_EQ(body, "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(responseHeaders, "");
    EXPECT_EQ(responseCookies, "");
  }
  // These fail without a reply: text that is no URL, a missing host, a scheme that is not HTTP,
  // and a port where no listener is expected.
  for (const char* url : {"", "not a url", "http://", "ftp://127.0.0.1/x", "http://127.0.0.1:1/"}) {
    int32_t status = -1;
    EXPECT_EQ(FetchUrl(url, {}, {}, nullptr, nullptr, nullptr, nullptr, &status), "") << url;
    EXPECT_EQ(status, 0) << url;
  }
}

TEST(FetchUrlTest, HundredMegabyteBody) {
  // 100 times 2^20, or 104857600 bytes. The call sets no limit, so a default cap below this size
  // would fail the test.
  const size_t size = 100u << 20;
  RawHttpServer server([&](const std::string&) {
    return RawReply{RawResponse("200 OK", "", std::string(size, 'b'))};
  });
  std::string body = FetchUrl(server.Url());
  EXPECT_EQ(body.size(), size);
}

TEST(FetchUrlTest, ForwardProxyWithBasicCredentials) {
  test::LocalServer proxy;
  // The handler runs on the server's threads, so seen is guarded on both sides.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> seen;  // target, Proxy-Authorization
  // A forward proxy receives the full URL as the request target, so the pattern has to accept
  // anything. The host in target is not contacted; the proxy answers for it.
  proxy.server().Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    seen.emplace_back(req.target, req.get_header_value("Proxy-Authorization"));
    res.set_content("proxied", "text/plain");
  });
  proxy.Start();
  std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
  const std::string target = "http://img.example.com/pic/1/1.jpg";

  EXPECT_EQ(FetchUrl(target, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {},
                     proxyAddress, {}, "user", "pass"),
            "proxied");
  // An empty password still sends credentials, encoded from "user:" with its colon.
  FetchUrl(target, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}, proxyAddress, {},
           "user", "");
  // The 0 after the password switches the credentials off although both are given.
  FetchUrl(target, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}, proxyAddress, {},
           "user", "pass", 0);
  // Without a user name no credentials are sent, even with a password.
  FetchUrl(target, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}, proxyAddress, {},
           "", "pass");
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, target);
  EXPECT_EQ(seen[0].second, "Basic " + Base64Encode("user:pass"));
  EXPECT_EQ(seen[1].second, "Basic dXNlcjo=");
  // A header that was not sent reads as an empty string.
  EXPECT_EQ(seen[2].second, "");
  EXPECT_EQ(seen[3].second, "");
}

TEST(FetchUrlTest, SequentialCallsReuseConnections) {
  test::LocalServer server;
  std::mutex mutex;
  std::set<int> clientPorts;  // one per TCP connection
  server.server().Get("/img", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    clientPorts.insert(req.remote_port);
    res.set_content(std::string(5000, 'i'), "image/jpeg");
  });
  server.Start();
  for (int i = 0; i < 200; ++i) {
    int32_t status = 0;
    ASSERT_EQ(
        FetchUrl(server.Url("/img"), {}, {}, nullptr, nullptr, nullptr, nullptr, &status).size(),
        5000u);
    ASSERT_EQ(status, 200);
  }
  std::lock_guard lock(mutex);
  // New connections for each call would give up to 200 ports. A few are allowed because a server
  // may close a kept connection after a number of requests.
  EXPECT_LE(clientPorts.size(), 3u);
}

TEST(FetchUrlTest, ConcurrentCallsFromManyThreads) {
  RawHttpServer server([](const std::string& request) {
    // The path starts behind "GET " and runs to the next space: in "GET /3/7 HTTP/1.1" that is
    // position 8, so four characters, "/3/7". Sending it back as the body exposes any reply that
    // reaches the wrong caller.
    std::string path = request.substr(4, request.find(' ', 4) - 4);
    return RawReply{RawResponse("200 OK", "", path)};
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is copied because the loop changes it while the threads run; server and wrong are shared
    // and outlive them.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        std::string path = "/" + std::to_string(t) + "/" + std::to_string(i);
        // A failed fetch returns an empty string, which differs from the path and so counts as
        // wrong too.
        if (FetchUrl(server.Url(path)) != path) ++wrong;
      }
      RunThreadEndWork();  // its connections end with it, as on the program's threads
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tarvik
