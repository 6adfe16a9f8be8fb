/*
 * Sends requests with HttpRequest to servers on the local machine and checks both ends: what
 * arrived there and what the object reports afterwards. The fixture's handlers record paths and
 * headers, which a test reads through Paths() and Last() once the exchange is over. A test calls
 * Open, then the setters for that request, then Send, then the readers; modes such as cookie
 * handling are set before Open and outlast it, while request headers do not. Raw servers take over
 * where a test needs exact header bytes, certain status lines or a stall.
 */
#include "http/http_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "http/system_cookie_store.h"
#include "support/local_server.h"
#include "support/raw_http_server.h"

namespace tarvik {
namespace {

using Headers = std::map<std::string, std::string>;

// The request headers a client sent, without the ones every request has
// and the server's own bookkeeping entries.
Headers ClientHeaders(const httplib::Request& request) {
  // This map tells upper from lower case, so comparing it also checks how a header name was
  // spelled on the wire.
  Headers headers;
  for (const auto& [name, value] : request.headers) {
    if (name == "Host" || name.starts_with("REMOTE_") || name.starts_with("LOCAL_")) continue;
    // A header sent twice appears here once, with the value visited last.
    headers[name] = value;
  }
  return headers;
}

// Each test gets its own fixture and so its own server and empty records. The handlers run on the
// server's threads, which is why the records they share with the test are reached through mutex_.
class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("ok", "text/plain");
    });
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("posted:" + req.body, "text/plain");
    });
    // /chain/N redirects to /chain/N+1 up to /chain/limit, setting cookie cN.
    s.Get(R"(/chain/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      int n = std::stoi(req.matches[1]);
      // Every hop sets its cookie, the last one included, so the cookies show which hops were
      // answered.
      res.set_header("Set-Cookie", "c" + std::to_string(n) + "=" + std::to_string(n) + "; path=/");
      if (n < chainLimit_) {
        res.status = 302;
        res.set_header("Location", "/chain/" + std::to_string(n + 1));
      } else {
        res.set_content("end", "text/plain");
      }
    });
    s.Get("/dir/page1.html", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "page2.html");
    });
    s.Get("/dir/page2.html", [this](const httplib::Request&, httplib::Response& res) {
      res.status = 301;
      // The capital scheme checks that a location is recognised as absolute whatever its case.
      res.set_header("Location", "HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/end");
    });
    s.Get("/end", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("end", "text/plain");
    });
    s.Get("/utf8", [](const httplib::Request&, httplib::Response& res) {
      // \xFF occurs in no valid UTF-8 text, and the "!" behind it shows whether reading went on
      // past it.
      res.set_content("\xE4\xB8\xAD\xE6\x96\x87 \xE9\xA1\xB5\xFF!", "text/html");
    });
    s.Get("/zero", [](const httplib::Request&, httplib::Response& res) {
      // The length is given because the literal holds a NUL: 6 + 1 + 5 = 12 bytes, where a plain C
      // string would end after "before".
      res.set_content(std::string("before\0after", 12), "application/octet-stream");
    });
    // Comes last, so that the routes are in place before a request can arrive.
    server_.Start();
  }

  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    paths_.push_back(req.path);
    // Only the newest headers are kept, so after a chain of redirects Last() holds those of the
    // final hop, while paths_ lists them all in order.
    last_ = ClientHeaders(req);
  }
  Headers Last() {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    return last_;
  }
  std::vector<std::string> Paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

  test::LocalServer server_;
  std::mutex mutex_;
  Headers last_;                    // guarded by mutex_
  std::vector<std::string> paths_;  // guarded by mutex_
  // Read by the /chain handler without the lock, so a test changes it before its first request.
  // With 3, /chain/1 passes through /chain/2 and ends at /chain/3.
  int chainLimit_ = 3;
};

