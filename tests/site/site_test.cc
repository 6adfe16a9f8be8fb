// The site's address and page shapes: what the crawl reads from a URL or a
// page without the user's patterns.
#include <gtest/gtest.h>

#include "site/link_resolver.h"
#include "site/site_address.h"
#include "site/site_markup.h"

namespace tarvik {
namespace {

TEST(SiteTest, LinksResolveAgainstTheirPage) {
  struct Case {
    const char* page;
    const char* link;
    const char* expected;
  };
  const Case cases[] = {
      {"http://www.example.com/xinggan/", "http://www.example.com/a.html",
       "http://www.example.com/a.html"},
      {"http://www.example.com/xinggan/", "HTTP://Other.com/x/", "HTTP://Other.com/x/"},
      {"http://www.example.com/xinggan/", "/qingchun/", "http://www.example.com/qingchun/"},
      {"http://www.example.com/xinggan/list_1_2.html", "1234.html",
       "http://www.example.com/xinggan/1234.html"},
      {"http://www.example.com/xinggan/list_1_2.html", "../qipao/9.html",
       "http://www.example.com/qipao/9.html"},
      {"http://www.example.com", "a/./b/../c.html", "http://www.example.com/a/c.html"},
      {"https://www.example.com/x/", "//img.example.com/p.jpg", "https://img.example.com/p.jpg"},
      {"http://www.example.com/x/?page=2", "  7.html ", "http://www.example.com/x/7.html"},
      {"http://www.example.com/x/", "/../../etc/passwd", "http://www.example.com/etc/passwd"},
      // Links holding control bytes are skipped, as are empty ones.
      {"http://www.example.com/x/", "1.html\r\nX-Evil: 1", ""},
      {"http://www.example.com/x/", "a\tb.html", ""},
      {"http://www.example.com/x/", "   ", ""},
      // Only http(s) URLs come out; other schemes used to be kept as they were.
      {"http://www.example.com/x/", "HtTpS://h/p.jpg", "HtTpS://h/p.jpg"},
      {"http://www.example.com/x/", "t://x", ""},
      {"http://www.example.com/x/", "javascript://x", ""},
      {"http://www.example.com/x/", "file:///etc/passwd", ""},
      {"http://www.example.com/x/", "ftp://x/y.jpg", ""},
      {"http://www.example.com/x/", "javascript:alert(1)", ""},
      {"http://www.example.com/x/", "MAILTO:a@example.com", ""},
      {"http://www.example.com/x/", "data:image/png;base64,AAAA", ""},
      {"http://www.example.com/x/", "http:7.html", ""},
      {"http://www.example.com/x/", "a/b:c.html", "http://www.example.com/x/a/b:c.html"},
      {"http://www.example.com/x/", "//h:8080/p", "http://h:8080/p"},
      {"ftp://www.example.com/x/", "7.html", ""},
      {"t://www.example.com/x/", "//evil/p", ""},
      // A page address with control bytes would carry them into the result.
      {"http://www.example.com/list\t/", "a.html", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveLink(c.page, c.link), c.expected) << c.link;
}

TEST(SiteTest, ListPagePlansFollowTheLastPageLink) {
  struct Case {
    const char* countText;
    const char* prefix;
    int32_t total;
  };
  const Case cases[] = {
      {"6_189", "6", 189}, {"12", "", 12},
      {"6_", "", 0},       {"_7", "", 7},
      {"abc", "", 0},      {"6_189_3", "6", 189},
      {"-5", "", 0},       {"1_999999999", "1", kMaxListPages},
  };
  for (const Case& c : cases) {
    ListPagePlan plan = PlanListPages(c.countText);
    EXPECT_EQ(plan.prefix, c.prefix) << c.countText;
    EXPECT_EQ(plan.total, c.total) << c.countText;
  }
}

TEST(SiteTest, ImageUrlsTakeTheGalleryNumberFromThePageUrl) {
  const char* base = "http://img.example.com/pic/";
  EXPECT_EQ(ImageUrl(base, "http://www.example.com/xinggan/1234.html", 3),
            "http://img.example.com/pic/1234/3.jpg");
  // A base without its closing slash gets one.
  EXPECT_EQ(ImageUrl("http://img.example.com/pic", "http://www.example.com/a/7.html", 1),
            "http://img.example.com/pic/7/1.jpg");
  // Any host, any port: the number is the page's own name (it used to need
  // ".com/" in the address).
  EXPECT_EQ(ImageUrl(base, "http://127.0.0.1:8080/a/7.html?x=1#top", 2),
            "http://img.example.com/pic/7/2.jpg");
  EXPECT_EQ(GalleryNumber("http://www.example.com/"), "");
}

// List pages stay in the category's folder on the category's host, whatever
// the pager's prefix says.
TEST(SiteTest, ListPagesStayOnTheCategorysSite) {
  struct Case {
    const char* category;
    const char* prefix;
    int32_t page;
    const char* expected;
  };
  const Case cases[] = {
      {"http://www.example.com/xinggan/", "6", 3, "http://www.example.com/xinggan/list_6_3.html"},
      {"http://www.example.com/xinggan/", "6", 1, "http://www.example.com/xinggan/"},
      // A category address without its closing slash names the folder; one
      // naming a file is replaced by the list page.
      {"http://www.example.com/xinggan", "6", 2, "http://www.example.com/xinggan/list_6_2.html"},
      {"http://www.example.com", "6", 2, "http://www.example.com/list_6_2.html"},
      {"http://www.example.com/x/index.html", "a-b_c", 2,
       "http://www.example.com/x/list_a-b_c_2.html"},
      {"http://www.example.com/x/?sort=new", "1", 2, "http://www.example.com/x/list_1_2.html"},
      // A prefix taken from a hostile page cannot lead anywhere else.
      {"http://www.example.com/x/", "@evil.example/x", 2, ""},
      {"http://www.example.com/x/", "../../y", 2, ""},
      {"http://www.example.com/x/", "a?b", 2, ""},
      {"http://www.example.com/x/", "\xD2\xB3", 2, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListPageUrl(c.category, c.prefix, c.page), c.expected)
        << c.category << " " << c.prefix;
  }
}

TEST(SiteTest, CategoryFoldersComeFromTheSlugTableElseTheMenu) {
  const std::string xinggan = "\xD0\xD4\xB8\xD0\xC3\xC0\xC5\xAE";  // 性感美女
  EXPECT_EQ(CategoryFolderForSlug("xinggan"), xinggan);
  EXPECT_EQ(CategoryFolderForSlug("qipao"), "\xC6\xEC\xC5\xDB\xC3\xC0\xC5\xAE");  // 旗袍美女
  EXPECT_EQ(CategoryFolderForSlug("XingGan"), "");
  EXPECT_EQ(CategoryFolderForSlug(""), "");
  struct Case {
    const char* url;
    const char* menuName;
    std::string expected;
  };
  const Case cases[] = {
      {"http://www.example.com/xinggan/", "anything", xinggan},
      {"http://www.example.com/xinggan/list_6_2.html", "", xinggan},
      {"http://www.example.com/xinggan", "", xinggan},
      // Unknown slugs take the menu's name, made safe; without one the slug,
      // then the host: never the picture root itself.
      {"http://www.example.com/meinv/", "a/b", "a_b"},
      {"http://www.example.com/meinv/", "", "meinv"},
      {"http://www.example.com/", "", "www.example.com"},
      {"http://www.example.com/index.html", "", "www.example.com"},
  };
  for (const Case& c : cases) EXPECT_EQ(CategoryFolder(c.url, c.menuName), c.expected) << c.url;
}

TEST(SiteTest, SiteLabelsNameTheSettingsFile) {
  EXPECT_EQ(SiteLabel("http://www.example.com/"), "example");
  EXPECT_EQ(SiteLabel("http://localhost/"), "");
  // A label cannot steer the file out of the settings folder.
  EXPECT_EQ(SiteLabel("http://www./x/y./"), "_x_y");
}

TEST(SiteTest, HostKeysNameHostAndPort) {
  EXPECT_EQ(HostKey("http://Img.Example.COM/pic/1.jpg"), "img.example.com:80");
  EXPECT_EQ(HostKey("https://h:8443/"), "h:8443");
  EXPECT_EQ(HostKey(""), "");
}

}  // namespace
}  // namespace tarvik
