/*
 * Tries the crawl's rules once on live pages and records each as a step with its findings, a
 * remark and an excerpt. The pages form a chain: the home page yields the first category, that
 * category's list page the first gallery, and the gallery page its picture count. With category
 * mode off the chain starts at the list page. A page that cannot be read, or a pattern step
 * without a usable link, ends the check, and the steps recorded so far are the result.
 */
#include "crawler/rules/rule_check.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "crawler/rules/page_excerpt.h"
#include "crawler/rules/settings_check.h"
#include "crawler/stages/download_stage.h"
#include "crawler/stages/gallery_stage.h"
#include "crawler/stages/home_page_stage.h"
#include "crawler/stages/list_page_stage.h"
#include "crawler/stages/page_fetch.h"
#include "crawler/stages/pattern_search.h"
#include "http/http_request.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "regex/regex_object.h"
#include "site/site_address.h"
#include "site/site_markup.h"

namespace tarvik {
namespace {

// The captions of the settings page's boxes, as the messages name them.
std::string Caption(std::string_view utf8) { return Tr(utf8); }

// "首页分类前标识 not found in the home page", or the back marker's
// "... not found after <front> in ...".
std::string MissingMarker(std::string_view page, std::string_view front,
                          const std::string& frontCaption, const std::string& backCaption,
                          std::string_view where) {
  // Asked only after the search for both markers has failed, so if the front one is on the page,
  // it is the back one that is missing behind it.
  if (FindText(page, front) < 1) return TrArgs("%1 not found in %2", {frontCaption, Tr(where)});
  return TrArgs("%1 not found after %2 in %3", {backCaption, frontCaption, Tr(where)});
}

// |spans| are offsets into |page| and must be in order and not overlap, as CutExcerpt requires.
// With none, the excerpt is the start of the page, about 320 bytes.
void AddExcerpt(RuleCheckStep& step, std::string_view page, const std::vector<ByteSpan>& spans) {
  PageExcerpt excerpt = CutExcerpt(page, spans);
  step.excerpt = std::move(excerpt.text);
  step.highlights = std::move(excerpt.highlights);
}

void AddItem(RuleCheckStep& step, RuleCheckItem item) {
  // Counted before the cap is tested, so itemCount is the full number even when |items| holds only
  // the first kMaxRuleCheckItems.
  ++step.itemCount;
  if (static_cast<int32_t>(step.items.size()) < kMaxRuleCheckItems) {
    step.items.push_back(std::move(item));
  }
}

// The whole matches of |regex| (at most as many as are shown), placed in the
// page by |offset|, the searched text's start.
std::vector<ByteSpan> MatchSpans(const RegexObject& regex, size_t offset) {
  std::vector<ByteSpan> spans;
  // Matches are numbered from 1. With an |offset| of 500, a match at 10 to 30 of the searched text
  // becomes 510 to 530 of the page.
  int32_t shown = std::min(regex.MatchCount(), kMaxRuleCheckItems);
  for (int32_t i = 1; i <= shown; ++i) {
    if (std::optional<ByteSpan> span = regex.MatchSpan(i)) {
      spans.push_back({span->begin + offset, span->end + offset});
    }
  }
  return spans;
}

// What a pattern step says when it found nothing the crawl can use, or when
// its search was cut short.
std::string PatternRemark(const RegexObject& regex, const std::string& caption,
                          std::string_view where, bool usable) {
  // Stays empty when the step found something usable and the search ran to its end. A search that
  // was cut short is reported even then, after any other remark.
  std::string remark;
  if (regex.MatchCount() == 0) {
    remark = TrArgs("%1 matched nothing in %2", {caption, Tr(where)});
  } else if (!usable) {
    remark = TrArgs("%1 matched %2 times, but no match holds a usable http:// or https:// link",
                    {caption, ToDecimal(regex.MatchCount())});
  }
  if (regex.LastSearchCutShort()) {
    if (!remark.empty()) remark += "; ";
    remark += Tr("the search ran into the regex engine's limits (matches before that are kept)");
  }
  return remark;
}

// Holds what one check shares between its steps: the network settings, one request and one regex
// object. Each pattern run replaces the matches of the one before, so a step must take its items,
// remark and spans from regex_ before the next pattern runs.
class RuleChecker {
 public:
  RuleChecker(const CrawlSettings& settings, std::shared_ptr<const std::atomic<bool>> cancel,
              RuleCheckResult& result)
      : settings_(settings), cancel_(std::move(cancel)), result_(result) {}

