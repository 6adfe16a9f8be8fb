/*
 * Turns the texts of the network boxes into one checked CrawlNetwork and puts it to use.
 * ReadNetworkSettings fills a local copy, collects a problem for each box it refuses, and hands
 * the copy over only when there is none, so the user sees all the problems at once. ApplyNetwork
 * then sets the proxy, certificate checking and timeouts on a request component, while CookieFor
 * builds the cookie text separately for each address.
 */
#include "crawler/politeness/network_settings.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/http/default_headers.h"
#include "platform/language/catalogue.h"
#include "text/text.h"

namespace tarvik {
namespace {

// The boxes' captions (UTF-8), said in the window's language.
constexpr char kProxyCaption[] = "代理服务器";
constexpr char kUserAgentCaption[] = "浏览器标识";
constexpr char kCookieCaption[] = "附加Cookie";
constexpr char kCookieFileCaption[] = "Cookie文件";
constexpr char kRateCaption[] = "每秒请求数";
constexpr char kPauseCaption[] = "请求间隔毫秒";
constexpr char kMaxBackOffCaption[] = "最长等待秒";
constexpr char kAttemptsCaption[] = "尝试次数";

// The bytes are read as unsigned: where char is signed, GBK bytes from 0x80 up would be negative,
// fall below 0x20 and be refused. A tab counts as a control byte, a space does not.
bool HasControlByte(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// "scheme://[user:password@]host[:port][/]" with a scheme libcurl's proxies speak.
bool IsProxyUrl(std::string_view proxy) {
  std::string lower = ToLowerAscii(proxy);
  size_t rest = 0;
  for (std::string_view scheme : {"http://", "https://", "socks5://", "socks5h://"}) {
    // At most one scheme can match, as none is the beginning of another. rest becomes the offset
    // just past it, and 0 means that none matched.
    if (lower.starts_with(scheme)) rest = scheme.size();
  }
  if (rest == 0 || HasControlByte(proxy) || proxy.find(' ') != std::string_view::npos) return false;
  std::string_view authority = proxy.substr(rest);
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  // The last '@' ends the login, so a password may hold one itself: "u:p@ss@host:8080" leaves
  // "host:8080".
  size_t at = authority.rfind('@');
  std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (hostPort.empty() || hostPort.find('/') != std::string_view::npos) return false;
  size_t colon = hostPort.rfind(':');
  bool bracketed = hostPort.front() == '[';
  // Colons inside the brackets of an IPv6 address start no port. In "[::1]" the last colon stands
  // before the ']', so there is no port; in "[::1]:1080" it stands after it, and 1080 is checked.
  if (colon != std::string_view::npos && (!bracketed || colon > hostPort.find(']'))) {
    std::string_view port = hostPort.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    // Five digits at most cannot overflow atoi; the range check then refuses values such as 0 and
    // 70000.
    int number = std::atoi(std::string(port).c_str());
    if (number < 1 || number > 65535) return false;
    hostPort = hostPort.substr(0, colon);
  }
  return !hostPort.empty();
}

// |text| as a whole number from |least| to |most|; an empty text gives
// |whenEmpty| (nothing: an empty text is refused too). Nothing for anything else.
std::optional<int32_t> WholeNumber(const std::string& text, int32_t least, int32_t most,
                                   std::optional<int32_t> whenEmpty) {
  if (text.empty()) return whenEmpty;
  // Nine digits always fit an int32_t. Only digits pass, so a sign, a decimal point or an inner
  // space is refused.
  if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int32_t value = ToInt(text);
  if (value < least || value > most) return std::nullopt;
  return value;
}

}  // namespace

std::vector<ReportEntry> ReadNetworkSettings(const CrawlSettings& settings, CrawlNetwork* network) {
  std::vector<ReportEntry> problems;
  CrawlNetwork read;
  read.proxy = TrimText(settings.Proxy());
  if (!read.proxy.empty() && !IsProxyUrl(read.proxy)) {
    problems.push_back({ReportKind::kSetting, Tr(kProxyCaption),
                        TrArgs("not a proxy address (http://, https://, socks5:// or "
                               "socks5h://, then [user:password@]host[:port]): %1",
                               {read.proxy})});
  }
  read.userAgent = TrimText(settings.UserAgent());
  if (HasControlByte(read.userAgent)) {
    problems.push_back({ReportKind::kSetting, Tr(kUserAgentCaption),
                        Tr("the user agent holds a line break or another control character")});
  }
  read.cookie = TrimText(settings.ExtraCookie());
  if (HasControlByte(read.cookie)) {
    problems.push_back({ReportKind::kSetting, Tr(kCookieCaption),
                        Tr("the cookie text holds a line break or another control character")});
  }
  if (std::string path = TrimText(settings.CookiesFilePath()); !path.empty()) {
    // Shared ownership lets copies of the CrawlNetwork use one loaded file. The pointer stays null
    // when no path is given, which CookieFor tests for.
    auto file = std::make_shared<CookiesFile>();
    std::string why;
    if (file->Load(path, &why)) {
      read.cookiesFile = std::move(file);
    } else {
      problems.push_back({ReportKind::kSetting, Tr(kCookieFileCaption), why});
    }
  }
  std::string rate = TrimText(settings.RequestsPerSecondText());
  char* end = nullptr;
  double perSecond = rate.empty() ? 0 : std::strtod(rate.c_str(), &end);
  // strtod alone is too generous: it also takes "inf", "nan", "1e3" and hexadecimal, which the
  // digits-and-point test refuses. The test on end catches what that lets through: "1.2.3" stops
  // at the second point, and a lone "." converts nothing.
  bool rateOk = rate.empty() || (end != nullptr && *end == '\0' && std::isfinite(perSecond) &&
                                 perSecond >= 0 && perSecond <= kMaxRequestsPerSecond &&
                                 rate.find_first_not_of("0123456789.") == std::string::npos);
  if (!rateOk) {
    problems.push_back(
        {ReportKind::kSetting, Tr(kRateCaption),
         TrArgs("expected requests per second per host, from 0 (no limit) to 1000: %1", {rate})});
  }
  read.requestsPerSecond = rateOk ? perSecond : 0;
  std::string attempts = TrimText(settings.AttemptsText());
  // An empty box is a problem here, unlike the two below, where it means a pause of 0 ms and a
  // longest wait of 120 seconds.
  std::optional<int32_t> attemptCount = WholeNumber(attempts, 1, kMaxAttempts, std::nullopt);
  if (!attemptCount) {
    problems.push_back(
        {ReportKind::kSetting, Tr(kAttemptsCaption),
         TrArgs("expected a whole number of attempts from 1 to 10: %1", {attempts})});
  }
  read.attempts = attemptCount.value_or(3);
  std::string pause = TrimText(settings.PauseText());
  std::optional<int32_t> pauseMs = WholeNumber(pause, 0, kMaxPauseMs, 0);
  if (!pauseMs) {
    problems.push_back(
        {ReportKind::kSetting, Tr(kPauseCaption),
         TrArgs("expected a pause in whole milliseconds from 0 to 600000: %1", {pause})});
  }
  read.pauseMs = pauseMs.value_or(0);
  std::string maxWait = TrimText(settings.MaxBackOffText());
  std::optional<int32_t> maxWaitSeconds = WholeNumber(maxWait, 1, kMaxBackOffSeconds, 120);
  if (!maxWaitSeconds) {
    problems.push_back(
        {ReportKind::kSetting, Tr(kMaxBackOffCaption),
         TrArgs("expected the longest wait in whole seconds from 1 to 3600: %1", {maxWait})});
  }
  read.maxBackOffSeconds = maxWaitSeconds.value_or(120);
  read.verifyTls = settings.VerifyTls();
  // All or nothing: after any problem *network keeps its old value, so the fallbacks filled in
  // above for refused numbers never reach the caller.
  if (problems.empty()) *network = read;
  return problems;
}

void ApplyNetwork(HttpComponent& component, const CrawlNetwork& network) {
  // An empty box does not mean a direct connection: the proxy then comes from the environment.
  if (network.proxy.empty()) {
    component.SetProxy(HttpComponent::kProxyEnvironment);
  } else {
    component.SetProxy(HttpComponent::kProxyNamed, network.proxy);
  }
  component.Option(HttpComponent::kOptionIgnoreCertErrors,
                   int32_t{network.verifyTls ? 0 : kIgnoreAllCertificateErrors});
  component.SetTimeouts(kResolveTimeoutMs, kConnectTimeoutMs, kStallTimeoutMs, kStallTimeoutMs);
}

std::string CookieFor(const CrawlNetwork& network, std::string_view url) {
  std::string cookie;
  if (network.cookiesFile) {
    // Cookie files give expiry times in seconds since 1970, so this needs the system clock; a
    // steady clock counts from an arbitrary start.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    cookie = network.cookiesFile->HeaderFor(url, now);
  }
  if (!network.cookie.empty()) {
    // The separator goes in only when both sources gave something: "a=1" from the file and "b=2"
    // from the box make "a=1; b=2". Names are not compared, so one present in both is sent twice.
    if (!cookie.empty()) cookie += "; ";
    cookie += network.cookie;
  }
  return cookie;
}

}  // namespace tarvik
