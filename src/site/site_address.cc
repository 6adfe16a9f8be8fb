/*
 * Takes site addresses apart and builds new ones purely as text; no state is kept between calls.
 * Paths are cut out by PathOf, which feeds the gallery number, the category slug and the list
 * page's folder test. ImageUrl joins the gallery number to a picture base, while ListPageUrl hands
 * a file name to ResolveLink and then compares HostKey values before letting the result out.
 * CategoryFolder tries the slug table first and falls back to names that go through
 * SafeFolderName.
 */
#include "site/site_address.h"

#include "http/url_parts.h"
#include "platform/fs/file_system.h"
#include "site/link_resolver.h"
#include "text/text.h"

namespace tarvik {
namespace {

struct SlugName {
  const char* slug;
  const char* folder;
};

// The site's URL slugs and the folders their galleries go to.
constexpr SlugName kCategorySlugTable[] = {
    {"qipao", "\xC6\xEC\xC5\xDB\xC3\xC0\xC5\xAE"},     // 旗袍美女
    {"chemo", "\xD0\xD4\xB8\xD0\xB3\xB5\xC4\xA3"},     // 性感车模
    {"xinggan", "\xD0\xD4\xB8\xD0\xC3\xC0\xC5\xAE"},   // 性感美女
    {"xiaohua", "\xC3\xC0\xC5\xAE\xD0\xA3\xBB\xA8"},   // 美女校花
    {"mingxing", "\xC3\xF7\xD0\xC7\xD0\xB4\xD5\xE6"},  // 明星写真
    {"qingchun", "\xC7\xE5\xB4\xBF\xC3\xC0\xC3\xBC"},  // 清纯美眉
};

// The path of |url| without its query and fragment; "/" when it has none.
std::string PathOf(std::string_view url) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return {};
  std::string path = parts.path;
  size_t end = path.find_first_of("?#");
  if (end != std::string::npos) path.resize(end);
  return path;
}

// Plain range tests, so GBK bytes above 0x7F fail whatever the locale or the signedness of char.
bool IsPrefixByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::string HostKey(std::string_view url) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return {};
  return ToLowerAscii(parts.host) + ":" + ToDecimal(parts.port);
}

std::string GalleryNumber(std::string_view galleryUrl) {
  std::string path = PathOf(galleryUrl);
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // Without a "." find gives npos and the whole segment is kept: "/xinggan/1001" also yields
  // "1001".
  return last.substr(0, last.find('.'));
}

std::string ImageUrl(std::string_view imageBase, std::string_view galleryUrl, int32_t number) {
  std::string base(imageBase);
  if (!base.empty() && base.back() != '/') base += '/';
  return base + GalleryNumber(galleryUrl) + "/" + ToDecimal(number) + ".jpg";
}

std::string ListPageUrl(std::string_view categoryUrl, std::string_view prefix, int32_t page) {
  // Page 1 and anything below it returns the address untouched, query included, before the prefix
  // is looked at.
  if (page <= 1) return std::string(categoryUrl);
  for (char c : prefix) {
    if (!IsPrefixByte(c)) return {};
  }
  // The query must go before a "/" is appended, or the slash would land inside the query.
  std::string folder(categoryUrl.substr(0, categoryUrl.find_first_of("?#")));
  std::string path = PathOf(folder);
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (last.find('.') == std::string::npos && !folder.ends_with('/')) folder += '/';
  std::string url =
      ResolveLink(folder, "list_" + std::string(prefix) + "_" + ToDecimal(page) + ".html");
  if (url.empty() || HostKey(url) != HostKey(categoryUrl)) return {};
  return url;
}

std::string SiteLabel(std::string_view siteAddress) {
  std::string label = TextBetween(siteAddress, ".", ".");
  // A site address is typed or loaded from a file: a label such as "/x/y"
  // must not steer the saved file into another folder.
  return label.empty() ? label : SafeFolderName(label);
}

std::string CategorySlug(std::string_view url) {
  std::string path = PathOf(url);
  // Skips repeated leading slashes too; a path of slashes alone has no slug.
  size_t start = path.find_first_not_of('/');
  if (start == std::string::npos) return {};
  size_t end = path.find('/', start);
  std::string slug = path.substr(start, end == std::string::npos ? end : end - start);
  // "/index.html" names a file at the top, not a category.
  if (end == std::string::npos && slug.find('.') != std::string::npos) return {};
  return slug;
}

std::string CategoryFolderForSlug(std::string_view slug) {
  for (const SlugName& entry : kCategorySlugTable) {
    if (slug == entry.slug) return entry.folder;
  }
  return {};
}

std::string CategoryFolder(std::string_view categoryUrl, std::string_view menuName) {
  std::string slug = CategorySlug(categoryUrl);
  std::string known = CategoryFolderForSlug(slug);
  if (!known.empty()) return known;
  UrlParts parts;
  SplitUrl(categoryUrl, parts);
  // The first name that is not blank wins, so a menu name of spaces falls through to the slug.
  for (std::string_view name : {menuName, std::string_view(slug), std::string_view(parts.host)}) {
    if (!TrimText(name).empty()) return SafeFolderName(name);
  }
  return {};
}

}  // namespace tarvik
