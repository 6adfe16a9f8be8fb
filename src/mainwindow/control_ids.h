// The identifiers of the main window's controls, as GBK bytes like every
// text of the system (the comment beside each shows it readably). They are
// also the keys of the settings file.
#pragma once

#include <cstdint>

namespace tarvik {

// 选择夹1: tab control with the pages "主页", "配置" and "日志"
inline constexpr char kTabPages[] =
    "\xD1\xA1\xD4\xF1\xBC\xD0"
    "1";
// 状态条1: status bar with the three counters
inline constexpr char kStatusBar[] =
    "\xD7\xB4\xCC\xAC\xCC\xF5"
    "1";
// 列表框_结果: results list, one row per gallery
inline constexpr char kListResults[] = "\xC1\xD0\xB1\xED\xBF\xF2_\xBD\xE1\xB9\xFB";
// 按钮_获取下载: Start
inline constexpr char kButtonStart[] = "\xB0\xB4\xC5\xA5_\xBB\xF1\xC8\xA1\xCF\xC2\xD4\xD8";
// 按钮_暂停: Pause
inline constexpr char kButtonPause[] = "\xB0\xB4\xC5\xA5_\xD4\xDD\xCD\xA3";
// 按钮_继续: Continue
inline constexpr char kButtonContinue[] = "\xB0\xB4\xC5\xA5_\xBC\xCC\xD0\xF8";
// 按钮_停止: Stop
inline constexpr char kButtonStop[] = "\xB0\xB4\xC5\xA5_\xCD\xA3\xD6\xB9";
// 编辑框_网站地址: site home-page address
inline constexpr char kEditSiteUrl[] = "\xB1\xE0\xBC\xAD\xBF\xF2_\xCD\xF8\xD5\xBE\xB5\xD8\xD6\xB7";
// 选择框1: category mode
inline constexpr char kCheckCategoryMode[] =
    "\xD1\xA1\xD4\xF1\xBF\xF2"
    "1";
// 选择框2: use the default picture folder
inline constexpr char kCheckDefaultFolder[] =
    "\xD1\xA1\xD4\xF1\xBF\xF2"
    "2";
// 选择框3: update mode, only galleries not yet finished ("只抓新图集")
inline constexpr char kCheckUpdateOnly[] =
    "\xD1\xA1\xD4\xF1\xBF\xF2"
    "3";
// 编辑框_图片存放位置: picture folder
inline constexpr char kEditPictureFolder[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xCD\xBC\xC6\xAC\xB4\xE6\xB7\xC5\xCE\xBB\xD6\xC3";
// 按钮_打开: browse for the picture folder
inline constexpr char kButtonBrowse[] = "\xB0\xB4\xC5\xA5_\xB4\xF2\xBF\xAA";
// 编辑框_线程数: collection threads
inline constexpr char kEditCollectThreads[] = "\xB1\xE0\xBC\xAD\xBF\xF2_\xCF\xDF\xB3\xCC\xCA\xFD";
// 编辑框_分类前标识: home-page category front marker
inline constexpr char kEditCategoryFront[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xB7\xD6\xC0\xE0\xC7\xB0\xB1\xEA\xCA\xB6";
// 编辑框_分类后标识: home-page category back marker
inline constexpr char kEditCategoryBack[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xB7\xD6\xC0\xE0\xBA\xF3\xB1\xEA\xCA\xB6";
// 编辑框_正则图片分类: category regex
inline constexpr char kEditCategoryRegex[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xD5\xFD\xD4\xF2\xCD\xBC\xC6\xAC\xB7\xD6\xC0\xE0";
// 编辑框_前标识: page-count front marker
inline constexpr char kEditPageCountFront[] = "\xB1\xE0\xBC\xAD\xBF\xF2_\xC7\xB0\xB1\xEA\xCA\xB6";
// 编辑框_后标识: page-count back marker
inline constexpr char kEditPageCountBack[] = "\xB1\xE0\xBC\xAD\xBF\xF2_\xBA\xF3\xB1\xEA\xCA\xB6";
// 编辑框_正则图片分类1: gallery-entry regex
inline constexpr char kEditGalleryRegex[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xD5\xFD\xD4\xF2\xCD\xBC\xC6\xAC\xB7\xD6\xC0\xE0"
    "1";
// 编辑框_下载线程: download threads
inline constexpr char kEditDownloadThreads[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xCF\xC2\xD4\xD8\xCF\xDF\xB3\xCC";
// 编辑框_图片服务器: image server address
inline constexpr char kEditImageServer[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xCD\xBC\xC6\xAC\xB7\xFE\xCE\xF1\xC6\xF7";
// 按钮1: save the settings
inline constexpr char kButtonSaveSettings[] =
    "\xB0\xB4\xC5\xA5"
    "1";
// 按钮2: load the settings
inline constexpr char kButtonLoadSettings[] =
    "\xB0\xB4\xC5\xA5"
    "2";

// 编辑框_代理服务器: proxy server (empty: the environment's proxy variables)
inline constexpr char kEditProxy[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xB4\xFA\xC0\xED\xB7\xFE\xCE\xF1\xC6\xF7";
// 编辑框_浏览器标识: user agent (empty: the built-in ones)
inline constexpr char kEditUserAgent[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xE4\xAF\xC0\xC0\xC6\xF7\xB1\xEA\xCA\xB6";
// 编辑框_附加Cookie: extra Cookie text sent with every request
inline constexpr char kEditCookie[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xB8\xBD\xBC\xD3"
    "Cookie";
// 编辑框_Cookie文件: a cookies.txt whose cookies go with the requests they match
inline constexpr char kEditCookieFile[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_"
    "Cookie\xCE\xC4\xBC\xFE";
// 编辑框_每秒请求数: requests per second per host (0: no limit)
inline constexpr char kEditRate[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xC3\xBF\xC3\xEB\xC7\xEB\xC7\xF3\xCA\xFD";
// 编辑框_尝试次数: attempts per page and picture
inline constexpr char kEditAttempts[] = "\xB1\xE0\xBC\xAD\xBF\xF2_\xB3\xA2\xCA\xD4\xB4\xCE\xCA\xFD";
// 编辑框_请求间隔: pause between two requests to a host, in ms (0: none)
inline constexpr char kEditPause[] = "\xB1\xE0\xBC\xAD\xBF\xF2_\xC7\xEB\xC7\xF3\xBC\xE4\xB8\xF4";
// 编辑框_最长等待秒: the longest wait a site may ask for (Retry-After), in s
inline constexpr char kEditMaxBackOff[] =
    "\xB1\xE0\xBC\xAD\xBF\xF2_\xD7\xEE\xB3\xA4\xB5\xC8\xB4\xFD\xC3\xEB";
// 选择框4: verify TLS certificates
inline constexpr char kCheckVerifyTls[] =
    "\xD1\xA1\xD4\xF1\xBF\xF2"
    "4";

// 选择框5: a desktop notice when a long crawl ends ("结束时通知")
inline constexpr char kCheckNotify[] =
    "\xD1\xA1\xD4\xF1\xBF\xF2"
    "5";

// 选择框6: the window speaks English from its next start ("English")
inline constexpr char kCheckEnglish[] =
    "\xD1\xA1\xD4\xF1\xBF\xF2"
    "6";

// 列表框_日志: the log, every error and failure of the crawl, newest first
inline constexpr char kListLog[] = "\xC1\xD0\xB1\xED\xBF\xF2_\xC8\xD5\xD6\xBE";
// 按钮_测试规则: try the markers and patterns on the site ("测试规则")
inline constexpr char kButtonTestRules[] = "\xB0\xB4\xC5\xA5_\xB2\xE2\xCA\xD4\xB9\xE6\xD4\xF2";
// 按钮_校验图片: re-read the saved pictures, mark damaged and missing ones failed
inline constexpr char kButtonVerify[] = "\xB0\xB4\xC5\xA5_\xD0\xA3\xD1\xE9\xCD\xBC\xC6\xAC";
// 按钮_预估: read the pages only and say how big the crawl would be
inline constexpr char kButtonEstimate[] = "\xB0\xB4\xC5\xA5_\xD4\xA4\xB9\xC0";
// 标签_图片根目录: the picture root in use, greyed
inline constexpr char kLabelPictureRoot[] =
    "\xB1\xEA\xC7\xA9_\xCD\xBC\xC6\xAC\xB8\xF9\xC4\xBF\xC2\xBC";

// The pages of 选择夹1.
inline constexpr int32_t kHomePage = 0;
inline constexpr int32_t kConfigPage = 1;
inline constexpr int32_t kLogPage = 2;

}  // namespace tarvik