  void Run() {
    result_.siteUrl = settings_.SiteUrl();
    result_.categoryMode = settings_.CategoryMode();
    result_.settingProblems = CheckSiteSettings(settings_);
    // No page is requested while a site setting is known to be wrong; the result then holds the
    // problems and no steps.
    if (!result_.settingProblems.empty()) return;
    ReadNetworkSettings(settings_, &network_);
    // With category mode off the crawl reads the site address as its one
    // category.
    MenuCategory category;
    category.url = result_.siteUrl;
    category.folder = CategoryFolder(result_.siteUrl, "");
    if (result_.categoryMode) {
      std::optional<MenuCategory> first = CheckHomePage();
      // The failing step is already in the result, so there is nothing to add here.
      if (!first) return;
      category = std::move(*first);
    }
    std::optional<std::string> gallery = CheckListPage(category.url, category.folder);
    if (gallery) CheckGallery(*gallery);
  }

 private:
  // Reads |url| for |step|; a page that cannot be read ends the step (and
  // the check) with the reason.
  std::optional<std::string> Read(RuleCheckStep& step, const std::string& url,
                                  std::string_view what) {
    // On failure |step| is moved into the result, so a caller that gets nothing back must return
    // without touching or adding it again.
    step.pageUrl = url;
    PageResult page = FetchPageOnce(request_, url, network_, CrawlLimits().page, cancel_);
    if (page.ok) return std::move(page.text);
    step.message =
        TrArgs("%1 could not be read: %2", {Tr(what), FailureReason(page.outcome, page.attempts)});
    result_.steps.push_back(std::move(step));
    return std::nullopt;
  }

  // The menu markers and the category pattern; the first category.
  std::optional<MenuCategory> CheckHomePage() {
    const std::string front = Caption("首页分类前标识");
    const std::string back = Caption("首页分类后标识");
    RuleCheckStep menuStep;
    menuStep.caption = front + " / " + back;
    std::optional<std::string> home = Read(menuStep, result_.siteUrl, "the home page");
    if (!home) return std::nullopt;
    std::optional<ByteSpan> menu = FindMenu(settings_, *home);
    // Without a menu there is no text to run the category pattern on, so the check ends here with
    // the start of the page as its excerpt.
    if (!menu) {
      menuStep.message =
          MissingMarker(*home, settings_.CategoryFrontMarker(), front, back, "the home page");
      AddExcerpt(menuStep, *home, {});
      result_.steps.push_back(std::move(menuStep));
      return std::nullopt;
    }
    menuStep.found = true;
    // A view into |home|, which must stay unchanged for as long as |area| is used, down to the
    // last excerpt.
    std::string_view area = std::string_view(*home).substr(menu->begin, menu->end - menu->begin);
    AddItem(menuStep, {{Tr("menu"), std::string(area)}});
    // The span covers the text between the markers, so each marker is found again from its length.
    // For a menu at 100 to 400 and markers of 5 and 6 bytes, the highlights are 95 to 100 and 400
    // to 406.
    size_t frontSize = settings_.CategoryFrontMarker().size();
    size_t backSize = settings_.CategoryBackMarker().size();
    AddExcerpt(menuStep, *home,
               {{menu->begin - frontSize, menu->begin}, {menu->end, menu->end + backSize}});
    result_.steps.push_back(std::move(menuStep));

    RuleCheckStep step;
    step.caption = Tr(kCategoryRegexCaption);
    step.pageUrl = result_.siteUrl;
    RunPattern(regex_, settings_.CategoryRegex(), area, cancel_.get());
    std::vector<MenuCategory> categories = MenuCategories(regex_, result_.siteUrl);
    std::optional<MenuCategory> first;
    // Copied before the loop below moves the URLs and names out of |categories|; taken afterwards
    // it could be an empty category.
    if (!categories.empty()) first = categories.front();
    for (MenuCategory& category : categories) {
      AddItem(step, {{Tr("link"), std::move(category.url)},
                     {Tr("name"), std::move(category.name)},
                     {Tr("folder"), ShownPath(category.folder)}});
    }
    // Matches alone are not enough: a pattern that matches but gives no usable category leaves the
    // step not found, and the remark says so.
    step.found = first.has_value();
    step.message = PatternRemark(regex_, step.caption, "the menu", step.found);
    // Matched nothing: the menu itself shows what the pattern was run over.
    if (regex_.MatchCount() > 0) {
      // The pattern ran over the menu alone, so its spans are shifted by the menu's start to fit
      // the whole page.
      AddExcerpt(step, *home, MatchSpans(regex_, menu->begin));
    } else {
      AddExcerpt(step, area, {});
    }
    result_.steps.push_back(std::move(step));
    return first;
  }