TEST_F(HttpRequestTest, DefaultHeadersOnTheWire) {
  // The maps are compared whole, so a header too many fails the test just as a missing one does.
  const Headers plain = {{"User-Agent", std::string(kDefaultUserAgent)},
                         {"Accept-Language", "zh-cn"}};
  Headers withForm = plain;
  withForm["Content-Type"] = "application/x-www-form-urlencoded";
  withForm["Content-Length"] = "0";

  HttpRequest request;
  request.Open("GET", server_.Url("/echo"));
  request.Send();
  EXPECT_EQ(request.GetStatus(), 200);
  EXPECT_EQ(Last(), plain);

  // Lower-case post without a body still carries the default Content-Type.
  request.Open("post", server_.Url("/echo"));
  request.Send();
  EXPECT_EQ(request.GetResponseBody(), "posted:");
  EXPECT_EQ(Last(), withForm);

  // An empty body counts as a body.
  request.Open("PUT", server_.Url("/echo"));
  // This PUT is opened but not sent. The next Open must drop its header, or X-Method-Override
  // would turn up in the POST.
  request.SetRequestHeader("X-Method-Override", "x");
  request.Open("POST", server_.Url("/echo"));
  request.Send("");
  EXPECT_EQ(Last(), withForm);

  // Caller's header in capitals replaces the default and keeps its spelling.
  request.Open(server_.Url("/echo"));
  request.SetRequestHeader("USER-AGENT", "mine");
  request.Send();
  Headers mine = {{"USER-AGENT", "mine"}, {"Accept-Language", "zh-cn"}};
  EXPECT_EQ(Last(), mine);

  // Header values holding line breaks never reach the wire.
  request.Open(server_.Url("/echo"));
  // The result 0 reports the refusal; the request can still be sent and goes out with the default
  // headers alone.
  EXPECT_EQ(request.SetRequestHeader("X-A", "1\r\nX-Injected: yes"), 0);
  request.Send();
  EXPECT_EQ(Last(), plain);

  // Without default headers only the component's own User-Agent goes out,
  // the program's one default.
  request.SetAutoDefaultHeaders(0);
  request.Open(server_.Url("/echo"));
  request.Send();
  EXPECT_EQ(Last().count("Accept-Language"), 0u);
  // The count matters as much as the name: one header in all means that no other default slipped
  // in.
  EXPECT_EQ(Last().size(), 1u);
  EXPECT_EQ(Last()["User-Agent"], kDefaultUserAgent);
}

TEST_F(HttpRequestTest, SettersAndClearedHeaders) {
  HttpRequest request;
  request.Open(server_.Url("/echo"));
  // Without an argument the referer is the URL just opened, so this call has to follow Open.
  request.SetReferer();
  request.SetAccept();
  request.SetAjaxHeader();
  // Clearing also works on a header the caller did not set: the default Accept-Language is missing
  // from the expected map.
  request.ClearRequestHeader("Accept-Language");
  request.Send();
  Headers expected = {{"User-Agent", std::string(kDefaultUserAgent)},
                      {"Referer", server_.Url("/echo")},
                      {"Accept", "*/*"},
                      {"x-requested-with", "XMLHttpRequest"}};
  EXPECT_EQ(Last(), expected);
}

TEST_F(HttpRequestTest, ModeNoneLeavesRedirectsToTheComponent) {
  HttpRequest request;
  request.Open(server_.Url("/chain/1"));
  request.Send();
  EXPECT_EQ(request.GetStatus(), 200);
  EXPECT_EQ(request.GetResponseBody(), "end");
  // Stays 0 although two redirects were followed, since the object itself made none of these hops.
  EXPECT_EQ(request.RedirectCount(), 0);

  // The setting outlasts the next Open, so the first 302 is now the response itself.
  request.SetFollowRedirects(0);
  request.Open(server_.Url("/chain/1"));
  request.Send();
  EXPECT_EQ(request.GetStatus(), 302);
  // Without an argument the Location comes back as sent; with 1 it is made absolute against the
  // request's URL.
  EXPECT_EQ(request.GetRedirectLocation(), "/chain/2");
  EXPECT_EQ(request.GetRedirectLocation(1),
            "http://127.0.0.1:" + std::to_string(server_.Port()) + "/chain/2");
  EXPECT_EQ(request.GetResponseCookies(), "c1=1");
}

