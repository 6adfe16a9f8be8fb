/*
 * Copies the window's edit boxes and the listed check boxes to and from one section of an ini
 * file, keyed by control name. Saving goes through WriteBoxes and loading through LoadSettings,
 * whether a button or a caller with a path starts it. A control with no entry in the file keeps
 * its present value on loading.
 */
#include "settings/settings_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/fs/profile.h"
#include "platform/language/catalogue.h"
#include "site/site_address.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr char kSection[] = "\xB1\xE0\xBC\xAD\xBF\xF2";  // 编辑框
constexpr char kLineBreak[] = "\r\n";
// An ini value has to fit on one line, so a box holding "a", a line break and "b" is stored as
// a><br><b and turned back on loading.
constexpr char kEncodedLineBreak[] = "><br><";
constexpr char kDefaultFileName[] = "setsoft.ini";
constexpr int32_t kNoticeMs = 5000;
constexpr char kAbsent[] = "\xFF";

// Whether |gbkPath| is a file that opens for reading (not a folder).
bool IsReadableFile(const std::string& gbkPath) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FsPath(gbkPath), error)) return false;
  std::FILE* file = OpenFile(gbkPath, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

}  // namespace

SettingsFile::SettingsFile(WindowModel& window, Toolkit& toolkit, std::string runDirectory,
                           std::string siteBox)
    : window_(window),
      toolkit_(toolkit),
      runDirectory_(std::move(runDirectory)),
      siteBox_(std::move(siteBox)) {}

void SettingsFile::OnSaveSettingsClicked() {
  std::string folder = SettingsFolder();
  if (!PathExists(folder)) MakeFolder(folder);
  // The file is named after the label of the site box's current text, so another label saves to
  // another file.
  std::string path = folder + "\\" + SiteLabel(window_.GetText(siteBox_)) + ".ini";
  if (WriteBoxes(path, {})) {
    window_.PostStatusNotice(Tr("配置已保存到：") + ShownPath(path), kNoticeMs);
  } else {
    window_.PostAlert(Tr("配置无法保存到：") + ShownPath(path));
  }
}

void SettingsFile::OnLoadSettingsClicked() {
  // Cancelling the dialog reads the default file, as it always has; the
  // status bar says which file was read, or that none was.
  std::string path = toolkit_.BrowseFolder(Tr("选择配置文件"), true, SettingsFolder());
  // Remembered before the default path fills |path|, because the messages below depend on it.
  const bool cancelled = path.empty();
  if (cancelled) path = DefaultSettingsPath();
  // Checked up front because LoadSettings returns the number of edit boxes, which would not reveal
  // an unreadable file.
  if (!IsReadableFile(path)) {
    if (cancelled) {
      window_.PostStatusNotice(Tr("已取消读取配置"), kNoticeMs);
    } else {
      window_.PostAlert(Tr("无法读取配置：") + ShownPath(path));
    }
    return;
  }
  LoadSettings(path);
  window_.PostStatusNotice(
      Tr(cancelled ? "已取消选择，读取了默认配置：" : "已读取配置：") + ShownPath(path), kNoticeMs);
}

// An empty |iniPath| is filled in with the default path for the caller to see. The result counts
// every edit box, excluded ones too, but no check boxes, and does not tell whether writing
// succeeded.
int32_t SettingsFile::SaveSettings(std::string& iniPath, std::string_view excludedNames) {
  if (iniPath.empty()) iniPath = DefaultSettingsPath();
  WriteBoxes(iniPath, excludedNames);
  return static_cast<int32_t>(window_.FindEditBoxes().size());
}

// Gives nothing when the entry is missing or holds anything but "1" or "0", so a caller can tell
// "never saved" from "saved as off".
std::optional<bool> SettingsFile::SavedTick(const std::string& iniPath, std::string_view checkBox) {
  const std::string value = ReadProfileString(kSection, checkBox, kAbsent, iniPath);
  if (value == "1") return true;
  if (value == "0") return false;
  return std::nullopt;
}

bool SettingsFile::WriteBoxes(const std::string& iniPath, std::string_view excludedNames) {
  // Empty pieces are dropped, so "a||b" excludes just a and b. The exclusions apply to edit boxes
  // only; check boxes are written regardless.
  std::vector<std::string> excluded = SplitText(excludedNames, "|", EmptyPieces::kDropAll);
  bool written = true;
  for (const std::string& name : window_.FindEditBoxes()) {
    bool skip = false;
    for (const std::string& other : excluded) skip = skip || other == name;
    if (skip) continue;
    std::string value = ReplaceAll(window_.GetText(name), kLineBreak, kEncodedLineBreak);
    // The write stands left of && so that it still runs after an earlier failure; the other way
    // round, one failed box would keep all later ones from being written.
    written = WriteProfileString(kSection, name, value, iniPath) != 0 && written;
  }
  for (const std::string& name : checkBoxes_) {
    written =
        WriteProfileString(kSection, name, window_.GetTicked(name) ? "1" : "0", iniPath) != 0 &&
        written;
  }
  return written;
}

int32_t SettingsFile::LoadSettings(std::string& iniPath) {
  if (iniPath.empty()) iniPath = DefaultSettingsPath();
  std::vector<std::string> boxes = window_.FindEditBoxes();
  for (const std::string& name : boxes) {
    // 0xFF starts no GBK character, so no stored text reads as it.
    std::string value = ReadProfileString(kSection, name, loadsEmpty_ ? kAbsent : "", iniPath);
    // With loadsEmpty_ on, an entry saved as empty clears its box and only a missing one is
    // skipped; with it off, both read as empty and are skipped.
    if (value.empty() ? !loadsEmpty_ : value == kAbsent) continue;
    // SetText applies the box's own limits: "200" loaded into a spin edit of 1..100 becomes "100".
    window_.SetText(name, ReplaceAll(value, kEncodedLineBreak, kLineBreak));
  }
  for (const std::string& name : checkBoxes_) {
    std::string value = ReadProfileString(kSection, name, "", iniPath);
    if (value == "1" || value == "0") window_.SetTicked(name, value == "1");
  }
  return static_cast<int32_t>(boxes.size());
}

std::string SettingsFile::DefaultSettingsPath() {
  std::string folder = SettingsFolder();
  EnsureFolder(folder);  // a folder that cannot be made shows as nothing saved
  return folder + "\\" + kDefaultFileName;
}

std::string SettingsFile::SettingsFolder() const { return runDirectory_ + "\\data"; }

}  // namespace tarvik