  // The page count of the category and the gallery pattern on its first
  // list page; the first gallery's URL.
  std::optional<std::string> CheckListPage(const std::string& categoryUrl,
                                           const std::string& categoryFolder) {
    const std::string front = Caption("取总页数前标识");
    const std::string back = Caption("后标识");
    RuleCheckStep countStep;
    countStep.caption = front + " / " + back;
    std::optional<std::string> page = Read(countStep, categoryUrl, "the first list page");
    if (!page) return std::nullopt;
    std::string frontMarker = settings_.PageCountFrontMarker();
    std::string backMarker = settings_.PageCountBackMarker();
    ListPageCount count = ReadListPageCount(*page, frontMarker, backMarker);
    // Not finding a count does not end the check, since the crawl goes on with this page alone.
    // The gallery pattern below is still tried, but AllFound will be false.
    countStep.found = count.fromPager;
    // Three outcomes follow: a link with a count in it, a link without one, and no link because a
    // marker is missing. The last two differ in their message and in whether the markers can be
    // highlighted.
    if (count.link) {
      ByteSpan link = *count.link;
      AddItem(countStep, {{Tr("last-page link"), page->substr(link.begin, link.end - link.begin)},
                          {Tr("count"), count.countText},
                          {Tr("list pages"), ToDecimal(count.plan.total)}});
      // Highlights the two markers rather than the link between them, placed from their lengths as
      // for the menu.
      AddExcerpt(countStep, *page,
                 {{link.begin - frontMarker.size(), link.begin},
                  {link.end, link.end + backMarker.size()}});
      if (!count.fromPager) {
        countStep.message = TrArgs(
            "the text between %1 and %2 holds no page count; the crawl reads this page as the "
            "category's only list page",
            {front, back});
      }
    } else {
      AddItem(countStep, {{Tr("list pages"), ToDecimal(count.plan.total)}});
      countStep.message = MissingMarker(*page, frontMarker, front, back, "the first list page") +
                          Tr("; the crawl reads this page as the category's only list page");
      AddExcerpt(countStep, *page, {});
    }
    result_.steps.push_back(std::move(countStep));

    // The first list page is the category's page itself, read once.
    RuleCheckStep step;
    step.caption = Tr(kGalleryRegexCaption);
    step.pageUrl = categoryUrl;
    RunPattern(regex_, settings_.GalleryRegex(), *page, cancel_.get());
    std::optional<std::string> first;
    for (int32_t j = 1; j <= regex_.MatchCount(); ++j) {
      ListedGallery entry = ListedGalleryAt(regex_, j, categoryUrl);
      // Matches without a usable link are neither listed nor counted: 12 matches with 2 such give
      // an itemCount of 10. The excerpt still highlights them, as MatchSpans goes by matches.
      if (entry.url.empty()) continue;
      // Copied here because the item below moves the URL away.
      if (!first) first = entry.url;
      std::string folder = categoryFolder + "\\" + entry.safeTitle;
      AddItem(step, {{Tr("link"), std::move(entry.url)},
                     {Tr("title"), std::move(entry.title)},
                     {Tr("folder"), ShownPath(folder)}});
    }
    step.found = first.has_value();
    step.message = PatternRemark(regex_, step.caption, "the list page", step.found);
    // The pattern ran over the whole page, so its spans need no shift.
    AddExcerpt(step, *page, MatchSpans(regex_, 0));
    result_.steps.push_back(std::move(step));
    return first;
  }

  // The picture count of the first gallery and its first picture's URL.
  void CheckGallery(const std::string& galleryUrl) {
    RuleCheckStep step;
    step.caption = Caption("共N页 / 图片服务器地址");
    std::optional<std::string> page = Read(step, galleryUrl, "the first gallery's page");
    if (!page) return;
    PictureCount count = ReadPictureCount(*page);
    // The announcement may be there and still say 0 pictures. That is listed and highlighted like
    // any other, but the step is not found and gets its own message.
    step.found = count.pictures > 0;
    if (count.announcement) {
      AddItem(step, {{Tr("pictures"), ToDecimal(count.pictures)},
                     {Tr("first picture"), ImageUrl(settings_.ImageServer(), galleryUrl, 1)}});
      AddExcerpt(step, *page, {*count.announcement});
      if (!step.found) step.message = Tr("the gallery page announces no picture");
    } else {
      step.message =
          Tr("共N页 not found in the gallery page; the crawl fetches no picture of this gallery");
      AddExcerpt(step, *page, {});
    }
    result_.steps.push_back(std::move(step));
  }

  const CrawlSettings& settings_;
  std::shared_ptr<const std::atomic<bool>> cancel_;
  RuleCheckResult& result_;
  CrawlNetwork network_;
  HttpRequest request_;
  RegexObject regex_;
};

}  // namespace

bool RuleCheckResult::AllFound() const {
  // No steps means nothing was tried, which must not pass as success. A check that ended early
  // fails as well, because the step it stopped at is not marked found.
  if (!settingProblems.empty() || steps.empty()) return false;
  for (const RuleCheckStep& step : steps) {
    if (!step.found) return false;
  }
  return true;
}

RuleCheckResult RunRuleCheck(const CrawlSettings& settings,
                             std::shared_ptr<const std::atomic<bool>> cancel) {
  RuleCheckResult result;
  // The checker keeps references to |settings| and |result|, and lives only for this statement, so
  // both outlast it. The call returns when the last step is done.
  RuleChecker(settings, std::move(cancel), result).Run();
  return result;
}

}  // namespace tarvik
