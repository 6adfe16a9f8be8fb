// The rule check against the demo site: what each marker and pattern of the
// settings matches, reported step by step, with nothing saved.
#include "crawler/rules/rule_check.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "crawl_fixture.h"
#include "crawler/rules/page_excerpt.h"
#include "crawler/rules/rule_check_render.h"
#include "crawler/stages/gallery_stage.h"
#include "crawler/stages/pattern_search.h"
#include "demo/demo_catalog.h"
#include "platform/language/catalogue.h"
#include "support/language_scope.h"

namespace tarvik {
namespace {

// Runs the rule check on the demo site and compares its steps with the site's own catalogue. A
// test starts the site, alters the window's controls and then calls Check; the steps come back in
// the order they were taken, so the tests pick them by position. Reports and site text are GBK
// while the literals here are UTF-8, so text that may hold Chinese is converted before it is
// compared. The last two tests need no site and feed the excerpt cutter and the HTML renderer by
// hand.
std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

// The first field with the label wins. A missing label gives a text such as "<no folder>", so a
// failed comparison names what was absent.
std::string Field(const RuleCheckItem& item, std::string_view label) {
  for (const RuleCheckField& field : item) {
    if (field.label == label) return field.value;
  }
  return "<no " + std::string(label) + ">";
}

// Spans are half-open byte offsets into the step's excerpt, not into the whole page it was cut
// from.
std::vector<std::string> HighlightedTexts(const RuleCheckStep& step) {
  std::vector<std::string> texts;
  for (const ByteSpan& span : step.highlights) {
    texts.push_back(step.excerpt.substr(span.begin, span.end - span.begin));
  }
  return texts;
}

class RuleCheckTest : public CrawlFixture {
 protected:
  // The report is checked as it is written, in English.
  test::LanguageScope english_{Language::kEnglish};

  // The settings are read from the window at each call, so a control changed after Check has no
  // effect on the result already returned.
  RuleCheckResult Check() { return RunRuleCheck(CrawlSettings(window_, runDir_.string())); }