TEST_F(HttpRequestTest, JarModeFollowsRedirectsAndTakesEachHopsCookies) {
  HttpRequest request;
  request.SetCookieMode();
  request.JarCookies("start=1");
  request.Open(server_.Url("/chain/1"));
  request.SetRequestHeader("Cookie", "given=2");  // goes into the jar
  request.Send();
  EXPECT_EQ(request.GetStatus(), 200);
  EXPECT_EQ(request.GetResponseBody(), "end");
  // The jar keeps the order of arrival: the cookie put in directly, the one from the Cookie
  // header, then one from each hop.
  EXPECT_EQ(request.JarCookies(), "start=1; given=2; c1=1; c2=2; c3=3");
  EXPECT_EQ(request.Url(), "http://127.0.0.1:" + std::to_string(server_.Port()) + "/chain/3");
  // The last request carries c2 but not c3, which only came with the answer to that request.
  EXPECT_EQ(Last().at("Cookie"), "start=1; given=2; c1=1; c2=2");
  EXPECT_EQ(request.GetJarCookie("c2", 1), "c2=2");
}

// The object's own hops (cookie modes) treat a POST as the statuses say:
// 307 and 308 repeat it, 301, 302 and 303 become a GET without body or type.
TEST_F(HttpRequestTest, CookieModeRedirectsKeepOrDropTheBody) {
  for (const char* status :
       {"302 Found", "303 See Other", "307 Temporary Redirect", "308 Permanent Redirect"}) {
    SCOPED_TRACE(status);
    // A new server for each status, so that Requests() holds just the two requests of this case.
    test::RawHttpServer server([status](const std::string& request) {
      // The spaces around the path tie the match to the request line; any other request is the
      // second hop.
      if (request.find(" /from ") != std::string::npos) {
        return test::RawReply{test::RawResponse(status, "Location: /to\r\n", "")};
      }
      return test::RawReply{test::RawResponse("200 OK", "", "arrived")};
    });
    HttpRequest request;
    request.SetCookieMode(1);
    request.Open("POST", server.Url("/from"));
    request.SetRequestHeader("Content-Type", "text/plain");
    request.Send("a b");
    EXPECT_EQ(request.GetResponseBody(), "arrived");
    std::vector<std::string> sent = server.Requests();
    ASSERT_EQ(sent.size(), 2u);
    // The third digit decides: "307" and "308" keep the body, "302" and "303" drop it.
    bool keeps = status[2] == '7' || status[2] == '8';
    EXPECT_TRUE(sent[1].starts_with(keeps ? "POST /to " : "GET /to ")) << sent[1];
    EXPECT_EQ(sent[1].find("Content-Type: text/plain") != std::string::npos, keeps) << sent[1];
    // Looks for the header with any value, so that a GET made from the POST does not carry a
    // default Content-Type either.
    EXPECT_EQ(sent[1].find("Content-Type") != std::string::npos, keeps) << sent[1];
    EXPECT_EQ(sent[1].ends_with("\r\n\r\na b"), keeps) << sent[1];
  }
}

TEST_F(HttpRequestTest, ChainOf21RedirectsMakes20FollowUps) {
  // Far beyond what the client follows, so the chain is ended by the client's own limit and not by
  // the server.
  chainLimit_ = 1000;
  HttpRequest request;
  request.SetCookieMode(1);
  request.Open(server_.Url("/chain/0"));
  request.Send();
  EXPECT_EQ(Paths().size(), 21u);  // the first request and 20 follow-ups
  EXPECT_EQ(Paths().back(), "/chain/20");
  // Reaching the limit is not treated as a failure: the last 302 stays readable as the response,
  // with its Location pointing at the hop not taken.
  EXPECT_EQ(request.GetStatus(), 302);
  EXPECT_EQ(request.GetRedirectLocation(), "/chain/21");
  // Reads 0 after the exchange, even though 20 hops were made.
  EXPECT_EQ(request.RedirectCount(), 0);
}

