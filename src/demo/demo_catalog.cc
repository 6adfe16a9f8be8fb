/*
 * Builds the whole demo site in memory at construction: categories first, then numbered galleries,
 * then the body of every page, keyed by path. Each step reads what the one before it stored, so
 * their order is fixed. Names and titles are stored in GBK, while pages are put together in UTF-8
 * and encoded last, which is why stored text is converted back on its way into a page. Afterwards
 * the lookups only read, and hand out pointers into the catalog that live as long as it does.
 */
#include "demo/demo_catalog.h"

#include <algorithm>
#include <cstdint>

#include "demo/demo_pages.h"
#include "platform/encoding/encoding.h"

namespace tarvik {
namespace {

struct SlugName {
  const char* slug;
  const char* name;  // UTF-8
};

// The crawler files galleries under these names by slug, so the menu uses
// them verbatim.
constexpr SlugName kSlugTable[] = {
    {"xinggan", "性感美女"}, {"qingchun", "清纯美眉"}, {"mingxing", "明星写真"},
    {"qipao", "旗袍美女"},   {"chemo", "性感车模"},    {"xiaohua", "美女校花"},
};
// Must not exceed the rows of kSlugTable, which the constructor indexes up to this count.
constexpr int kMaxCategories = 6;
constexpr int kFirstGalleryNumber = 1001;
// With changedMarkup: how a list page's gallery links begin, and how the
// first category writes them instead.
constexpr char kGalleryLink[] = "<a target=\"_blank\" href=";
constexpr char kChangedGalleryLink[] = "<a class=\"cover\" target=\"_blank\" href=";
// With hugeCounts: gallery entries added to the last category's first page.
constexpr int kHugeListEntries = 1500;

constexpr const char* kThemes[] = {
    "山间晨雾", "海边日落", "城市夜景", "花园小径", "雪后森林", "秋日田野",
    "古镇石桥", "星空草原", "湖畔清晨", "竹林深处", "沙漠驼铃", "春日樱花",
};

// Titles meant to break a naive folder name, one per gallery from the first.
// Each but ".." carries the gallery number so that no two clean up to the
// same name.
std::string HostileTitleUtf8(size_t which, int number) {
  std::string n = std::to_string(number);
  switch (which) {
    case 0:
      return "../../越界" + n;
    case 1:
      return "斜杠/标题" + n;
    case 2:
      return "反斜杠\\标题" + n;
    case 3:
      return "..";
    case 4:
      return "控制\x01\x07\x1b字符" + n;
    // 昞 is 0x95 0x5C in GBK: its second byte is a backslash.
    case 5:
      return "尾字节昞昞" + n;
    case 6: {
      // Filler plus digits make 150 characters: for gallery 1007, 146 of the filler and 4 digits,
      // which is 296 bytes in GBK.
      std::string title;
      for (size_t i = n.size(); i < 150; ++i) title += "长";
      return title + n;
    }
    default:
      return {};
  }
}
// Must match the cases of HostileTitleUtf8; a serial beyond them would get an empty title.
constexpr size_t kHostileTitleCount = 7;

// Titles that share one folder name once made safe, or outright.
constexpr const char* kSharedTitles[] = {
    "同名图集", "同名图集", "同名图集", "dot.", "dot", "dot ", "a/b", "a:b", "a_b", "..", ".", " ",
};

// Hashes the gallery number, so a gallery keeps its count from run to run while the bounds stay
// the same. The product wraps in 32 bits by design. For 1001 with bounds 8 and 20, the shifted
// hash is 10939093, which leaves 9 modulo 13, so the gallery gets 17 pictures. The caller ensures
// max >= min, so the span is at least 1.
int PictureCountFor(int number, int minPictures, int maxPictures) {
  uint32_t hash = static_cast<uint32_t>(number) * 2654435761u;
  int span = maxPictures - minPictures + 1;
  return minPictures + static_cast<int>((hash >> 8) % static_cast<uint32_t>(span));
}

std::string Encode(const std::string& utf8Html, bool utf8) {
  return utf8 ? utf8Html : Utf8ToGbk(utf8Html);
}

}  // namespace

DemoCatalog::DemoCatalog(const DemoOptions& options) {
  int count = std::clamp(options.categories, 1, kMaxCategories);
  int listPages = std::max(1, options.listPagesPerCategory);
  for (int i = 0; i < count; ++i) {
    DemoCategory category;
    category.index = i;
    category.slug = kSlugTable[i].slug;
    if (options.newSlugs) category.slug += "-2024";
    category.name = Utf8ToGbk(kSlugTable[i].name);
    category.url = std::string(kDemoHomeUrl) + category.slug + "/";
    category.listPrefix = std::to_string(i + 1);
    category.listPages = listPages;
    // The default of -1 equals no index, so every category is then GBK.
    category.utf8 = (i == options.utf8Category);
    categories_.push_back(std::move(category));
  }
  AddGalleries(options);
  AddPages(options);
}

// Numbers run on across pages and categories without a gap. With 3 categories of 3 pages and 6
// galleries each, the old galleries are 1001 to 1054 and the first new one is 1055.
void DemoCatalog::AddGalleries(const DemoOptions& options) {
  int perPage = std::max(0, options.galleriesPerListPage);
  int minPictures = std::max(0, options.minPictures);
  int maxPictures = std::max(minPictures, options.maxPictures);
  int number = kFirstGalleryNumber;
  for (const DemoCategory& category : categories_) {
    for (int page = 1; page <= category.listPages; ++page) {
      for (int j = 0; j < perPage; ++j, ++number) {
        DemoGallery gallery;
        gallery.number = number;
        size_t serial = galleries_.size();
        std::string title = std::string(kThemes[serial % std::size(kThemes)]) + " 第" +
                            std::to_string(number) + "辑";
        // The serial counts over the whole site, so special titles can spill into the next page or
        // category. With both options on, the first seven galleries are hostile and the shared
        // titles start at their eighth.
        if (options.hostileTitles && serial < kHostileTitleCount) {
          title = HostileTitleUtf8(serial, number);
        } else if (options.sharedTitles && serial < std::size(kSharedTitles)) {
          title = kSharedTitles[serial];
        }
        gallery.title = Utf8ToGbk(title);
        gallery.category = category.index;
        gallery.listPage = page;
        gallery.url = category.url + std::to_string(number) + ".html";
        gallery.pictureCount = PictureCountFor(number, minPictures, maxPictures);
        totalPictures_ += gallery.pictureCount;
        // Taken before the push, the size is the position this gallery is about to get. A position
        // stays valid when the vector grows, where a pointer would not.
        galleryIndex_[number] = galleries_.size();
        galleries_.push_back(std::move(gallery));
      }
    }
  }
  // New galleries take numbers no old one has, so the old ones keep theirs.
  for (const DemoCategory& category : categories_) {
    for (int j = 0; j < options.newGalleries; ++j, ++number) {
      DemoGallery gallery;
      gallery.number = number;
      gallery.title = Utf8ToGbk("新图集 第" + std::to_string(number) + "辑");
      gallery.category = category.index;
      gallery.listPage = 1;
      gallery.url = category.url + std::to_string(number) + ".html";
      gallery.pictureCount = PictureCountFor(number, minPictures, maxPictures);
      gallery.added = true;
      totalPictures_ += gallery.pictureCount;
      galleryIndex_[number] = galleries_.size();
      galleries_.push_back(std::move(gallery));
    }
  }
}

void DemoCatalog::AddPages(const DemoOptions& options) {
  std::vector<DemoMenuItem> menu;
  for (const DemoCategory& category : categories_) {
    menu.push_back({category.url, GbkToUtf8(category.name)});
  }
  std::string home = Utf8ToGbk(HomePageHtml(menu, options.brokenMenuMarker));
  pages_["/"] = {home, false};
  pages_["/index.html"] = {home, false};

  const int lastCategory = static_cast<int>(categories_.size()) - 1;
  for (const DemoCategory& category : categories_) {
    // The menu was filled in category order, so a category's index is also its place there.
    const DemoMenuItem& item = menu[category.index];
    std::string base = "/" + category.slug + "/";
    std::vector<DemoListEntry> firstOfFirstPage;
    const bool hugePager = options.hugeCounts && category.index == lastCategory;
    for (int page = 1; page <= category.listPages; ++page) {
      std::vector<DemoListEntry> entries;
      // The newest galleries come first, as on a real site.
      for (bool added : {true, false}) {
        for (const DemoGallery& gallery : galleries_) {
          if (gallery.category != category.index || gallery.listPage != page) continue;
          if (gallery.added != added) continue;
          DemoListEntry entry{gallery.number, gallery.url, GbkToUtf8(gallery.title)};
          // Only the number handed to the page is inflated; pictureCount and the total keep the
          // real one.
          bool first = gallery.number == kFirstGalleryNumber;
          std::string html = GalleryPageHtml(
              item, entry, gallery.pictureCount, category.utf8,
              options.hugeCounts && first ? std::optional<int>(999'999'999) : std::nullopt);
          // An empty firstOfFirstPage means that no old gallery of this category has been handled
          // yet, so just the first one loses its count line, newline included. This has to run
          // before the entry is recorded below.
          if (options.changedMarkup && category.index == lastCategory && page == 1 &&
              firstOfFirstPage.empty() && !added) {
            size_t count = html.find("<div class=\"count\">");
            html.erase(count, html.find('\n', count) + 1 - count);
          }
          pages_[base + std::to_string(gallery.number) + ".html"] = {Encode(html, category.utf8),
                                                                     category.utf8};
          // Copied before the move below empties the entry. New galleries are passed over, so the
          // gallery listed again is an old one.
          if (page == 1 && !added && firstOfFirstPage.empty()) firstOfFirstPage.push_back(entry);
          entries.push_back(std::move(entry));
        }
      }
      // With a single list page the first and last are the same, and the gallery would stand twice
      // on one page.
      if (options.relistGalleries && page == category.listPages && page > 1) {
        entries.insert(entries.end(), firstOfFirstPage.begin(), firstOfFirstPage.end());
      }
      if (hugePager && page == 1) {
        for (int j = 1; j <= kHugeListEntries; ++j) {
          // Numbers 901002 to 902501. They exist as list entries only: no gallery or page is made
          // for them, and they do not count in the total.
          int fake = kFirstGalleryNumber + 900'000 + j;
          entries.push_back({fake, category.url + std::to_string(fake) + ".html", "x"});
        }
      }
      std::string html =
          ListPageHtml(item, category.listPrefix, page,
                       hugePager ? 999'999'999 : category.listPages, entries, category.utf8);
      if (options.changedMarkup && category.index == 0) {
        // The search resumes at the replaced spot without skipping it. That ends because the new
        // text does not contain the old: the class attribute now stands between "<a " and
        // "target". The minus 1 leaves out the array's closing NUL.
        for (size_t at = 0; (at = html.find(kGalleryLink, at)) != std::string::npos;) {
          html.replace(at, std::size(kGalleryLink) - 1, kChangedGalleryLink);
        }
      }
      DemoPage listPage{Encode(html, category.utf8), category.utf8};
      std::string name = "list_" + category.listPrefix + "_" + std::to_string(page) + ".html";
      // The first list page answers under two paths, "/xinggan/" and "/xinggan/list_1_1.html". The
      // copy has to come before the move on the next line.
      if (page == 1) pages_[base] = listPage;
      pages_[base + name] = std::move(listPage);
    }
  }
}

const DemoGallery* DemoCatalog::FindGallery(int number) const {
  auto it = galleryIndex_.find(number);
  return it == galleryIndex_.end() ? nullptr : &galleries_[it->second];
}

// The match is exact: a query string or a missing final slash finds nothing.
const DemoPage* DemoCatalog::FindPage(std::string_view path) const {
  auto it = pages_.find(std::string(path));
  return it == pages_.end() ? nullptr : &it->second;
}

// Only joins the parts, for example 1001 and 3 into a path ending in "1001/3.jpg"; it does not
// check that the gallery has such a picture.
std::string DemoCatalog::PictureUrl(int number, int image) {
  return std::string(kDemoImageBase) + std::to_string(number) + "/" + std::to_string(image) +
         ".jpg";
}

}  // namespace tarvik
