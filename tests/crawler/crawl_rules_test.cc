// The crawler's pure rules: its job records and gallery table.
#include <gtest/gtest.h>

#include "crawler/stages/download_stage.h"
#include "crawler/stages/gallery_stage.h"
#include "crawler/stages/list_page_stage.h"
#include "crawler/state/gallery_table.h"
#include "crawler/state/image_job.h"

namespace tarvik {
namespace {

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
      {"http://www.example.com/xinggan/", "\xD0\xD4", "6", 3, 189, false, ""},
      {"http://h/a b\n/", "a 1\n2", "x\ny 1", 1, 1, true, std::string("<p>\0\n\xD2\xB3</p>", 12)},
  };
  for (const ListPageJob& job : jobs) {
    std::optional<ListPageJob> back = DecodeListPageJob(EncodeListPageJob(job));
    ASSERT_TRUE(back) << job.categoryUrl;
    EXPECT_EQ(back->categoryUrl, job.categoryUrl);
    EXPECT_EQ(back->categoryFolder, job.categoryFolder);
    EXPECT_EQ(back->prefix, job.prefix);
    EXPECT_EQ(back->pageText, job.pageText);
    EXPECT_EQ(back->page, job.page);
    EXPECT_EQ(back->total, job.total);
    EXPECT_EQ(back->walk, job.walk);
  }
  for (const char* bad :
       {"", "1 1 0 9 0 0 0", "1 1 0 9 0 0 0\nshort", "2 1 0 9 0 0 0\nhttp://h/", "1 1 0 0 0 0 0\n",
        "1 1 0 9 -1 0 0\nhttp://h/", "1 1 0 9 0 0 0\nhttp://h/extra"}) {
    EXPECT_FALSE(DecodeListPageJob(bad)) << bad;
  }
  std::optional<CategoryJob> category =
      DecodeCategoryJob(EncodeCategoryJob({"http://h/x/", "\xD0\xD4 a\n"}));
  ASSERT_TRUE(category);
  EXPECT_EQ(category->url, "http://h/x/");
  EXPECT_EQ(category->folder, "\xD0\xD4 a\n");
  EXPECT_FALSE(DecodeCategoryJob("http://h/x/"));
}

}  // namespace
}  // namespace tarvik