TEST_F(HttpRequestTest, RelativeAndCapitalSchemeLocations) {
  HttpRequest request;
  request.SetCookieMode(1);
  // Two hops follow: "page2.html" is resolved against /dir/, and that page answers with a full
  // URL.
  request.Open(server_.Url("/dir/page1.html"));
  request.Send();
  EXPECT_EQ(request.GetResponseBody(), "end");
  // The URL keeps the scheme in the spelling the server sent.
  EXPECT_EQ(request.Url(), "HTTP://127.0.0.1:" + std::to_string(server_.Port()) + "/end");
}

// A Location value sent as raw bytes ending in 0x81..0xFE used to take the
// CR LF and the next header line with it.
TEST_F(HttpRequestTest, LocationEndsWithItsLineWhateverItsLastByte) {
  const std::string locations[] = {
      "/\xE5\xBC\xA0",     // 张 in UTF-8: its last byte A0 looks like a GBK lead byte
      "/a\x81",            // a lone lead byte
      "/\xD5\xC5/x.html",  // 张 in GBK
  };
  std::string location;  // the one the server sends; set before each request
  std::mutex mutex;
  test::RawHttpServer server([&](const std::string&) {
    std::lock_guard lock(mutex);
    return test::RawReply{test::RawResponse(
        "302 Found", "Location: " + location + "\r\nX-After: 1\r\nSet-Cookie: s=1\r\n", "")};
  });
  for (const std::string& sent : locations) {
    SCOPED_TRACE(sent);
    {
      std::lock_guard lock(mutex);
      location = sent;
    }
    HttpRequest request;
    // With redirects off the 302 remains the response, so its Location can be read.
    request.SetFollowRedirects(0);
    request.Open(server.Url("/start"));
    request.Send();
    ASSERT_EQ(request.GetStatus(), 302);
    EXPECT_EQ(request.GetRedirectLocation(), sent);
    EXPECT_EQ(request.GetRedirectLocation(1),
              "http://127.0.0.1:" + std::to_string(server.Port()) + sent);
    // The cookie stands two lines behind the Location, so finding it shows that the lines after
    // that value were still split correctly.
    EXPECT_EQ(request.GetResponseCookies(), "s=1");
  }
}

TEST_F(HttpRequestTest, SystemModeSharesCookiesBetweenObjects) {
  // This store outlives the request objects, so it is emptied before use and again afterwards to
  // keep cookies from reaching other tests.
  ClearSystemCookies();
  {
    HttpRequest first;
    first.SetCookieMode(2);
    // /chain/3 is at the limit and answers at once, setting c3 without a redirect.
    first.Open(server_.Url("/chain/3"));
    first.SetCookie("own=1");
    first.Send();
  }
  HttpRequest second;
  second.SetCookieMode(2);
  second.Open(server_.Url("/echo"));
  second.Send();
  // The first object is gone by now, so both its own cookie and the one from the server's answer
  // must come from the shared store.
  EXPECT_EQ(Last().at("Cookie"), "own=1; c3=3");
  EXPECT_EQ(second.JarCookies(), "");  // the jar is mode Jar's alone
  EXPECT_EQ(second.MergeCookies("x=1"), 0);
  ClearSystemCookies();

  // A raw value ending in a byte a GBK search pairs with ";" keeps the pair
  // behind it.
  HttpRequest third;
  third.SetCookieMode(2);
  third.Open(server_.Url("/echo"));
  third.SetCookie("raw=\xE5\xBC\xA0; after=2");
  third.Send();
  EXPECT_EQ(GetSystemCookies(server_.Url("/echo")), "raw=\xE5\xBC\xA0; after=2");
  ClearSystemCookies();
}

TEST_F(HttpRequestTest, BodyReaders) {
  HttpRequest request;
  request.Open(server_.Url("/utf8"));
  request.Send();
  // 中文 页, then an invalid byte, read as GBK.
  std::string gbk = request.GetResponseTextUtf8();
  EXPECT_TRUE(gbk.starts_with("\xD6\xD0\xCE\xC4 \xD2\xB3")) << gbk;
  // The invalid byte must not cut the text short; what takes its place is left open here.
  EXPECT_TRUE(gbk.ends_with("!"));

  request.Open(server_.Url("/zero"));
  request.Send();
  // The raw body keeps all 12 bytes, while both text readers stop at the NUL.
  EXPECT_EQ(request.GetResponseBody().size(), 12u);
  EXPECT_EQ(request.GetResponseBodyText(), "before");
  EXPECT_EQ(request.GetResponseTextUtf8(), "before");

  // Readers on an object that has sent nothing give 0 and an empty text.
  HttpRequest fresh;
  EXPECT_EQ(fresh.GetStatus(), 0);
  EXPECT_EQ(fresh.GetResponseTextUtf8(), "");
}

