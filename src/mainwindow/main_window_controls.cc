#include "mainwindow/main_window_controls.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "mainwindow/control_ids.h"
#include "mainwindow/crawl_settings.h"
#include "platform/encoding/encoding.h"
#include "platform/language/catalogue.h"
#include "platform/language/language.h"
#include "text/text.h"

namespace tarvik {
namespace {

// Config-page controls from this x on keep their distance to the right edge;
// the wide boxes left of them take the extra width.
constexpr int32_t kRightColumnX = 290;

// One control of a tab page, captions and texts in UTF-8.
struct PageControl {
  const char* name;  // GBK identifier
  ControlKind kind;
  const char* text;
  Rect place;
  int32_t page;
};

// A label in front of an edit box of the page "配置".
struct BoxLabel {
  const char* text;
  Rect place;
};

ControlSpec Spec(const char* name, ControlKind kind, std::string_view utf8Text, Rect place) {
  ControlSpec spec;
  spec.name = name;
  spec.kind = kind;
  // A caption speaks the user's language; a box's default is the site's own
  // text (markers, patterns, addresses) and stays as it is.
  const bool caption =
      kind == ControlKind::kButton || kind == ControlKind::kCheckBox || kind == ControlKind::kLabel;
  spec.text = caption ? Tr(utf8Text) : Utf8ToGbk(utf8Text);
  spec.place = place;
  return spec;
}

}  // namespace

void AddMainWindowControls(WindowModel& window) {
  window.SetWindow(Tr("Tarvik爬虫"), Rect{50, 50, 630, 415});

  ControlSpec tab = Spec(kTabPages, ControlKind::kTab, "", Rect{2, 0, 624, 368});
  tab.pages = {Tr("主页"), Tr("配置"), Tr("日志")};
  tab.anchors = kGrowWidth | kGrowHeight;
  const int32_t tabIndex = window.AddControl(std::move(tab));

  // The fourth pane (the crawl's state, speed and time left) takes the rest.
  ControlSpec status = Spec(kStatusBar, ControlKind::kStatusBar, "", Rect{0, 367, 624, 20});
  // The first pane holds six-digit counts ("已下载图片：123456/234567").
  status.panes = {{190, Tr("已下载图片：")},
                  {125, Tr("正在采集任务数：")},
                  {140, Tr("正在下载的任务数：")},
                  {0, ""}};
  status.anchors = kGrowWidth | kFollowBottom;
  window.AddControl(std::move(status));

  auto addToPage = [&](ControlSpec spec, int32_t page) {
    spec.tab = tabIndex;
    spec.page = page;
    window.AddControl(std::move(spec));
  };

  ControlSpec list = Spec(kListResults, ControlKind::kList, "", Rect{8, 30, 606, 288});
  list.columns = {{Tr("序号"), 50},
                  {Tr("目录名称"), 190},
                  {Tr("张数"), 80},
                  {Tr("已下载"), 80},
                  {Tr("进度"), 80}};
  list.menu = {Tr("打开文件夹"), Tr("复制图集地址"), Tr("重试失败的图片"),
               Tr("重试全部失败的图片")};
  list.growingColumn = 1;  // the folder names, not the progress, need the room
  list.anchors = kGrowWidth | kGrowHeight;
  addToPage(std::move(list), kHomePage);

  ControlSpec log = Spec(kListLog, ControlKind::kList, "", Rect{8, 30, 606, 326});
  log.columns = {{Tr("时间"), 64}, {Tr("类别"), 80}, {Tr("对象"), 230}, {Tr("原因"), 220}};
  log.newestFirst = true;
  log.menu = {Tr("复制"), Tr("复制全部")};
  log.anchors = kGrowWidth | kGrowHeight;
  addToPage(std::move(log), kLogPage);

  const PageControl controls[] = {
      {kButtonStart, ControlKind::kButton, "开始爬", {280, 320, 80, 32}, kHomePage},
      {kButtonPause, ControlKind::kButton, "暂停爬", {366, 320, 80, 32}, kHomePage},
      {kButtonContinue, ControlKind::kButton, "继续爬", {452, 320, 80, 32}, kHomePage},
      {kButtonStop, ControlKind::kButton, "停止爬", {536, 320, 80, 32}, kHomePage},
      {kButtonVerify, ControlKind::kButton, "校验图片", {8, 320, 80, 32}, kHomePage},
      {kButtonEstimate, ControlKind::kButton, "预估", {94, 320, 64, 32}, kHomePage},
      {kEditSiteUrl, ControlKind::kEdit, "http://www.example.com/", {96, 40, 192, 24}, kConfigPage},
      {kCheckCategoryMode,
       ControlKind::kCheckBox,
       "是否有图片分类",
       {347, 40, 112, 24},
       kConfigPage},
      {kCheckDefaultFolder,
       ControlKind::kCheckBox,
       "默认图片存放位置",
       {482, 40, 128, 24},
       kConfigPage},
      {kEditPictureFolder, ControlKind::kEdit, "", {96, 70, 192, 24}, kConfigPage},
      {kButtonBrowse, ControlKind::kButton, "打开", {294, 67, 40, 28}, kConfigPage},
      {kEditCollectThreads, ControlKind::kSpinEdit, "5", {448, 71, 56, 24}, kConfigPage},
      {kCheckNotify, ControlKind::kCheckBox, "结束时通知", {516, 71, 96, 24}, kConfigPage},
      {kEditCategoryFront, ControlKind::kEdit, "首页", {96, 99, 88, 24}, kConfigPage},
      {kEditCategoryBack, ControlKind::kEdit, "</div>", {279, 99, 88, 24}, kConfigPage},
      {kCheckEnglish, ControlKind::kCheckBox, "English", {376, 99, 72, 24}, kConfigPage},
      {kEditCategoryRegex,
       ControlKind::kEdit,
       "<li><a href='(.*?)'>(.*?)</a></li>",
       {96, 133, 192, 24},
       kConfigPage},
      {kEditPageCountFront,
       ControlKind::kEdit,
       "下一页</a><a href='",
       {392, 132, 64, 24},
       kConfigPage},
      {kEditPageCountBack,
       ControlKind::kEdit,
       "' class=\"page-en\">末页",
       {521, 131, 72, 24},
       kConfigPage},
      {kEditGalleryRegex,
       ControlKind::kEdit,
       "<a target=\"_blank\" href=\"(.*?)\"><img src=\"(.*?)\" alt=\"(.*?)\" width=\".*?\" "
       "height=\".*?\" />(.*?)</a>",
       {96, 171, 192, 24},
       kConfigPage},
      {kEditDownloadThreads, ControlKind::kSpinEdit, "10", {382, 173, 56, 24}, kConfigPage},
      {kButtonSaveSettings, ControlKind::kButton, "保存配置", {446, 170, 56, 28}, kConfigPage},
      {kButtonLoadSettings, ControlKind::kButton, "读取配置", {510, 170, 56, 28}, kConfigPage},
      {kEditImageServer,
       ControlKind::kEdit,
       "http://img.example.com/pic/",
       {96, 209, 270, 24},
       kConfigPage},
      {kCheckUpdateOnly, ControlKind::kCheckBox, "只抓新图集", {382, 209, 112, 24}, kConfigPage},
      // The network: how the site is reached and how hard it is asked.
      {kEditProxy, ControlKind::kEdit, "", {96, 243, 192, 24}, kConfigPage},
      {kEditUserAgent, ControlKind::kEdit, "", {382, 243, 230, 24}, kConfigPage},
      {kEditCookie, ControlKind::kEdit, "", {96, 277, 192, 24}, kConfigPage},
      {kEditRate, ControlKind::kEdit, "0", {382, 277, 40, 24}, kConfigPage},
      {kEditAttempts, ControlKind::kEdit, "3", {490, 277, 32, 24}, kConfigPage},
      {kCheckVerifyTls, ControlKind::kCheckBox, "验证TLS证书", {500, 209, 112, 24}, kConfigPage},
      {kEditCookieFile, ControlKind::kEdit, "", {96, 311, 192, 24}, kConfigPage},
      {kEditPause, ControlKind::kEdit, "0", {382, 311, 56, 24}, kConfigPage},
      {kEditMaxBackOff, ControlKind::kEdit, "120", {560, 311, 44, 24}, kConfigPage},
      {kButtonTestRules, ControlKind::kButton, "测试规则", {532, 97, 72, 28}, kConfigPage},
      {kLabelPictureRoot, ControlKind::kLabel, "", {96, 338, 508, 20}, kConfigPage},
  };
  // The boxes holding addresses and patterns take the extra width.
  const char* const wideBoxes[] = {kEditSiteUrl,      kEditPictureFolder, kEditCategoryRegex,
                                   kEditGalleryRegex, kEditImageServer,   kEditProxy,
                                   kEditCookie,       kEditCookieFile,    kLabelPictureRoot};
  for (const PageControl& control : controls) {
    ControlSpec spec = Spec(control.name, control.kind, control.text, control.place);
    // Update mode is a choice for daily runs, a first crawl walks everything;
    // certificates are verified unless the user says otherwise; the language
    // box shows the language in use.
    if (control.kind == ControlKind::kCheckBox) {
      spec.ticked = control.name == kCheckEnglish ? CurrentLanguage() == Language::kEnglish
                                                  : control.name != kCheckUpdateOnly;
    }
    // Both thread boxes hold 1 to 100: a crawl without a download thread
    // would save nothing.
    if (control.kind == ControlKind::kSpinEdit) {
      spec.spinMin = 1;
      spec.spinMax = kMaxThreads;
    }
    if (control.page == kHomePage) {
      // The crawl buttons keep to the bottom-right corner, 校验图片 and 预估
      // to the bottom-left one.
      const bool left = control.name == kButtonVerify || control.name == kButtonEstimate;
      spec.anchors = left ? kFollowBottom : kFollowRight | kFollowBottom;
    } else if (std::find_if(std::begin(wideBoxes), std::end(wideBoxes), [&](const char* name) {
                 return spec.name == name;
               }) != std::end(wideBoxes)) {
      spec.anchors = kGrowWidth;
    } else if (control.place.x >= kRightColumnX) {
      spec.anchors = kFollowRight;
    }
    // The root is shown, not edited: greyed.
    spec.enabled = control.name != kLabelPictureRoot;
    // Ctrl+Enter starts; Esc stops, after asking. Before a crawl only Start
    // has something to do.
    if (control.name == kButtonStart) spec.shortcut = "Ctrl+Return";
    if (control.name == kButtonStop) {
      spec.shortcut = "Esc";
      spec.shortcutQuestion = Tr("停止爬取吗？");
    }
    if (control.name == kButtonPause || control.name == kButtonContinue ||
        control.name == kButtonStop) {
      spec.enabled = false;
    }
    addToPage(std::move(spec), control.page);
  }

  // The labels "标签1" to "标签11", each just left of its edit box.
  const BoxLabel labels[] = {
      {"抓取网站地址", {4, 40, 88, 24}},      {"图片存放位置", {4, 70, 88, 24}},
      {"开启采集线程数", {350, 71, 94, 24}},  {"首页分类前标识", {4, 99, 88, 24}},
      {"首页分类后标识", {190, 99, 86, 24}},  {"正则图片分类", {4, 133, 88, 24}},
      {"取总页数前标识", {298, 132, 90, 24}}, {"后标识", {470, 131, 48, 24}},
      {"正则每页目录", {4, 171, 88, 24}},     {"开启下载线程", {298, 173, 80, 24}},
      {"图片服务器地址", {4, 209, 88, 24}},   {"代理服务器", {4, 243, 88, 24}},
      {"浏览器标识", {298, 243, 80, 24}},     {"附加Cookie", {4, 277, 88, 24}},
      {"每秒请求数", {298, 277, 80, 24}},     {"尝试次数", {428, 277, 58, 24}},
      {"请求间隔毫秒", {298, 311, 80, 24}},   {"最长等待秒", {446, 311, 110, 24}},
      {"Cookie文件", {4, 311, 88, 24}},
  };
  int32_t number = 1;
  for (const BoxLabel& label : labels) {
    std::string name = Utf8ToGbk("标签") + ToDecimal(number++);
    ControlSpec spec = Spec(name.c_str(), ControlKind::kLabel, label.text, label.place);
    if (label.place.x >= kRightColumnX) spec.anchors = kFollowRight;
    addToPage(std::move(spec), kConfigPage);
  }
}

std::vector<std::string> SettingsFileCheckBoxes() {
  return {kCheckUpdateOnly, kCheckVerifyTls, kCheckNotify};
}

}  // namespace tarvik
