/*
 * Drives the HTTP component against small servers that answer with raw bytes, so that the request
 * on the wire and the parsed answer can both be compared exactly. A test gives RawHttpServer a
 * handler that turns the request text into a RawReply, then calls Open, sets headers or a sink,
 * calls Send and reads the outcome, status and body. One component can serve several requests:
 * Open starts the next one and drops the old sink, while cookies and the redirect option carry
 * over. Host routes live outside the components, so the test that adds them also clears them.
 */
#include "platform/http/http_component.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/http/host_routing.h"
#include "platform/sync/thread_end.h"
#include "support/raw_http_server.h"

namespace tarvik {
namespace {

using test::RawHttpServer;
using test::RawReply;
using test::RawResponse;

// Extra headers are passed as raw text, each with its own \r\n.
RawReply Ok(const std::string& body, const std::string& headers = "") {
  return {RawResponse("200 OK", headers, body)};
}

// Header block of a captured request, one line per entry, request line first.
std::vector<std::string> RequestLines(const std::string& request) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = request.find("\r\n", start);
    // The header block ends at an empty line, where the next \r\n stands right at the start
    // position. Text without such a line yields its complete lines only.
    if (end == std::string::npos || end == start) break;
    lines.push_back(request.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(HttpComponentTest, ReadsStatusHeadersAndBinaryBody) {
  // The length is given because the literal holds a NUL, where the one-argument constructor would
  // stop.
  std::string body("ab\0cd", 5);
  RawHttpServer server([&](const std::string&) {
    return RawReply{
        "HTTP/1.1 201 Created Here\r\nSet-Cookie: a=1; path=/\r\n"
        "Set-Cookie: b=2\r\nX-Bare: lf only\nContent-Length: 5\r\n\r\n" +
        body};
  });
  HttpComponent component;
  ASSERT_TRUE(component.Open("GET", server.Url("/x")));
  ASSERT_TRUE(component.Send());
  EXPECT_EQ(component.Status(), 201);
  EXPECT_EQ(component.StatusText(), "Created Here");
  EXPECT_EQ(component.ResponseBody(), body);
  EXPECT_EQ(component.GetResponseHeader("x-bare"), "lf only");
  // The block leaves out the status line, keeps both Set-Cookie lines in order and gives the lone
  // \n after X-Bare back as \r\n.
  EXPECT_EQ(component.GetAllResponseHeaders(),
            "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nX-Bare: lf only\r\n"
            "Content-Length: 5\r\n");
}

TEST(HttpComponentTest, SendsExactlyTheHeadersTheCallerSet) {
  RawHttpServer server([](const std::string&) { return Ok("ok"); });
  HttpComponent component;
  // The method is given in lower case and must go out as GET.
  ASSERT_TRUE(component.Open("get", server.Url("/p?q=1")));
  EXPECT_TRUE(component.SetRequestHeader("X-One", "1"));
  EXPECT_TRUE(component.SetRequestHeader("X-Two", "2"));
  // Names match without regard to case: the value changes, but the first spelling and its place in
  // the order stay, as the expected lines show.
  EXPECT_TRUE(component.SetRequestHeader("x-one", "replaced"));
  // No value at all takes the header out again.
  EXPECT_TRUE(component.SetRequestHeader("X-Two", std::nullopt));
  EXPECT_TRUE(component.SetRequestHeader("User-Agent", "agent"));
  EXPECT_TRUE(component.SetRequestHeader("Cookie", ""));  // empty: not sent
  // Refused, never turned into extra header lines.
  EXPECT_FALSE(component.SetRequestHeader("X-Evil", "a\r\nInjected: yes"));
  EXPECT_FALSE(component.SetRequestHeader("X-Evil", "a\nInjected: yes"));
  EXPECT_FALSE(component.SetRequestHeader("Bad Name", "v"));
  EXPECT_FALSE(component.SetRequestHeader("", "v"));
  EXPECT_FALSE(LastHttpError().empty());
  ASSERT_TRUE(component.Send());

  auto lines = RequestLines(server.Requests().at(0));
  // The whole list is compared, so a header that the HTTP library adds by itself, such as Accept,
  // would fail the test too.
  std::vector<std::string> expected = {"GET /p?q=1 HTTP/1.1",
                                       "Host: 127.0.0.1:" + std::to_string(server.Port()),
                                       "X-One: replaced", "User-Agent: agent"};
  EXPECT_EQ(lines, expected);
}

TEST(HttpComponentTest, PostBodyGoesOutUnchanged) {
  RawHttpServer server([](const std::string&) { return Ok("ok"); });
  HttpComponent component;
  ASSERT_TRUE(component.Open("POST", server.Url()));
  std::string body("x=\xC4\xE3\0z", 5);
  ASSERT_TRUE(component.Send(body));
  std::string request = server.Requests().at(0);
  EXPECT_TRUE(request.starts_with("POST / HTTP/1.1\r\n"));
  // The body must follow the blank line directly and be the last thing sent.
  EXPECT_TRUE(request.ends_with("\r\n\r\n" + body));
  // libcurl adds a form Content-Type to a POST by default and may add Expect for larger bodies;
  // neither may show up when the caller did not set it.
  EXPECT_EQ(request.find("Content-Type"), std::string::npos);
  EXPECT_EQ(request.find("Expect"), std::string::npos);
}

// A transfer that does not complete must never look like a short success.
TEST(HttpComponentTest, IncompleteTransfersFailWithEmptyResponse) {
  // The chunked case delivers its one chunk in full but lacks the zero-size chunk that ends a
  // body, so only the missing end mark tells that it is incomplete.
  struct Case {
    const char* name;
    RawReply reply;
  } cases[] = {
      {"body shorter than Content-Length",
       {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part", true}},
      {"chunked body cut off",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true}},
      {"closed before any response", {"", true}},
      {"closed inside the headers", {"HTTP/1.1 200 OK\r\nContent-Le", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpServer server([&](const std::string&) { return c.reply; });
    HttpComponent component;
    ASSERT_TRUE(component.Open("GET", server.Url()));
    EXPECT_FALSE(component.Send());
    // Three of the four replies did begin with a 200 status line. It is still reported as 0, so a
    // caller who looks at the status alone cannot take a cut transfer for a success.
    EXPECT_EQ(component.Status(), 0);
    EXPECT_EQ(component.ResponseBody(), "");
    EXPECT_EQ(component.GetAllResponseHeaders(), "");
    EXPECT_FALSE(LastHttpError().empty());
  }
}

TEST(HttpComponentTest, StallIsBoundedButSlowSteadyTransferIsNot) {
  RawHttpServer stalling([](const std::string&) {
    RawReply reply = Ok("late");
    reply.stallMs = 20000;
    return reply;
  });
  HttpComponent component;
  component.SetTimeouts(1000, 1000, 1000, 1000);
  ASSERT_TRUE(component.Open("GET", stalling.Url()));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(component.Send());
  // The bound lies well above the one-second timeouts, to allow for a slow machine, and well below
  // the 20-second stall, so it shows that the call did not sit the stall out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(component.Status(), 0);

  // 2.4 s in total, but never more than 300 ms without a byte.
  std::string body(4000, 'x');
  RawHttpServer trickling([&](const std::string&) {
    RawReply reply = Ok(body);
    // The 4000 body bytes take eight pieces at 300 ms each, far more than the 1000 ms given to
    // SetTimeouts, so a limit on the total time would fail here.
    reply.pieceBytes = 500;
    reply.pieceDelayMs = 300;
    return reply;
  });
  ASSERT_TRUE(component.Open("GET", trickling.Url()));
  EXPECT_TRUE(component.Send()) << LastHttpError();
  EXPECT_EQ(component.ResponseBody(), body);
}

// Every way a transfer can end badly comes back typed, within its limit.
TEST(HttpComponentTest, LimitsEndTransfersThatTrickleOrNeverEnd) {
  const std::string big(3 << 20, 'b');
  RawHttpServer server([&](const std::string& request) {
    RawReply reply = Ok(std::string(4000, 'x'));
    if (request.starts_with("GET /trickle ")) {
      reply.pieceBytes = 1;
      reply.pieceDelayMs = 100;
    } else if (request.starts_with("GET /big ")) {
      reply = Ok(big);
    } else if (request.starts_with("GET /chunked ")) {
      std::string chunks;
      // 48 chunks of 0x10000 bytes make 3 MiB, three times the limit set below. A chunked answer
      // does not announce its total size, so the limit has to be applied while the body comes in.
      for (int i = 0; i < 48; ++i) chunks += "10000\r\n" + std::string(0x10000, 'c') + "\r\n";
      reply =
          RawReply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n"};
    }
    return reply;
  });
  struct Case {
    const char* path;
    TransferLimits limits;
    TransferCode expected;
  };
  // At one byte per 100 ms the trickle brings about 10 bytes a second: under the low-speed limit
  // of 100, and far from done after 700 ms. The last case sends the chunked body without a body
  // limit of its own and must complete, which shows that the earlier kTooLarge came from the limit
  // and not from a malformed body.
  const Case cases[] = {
      {"/trickle", {.totalMs = 700}, TransferCode::kTimedOut},
      {"/trickle", {.lowSpeedBytesPerSecond = 100, .lowSpeedSeconds = 1}, TransferCode::kTimedOut},
      {"/big", {.maxBodyBytes = 1 << 20}, TransferCode::kTooLarge},
      {"/chunked", {.maxBodyBytes = 1 << 20}, TransferCode::kTooLarge},
      {"/chunked", {}, TransferCode::kCompleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpComponent component;
    component.SetLimits(c.limits);
    ASSERT_TRUE(component.Open("GET", server.Url(c.path)));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(component.Send(), c.expected == TransferCode::kCompleted) << LastHttpError();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(component.Outcome().code, c.expected) << component.Outcome().Describe();
    // Each failure must come with a detail text; a completed transfer may leave it empty.
    EXPECT_FALSE(component.Outcome().detail.empty() && c.expected != TransferCode::kCompleted);
  }

  // The scheme is refused in Open, and a Send made anyway must fail with the refusal still as the
  // outcome. Trying again cannot change the URL, so it is not worth a retry.
  HttpComponent refused;
  EXPECT_FALSE(refused.Open("GET", "ftp://example.com/x.jpg"));
  EXPECT_FALSE(refused.Send());
  EXPECT_EQ(refused.Outcome().code, TransferCode::kRefusedUrl);
  EXPECT_FALSE(refused.Outcome().WorthRetrying());

  HttpComponent unreachable;
  int closedPort = 0;
  {
    // The server lives only for this block. Its port was free to listen on a moment ago and has no
    // listener afterwards, so the connection fails.
    RawHttpServer gone([](const std::string&) { return Ok(""); });
    closedPort = gone.Port();
  }
  ASSERT_TRUE(unreachable.Open("GET", "http://127.0.0.1:" + std::to_string(closedPort) + "/"));
  EXPECT_FALSE(unreachable.Send());
  EXPECT_EQ(unreachable.Outcome().code, TransferCode::kTransportError);
  // The first letter is left out so that both "Connect" and "connect" match.
  EXPECT_NE(unreachable.Outcome().detail.find("onnect"), std::string::npos)
      << unreachable.Outcome().detail;
  EXPECT_TRUE(unreachable.Outcome().WorthRetrying());
}

// Stop must not wait for a silent server: the cancel flag ends the transfer
// within a poll of the transfer loop.
TEST(HttpComponentTest, CancelFlagEndsASilentTransferAtOnce) {
  RawHttpServer silent([](const std::string&) {
    RawReply reply = Ok("late");
    reply.stallMs = 20000;
    return reply;
  });
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  HttpComponent component;
  component.SetCancelFlag(cancel);
  ASSERT_TRUE(component.Open("GET", silent.Url()));
  std::chrono::steady_clock::time_point raised;
  std::thread stopper([&] {
    // The pause lets Send get under way first, so that the flag has to end a running transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    raised = std::chrono::steady_clock::now();
    cancel->store(true);
  });
  EXPECT_FALSE(component.Send());
  auto ended = std::chrono::steady_clock::now();
  // The end time is taken before the join so that the join does not count. The stopper thread
  // writes raised, so it may be read only after the join.
  stopper.join();
  EXPECT_LT(ended - raised, std::chrono::milliseconds(500));
  EXPECT_EQ(component.Outcome().code, TransferCode::kAborted);
  EXPECT_FALSE(component.Outcome().WorthRetrying());
}

// A body handed to a sink never sits in memory; a sink that cannot store it
// fails the transfer.
TEST(HttpComponentTest, BodySinkTakesTheBodyPieceByPiece) {
  const std::string body(1 << 20, 'p');
  RawHttpServer server([&](const std::string&) { return Ok(body); });
  HttpComponent component;
  std::string received;
  int pieces = 0;
  ASSERT_TRUE(component.Open("GET", server.Url()));
  // The sink refers to local variables, which must outlive Send. Returning true tells the
  // component that the piece was stored; false, as in the second request, ends the transfer with
  // kWriteFailed.
  component.SetBodySink([&](std::string_view bytes) {
    received.append(bytes);
    ++pieces;
    return true;
  });
  ASSERT_TRUE(component.Send()) << LastHttpError();
  EXPECT_EQ(received, body);
  // A megabyte handed over in a single call would mean that it had been gathered in memory first.
  EXPECT_GT(pieces, 1);
  EXPECT_TRUE(component.ResponseBody().empty());

  ASSERT_TRUE(component.Open("GET", server.Url()));
  component.SetBodySink([](std::string_view) { return false; });
  EXPECT_FALSE(component.Send());
  EXPECT_EQ(component.Outcome().code, TransferCode::kWriteFailed);

  // Open clears the sink: the next body is kept again.
  ASSERT_TRUE(component.Open("GET", server.Url()));
  ASSERT_TRUE(component.Send());
  EXPECT_EQ(component.ResponseBody(), body);
}

TEST(HttpComponentTest, RedirectsFollowedUnlessSwitchedOff) {
  RawHttpServer server([](const std::string& request) {
    if (request.starts_with("GET /from ")) {
      return RawReply{RawResponse("302 Found", "Location: /to\r\n", "")};
    }
    return Ok("arrived");
  });
  HttpComponent component;
  ASSERT_TRUE(component.Open("GET", server.Url("/from")));
  ASSERT_TRUE(component.Send());
  EXPECT_EQ(component.Status(), 200);
  EXPECT_EQ(component.ResponseBody(), "arrived");
  // The headers belong to the last answer, so the Location of the 302 must not show through.
  EXPECT_EQ(component.GetResponseHeader("Location"), "");

  // The option is set between two requests and holds for the one opened next, which then gets the
  // 302 itself.
  component.Option(HttpComponent::kOptionEnableRedirects, int32_t{0});
  ASSERT_TRUE(component.Open("GET", server.Url("/from")));
  ASSERT_TRUE(component.Send());
  EXPECT_EQ(component.Status(), 302);
  EXPECT_EQ(component.GetResponseHeader("Location"), "/to");
  EXPECT_EQ(std::get<int32_t>(component.Option(HttpComponent::kOptionEnableRedirects)), 0);
}

// A compressed answer is decoded whether or not it was asked for (nothing is
// asked for); what no second attempt can mend is an unusable answer, which
// the crawl does not try again.
TEST(HttpComponentTest, CompressedAnswersAreDecodedAndHopelessOnesUnusable) {
  // The bytes contain NULs, so their count is passed: 17 in the first piece and 8 in the second.
  const std::string hello(
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\xCB\x48\xCD\xC9\xC9\x07\x00"
      "\x86\xA6\x10\x36\x05\x00\x00\x00",
      25);
  RawHttpServer server([&](const std::string& request) {
    if (request.starts_with("GET /gzip ")) return Ok(hello, "Content-Encoding: gzip\r\n");
    if (request.starts_with("GET /broken ")) return Ok("not gzip", "Content-Encoding: gzip\r\n");
    if (request.starts_with("GET /huge-header ")) {
      return Ok("x", "X-Filler: " + std::string(size_t{1} << 20, 'a') + "\r\n");
    }
    // Other paths are sent to /loop, which leads to itself, so following redirects has to stop at
    // some limit.
    return RawReply{RawResponse("302 Found", "Location: /loop\r\n", "")};
  });
  HttpComponent component;
  ASSERT_TRUE(component.Open("GET", server.Url("/gzip")));
  ASSERT_TRUE(component.Send());
  EXPECT_EQ(component.ResponseBody(), "hello");
  for (const std::string& line : RequestLines(server.Requests().at(0))) {
    EXPECT_FALSE(line.starts_with("Accept-Encoding")) << line;
  }
  // The path /huge-header must stay last, because the check after the loop reads the detail of the
  // last transfer.
  for (const char* path : {"/broken", "/loop", "/huge-header"}) {
    ASSERT_TRUE(component.Open("GET", server.Url(path)));
    EXPECT_FALSE(component.Send());
    EXPECT_EQ(component.Outcome().code, TransferCode::kUnusable) << path;
    EXPECT_FALSE(component.Outcome().WorthRetrying()) << path;
  }
  // Said as it is, not as libcurl's "Out of memory".
  EXPECT_NE(component.Outcome().detail.find("response headers are larger"), std::string::npos)
      << component.Outcome().detail;
}

TEST(HttpComponentTest, AsynchronousSendAndAbort) {
  RawHttpServer server([](const std::string& request) {
    RawReply reply = Ok("async");
    if (request.starts_with("GET /slow ")) reply.stallMs = 20000;
    return reply;
  });
  HttpComponent component;
  ASSERT_TRUE(component.Open("GET", server.Url("/fast"), true));
  ASSERT_TRUE(component.Send());
  EXPECT_TRUE(component.WaitForResponse(-1));
  EXPECT_EQ(component.ResponseBody(), "async");

  ASSERT_TRUE(component.Open("GET", server.Url("/slow"), true));
  ASSERT_TRUE(component.Send());
  // A wait of zero only looks: the server is still stalled, so there is no answer and no status
  // yet.
  EXPECT_FALSE(component.WaitForResponse(0));
  EXPECT_EQ(component.Status(), 0);
  component.Abort();
  // The wait has no time limit of its own, so it is Abort that must end the transfer; without it
  // this line would sit through the 20-second stall.
  EXPECT_FALSE(component.WaitForResponse(-1));
  EXPECT_EQ(component.ResponseBody(), "");
}

TEST(HttpComponentTest, MalformedRequestsFailWithoutSending) {
  RawHttpServer server([](const std::string&) { return Ok("x"); });
  HttpComponent component;
  for (const char* url : {"", "ftp://127.0.0.1/", "http://", "http:///path",
                          "http://127.0.0.1/a\r\nX: y", "127.0.0.1/no-scheme"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(component.Open("GET", url));
    EXPECT_FALSE(component.Send());
    EXPECT_EQ(component.Status(), 0);
  }
  EXPECT_FALSE(component.Open("GE T", server.Url()));
  EXPECT_FALSE(component.Open("GET\r\n", server.Url()));
  // Send was called after each refused URL, yet nothing may have reached the server.
  EXPECT_TRUE(server.Requests().empty());
  // Nobody listening: a plain failure.
  HttpComponent refused;
  // Open judges only the form of the URL, so it succeeds here and the failed connection shows up
  // in Send.
  ASSERT_TRUE(refused.Open("GET", "http://127.0.0.1:1/"));
  EXPECT_FALSE(refused.Send());
}

// The component keeps the cookies a site set between its requests; a Cookie
// header of the caller's replaces them for that one request only.
TEST(HttpComponentTest, ACallersCookieHeaderCountsForOneRequestOnly) {
  RawHttpServer server([](const std::string& request) {
    if (request.starts_with("GET /set ")) {
      return RawReply{RawResponse("200 OK", "Set-Cookie: kept=1; Path=/\r\n", "")};
    }
    if (request.starts_with("GET /renew ")) {
      return RawReply{RawResponse("200 OK", "Set-Cookie: fresh=2; Path=/\r\n", "")};
    }
    return Ok("x");
  });
  HttpComponent component;
  // Sends one request and returns the Cookie value the server saw. Passing nullopt leaves the
  // header alone, so that only stored cookies go out.
  auto cookieSent = [&](const std::string& path, std::optional<std::string> own) {
    EXPECT_TRUE(component.Open("GET", server.Url(path)));
    if (own) component.SetRequestHeader("Cookie", *own);
    EXPECT_TRUE(component.Send());
    std::string request = server.Requests().back();
    size_t at = request.find("\r\nCookie: ");
    if (at == std::string::npos) return std::string("<none>");
    // The text searched for, from \r\n to the space after the colon, is 10 characters long.
    at += 10;
    return request.substr(at, request.find("\r\n", at) - at);
  };
  EXPECT_EQ(cookieSent("/set", std::nullopt), "<none>");
  EXPECT_EQ(cookieSent("/a", std::nullopt), "kept=1");
  // The caller's header hides kept=1 for this request, but the cookie in its answer is stored all
  // the same, so the next request carries both.
  EXPECT_EQ(cookieSent("/renew", "own=9"), "own=9");
  std::string both = cookieSent("/b", std::nullopt);  // in the engine's order
  EXPECT_TRUE(both == "kept=1; fresh=2" || both == "fresh=2; kept=1") << both;
}

// A site that writes GBK links expects its own escapes back: each byte goes
// out as itself, never re-encoded.
TEST(HttpComponentTest, GbkUrlGoesOutByteForByte) {
  RawHttpServer server([](const std::string&) { return Ok("x"); });
  HttpComponent component;
  // The bytes D6 D0 must go out as %D6%D0; the same character taken through UTF-8 would become
  // %E4%B8%AD. The space is escaped as %20, while the ? and = keep their meaning.
  ASSERT_TRUE(component.Open("GET", server.Url("/\xD6\xD0 a.html?q=\xB9\xFA")));  // 中, 国
  ASSERT_TRUE(component.Send());
  EXPECT_TRUE(server.Requests().at(0).starts_with("GET /%D6%D0%20a.html?q=%B9%FA HTTP/1.1\r\n"))
      << server.Requests().at(0);
}

// 307 and 308 repeat the request as it was; 301, 302 and 303 after a POST
// fetch the new place with a GET that carries neither the body nor its type.
TEST(HttpComponentTest, RedirectsKeepOrDropTheBodyAsTheirStatusSays) {
  for (const char* status : {"301 Moved Permanently", "302 Found", "303 See Other",
                             "307 Temporary Redirect", "308 Permanent Redirect"}) {
    SCOPED_TRACE(status);
    RawHttpServer server([status](const std::string& request) {
      if (request.find(" /from ") != std::string::npos) {
        return RawReply{RawResponse(status, "Location: /to\r\n", "")};
      }
      return Ok("arrived");
    });
    HttpComponent component;
    ASSERT_TRUE(component.Open("POST", server.Url("/from")));
    component.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    ASSERT_TRUE(component.Send(std::string_view("a=1&b=2")));
    EXPECT_EQ(component.ResponseBody(), "arrived");
    // The count must be exactly two, the original request and the one redirect, before the second
    // can be examined.
    ASSERT_EQ(server.Requests().size(), 2u);
    const std::string second = server.Requests()[1];
    bool keeps =
        std::string_view(status).starts_with("307") || std::string_view(status).starts_with("308");
    EXPECT_TRUE(second.starts_with(keeps ? "POST /to " : "GET /to ")) << second;
    // Presence is compared with keeps, so one line demands the type for 307 and 308 and forbids it
    // for the others, although the caller had set it on the request.
    EXPECT_EQ(second.find("Content-Type") != std::string::npos, keeps) << second;
    EXPECT_EQ(second.ends_with("a=1&b=2"), keeps) << second;
  }
}

TEST(HttpComponentTest, ResponseTextFollowsCharset) {
  // The first three rows reach the same character from two GBK bytes and from three UTF-8 bytes.
  // They also show that quotes around the charset are accepted and that a type without a charset
  // is read as UTF-8 here.
  struct Case {
    std::string contentType, body;
    std::u16string text;
  } cases[] = {
      {"text/html; charset=GBK", "\xD6\xD0", u"\u4E2D"},
      {"text/html; charset=\"utf-8\"", "\xE4\xB8\xAD", u"\u4E2D"},
      {"text/html", "\xE4\xB8\xAD", u"\u4E2D"},
      {"text/plain; charset=iso-8859-1", "\xE9", u"\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentType);
    RawHttpServer server(
        [&](const std::string&) { return Ok(c.body, "Content-Type: " + c.contentType + "\r\n"); });
    HttpComponent component;
    ASSERT_TRUE(component.Open("GET", server.Url()));
    ASSERT_TRUE(component.Send());
    EXPECT_EQ(component.ResponseText(), c.text);
  }
}

TEST(HttpComponentTest, HostRoutesRedirectConnectionsNotUrls) {
  RawHttpServer server([](const std::string&) { return Ok("routed"); });
  EXPECT_FALSE(AddHostRoute("www.example.com", "127.0.0.1:1"));
  EXPECT_FALSE(AddHostRoute("www.example.com:80", "127.0.0.1:x"));
  EXPECT_FALSE(AddHostRoute("evil\r\n:80", "127.0.0.1:1"));
  // The same source is added twice: the second target must replace the first, which leaves one
  // route, and the request below arrives only if it uses the newer port.
  ASSERT_TRUE(AddHostRoute("www.example.com:80", "127.0.0.1:1"));
  ASSERT_TRUE(AddHostRoute("www.example.com:80", "127.0.0.1:" + std::to_string(server.Port())));
  EXPECT_EQ(HostRoutes().size(), 1u);

  HttpComponent component;
  ASSERT_TRUE(component.Open("GET", "http://www.example.com/page"));
  ASSERT_TRUE(component.Send()) << LastHttpError();
  EXPECT_EQ(component.ResponseBody(), "routed");
  // The server still sees the name from the URL, without a port since 80 is the default for http.
  // The route changes only where the connection goes.
  EXPECT_NE(server.Requests().at(0).find("\r\nHost: www.example.com\r\n"), std::string::npos);
  ClearHostRoutes();
  EXPECT_TRUE(HostRoutes().empty());
}

TEST(HttpComponentTest, ComponentsReuseTheirThreadsConnections) {
  RawHttpServer server([](const std::string&) { return Ok(std::string(1000, 'z')); });
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // Eight threads with 25 requests each make 200 requests, and the atomic counter gathers the
  // failures of all threads.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        HttpComponent component;  // one per request, as callers make them
        if (!component.Open("GET", server.Url()) || !component.Send() ||
            component.ResponseBody().size() != 1000) {
          ++failures;
        }
      }
      RunThreadEndWork();  // its connections end with it, as on the program's threads
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // A component per request still reuses its thread's keep-alive connection:
  // one connection per thread, not one per request.
  EXPECT_LE(server.Connections(), 16);
}

TEST(HttpComponentTest, NamedProxyGetsAbsoluteUri) {
  RawHttpServer proxy([](const std::string&) { return Ok("via proxy"); });
  HttpComponent component;
  ASSERT_TRUE(
      component.SetProxy(HttpComponent::kProxyNamed, "127.0.0.1:" + std::to_string(proxy.Port())));
  // Names under .invalid are reserved and do not resolve, so the answer can come only through the
  // proxy.
  ASSERT_TRUE(component.Open("GET", "http://site.invalid/a"));
  ASSERT_TRUE(component.Send()) << LastHttpError();
  EXPECT_EQ(component.ResponseBody(), "via proxy");
  // A proxy learns the target from the request line, so the line carries the full URL and not just
  // the path.
  EXPECT_TRUE(proxy.Requests().at(0).starts_with("GET http://site.invalid/a HTTP/1.1\r\n"));
  // A named proxy needs a name, while a direct connection is accepted without one.
  EXPECT_FALSE(component.SetProxy(HttpComponent::kProxyNamed, ""));
  EXPECT_TRUE(component.SetProxy(HttpComponent::kProxyDirect));
}

}  // namespace
}  // namespace tarvik
