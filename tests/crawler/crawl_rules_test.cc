// The crawler's pure rules: links, list-page plans, image URLs, job records.
#include <gtest/gtest.h>

#include "crawler/download_stage.h"
#include "crawler/gallery_stage.h"
#include "crawler/gallery_table.h"
#include "crawler/image_job.h"
#include "crawler/link_resolver.h"
#include "crawler/list_page_stage.h"

namespace tarvik {
namespace {

TEST(CrawlRulesTest, LinksResolveAgainstTheirPage) {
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

TEST(CrawlRulesTest, ListPagePlansFollowTheLastPageLink) {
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

TEST(CrawlRulesTest, ImageUrlsTakeTheGalleryNumberFromThePageUrl) {
  const char* base = "http://img.example.com/pic/";
  EXPECT_EQ(ImageUrl(base, "http://www.example.com/xinggan/1234.html", 3),
            "http://img.example.com/pic/1234/3.jpg");
  // A base without its closing slash gets one.
  EXPECT_EQ(ImageUrl("http://img.example.com/pic", "http://www.example.com/a/7.html", 1),
            "http://img.example.com/pic/7/1.jpg");
  // Without ".com/" there is no gallery number.
  EXPECT_EQ(ImageUrl(base, "http://www.example.org/a/7.html", 2),
            "http://img.example.com/pic//2.jpg");
}

TEST(CrawlRulesTest, ImageJobsTravelAsOneRecord) {
  ImageJob job{12, 17, 4};
  auto back = DecodeImageJob(EncodeImageJob(job));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->gallery, 12);
  EXPECT_EQ(back->row, 17);
  EXPECT_EQ(back->number, 4);
  for (const char* bad : {"", "12", "12 17", "12 17 0", "-1 17 4", "12 17 4 extra"}) {
    EXPECT_FALSE(DecodeImageJob(bad)) << bad;
  }
}

// Pictures name their gallery by index; the table gives back exactly what
// was stored and nothing for an index it never gave out. Each address is met
// once per crawl.
TEST(CrawlRulesTest, GalleryTableHandsOutStableIndexes) {
  GalleryTable table;
  EXPECT_EQ(table.Add({"http://www.example.com/x/1.html", "root\\a", 1, 5}), 0);
  EXPECT_EQ(table.Add({"http://www.example.com/x/2.html", "root\\b", 2, 5}), 1);
  EXPECT_EQ(table.AddOnDisk(1), 1);
  EXPECT_EQ(table.AddOnDisk(1), 2);
  EXPECT_EQ(table.AddOnDisk(7), 0);
  EXPECT_EQ(table.Get(1)->onDisk, 2);
  EXPECT_TRUE(table.FirstSighting("http://www.example.com/x/1.html"));
  EXPECT_FALSE(table.FirstSighting("http://www.example.com/x/1.html"));
  ASSERT_TRUE(table.Get(1));
  EXPECT_EQ(table.Get(1)->url, "http://www.example.com/x/2.html");
  EXPECT_EQ(table.Get(0)->folder, "root\\a");
  EXPECT_FALSE(table.Get(2));
  EXPECT_FALSE(table.Get(-1));
  table.Clear();
  EXPECT_FALSE(table.Get(0));
  EXPECT_TRUE(table.FirstSighting("http://www.example.com/x/1.html"));
}

// List-page jobs carry any bytes: a prefix or page text holding the record's
// own separators, NUL bytes, GBK; broken records decode to nothing.
TEST(CrawlRulesTest, ListPageJobsSurviveTheQueue) {
  const std::vector<ListPageJob> jobs = {
      {"http://www.example.com/xinggan/", "6", 3, 189, false, ""},
      {"http://h/a b\n/", "x\ny 1", 1, 1, true, std::string("<p>\0\n\xD2\xB3</p>", 12)},
  };
  for (const ListPageJob& job : jobs) {
    std::optional<ListPageJob> back = DecodeListPageJob(EncodeListPageJob(job));
    ASSERT_TRUE(back) << job.categoryUrl;
    EXPECT_EQ(back->categoryUrl, job.categoryUrl);
    EXPECT_EQ(back->prefix, job.prefix);
    EXPECT_EQ(back->pageText, job.pageText);
    EXPECT_EQ(back->page, job.page);
    EXPECT_EQ(back->total, job.total);
    EXPECT_EQ(back->walk, job.walk);
  }
  EXPECT_EQ(ListPageUrl(jobs[0]), "http://www.example.com/xinggan/list_6_3.html");
  EXPECT_EQ(ListPageUrl(jobs[1]), jobs[1].categoryUrl);
  for (const char* bad : {"", "1 1 0 0 0", "1 1 0 0 9\nshort", "2 1 0 0 0\nhttp://h/",
                          "1 1 0 0 0\n", "1 1 0 -1 0\nhttp://h/"}) {
    EXPECT_FALSE(DecodeListPageJob(bad)) << bad;
  }
}

TEST(CrawlRulesTest, CategorySlugsMapExactly) {
  EXPECT_EQ(CategoryFolderForSlug("xinggan"), "\xD0\xD4\xB8\xD0\xC3\xC0\xC5\xAE");  // 性感美女
  EXPECT_EQ(CategoryFolderForSlug("qipao"), "\xC6\xEC\xC5\xDB\xC3\xC0\xC5\xAE");    // 旗袍美女
  EXPECT_EQ(CategoryFolderForSlug("XingGan"), "");
  EXPECT_EQ(CategoryFolderForSlug(""), "");
}

}  // namespace
}  // namespace tarvik
