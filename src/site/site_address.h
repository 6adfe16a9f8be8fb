// Every fact about the shapes of the site's addresses: hosts, category slugs
// and their folders, list page names, gallery numbers and picture URLs. A
// site that changes one of its address shapes is followed here and nowhere
// else. All texts are GBK; every function is pure and any thread may call it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// The host of |url| as the crawl names it for politeness, "host:port" with
// the host in lower case ("img.example.com:80"); empty for an empty URL.
std::string HostKey(std::string_view url);

// The gallery number of a gallery page's URL: its last path segment up to
// the first "." ("http://www.example.com/xinggan/1001.html" -> "1001");
// empty when there is none.
std::string GalleryNumber(std::string_view galleryUrl);

// The URL of picture |number| of the gallery at |galleryUrl|: |imageBase|
// (ending in "/", added when missing) + gallery number + "/" + number + ".jpg".
std::string ImageUrl(std::string_view imageBase, std::string_view galleryUrl, int32_t number);

// The address of list page |page| (from 1) of the category at |categoryUrl|:
// the category's own address for page 1, else "list_<prefix>_<page>.html" in
// the category's folder (an address whose last segment names no file, such
// as "http://h/xinggan", is that folder itself). Empty when the result would
// leave the category's host or |prefix| holds anything but letters, digits,
// "-" and "_": a pager link cannot send the crawl elsewhere.
std::string ListPageUrl(std::string_view categoryUrl, std::string_view prefix, int32_t page);

// The text between the first "." of |siteAddress| and the next "." after it
// (the middle label of "http://www.host.com/"); empty when there are fewer
// than two dots. Characters that cannot stand in a file name (separators
// and the like) are made safe, so the file lands in the settings folder itself.
std::string SiteLabel(std::string_view siteAddress);

// The first path segment of |url| ("xinggan" of
// "http://www.example.com/xinggan/list_6_2.html" and of
// "http://www.example.com/xinggan"); empty when there is none or it names a
// file ("/index.html").
std::string CategorySlug(std::string_view url);

// The folder the site's own slug table gives a category ("xinggan" ->
// "性感美女"); empty for a slug it does not know. Byte-exact, case-sensitive.
std::string CategoryFolderForSlug(std::string_view slug);

// The folder, below the picture root, of the galleries of the category at
// |categoryUrl|, so that no gallery lands in the root itself: the slug
// table's name when it knows the category's slug, else |menuName| (the
// name the home page's menu gives it), else the slug, else the host, each
// made safe as a folder name. Empty only for an address without a host.
std::string CategoryFolder(std::string_view categoryUrl, std::string_view menuName);

}  // namespace tarvik
