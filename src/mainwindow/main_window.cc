/*
 * Connects the main window's controls to the settings files, the toolkit and the crawl. The
 * constructor creates the controls and hooks the handlers that need no crawl; SetCrawlHandlers
 * later supplies the crawl's callbacks and hooks its buttons. Row menus, previews and the close
 * question look into handlers_ when they fire, so they can be registered before it is filled.
 * RestoreSession reads the boxes back before the window is shown, and a click on Start saves them.
 * The label with the picture root is derived text, refreshed through ShowPictureRoot after the
 * changes handled here.
 */
#include "mainwindow/main_window.h"

#include <utility>

#include "mainwindow/control_ids.h"
#include "mainwindow/crawl_settings.h"
#include "mainwindow/main_window_controls.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "text/text.h"

namespace tarvik {
namespace {

// Shared by SessionPath and SavedLanguage, which must look at the same file.
constexpr char kSessionFile[] = "session.ini";

// The results list's context menu, in this order.
enum RowMenu : int32_t { kOpenFolder = 0, kCopyAddress = 1, kRetryFailed = 2, kRetryAllFailed = 3 };
// The log's context menu, in this order.
enum LogMenu : int32_t { kCopyEntry = 0, kCopyAll = 1 };
// Must match the columns given to the log list in AddMainWindowControls and the captions in
// OnLogRow.
constexpr int32_t kLogColumns = 4;
constexpr int32_t kCopiedNoticeMs = 3000;

}  // namespace

// Members are initialised in the order the class declares them, so runDirectory_ is already filled
// when settings_ and session_ take it. The parameter has been moved from by then and must not be
// used in its place.
MainWindow::MainWindow(WindowModel& window, Toolkit& toolkit, std::string runDirectory)
    : window_(window),
      toolkit_(toolkit),
      runDirectory_(std::move(runDirectory)),
      settings_(window, toolkit, runDirectory_, kEditSiteUrl),
      session_(window, toolkit, runDirectory_, kEditSiteUrl) {
  // Comes first because everything below refers to these controls by name.
  AddMainWindowControls(window_);
  settings_.SetSavedCheckBoxes(SettingsFileCheckBoxes());
  // Wider than the list for the settings file: the category, default-folder and language ticks are
  // kept here as well. SavedLanguage depends on kCheckEnglish being in it.
  session_.SetSavedCheckBoxes({kCheckCategoryMode, kCheckDefaultFolder, kCheckUpdateOnly,
                               kCheckVerifyTls, kCheckNotify, kCheckEnglish});
  session_.SetLoadsEmptyValues(true);  // a box emptied by the user stays empty
  window_.SetClickHandler(kButtonBrowse, [this] { OnBrowseFolderClicked(); });
  window_.SetClickHandler(kButtonSaveSettings, [this] { settings_.OnSaveSettingsClicked(); });
  window_.SetClickHandler(kButtonLoadSettings, [this] {
    // Loading can change the folder box, so the label is worked out again afterwards.
    settings_.OnLoadSettingsClicked();
    ShowPictureRoot();
  });
  // A folder typed in the box is meant to be used, as one chosen with "打开".
  window_.SetChangeHandler(kEditPictureFolder, [this] {
    // Untick before refreshing: PictureRoot ignores the typed folder while the tick is set, and
    // the label would show the run directory.
    window_.SetTicked(kCheckDefaultFolder, false);
    ShowPictureRoot();
  });
  window_.SetChangeHandler(kCheckDefaultFolder, [this] { ShowPictureRoot(); });
  // Every caption is made in one language when the window is: a change
  // takes effect at the next start.
  window_.SetChangeHandler(kCheckEnglish, [this] {
    // The notice is in the language just chosen, not the one in use, so it bypasses Tr.
    window_.PostStatusNotice(window_.GetTicked(kCheckEnglish)
                                 ? "The window will speak English from its next start."
                                 : Utf8ToGbk("下次启动时窗口将使用中文。"),
                             5000);
  });
  window_.SetRowHandler(kListResults,
                        [this](int32_t action, int32_t row) { OnResultRow(action, row); });
  window_.SetRowActionFilter(kListResults, [this](int32_t action, int32_t row) {
    // A missing predicate counts as yes, so the entry is offered unless the crawl says otherwise.
    if (action == kRetryFailed) return !handlers_.canRetryRow || handlers_.canRetryRow(row);
    if (action == kRetryAllFailed) return !handlers_.canRetryAll || handlers_.canRetryAll();
    return true;
  });
  window_.SetRowHandler(kListLog, [this](int32_t action, int32_t row) { OnLogRow(action, row); });
  window_.SetRowPreview(kListResults, [this](int32_t row) {
    // An empty path stands for no preview: no handler, a row not yet described, or a gallery
    // without a picture on disk.
    if (!handlers_.describeRow) return std::string();
    std::optional<ResultRowInfo> info = handlers_.describeRow(row);
    return info ? info->firstPicture : std::string();
  });
  window_.SetCloseQuestion([this] {
    return handlers_.isBusy && handlers_.isBusy() ? Tr("正在爬取。停止爬取并退出吗？")
                                                  : std::string();
  });
  ShowPictureRoot();
}

void MainWindow::SetCrawlHandlers(CrawlHandlers handlers) {
  // Stored first, since the lines below copy callbacks out of handlers_ and the Start lambda reads
  // it on each click.
  handlers_ = std::move(handlers);
  window_.SetClickHandler(kButtonStart, [this] {
    // A failed save is reported but does not hold up the crawl. Without a configuration folder
    // SaveSession returns true, so no notice appears.
    if (!SaveSession()) {
      window_.PostStatusNotice(Tr("设置无法保存到：") + ShownPath(SessionPath()), 5000);
    }
    if (handlers_.onStart) handlers_.onStart();
  });
  window_.SetClickHandler(kButtonPause, handlers_.onPause);
  window_.SetClickHandler(kButtonContinue, handlers_.onContinue);
  window_.SetClickHandler(kButtonStop, handlers_.onStop);
  window_.SetClickHandler(kButtonTestRules, handlers_.onTestRules);
  window_.SetClickHandler(kButtonVerify, handlers_.onVerify);
  window_.SetClickHandler(kButtonEstimate, handlers_.onEstimate);
}

void MainWindow::OnBrowseFolderClicked() {
  std::string start = window_.GetText(kEditPictureFolder);
  if (start.empty()) start = runDirectory_;
  std::string path = toolkit_.BrowseFolder(Tr("选择保存目录"), false, start);
  if (path.empty()) return;  // cancelled: the box and the tick stay as they were
  window_.SetText(kEditPictureFolder, path);
  window_.SetTicked(kCheckDefaultFolder, false);
  ShowPictureRoot();
}

// Static because it runs before a window exists, so it builds the path itself instead of calling
// SessionPath. No folder and no saved tick both give nullopt, leaving the choice of language to
// the caller.
std::optional<Language> MainWindow::SavedLanguage(Toolkit& toolkit) {
  const std::string folder = toolkit.ConfigFolder();
  if (folder.empty()) return std::nullopt;
  std::optional<bool> english =
      SettingsFile::SavedTick(folder + "\\" + kSessionFile, kCheckEnglish);
  if (!english) return std::nullopt;
  return *english ? Language::kEnglish : Language::kChinese;
}

std::string MainWindow::SessionPath() {
  std::string folder = toolkit_.ConfigFolder();
  // An empty folder is passed on as empty; appending the name would turn it into "\session.ini".
  return folder.empty() ? folder : folder + "\\" + kSessionFile;
}

void MainWindow::RestoreSession() {
  std::string path = SessionPath();
  // On a first start there is no file, and the boxes keep the defaults they were created with.
  if (path.empty() || !PathExists(path)) return;
  session_.LoadSettings(path);
  ShowPictureRoot();
}

bool MainWindow::SaveSession() {
  std::string folder = toolkit_.ConfigFolder();
  // Having nowhere to save is not a failure; false is kept for a folder that cannot be made or a
  // file that cannot be written.
  if (folder.empty()) return true;
  if (!PathExists(folder) && !EnsureFolder(folder)) return false;
  return session_.WriteBoxes(SessionPath(), {});
}

void MainWindow::ShowPictureRoot() {
  // Uses the crawl's own rule for the root, so label and crawl agree on the folder.
  CrawlSettings settings(window_, runDirectory_);
  std::string text = Tr("图片保存到：");
  if (!settings.UseDefaultPictureFolder() && settings.PictureFolder().empty()) {
    text += Tr("（请选择图片存放位置）");
  } else {
    text += ShownPath(settings.PictureRoot());
  }
  window_.SetText(kLabelPictureRoot, text);
}

void MainWindow::OnResultRow(int32_t action, int32_t row) {
  // Both retry actions are handled before describeRow is asked, so they do not depend on the row
  // having a description.
  if (action == kRetryFailed) {
    if (handlers_.onRetryRow) handlers_.onRetryRow(row);
    return;
  }
  if (action == kRetryAllFailed) {
    if (handlers_.onRetryAll) handlers_.onRetryAll();
    return;
  }
  std::optional<ResultRowInfo> info =
      handlers_.describeRow ? handlers_.describeRow(row) : std::nullopt;
  if (!info) return;
  if (action == kCopyAddress) {
    toolkit_.CopyText(info->url);
    window_.PostStatusNotice(Tr("已复制：") + info->url, 3000);
    return;
  }
  // Double-click and "打开文件夹".
  if (!PathExists(info->folder) || !toolkit_.OpenFolder(info->folder)) {
    // Reached when the folder does not exist or the toolkit could not open it; existence is tested
    // first, so a missing folder is never handed to the toolkit.
    window_.PostStatusNotice(Tr("文件夹无法打开：") + ShownPath(info->folder), 5000);
  }
}

std::string MainWindow::LogLine(int32_t row) const {
  std::string line;
  for (int32_t column = 0; column < kLogColumns; ++column) {
    // Tabs go between cells only, three for four columns; the line break is left to the caller.
    if (column > 0) line += '\t';
    line += window_.ListCell(kListLog, row, column);
  }
  return line;
}

void MainWindow::OnLogRow(int32_t action, int32_t row) {
  if (action == kCopyEntry || action == kCopyAll) {
    std::string text;
    // The range is half open: copying row 7 gives 7 to 8 and a count of 1, copying all of 25 rows
    // gives 0 to 25.
    const int32_t first = action == kCopyAll ? 0 : row;
    const int32_t end = action == kCopyAll ? window_.ListRowCount(kListLog) : row + 1;
    // Oldest first, as a log file reads.
    for (int32_t r = first; r < end; ++r) text += LogLine(r) + "\n";
    toolkit_.CopyText(text);
    window_.PostStatusNotice(TrArgs("已复制 %1 条日志", {ToDecimal(end - first)}), kCopiedNoticeMs);
    return;
  }
  // Double-click: the whole entry, however long its reason.
  const char* const captions[kLogColumns] = {"时间", "类别", "对象", "原因"};
  std::string html;
  for (int32_t column = 0; column < kLogColumns; ++column) {
    // Cells are escaped because a logged reason or address may contain "<" or "&", which would
    // otherwise be read as markup.
    html += "<p><b>" + Tr(captions[column]) + "</b><br>" +
            HtmlEscaped(window_.ListCell(kListLog, row, column)) + "</p>";
  }
  window_.PostDocument(Tr("日志"), html);
}

}  // namespace tarvik
