/*
 * Drives the saving and loading of a window's control values through real files in a temporary
 * folder, with a headless toolkit standing in for the file dialog. A fixture describes the
 * controls, builds the window from them on first use and hands out settings objects bound to it.
 * The tests change control texts, save, change them again and load, so that a value can only come
 * back from the file. File contents are also checked as raw bytes, because line ends and GBK text
 * matter there.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/fs/profile.h"
#include "platform/window/headless_toolkit.h"
#include "support/temp_folder.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// Spelled as GBK bytes because that is how the section header stands in the file, while this
// source is UTF-8.
constexpr char kSection[] = "\xB1\xE0\xBC\xAD\xBF\xF2";  // 编辑框

// Four text controls and one ticked check box; the counts of 4 expected below are the text
// controls alone.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runDir_ = folder_.path().string();
    Add("site", ControlKind::kEdit, "http://www.gallery.com/");
    Add("text", ControlKind::kEdit, "one");
    Add("spin", ControlKind::kSpinEdit, "5");
    Add("empty", ControlKind::kEdit, "");
    Add("check", ControlKind::kCheckBox, "").ticked = true;
  }
  test::TempFolder folder_{"settings_test"};

  // The reference points into specs_, so it holds only until the next Add, which may move the
  // vector's elements.
  ControlSpec& Add(const char* name, ControlKind kind, const char* text) {
    specs_.push_back({});
    ControlSpec& spec = specs_.back();
    spec.name = name;
    spec.kind = kind;
    spec.text = text;
    return spec;
  }
  // The specs are copied in only while the window has no controls. A test that needs another
  // control must therefore call Add before its first Settings() or Window(); a later Add has no
  // effect on the window.
  WindowModel& Window() {
    if (window_.ControlCount() == 0) {
      for (auto& spec : specs_) window_.AddControl(spec);
    }
    return window_;
  }
  // "site" names the control whose text the save button turns into a file name.
  SettingsFile Settings() { return SettingsFile(Window(), toolkit_, runDir_, "site"); }
  // Binary mode keeps "\r\n" visible to the checks. A file that cannot be opened gives an empty
  // string.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::string runDir_;
  std::vector<ControlSpec> specs_;
  WindowModel window_;
  HeadlessToolkit toolkit_;
};

TEST_F(SettingsFileTest, RoundTripKeepsLineBreaksAndLeavesCheckBoxesAlone) {
  SettingsFile settings = Settings();
  window_.SetText("text", "line one\r\nline two");
  // This text already holds the mark that stands for a line break in the file, so loading cannot
  // tell it from a real one and returns "a\r\nb".
  window_.SetText("spin", "a><br><b");
  std::string path = runDir_ + "\\saved.ini";
  EXPECT_EQ(settings.SaveSettings(path), 4);
  std::string bytes = Contents(runDir_ + "/saved.ini");
  EXPECT_NE(bytes.find("text=line one><br><line two\r\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("empty=\r\n"), std::string::npos) << bytes;

  window_.SetText("text", "changed");
  window_.SetText("empty", "kept");
  window_.SetTicked("check", false);
  // The count is 4 although the box named empty keeps its text: a key with an empty value is still
  // counted.
  EXPECT_EQ(settings.LoadSettings(path), 4);
  EXPECT_EQ(window_.GetText("text"), "line one\r\nline two");
  EXPECT_EQ(window_.GetText("spin"), "a\r\nb");  // an encoded break in the text itself
  EXPECT_EQ(window_.GetText("empty"), "kept");   // an empty value clears nothing
  EXPECT_FALSE(window_.GetTicked("check"));
  EXPECT_EQ(ReadProfileString(kSection, "check", "<none>", path), "<none>");
}

// A check box the window names travels with the settings; others still do not.
TEST_F(SettingsFileTest, NamedCheckBoxesAreSavedAndLoaded) {
  Add("update", ControlKind::kCheckBox, "");
  SettingsFile settings = Settings();
  settings.SetSavedCheckBoxes({"update"});
  std::string path = runDir_ + "\\saved.ini";
  window_.SetTicked("update", true);
  settings.SaveSettings(path);
  window_.SetTicked("update", false);
  // The box was ticked when the file was saved, so it would be ticked again here if loading
  // touched it.
  window_.SetTicked("check", false);
  settings.LoadSettings(path);
  EXPECT_TRUE(window_.GetTicked("update"));
  EXPECT_FALSE(window_.GetTicked("check"));

  // A file saved before the box existed leaves it as it is.
  std::string old = runDir_ + "\\old.ini";
  // A separate object without the named check boxes writes a file that has no key for update.
  SettingsFile(Window(), toolkit_, runDir_, "site").SaveSettings(old);
  window_.SetTicked("update", true);
  settings.LoadSettings(old);
  EXPECT_TRUE(window_.GetTicked("update"));
}

// A thread box loaded with 100000 (or "abc") shows the number of its range
// the crawl uses, and saving writes that number back.
TEST_F(SettingsFileTest, SpinBoxesLoadTheNumberOfTheirRange) {
  ControlSpec& threads = Add("threads", ControlKind::kSpinEdit, "10");
  threads.spinMin = 1;
  threads.spinMax = 100;
  SettingsFile settings = Settings();
  std::string path = runDir_ + "\\threads.ini";
  // With a range of 1 to 100, 100000 is cut to 100, abc falls to the minimum 1, and 7 passes
  // unchanged.
  for (auto [value, shown] : {std::pair{"100000", "100"}, {"abc", "1"}, {"7", "7"}}) {
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(runDir_ + "/threads.ini", std::ios::binary)
        << "[" << kSection << "]\r\nthreads=" << value << "\r\n";
    settings.LoadSettings(path);
    EXPECT_EQ(window_.GetText("threads"), shown) << value;
  }
  settings.SaveSettings(path);
  EXPECT_EQ(ReadProfileString(kSection, "threads", "", path), "7");
}

TEST_F(SettingsFileTest, SavingUpdatesInPlaceAndSkipsExcludedNames) {
  SettingsFile settings = Settings();
  std::string path = runDir_ + "\\kept.ini";
  std::ofstream(runDir_ + "/kept.ini", std::ios::binary) << "[other]\r\nx=1\r\n";
  // Excluded names are joined with "|". The later save excludes nothing and so writes spin, which
  // is why the last check reads 5.
  settings.SaveSettings(path, "spin|empty");
  window_.SetText("text", "second");
  settings.SaveSettings(path);
  std::string bytes = Contents(runDir_ + "/kept.ini");
  // Equal positions mean one occurrence, but would also match if the key were absent; the next
  // check rules that out.
  EXPECT_EQ(bytes.find("text="), bytes.rfind("text="));  // one key per box
  EXPECT_NE(bytes.find("text=second\r\n"), std::string::npos);
  EXPECT_EQ(ReadProfileString("other", "x", "", path), "1");
  EXPECT_EQ(ReadProfileString(kSection, "spin", "<none>", path), "5");
}

TEST_F(SettingsFileTest, LongValuesLoadCutTo10239Bytes) {
  SettingsFile settings = Settings();
  window_.SetText("text", std::string(12000, 'x'));
  std::string path;
  // The call also writes the chosen file's name back into path, which the load below then uses.
  settings.SaveSettings(path);  // an empty path means the default file
  EXPECT_EQ(path, runDir_ + "\\data\\setsoft.ini");
  window_.SetText("text", "short");
  settings.LoadSettings(path);
  EXPECT_EQ(window_.GetText("text"), std::string(10239, 'x'));
}

TEST_F(SettingsFileTest, SaveButtonNamesTheFileAfterTheSite) {
  struct Case {
    const char* site;
    const char* file;  // under data/
  };
  const Case cases[] = {
      {"http://www.gallery.com/", "gallery.ini"},
      {"http://gallery.com/", ".ini"},
      {"http://a.\\sub/x.b/", "_sub_x.ini"},  // no subfolders
  };
  for (const Case& c : cases) {
    SettingsFile settings = Settings();
    window_.SetText("site", c.site);
    settings.OnSaveSettingsClicked();
    std::string path = runDir_ + "/data/" + c.file;
    EXPECT_EQ(ReadProfileString(kSection, "site", "", path), c.site) << c.site;
  }
  // The data folder must be the only entry, so no save left a file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(runDir_), fs::directory_iterator()), 1);
}

// Cancelling reads the default file; either way the user is told which file
// was read, or that none was.
TEST_F(SettingsFileTest, LoadSaysWhichFileItReadAndCancelReadsTheDefault) {
  // Notices carry GBK text, converted here to compare with the UTF-8 literals; an empty string
  // means there was no notice.
  auto lastNotice = [&] {
    std::vector<Notice> notices = window_.TakeNotices();
    return notices.empty() ? std::string() : GbkToUtf8(notices.back().text);
  };
  SettingsFile settings = Settings();
  // With no browse answer queued, the dialog counts as cancelled.
  settings.OnLoadSettingsClicked();  // no default file yet: nothing changes
  EXPECT_EQ(window_.GetText("text"), "one");
  EXPECT_EQ(lastNotice(), "已取消读取配置");
  EXPECT_TRUE(fs::is_directory(runDir_ + "/data"));

  const std::string defaultFile = runDir_ + "/data/setsoft.ini";
  std::ofstream(defaultFile, std::ios::binary) << "[\xB1\xE0\xBC\xAD\xBF\xF2]\r\ntext=default\r\n";
  toolkit_.AddBrowseAnswer(runDir_ + "/data/other.ini");  // picked, but missing
  settings.OnLoadSettingsClicked();
  // The default file exists by now, so "one" shows that a failed pick does not fall back to it.
  EXPECT_EQ(window_.GetText("text"), "one");
  EXPECT_EQ(lastNotice(), "无法读取配置：" + GbkToUtf8(ShownPath(runDir_ + "/data/other.ini")));
  toolkit_.AddBrowseAnswer(runDir_ + "/data");  // a folder is no settings file
  settings.OnLoadSettingsClicked();
  EXPECT_EQ(lastNotice(), "无法读取配置：" + GbkToUtf8(ShownPath(runDir_ + "/data")));
  settings.OnLoadSettingsClicked();  // cancelled
  EXPECT_EQ(window_.GetText("text"), "default");
  EXPECT_EQ(lastNotice(),
            "已取消选择，读取了默认配置：" + GbkToUtf8(ShownPath(runDir_ + "\\data\\setsoft.ini")));

  window_.SetText("text", "changed");
  toolkit_.AddBrowseAnswer(defaultFile);
  settings.OnLoadSettingsClicked();
  EXPECT_EQ(window_.GetText("text"), "default");
  EXPECT_EQ(lastNotice(), "已读取配置：" + GbkToUtf8(ShownPath(defaultFile)));
  // One dialog for each of the five clicks above; the assertion also guards the indexing that
  // follows.
  ASSERT_EQ(toolkit_.Asked().size(), 5u);
  EXPECT_EQ(toolkit_.Asked()[0].title, "\xD1\xA1\xD4\xF1\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE");
  EXPECT_TRUE(toolkit_.Asked()[0].showFiles);
}

TEST_F(SettingsFileTest, BadFilesChangeNothing) {
  SettingsFile settings = Settings();
  // A 100 MB file of NUL bytes (sparse, so it costs no disk), a binary file
  // and a folder picked in place of a file.
  std::string huge = runDir_ + "/huge.ini";
  // truncate needs an existing file, so an empty one is created first.
  std::ofstream(huge).close();
  ASSERT_EQ(truncate(huge.c_str(), 100 << 20), 0);
  std::string binary = runDir_ + "/binary.ini";
  std::string junk;
  // 131 is odd, so each run of 256 steps produces every byte value once, NUL and line ends
  // included, and the junk is the same on every run.
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>(i * 131 % 256));
  std::ofstream(binary, std::ios::binary) << junk;
  for (std::string path : {huge, binary, runDir_}) {
    settings.LoadSettings(path);
    EXPECT_EQ(window_.GetText("text"), "one") << path;
    EXPECT_EQ(window_.GetText("site"), "http://www.gallery.com/") << path;
  }
}

TEST_F(SettingsFileTest, ASettingsFolderThatCannotBeMadeSavesNothing) {
  std::ofstream(runDir_ + "/file").close();
  // The run folder is a regular file here, so no data folder can be created beneath it.
  SettingsFile settings(Window(), toolkit_, runDir_ + "\\file", "site");
  settings.OnSaveSettingsClicked();
  std::string path;
  // Both calls still return 4, so the result counts controls and is no proof that a file was
  // written or read.
  EXPECT_EQ(settings.SaveSettings(path), 4);
  EXPECT_EQ(settings.LoadSettings(path), 4);
  EXPECT_EQ(window_.GetText("text"), "one");
  EXPECT_TRUE(fs::is_regular_file(runDir_ + "/file"));
}

}  // namespace
}  // namespace tarvik
