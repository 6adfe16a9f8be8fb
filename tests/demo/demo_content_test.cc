// The demo site's pages as fetched over HTTP: encodings, the category menu
// and the hostile titles the crawl tests rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "demo/demo_site.h"
#include "platform/encoding/encoding.h"
#include "support/demo_test_client.h"
#include "text/gbk_char.h"

namespace tarvik {
namespace {

using demo_test::Get;
using demo_test::PathOf;

// True when |needle| occurs in the GBK |text| at a character start.
bool ContainsGbk(std::string_view text, std::string_view needle) {
  for (size_t i = 0; i + needle.size() <= text.size(); i += GbkCharLength(text, i)) {
    if (text.substr(i, needle.size()) == needle) return true;
  }
  return false;
}

class DemoContentTest : public ::testing::Test {
 protected:
  void StartSite(DemoOptions options) {
    site_ = std::make_unique<DemoSite>(std::move(options));
    ASSERT_TRUE(site_->Start());
  }
  demo_test::Reply Page(const std::string& url) {
    return Get(site_->Port(), kDemoPageHost, PathOf(url));
  }
  std::unique_ptr<DemoSite> site_;
};

TEST_F(DemoContentTest, HomePageIsGbkAndItsMenuYieldsTheCategories) {
  StartSite({});
  demo_test::Reply home = Page(kDemoHomeUrl);
  ASSERT_EQ(home.status, 200);
  EXPECT_EQ(home.contentType, "text/html; charset=gbk");
  EXPECT_FALSE(IsValidUtf8(home.body));  // Chinese text in GBK is not UTF-8

  const char* expected[][2] = {{"http://www.example.com/xinggan/", "性感美女"},
                               {"http://www.example.com/qingchun/", "清纯美眉"},
                               {"http://www.example.com/mingxing/", "明星写真"}};
  ASSERT_EQ(site_->Categories().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(site_->Categories()[i].url, expected[i][0]);
    EXPECT_EQ(site_->Categories()[i].name, Utf8ToGbk(expected[i][1]));
    std::string item = "<li><a href='" + std::string(expected[i][0]) + "'>" +
                       Utf8ToGbk(expected[i][1]) + "</a></li>";
    EXPECT_TRUE(ContainsGbk(home.body, item)) << i;
  }
}

// The crawl tests run the real crawler over these pages; this keeps the
// hostile titles they rely on in the catalog and, byte for byte, in the
// list pages.
TEST_F(DemoContentTest, HostileTitlesReachTheCrawlerUnchanged) {
  DemoOptions options;
  options.hostileTitles = true;
  StartSite(options);
  const DemoCategory& category = site_->Categories()[0];
  std::string pages =
      Page(category.url).body + Page(category.url + "list_" + category.listPrefix + "_2.html").body;
  std::vector<std::string> titles;
  for (size_t i = 0; i < 12; ++i) {
    titles.push_back(site_->Galleries()[i].title);
    EXPECT_TRUE(ContainsGbk(pages, "/>" + titles.back() + "</a>")) << i;
  }

  auto has = [&](auto predicate) { return std::any_of(titles.begin(), titles.end(), predicate); };
  EXPECT_TRUE(has([](const std::string& t) { return t.find("../") != std::string::npos; }));
  EXPECT_TRUE(has([](const std::string& t) { return t == ".."; }));
  EXPECT_TRUE(has([](const std::string& t) { return t.find('\x01') != std::string::npos; }));
  // A single-byte backslash and, separately, a double-byte character whose
  // second byte is 0x5C.
  EXPECT_TRUE(has([](const std::string& t) { return ContainsGbk(t, "\\"); }));
  EXPECT_TRUE(has([](const std::string& t) { return ContainsGbk(t, "/"); }));
  EXPECT_TRUE(has([](const std::string& t) { return t.find("\x95\x5c") != std::string::npos; }));
  EXPECT_TRUE(has([](const std::string& t) { return GbkToUtf16(t).size() == 150; }));
}

}  // namespace
}  // namespace tarvik