TEST_F(HttpRequestTest, FailuresLeaveAnEmptyResponse) {
  test::RawHttpServer stalling([](const std::string&) {
    test::RawReply reply{test::RawResponse("200 OK", "Set-Cookie: a=1\r\n", "x")};
    // The stall of 20 seconds, the timeouts of 1 second and the bound of 10 seconds below are far
    // enough apart that passing in time means a timeout ended the wait.
    reply.stallMs = 20000;
    return reply;
  });
  HttpRequest request;
  request.SetCookieMode(1);
  request.SetTimeouts(1000, 1000, 1000, 1000);
  request.Open(stalling.Url());
  auto start = std::chrono::steady_clock::now();
  request.Send();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(request.GetStatus(), 0);
  EXPECT_EQ(request.GetResponseBody(), "");
  EXPECT_EQ(request.GetAllResponseHeaders(), "");
  // The reply carries a Set-Cookie, yet an exchange that failed must leave nothing in the jar.
  EXPECT_EQ(request.JarCookies(), "");
  EXPECT_FALSE(request.LastError().empty());

  // A URL without a host must end as a failed request too, with status 0.
  request.Open("GET", "http://");
  request.Send();
  EXPECT_EQ(request.GetStatus(), 0);
}

TEST_F(HttpRequestTest, RecreateKeepsUrlAndResetsTheRest) {
  HttpRequest request;
  // The value of a new object, read first so that its return after Recreate shows the change on
  // the next line was undone.
  EXPECT_EQ(std::get<int32_t>(request.Option(HttpComponent::kOptionIgnoreCertErrors)), 0x3300);
  request.SetIgnoreCertificateErrors(0);
  request.SetCookieMode(1);
  request.MergeCookies("a=1");
  request.Open(server_.Url("/echo"));
  request.Recreate();
  EXPECT_EQ(request.GetCookieMode(), CookieMode::None);
  EXPECT_EQ(std::get<int32_t>(request.Option(HttpComponent::kOptionIgnoreCertErrors)), 0x3300);
  EXPECT_EQ(request.Url(), server_.Url("/echo"));
  // Jar mode is switched on again so that the empty answer speaks for the jar's content: a=1 is
  // gone.
  request.SetCookieMode(1);
  EXPECT_EQ(request.JarCookies(), "");
  request.SetCookieMode(7);  // out of range counts as None
  EXPECT_EQ(request.GetCookieMode(), CookieMode::None);
}

TEST_F(HttpRequestTest, AsynchronousExchange) {
  HttpRequest request;
  request.SetCookieMode(1);  // no cookie intake or redirects while asynchronous
  request.Open("GET", server_.Url("/chain/1"), 1);
  request.Send();
  // The status may be read only after this wait; 1 means that the response arrived within the 30
  // seconds.
  EXPECT_EQ(request.WaitForResponse(30), 1);
  // /chain/1 answers with a redirect and the cookie c1, and both are left alone: the 302 stays and
  // the jar is empty.
  EXPECT_EQ(request.GetStatus(), 302);
  EXPECT_EQ(request.JarCookies(), "");
}

TEST_F(HttpRequestTest, UrlWithoutSchemeGetsHttp) {
  HttpRequest request;
  request.Open("127.0.0.1:" + std::to_string(server_.Port()) + "/echo");
  // The scheme is already there after Open, before anything is sent.
  EXPECT_EQ(request.Url(), server_.Url("/echo"));
  request.Send();
  EXPECT_EQ(request.GetStatus(), 200);
}

}  // namespace
}  // namespace tarvik