  // The galleries of list page 1 of category |category|, in list order.
  std::vector<DemoGallery> FirstListPage(int category) const {
    std::vector<DemoGallery> galleries;
    for (const DemoGallery& gallery : site_->Galleries()) {
      // Categories count from 0, as in Categories(), but list pages count from 1.
      if (gallery.category == category && gallery.listPage == 1) galleries.push_back(gallery);
    }
    return galleries;
  }
};

TEST_F(RuleCheckTest, DefaultSettingsFindEveryStepOnTheDemoSite) {
  StartSite(SiteOf(3, 3, 4, 5, 9));
  RuleCheckResult result = Check();
  // This stops the test with the whole report as its message when a step fails, before the fixed
  // indexes below are used.
  ASSERT_TRUE(result.AllFound()) << GbkToUtf8(RuleCheckText(result));
  ASSERT_EQ(result.steps.size(), 5u);
  const RuleCheckStep& menu = result.steps[0];
  // Only the two markers are highlighted, not the menu between them.
  EXPECT_EQ(HighlightedTexts(menu), (std::vector<std::string>{Gbk("首页"), "</div>"}));

  const RuleCheckStep& categories = result.steps[1];
  ASSERT_EQ(categories.items.size(), site_->Categories().size());
  for (size_t i = 0; i < categories.items.size(); ++i) {
    const DemoCategory& category = site_->Categories()[i];
    EXPECT_EQ(Field(categories.items[i], "link"), category.url);
    EXPECT_EQ(Field(categories.items[i], "name"), category.name);
    EXPECT_EQ(Field(categories.items[i], "folder"), category.name);
  }
  ASSERT_EQ(categories.highlights.size(), 3u);
  EXPECT_EQ(HighlightedTexts(categories)[0], "<li><a href='http://www.example.com/xinggan/'>" +
                                                 site_->Categories()[0].name + "</a></li>");

  const RuleCheckStep& count = result.steps[2];
  // The check follows just the first hit of a step: the first category here, and further down the
  // first gallery of the list, listed[0], for the pictures step.
  EXPECT_EQ(count.pageUrl, site_->Categories()[0].url);
  ASSERT_EQ(count.items.size(), 1u);
  EXPECT_EQ(Field(count.items[0], "last-page link"), "list_1_3.html");
  EXPECT_EQ(Field(count.items[0], "list pages"), "3");

  const RuleCheckStep& galleries = result.steps[3];
  std::vector<DemoGallery> listed = FirstListPage(0);
  ASSERT_EQ(galleries.items.size(), listed.size());
  ASSERT_EQ(galleries.highlights.size(), listed.size());
  for (size_t j = 0; j < listed.size(); ++j) {
    EXPECT_EQ(Field(galleries.items[j], "link"), listed[j].url);
    EXPECT_EQ(Field(galleries.items[j], "title"), listed[j].title);
    EXPECT_EQ(Field(galleries.items[j], "folder"),
              ShownPath(CategoryFolderForSlug("xinggan") + "\\" + SafeFolderName(listed[j].title)));
    EXPECT_NE(HighlightedTexts(galleries)[j].find(listed[j].url), std::string::npos);
  }

  const RuleCheckStep& pictures = result.steps[4];
  EXPECT_EQ(pictures.pageUrl, listed[0].url);
  // One item stands for the whole gallery: its picture count and the address of picture 1,
  // whatever the count is.
  ASSERT_EQ(pictures.items.size(), 1u);
  EXPECT_EQ(Field(pictures.items[0], "pictures"), std::to_string(listed[0].pictureCount));
  EXPECT_EQ(Field(pictures.items[0], "first picture"),
            DemoCatalog::PictureUrl(listed[0].number, 1));
  EXPECT_EQ(HighlightedTexts(pictures),
            std::vector<std::string>{Gbk("共" + std::to_string(listed[0].pictureCount) + "页")});

  // A check saves nothing: no picture folder, not a single picture asked for.
  EXPECT_TRUE(FilesBelowRun().empty());
  EXPECT_FALSE(fs::exists(PictureRoot()));
  EXPECT_EQ(site_->RequestKinds().pictures, 0);

  std::string text = GbkToUtf8(RuleCheckText(result));
  EXPECT_NE(text.find("[found] Category regex on http://www.example.com/\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("    1. link: http://www.example.com/xinggan/ | name: 性感美女 | folder: "
                      "性感美女\n"),
            std::string::npos)
      << text;
  // The verdict has to be the last line of the text, after all the steps.
  EXPECT_TRUE(text.ends_with("\nevery step found something\n")) << text;
  std::string html = GbkToUtf8(RuleCheckHtml(result));
  // The page's own tags must show as text inside the highlight, so their brackets and quotes are
  // expected in escaped form and only the b element is real markup.
  EXPECT_NE(html.find("<b style=\"background:#ffe08a\">&lt;li&gt;&lt;a "
                      "href=&#39;http://www.example.com/xinggan/&#39;&gt;性感美女&lt;/a&gt;&lt;/"
                      "li&gt;</b>"),
            std::string::npos)
      << html;
}

TEST_F(RuleCheckTest, AHomePageWithoutTheFrontMarkerSaysSo) {
  DemoOptions options;
  options.brokenMenuMarker = true;
  StartSite(options);
  RuleCheckResult result = Check();
  EXPECT_FALSE(result.AllFound());
  // Without the menu there is nothing to look for categories in, so the first step is also the
  // last.
  ASSERT_EQ(result.steps.size(), 1u);
  const RuleCheckStep& menu = result.steps[0];
  EXPECT_FALSE(menu.found);
  EXPECT_EQ(menu.message, "Menu from not found in the home page");
  EXPECT_TRUE(menu.highlights.empty());
  EXPECT_EQ(menu.excerpt.rfind("<!DOCTYPE html>", 0), 0u) << "the page's beginning is shown";
  // The three lines must follow each other directly, which also shows that the text form leaves
  // out the page excerpt that the step carries.
  EXPECT_NE(GbkToUtf8(RuleCheckText(result))
                .find("[NOT FOUND] Menu from / Menu to on http://www.example.com/\n"
                      "    Menu from not found in the home page\n"
                      "some steps found nothing\n"),
            std::string::npos);
}

TEST_F(RuleCheckTest, AGalleryPatternThatMatchesNothingEndsTheCheckThere) {
  StartSite(SiteOf(2, 2, 3, 2, 4));
  // A valid expression with two groups that fits none of the site's links: it passes the settings
  // check and fails only when it meets the list page.
  window_.SetText(kEditGalleryRegex, "<a class=\"album\" href=\"(.*?)\">(.*?)</a>");
  RuleCheckResult result = Check();
  EXPECT_FALSE(result.AllFound());
  ASSERT_EQ(result.steps.size(), 4u);
  EXPECT_TRUE(result.steps[2].found);
  const RuleCheckStep& galleries = result.steps[3];
  EXPECT_FALSE(galleries.found);
  EXPECT_TRUE(galleries.items.empty());
  EXPECT_EQ(galleries.message, "Gallery regex matched nothing in the list page");
  // With no gallery link to follow, the pictures step is neither listed nor tried on the site.
  EXPECT_EQ(site_->RequestKinds().gallery, 0);
}

// With category mode off the crawl reads the site address as its one
// category; a category of one list page has no pager, which the crawl takes
// as one page and the check reports as the markers not found.
TEST_F(RuleCheckTest, CategoryModeOffStartsAtTheSiteAddress) {
  StartSite(SiteOf(2, 1, 3, 2, 4));
  window_.SetTicked(kCheckCategoryMode, false);
  window_.SetText(kEditSiteUrl, site_->Categories()[1].url);
  RuleCheckResult result = Check();
  EXPECT_FALSE(result.categoryMode);
  // The menu and category steps drop out in this mode, so the page count is step 0, the galleries
  // step 1 and the pictures step 2.
  ASSERT_EQ(result.steps.size(), 3u) << GbkToUtf8(RuleCheckText(result));
  const RuleCheckStep& count = result.steps[0];
  // Unlike a missing menu or gallery match, a missing pager does not end the check: the step
  // counts as not found, yet gives one list page and the next steps run.
  EXPECT_FALSE(count.found);
  EXPECT_EQ(Field(count.items.at(0), "list pages"), "1");
  EXPECT_EQ(count.message, ("Last page from not found in the first list page; the crawl reads "
                            "this page as the category's only list page"));
  const DemoGallery first = FirstListPage(1).front();
  EXPECT_EQ(Field(result.steps[1].items.at(0), "folder"),
            ShownPath(CategoryFolderForSlug("qingchun") + "\\" + SafeFolderName(first.title)));
  EXPECT_TRUE(result.steps[2].found);
  EXPECT_EQ(result.steps[2].pageUrl, first.url);
}

TEST_F(RuleCheckTest, SettingsThatCannotWorkReadNoPage) {
  StartSite(SiteOf(1, 1, 1, 1, 1));
  // The bracket and the group are both left open, so the expression cannot compile and the problem
  // is known before any request is made.
  window_.SetText(kEditCategoryRegex, "([");
  RuleCheckResult result = Check();
  EXPECT_FALSE(result.AllFound());
  EXPECT_TRUE(result.steps.empty());
  ASSERT_EQ(result.settingProblems.size(), 1u);
  EXPECT_EQ(result.settingProblems[0].subject, Tr(kCategoryRegexCaption));
  EXPECT_EQ(site_->TotalRequests(), 0);
  EXPECT_FALSE(fs::exists(PictureRoot()));
}

TEST(PageExcerptTest, PiecesAroundTheSpansKeepWholeCharactersAndTheirPlace) {
  // "一" is two bytes in GBK: a cut one byte into it would split it.
  const std::string page = "0123" + Gbk("一") + "AB" + std::string(40, '.') + "CD" + Gbk("一");
  struct Case {
    const char* name;
    std::vector<ByteSpan> spans;
    size_t context;
    size_t maxBytes;
    std::string text;
    std::vector<std::string> highlighted;
  };
  // Byte offsets in the page: 0123 at 0 to 3, the first two-byte character at 4 and 5, A at 6, B
  // at 7, dots from 8 to 47, C at 48, D at 49, the last character at 50 and 51. In the first case
  // a context of 1 would start at byte 5, inside a character, so the piece starts at 4. In the
  // capped case 4 bytes, a 5-byte separator and 3 bytes make 12, which drops D from the second
  // highlight; the closing dots come on top.
  const Case cases[] = {
      {"near spans share a piece",
       {{6, 7}, {7, 8}},
       1,
       100,
       "...\n" + Gbk("一") + "AB.\n...",
       {"A", "B"}},
      {"far spans get a piece each",
       {{6, 8}, {48, 50}},
       1,
       100,
       "...\n" + Gbk("一") + "AB.\n...\n.CD" + Gbk("一"),
       {"AB", "CD"}},
      {"the cap cuts the last piece",
       {{0, 2}, {48, 50}},
       2,
       12,
       "0123\n...\n..C\n...",
       {"01", "C"}},
      {"no span: the page's beginning", {}, 2, 100, "0123\n...", {}},
  };
  for (const Case& c : cases) {
    PageExcerpt excerpt = CutExcerpt(page, c.spans, c.context, c.maxBytes);
    EXPECT_EQ(excerpt.text, c.text) << c.name;
    std::vector<std::string> highlighted;
    // Highlights are moved to their place in the excerpt: in the far case CD lies at 48 to 50 in
    // the page but at 15 to 17 in the text, after the leading dots, the first piece, the separator
    // and one dot.
    for (const ByteSpan& span : excerpt.highlights) {
      highlighted.push_back(excerpt.text.substr(span.begin, span.end - span.begin));
    }
    EXPECT_EQ(highlighted, c.highlighted) << c.name;
  }
  // A line that ends close by is shown whole; else the tags around.
  EXPECT_EQ(CutExcerpt("head\nxx<b>yy\ntail", {{7, 10}}, 1, 100).text, "...\nxx<b>yy\n...");
  const std::string markup = "<!DOCTYPE html><p>bbbbXbbbb</p><p>cccc</p>";
  const size_t x = markup.find('X');
  // X is at byte 22, so a context of 4 alone would give bbbbXbbbb; the piece grows outwards to
  // take in the tag on each side.
  EXPECT_EQ(CutExcerpt(markup, {{x, x + 1}}, 4, 100).text, "...\n<p>bbbbXbbbb</p>\n...");
}

// Page text cannot put markup into the report: a lone lead byte before "<"
// used to carry the "<" past the escaping as its second half.
TEST(RuleCheckRenderTest, PageTextIsEscapedCharacterByCharacter) {
  RuleCheckResult result;
  RuleCheckStep step;
  step.caption = "c";
  step.excerpt = "\x81<img src=x onerror=alert(1)>\xD2\xB3&";
  // The span covers the lone byte and the "<" after it, so the escaping is tested inside a
  // highlight as well as in plain text.
  step.highlights = {{0, 2}};
  result.steps.push_back(step);
  std::string html = RuleCheckHtml(result);
  EXPECT_EQ(html.find("<img"), std::string::npos) << html;
  // 0x3C, the "<", cannot be the second byte of a GBK character, so 0x81 stands alone and is shown
  // as "?", and the "<" is escaped by itself.
  EXPECT_NE(html.find("?&lt;"), std::string::npos) << html;
  // A whole two-byte character passes through unchanged, and the "&" behind it is still escaped.
  EXPECT_NE(html.find("\xD2\xB3&amp;"), std::string::npos) << html;
}

}  // namespace
}  // namespace tarvik
