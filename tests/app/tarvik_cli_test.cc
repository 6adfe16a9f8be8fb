// The tarvik program run as a user runs it: arguments, exit statuses, the
// summary line, Ctrl-C.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tarvik program of this test's build tree, found from the test's own
// path: no absolute path is compiled in, so the test's object is the same
// for a clone of the sources anywhere (and comes from the compiler cache).
const std::string& TarvikBinary() {
  static const std::string path =
      (fs::read_symlink("/proc/self/exe").parent_path() / TARVIK_BINARY_FROM_TEST)
          .lexically_normal()
          .string();
  return path;
}

// A running tarvik; stdout and stderr go to files in |dir|.
class Process {
 public:
  // |outputFd|, when given, takes both stdout and stderr instead of the
  // files, as "2>&1 |" does.
  Process(const std::vector<std::string>& args, const fs::path& dir,
          const std::string& binary = TarvikBinary(), int outputFd = -1)
      : out_(dir / "stdout.txt"), err_(dir / "stderr.txt") {
    pid_ = fork();
    if (pid_ == 0) {
      int out = outputFd >= 0 ? outputFd : open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = outputFd >= 0 ? outputFd : open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      std::string program = binary;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (std::string& arg : copy) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Exit status, or -1 when it did not end within |seconds|.
  int Wait(int seconds = 120) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  void Signal(int signal) { kill(pid_, signal); }
  pid_t Pid() const { return pid_; }
  std::string Out() const { return ReadAll(out_); }
  std::string Err() const { return ReadAll(err_); }

 private:
  fs::path out_;
  fs::path err_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

class TarvikCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarvik-cli-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string LastLine(const std::string& text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.find_last_of('\n') + 1);
  }

  fs::path dir_;
};

// Waits for the demo site of |server| (tarvik --serve-demo) to listen;
// returns its port, or nothing when it did not within 20 s.
std::string StartServer(Process& server) {
  std::smatch m;
  std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string printed;
  while (!std::regex_search(printed = server.Out(), m, listening)) {
    if (std::chrono::steady_clock::now() > deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return m[1];
}

// --serve-demo arguments for a site of 12 galleries in 2 categories and 4 to
// 8 pictures each: a whole crawl of it takes a fraction of the default's 745
// pictures, which only the one test of the full demo crawl fetches.
const std::vector<std::string> kSmallSite = {"--categories",   "2", "--list-pages",   "2",
                                             "--galleries",    "3", "--min-pictures", "4",
                                             "--max-pictures", "8"};
constexpr int kSmallSiteGalleries = 12;

// |mode| (such as --headless) then the arguments that crawl the demo site
// served on |port|, its pictures fetched from |imageBase| there.
std::vector<std::string> ServedSiteArgs(
    std::vector<std::string> mode, const std::string& port,
    const std::string& imageBase = "http://img.example.com/pic/") {
  mode.insert(mode.end(), {"--site", "http://www.example.com/", "--image-base", imageBase,
                           "--connect-to", "www.example.com:80:127.0.0.1:" + port, "--connect-to",
                           "img.example.com:80:127.0.0.1:" + port});
  return mode;
}

// A demo site in its own process: tarvik --serve-demo |args|.
Process ServeDemo(const std::vector<std::string>& args, const fs::path& dir) {
  fs::create_directories(dir);
  std::vector<std::string> serve = {"--serve-demo"};
  serve.insert(serve.end(), args.begin(), args.end());
  return Process(serve, dir);
}

int CountJpegs(const fs::path& root) {
  int files = 0;
  if (!fs::exists(root)) return 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    files += entry.is_regular_file() && entry.path().extension() == ".jpg" ? 1 : 0;
  }
  return files;
}

TEST_F(TarvikCliTest, BadArgumentsGiveAClearMessageAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--no-such-flag"},
      {"--headless", "--collect-threads", "0"},
      {"--headless", "--download-threads", "abc"},
      {"--headless", "--connect-to", "www.example.com:80"},
      {"--headless", "--config", "/no/such/settings.ini"},
      {"--headless", "--serve-demo"},
      {"--headless", "--site", ""},
      {"--headless", "--demo", "--proxy", "ftp://proxy:21"},
      {"--headless", "--demo", "--rate", "-1"},
      {"--headless", "--demo", "--rate", "abc"},
      {"--headless", "--demo", "--attempts", "0"},
      {"--headless", "--demo", "--attempts", "1000"},
      {"--headless", "--demo", "--cookie", "a=1\r\nX-Injected: 1"},
      // A Latin-1 name has no faithful form inside; it used to become "lat?".
      {"--headless", "--demo", "--out", "/tmp/lat\xE9"},
  };
  for (const auto& args : cases) {
    Process tarvik(args, dir_);
    EXPECT_EQ(tarvik.Wait(), 2) << args.back();
    EXPECT_FALSE(tarvik.Err().empty()) << args.back();
  }
}

// The program links no Qt library, so a headless crawl maps none; the window
// is the program beside it, which it becomes in the same process.
TEST_F(TarvikCliTest, TheProgramLoadsNoQtAndBecomesTheWindowProgramForTheWindow) {
  FILE* ldd = popen(("ldd '" + TarvikBinary() + "'").c_str(), "r");
  ASSERT_NE(ldd, nullptr);
  std::string libraries;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, ldd)) > 0;) libraries.append(chunk, n);
  ASSERT_EQ(pclose(ldd), 0);
  EXPECT_NE(libraries.find("libcurl"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << libraries;

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  {
    Process window({"--demo"}, dir_);
    const fs::path exe = "/proc/" + std::to_string(window.Pid()) + "/exe";
    fs::path image;
    for (int i = 0; i < 500 && image.filename() != "tarvik-window"; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::error_code error;
      image = fs::read_symlink(exe, error);
    }
    EXPECT_EQ(image.filename(), "tarvik-window") << window.Err();
  }

  // Without the window program beside it, it says so and how to go on.
  const fs::path alone = dir_ / "alone";
  fs::create_directories(alone);
  fs::copy_file(TarvikBinary(), alone / "tarvik");
  Process orphan({}, alone, (alone / "tarvik").string());
  EXPECT_EQ(orphan.Wait(), 2);
  EXPECT_NE(orphan.Err().find("the window cannot start"), std::string::npos) << orphan.Err();
  EXPECT_NE(orphan.Err().find("--headless"), std::string::npos) << orphan.Err();
}

// The one crawl of the whole default demo site (54 galleries, 745 pictures);
// the other crawls here take a small site.
TEST_F(TarvikCliTest, HeadlessDemoCrawlSavesEverythingThenResumesWithoutFetching) {
  const std::vector<std::string> args = {"--headless", "--demo", "--quiet", "--out",
                                         (dir_ / "out").string()};
  std::regex summary(
      "summary: galleries=54 images=(\\d+) saved=(\\d+) skipped=(\\d+) failed=0 seconds=[0-9.]+ "
      "pages_failed=0");
  std::smatch m;
  std::string images;
  {
    Process tarvik(args, dir_);
    ASSERT_EQ(tarvik.Wait(), 0) << tarvik.Err();
    std::string last = LastLine(tarvik.Out());
    ASSERT_TRUE(std::regex_match(last, m, summary)) << last;
    EXPECT_EQ(m[1], m[2]);
    EXPECT_EQ(m[3], "0");
    images = m[1];  // |m| points into |last|
  }
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "out")) {
    if (entry.is_regular_file() && entry.path().extension() == ".jpg") ++files;
  }
  EXPECT_EQ(std::to_string(files), images);
  {
    Process again(args, dir_);
    ASSERT_EQ(again.Wait(), 0) << again.Err();
    std::string last = LastLine(again.Out());
    ASSERT_TRUE(std::regex_match(last, m, summary)) << last;
    EXPECT_EQ(m[2], "0");
    EXPECT_EQ(m[3], images);
  }
}

TEST_F(TarvikCliTest, ASiteThatAnswersNothingEndsWithStatusOne) {
  // One attempt: the pauses between attempts would only add 3 s.
  Process tarvik(
      {"--headless", "--quiet", "--site", "http://www.example.com/", "--connect-to",
       "www.example.com:80:127.0.0.1:1", "--attempts", "1", "--out", (dir_ / "out").string()},
      dir_);
  EXPECT_EQ(tarvik.Wait(), 1) << tarvik.Err();
  EXPECT_EQ(LastLine(tarvik.Out()).rfind("summary: galleries=0 images=0", 0), 0u) << tarvik.Out();
  // Why, in curl's words, not only "no gallery was found".
  EXPECT_NE(tarvik.Err().find("home page could not be read: transport error: Couldn't connect"),
            std::string::npos)
      << tarvik.Err();
}

// Settings that cannot work end the run before its first request, with a
// message naming what is wrong.
TEST_F(TarvikCliTest, SettingsThatCannotWorkExitTwoNamingTheSetting) {
  const fs::path file = dir_ / "a-file";
  std::ofstream(file) << "x";
  // In a folder whose name GBK lacks: such a file used to be skipped in
  // silence, with the defaults used instead.
  fs::create_directories(dir_ / "cfg-\xF0\x9F\x98\x80");
  const fs::path badPattern = dir_ / "cfg-\xF0\x9F\x98\x80" / "bad-pattern.ini";
  // [编辑框] 编辑框_正则图片分类1=([   (the gallery pattern, in GBK)
  std::ofstream(badPattern) << "[\xB1\xE0\xBC\xAD\xBF\xF2]\r\n"
                            << "\xB1\xE0\xBC\xAD\xBF\xF2_\xD5\xFD\xD4\xF2\xCD\xBC\xC6\xAC"
                               "\xB7\xD6\xC0\xE0"
                            << "1=([\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"--config", "/dev/zero"}, "is not a regular file"},
      {{"--out", file.string()}, "Picture folder: the picture folder"},
      {{"--config", badPattern.string()}, "Gallery regex: the pattern does not compile: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--demo", "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Process tarvik(args, dir_);
    EXPECT_EQ(tarvik.Wait(20), 2) << c.said;
    EXPECT_NE(tarvik.Err().find(c.said), std::string::npos) << tarvik.Err();
    EXPECT_EQ(tarvik.Out().find("summary:"), std::string::npos) << "no crawl ran";
  }
}

// A small file system of its own, mounted for the test; nothing where the
// machine does not let the test mount one (not root, a container).
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, const char* options) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tarvik-test", at.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A full disk and a read-only one are said as they are: not "damaged", not
// "disk I/O error", not "a file in the way?", and every path readable.
TEST_F(TarvikCliTest, AFullOrReadOnlyDiskIsSaidAsItIs) {
  {
    SmallDisk readOnly(dir_ / "ro", "size=64k,ro");
    if (!readOnly.Mounted()) GTEST_SKIP() << "this machine lets no test mount a file system";
    Process tarvik({"--headless", "--demo", "--quiet", "--out", (dir_ / "ro" / "out").string()},
                   dir_);
    EXPECT_EQ(tarvik.Wait(), 2);
    EXPECT_NE(tarvik.Err().find("cannot be created: Read-only file system"), std::string::npos)
        << tarvik.Err();
  }
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  SmallDisk full(dir_ / "full", "size=256k");
  ASSERT_TRUE(full.Mounted());
  const std::string out = (dir_ / "full" / "out").string();
  std::vector<std::string> args = ServedSiteArgs({"--headless"}, port);
  args.insert(args.end(), {"--out", out});
  {
    std::ofstream(dir_ / "full" / "filler") << std::string(252 * 1024, 'x');
    Process tarvik(args, dir_);
    EXPECT_EQ(tarvik.Wait(), 2);
    EXPECT_NE(tarvik.Err().find("the disk holding the ledger"), std::string::npos) << tarvik.Err();
    EXPECT_EQ(tarvik.Err().find("damaged"), std::string::npos) << tarvik.Err();
  }
  fs::remove_all(out);
  fs::resize_file(dir_ / "full" / "filler", 150 * 1024);
  Process tarvik(args, dir_);
  EXPECT_EQ(tarvik.Wait(), 1);
  EXPECT_NE(tarvik.Err().find(": No space left on device"), std::string::npos) << tarvik.Err();
  // The folder names come out as written (they used to be UTF-8 read as GBK).
  EXPECT_NE(tarvik.Err().find("cannot write " + out + "/爬虫图片/"), std::string::npos)
      << tarvik.Err().substr(0, 600);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20), 0);
}

// --verify finds a picture cut short on disk and one deleted, marks both
// failed (the damaged one moved aside), and --retry-failed heals the library.
TEST_F(TarvikCliTest, VerifyMarksDamagedAndMissingPicturesForRetryFailed) {
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  const std::string out = (dir_ / "out").string();
  std::vector<std::string> args = ServedSiteArgs({"--headless", "--quiet"}, port);
  args.insert(args.end(), {"--out", out});
  {
    Process crawl(args, dir_);
    ASSERT_EQ(crawl.Wait(), 0) << crawl.Err();
  }
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.path().extension() == ".jpg") pictures.push_back(entry.path());
  }
  ASSERT_GE(pictures.size(), 2u);
  fs::resize_file(pictures[0], fs::file_size(pictures[0]) / 2);
  fs::remove(pictures[1]);
  {
    Process verify({"--verify", "--out", out}, dir_);
    EXPECT_EQ(verify.Wait(), 1) << verify.Err();
    EXPECT_NE(
        verify.Out().find(pictures[0].string() + ": cut short: no JPEG end marker; moved to "),
        std::string::npos)
        << verify.Out();
    EXPECT_NE(verify.Out().find(pictures[1].string() + ": missing"), std::string::npos);
    EXPECT_NE(LastLine(verify.Out()).find(" damaged=1 missing=1"), std::string::npos);
  }
  args.push_back("--retry-failed");
  Process retry(args, dir_);
  EXPECT_EQ(retry.Wait(), 0) << retry.Err();
  Process verify({"--verify", "--out", out}, dir_);
  EXPECT_EQ(verify.Wait(), 0) << verify.Out();
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20), 0);
}

// A thread count in a settings file that does not parse is used as 1, as
// always, but no longer in silence: the warning names the box and both values.
TEST_F(TarvikCliTest, AThreadCountThatDoesNotParseIsUsedClampedWithAWarning) {
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  const fs::path config = dir_ / "threads.ini";
  // [编辑框] 编辑框_下载线程=abc
  std::ofstream(config) << "[\xB1\xE0\xBC\xAD\xBF\xF2]\r\n"
                        << "\xB1\xE0\xBC\xAD\xBF\xF2_\xCF\xC2\xD4\xD8\xCF\xDF\xB3\xCC=abc\r\n";
  std::vector<std::string> args = ServedSiteArgs({"--headless", "--quiet"}, port);
  args.insert(args.end(), {"--config", config.string(), "--out", (dir_ / "out").string()});
  Process tarvik(args, dir_);
  EXPECT_EQ(tarvik.Wait(), 0) << tarvik.Err();
  EXPECT_NE(tarvik.Err().find("warning: Downloads: read \"abc\", used 1"), std::string::npos)
      << tarvik.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20), 0);
}

// A picture folder named with characters GBK lacks is used as given: two
// such names used to collapse into one "out-?" folder.
TEST_F(TarvikCliTest, PictureFolderKeepsEveryCharacterOfItsName) {
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  const fs::path out = dir_ /
                       "out-\xF0\x9F\x98\x80-\xD8\xB4-Gr\xC3\xB6\xC3\x9F"
                       "e";
  std::vector<std::string> args = ServedSiteArgs({"--headless", "--quiet"}, port);
  args.insert(args.end(), {"--out", out.string()});
  Process tarvik(args, dir_);
  ASSERT_EQ(tarvik.Wait(), 0) << tarvik.Err();
  std::smatch m;
  const std::string last = LastLine(tarvik.Out());
  ASSERT_TRUE(std::regex_search(last, m, std::regex(" saved=(\\d+) "))) << last;
  const fs::path root = out / "\xE7\x88\xAC\xE8\x99\xAB\xE5\x9B\xBE\xE7\x89\x87";  // 爬虫图片
  ASSERT_TRUE(fs::is_directory(root));
  EXPECT_GT(std::stoi(m[1]), 0) << last;
  EXPECT_EQ(std::to_string(CountJpegs(root)), m[1].str());
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();
  }
}

// Ctrl-C, a termination request, a closed terminal and Ctrl-\ each stop the
// crawl cleanly: the summary comes after the last task, every file on disk
// is whole, and the status is 128 + the signal (SIGHUP and SIGQUIT used to
// kill the crawl without its summary or its ledger).
TEST_F(TarvikCliTest, StopSignalsEndTheCrawlCleanlyWith128PlusTheSignal) {
  // Slowed down: the site cannot be done before the signal.
  std::vector<std::string> site = kSmallSite;
  site.insert(site.end(), {"--latency", "200"});
  Process server = ServeDemo(site, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();

  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path out = dir_ / ("out-" + std::to_string(signal));
    std::vector<std::string> args = ServedSiteArgs({"--headless"}, port);
    args.insert(args.end(), {"--out", out.string()});
    Process tarvik(args, dir_);
    // Let a picture land, then ask it to stop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (CountJpegs(out) == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tarvik.Signal(signal);
    EXPECT_EQ(tarvik.Wait(20), 128 + signal) << tarvik.Err();
    std::string last = LastLine(tarvik.Out());
    std::smatch saved;
    ASSERT_TRUE(std::regex_search(last, saved, std::regex("^summary: .* saved=(\\d+) "))) << last;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(std::to_string(CountJpegs(out)), saved[1].str()) << last;
  }
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20), 0);
}

// "tarvik --headless ... 2>&1 | head -1": the reader goes away after the
// first progress line, and the crawl still saves every picture (it used to
// die of SIGPIPE with nothing saved).
TEST_F(TarvikCliTest, AClosedStdoutDoesNotStopTheCrawl) {
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  std::vector<std::string> args = ServedSiteArgs({"--headless"}, port);
  args.insert(args.end(), {"--out", (dir_ / "out").string()});

  // Close-on-exec: the program holds only the write end, as its output.
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  Process tarvik(args, dir_, TarvikBinary(), pipeEnds[1]);
  close(pipeEnds[1]);
  char first = 0;
  ASSERT_EQ(read(pipeEnds[0], &first, 1), 1);  // as head -1 does, then it goes
  close(pipeEnds[0]);
  EXPECT_EQ(tarvik.Wait(), 0);
  fs::create_directories(dir_ / "report");
  Process report({"--report", "--out", (dir_ / "out").string()}, dir_ / "report");
  EXPECT_EQ(report.Wait(), 0) << report.Err();
  EXPECT_NE(report.Out().find(" complete=" + std::to_string(kSmallSiteGalleries) + " "),
            std::string::npos)
      << report.Out();
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20), 0);
}

// A site whose markup changed ends the run with status 1, naming the pages
// and the box whose pattern no longer fits.
TEST_F(TarvikCliTest, ASiteWhoseMarkupChangedFailsTheRunNamingTheBox) {
  std::vector<std::string> changed = kSmallSite;
  changed.push_back("--changed-markup");
  Process server = ServeDemo(changed, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  std::vector<std::string> args = ServedSiteArgs({"--headless"}, port);
  args.insert(args.end(), {"--out", (dir_ / "out").string()});
  Process tarvik(args, dir_);
  EXPECT_EQ(tarvik.Wait(), 1) << tarvik.Err();
  EXPECT_NE(tarvik.Err().find("the gallery pattern (Gallery regex) matches nothing"),
            std::string::npos)
      << tarvik.Err().substr(0, 800);
  EXPECT_NE(tarvik.Err().find("shows no picture count"), std::string::npos);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20), 0);
  // The report counts the pages too; a later crawl of the mended site
  // clears them.
  const std::string out = (dir_ / "out").string();
  {
    Process report({"--report", "--out", out}, dir_);
    EXPECT_EQ(report.Wait(), 1);
    EXPECT_NE(report.Out().find("failed page: http://www.example.com/"), std::string::npos)
        << report.Out();
    EXPECT_NE(LastLine(report.Out()).find(" gallery_pages_failed=1 list_pages_failed=2"),
              std::string::npos)
        << LastLine(report.Out());
  }
  Process mended = ServeDemo(kSmallSite, dir_ / "mended");
  const std::string mendedPort = StartServer(mended);
  ASSERT_FALSE(mendedPort.empty()) << mended.Err();
  args = ServedSiteArgs({"--headless", "--quiet"}, mendedPort);
  args.insert(args.end(), {"--out", out});
  Process again(args, dir_);
  EXPECT_EQ(again.Wait(), 0) << again.Err();
  Process report({"--report", "--out", out}, dir_);
  EXPECT_EQ(report.Wait(), 0) << report.Out();
}

// A site that answers every picture "come back tomorrow" is not waited for:
// the run ends at once with status 1, saying what the site asked, and a
// later run with --retry-failed picks the pictures up.
TEST_F(TarvikCliTest, ASiteAskingForADaysPauseFailsItsPicturesAtOnce) {
  std::vector<std::string> storm = kSmallSite;
  storm.insert(storm.end(), {"--retry-after", "86400"});
  Process server = ServeDemo(storm, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  const std::string out = (dir_ / "out").string();
  std::vector<std::string> args = ServedSiteArgs({"--headless"}, port);
  args.insert(args.end(), {"--out", out, "--max-wait", "60"});
  Process tarvik(args, dir_);
  EXPECT_EQ(tarvik.Wait(60), 1) << tarvik.Err();
  EXPECT_NE(tarvik.Err().find("site asked to wait 86400 s (Retry-After)"), std::string::npos)
      << tarvik.Err().substr(0, 800);
  EXPECT_EQ(CountJpegs(out), 0);
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(20), 0);

  Process patient = ServeDemo(kSmallSite, dir_ / "patient");
  const std::string patientPort = StartServer(patient);
  ASSERT_FALSE(patientPort.empty()) << patient.Err();
  args = ServedSiteArgs({"--headless", "--quiet", "--retry-failed"}, patientPort);
  args.insert(args.end(), {"--out", out});
  Process retry(args, dir_);
  EXPECT_EQ(retry.Wait(), 0) << retry.Err();
  EXPECT_NE(LastLine(retry.Out()).find("failed=0"), std::string::npos) << retry.Out();
  EXPECT_GT(CountJpegs(out), 0);
}

TEST_F(TarvikCliTest, AKilledCrawlIsCompletedByTheNextRunWithoutDuplicates) {
  std::vector<std::string> site = kSmallSite;
  site.insert(site.end(), {"--latency", "50"});
  Process server = ServeDemo(site, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  std::vector<std::string> args = ServedSiteArgs({"--headless", "--quiet"}, port);
  args.insert(args.end(), {"--out", (dir_ / "out").string()});
  const fs::path root = dir_ / "out" / "爬虫图片";
  {
    Process tarvik(args, dir_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(root) || CountJpegs(root) < 20) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tarvik.Signal(SIGKILL);
    EXPECT_EQ(tarvik.Wait(20), 128 + SIGKILL);
  }
  Process again(args, dir_);
  ASSERT_EQ(again.Wait(), 0) << again.Err();
  std::string last = LastLine(again.Out());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      last, m,
      std::regex("galleries=" + std::to_string(kSmallSiteGalleries) + " images=(\\d+) .*failed=0")))
      << last;
  EXPECT_EQ(std::to_string(CountJpegs(root)), m[1].str());
  // One folder per gallery below the category folders.
  int folders = 0;
  for (const auto& category : fs::directory_iterator(root)) {
    if (!category.is_directory()) continue;
    for (const auto& gallery : fs::directory_iterator(category)) folders += gallery.is_directory();
  }
  EXPECT_EQ(folders, kSmallSiteGalleries);
  // The ledger agrees with the disk.
  Process report({"--report", "--out", (dir_ / "out").string()}, dir_);
  EXPECT_EQ(report.Wait(), 0) << report.Err();
  const std::string galleries = std::to_string(kSmallSiteGalleries);
  EXPECT_EQ(report.Out(), "totals: galleries=" + galleries + " complete=" + galleries +
                              " incomplete=0 pictures=" + m[1].str() + "/" + m[1].str() +
                              " failed=0 gallery_pages_failed=0 list_pages_failed=0\n");
  server.Signal(SIGTERM);
}

TEST_F(TarvikCliTest, ReportListsFailuresAndRetryFailedFetchesOnlyThem) {
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  const std::string out = (dir_ / "out").string();
  {
    // A wrong image address: every picture fails with 404.
    std::vector<std::string> args =
        ServedSiteArgs({"--headless", "--quiet"}, port, "http://img.example.com/wrong/");
    args.insert(args.end(), {"--out", out});
    Process tarvik(args, dir_);
    EXPECT_EQ(tarvik.Wait(), 1) << tarvik.Err();
  }
  {
    Process report({"--report", "--out", out}, dir_);
    EXPECT_EQ(report.Wait(), 1) << report.Err();
    std::string text = report.Out();
    EXPECT_NE(text.find("incomplete: 性感美女/"), std::string::npos) << text.substr(0, 500);
    EXPECT_NE(text.find(": 0 of "), std::string::npos);
    EXPECT_NE(text.find("failed: "), std::string::npos);
    EXPECT_NE(text.find("HTTP 404"), std::string::npos) << text.substr(0, 500);
    const std::string galleries = std::to_string(kSmallSiteGalleries);
    EXPECT_NE(LastLine(text).find("totals: galleries=" + galleries +
                                  " complete=0 incomplete=" + galleries + " pictures=0/"),
              std::string::npos)
        << LastLine(text);
  }
  {
    // The site address leads nowhere: a single page request would fail the run.
    Process retry({"--headless", "--quiet", "--out", out, "--retry-failed", "--site",
                   "http://127.0.0.1:9/", "--image-base", "http://img.example.com/pic/",
                   "--connect-to", "img.example.com:80:127.0.0.1:" + port},
                  dir_);
    EXPECT_EQ(retry.Wait(), 0) << retry.Err();
    EXPECT_NE(LastLine(retry.Out()).find("failed=0"), std::string::npos) << retry.Out();
    EXPECT_NE(LastLine(retry.Out()).find("pages_failed=0"), std::string::npos);
  }
  Process report({"--report", "--out", out}, dir_);
  EXPECT_EQ(report.Wait(), 0) << report.Out();
  {
    Process nothingLeft({"--headless", "--demo", "--quiet", "--out", out, "--retry-failed"}, dir_);
    EXPECT_EQ(nothingLeft.Wait(), 0);
    EXPECT_NE(nothingLeft.Err().find("no failed picture"), std::string::npos) << nothingLeft.Err();
  }
  Process noLedger({"--report", "--out", (dir_ / "elsewhere").string()}, dir_);
  EXPECT_EQ(noLedger.Wait(), 2);
  EXPECT_NE(noLedger.Err().find("no ledger"), std::string::npos) << noLedger.Err();
}

// Every line of stdout, read as JSON; a line that is not fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << line;
    if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
  }
  return lines;
}

// A program following a crawl through its JSON lines learns what the summary
// says: the events add up to the last line's figures, failures and all, and
// --report --json reads back what is on disk.
TEST_F(TarvikCliTest, JsonLinesFollowTheCrawlAndAddUpToItsSummary) {
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  const std::string out = (dir_ / "out").string();
  struct Run {
    std::string imageBase;
    int exitStatus;
    const char* status;
  };
  // Every picture fails (a wrong image address), then every one is saved.
  for (const Run& run : {Run{"http://img.example.com/wrong/", 1, "incomplete"},
                         Run{"http://img.example.com/pic/", 0, "done"}}) {
    std::vector<std::string> args =
        ServedSiteArgs({"--headless", "--progress=json"}, port, run.imageBase);
    args.insert(args.end(), {"--out", out});
    Process tarvik(args, dir_);
    ASSERT_EQ(tarvik.Wait(), run.exitStatus) << tarvik.Err();
    const std::vector<nlohmann::json> lines = JsonLines(tarvik.Out());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front()["event"], "started");
    const nlohmann::json& last = lines.back();
    ASSERT_EQ(last["event"], "finished") << last.dump();
    EXPECT_EQ(last["status"], run.status);
    EXPECT_EQ(last["exit_status"], run.exitStatus);
    int galleries = 0;
    int pictures = 0;
    int skipped = 0;
    int saved = 0;
    int failed = 0;
    for (const nlohmann::json& line : lines) {
      const std::string event = line["event"];
      if (event == "gallery") {
        ++galleries;
        pictures += line["pictures"].get<int>();
        skipped += line["skipped"].get<int>();
        EXPECT_TRUE(fs::is_directory(fs::path(line["folder"].get<std::string>())));
      } else if (event == "saved") {
        ++saved;
        EXPECT_TRUE(fs::is_regular_file(fs::path(line["path"].get<std::string>())));
      } else if (event == "failed") {
        ++failed;
        EXPECT_NE(line["reason"].get<std::string>().find("404"), std::string::npos);
      }
    }
    EXPECT_EQ(galleries, kSmallSiteGalleries);
    EXPECT_EQ(last["galleries"], galleries);
    EXPECT_EQ(last["pictures"], pictures);
    EXPECT_EQ(last["skipped"], skipped);
    EXPECT_EQ(last["saved"], saved);
    EXPECT_EQ(last["failed"], failed);
    EXPECT_EQ(saved + skipped + failed, pictures);
    EXPECT_GT(run.exitStatus == 0 ? saved : failed, 0);
  }

  Process report({"--report", "--json", "--out", out}, dir_);
  ASSERT_EQ(report.Wait(), 0) << report.Err();
  const nlohmann::json document = nlohmann::json::parse(report.Out(), nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << report.Out().substr(0, 300);
  EXPECT_EQ(document["complete"], true);
  EXPECT_EQ(document["totals"]["galleries"], kSmallSiteGalleries);
  EXPECT_EQ(document["totals"]["on_disk"], document["totals"]["pictures"]);
  ASSERT_EQ(document["galleries"].size(), static_cast<size_t>(kSmallSiteGalleries));
  EXPECT_EQ(document["galleries"][0]["on_disk"], document["galleries"][0]["pictures"]);
  EXPECT_TRUE(document["failures"].empty());

  Process notHeadless({"--progress=json", "--demo"}, dir_);
  EXPECT_EQ(notHeadless.Wait(), 2);
  EXPECT_NE(notHeadless.Err().find("--headless"), std::string::npos) << notHeadless.Err();
}

// --dry-run says how big the crawl would be and writes nothing at all.
TEST_F(TarvikCliTest, DryRunEstimatesTheCrawlAndWritesNothing) {
  Process server = ServeDemo(kSmallSite, dir_ / "server");
  const std::string port = StartServer(server);
  ASSERT_FALSE(port.empty()) << server.Err();
  const fs::path out = dir_ / "out";
  std::vector<std::string> args = ServedSiteArgs({"--dry-run", "--rate", "50"}, port);
  args.insert(args.end(), {"--out", out.string()});
  Process estimate(args, dir_);
  ASSERT_EQ(estimate.Wait(), 0) << estimate.Err();
  EXPECT_FALSE(fs::exists(out));
  const std::string text = estimate.Out();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      text, m,
      std::regex("estimate: (\\d+) pictures in 12 galleries, 0 on disk, \\1 to fetch: about")))
      << text;
  // The rate of 50 a second bounds the time from below.
  const int pictures = std::stoi(m[1]);
  ASSERT_TRUE(std::regex_search(text, m, std::regex("seconds_at_politeness=(\\d+)"))) << text;
  EXPECT_EQ(std::stoi(m[1]), (pictures + 49) / 50);
  EXPECT_NE(LastLine(text).find("saved=0 skipped=0 failed=0"), std::string::npos) << text;

  Process both({"--dry-run", "--report", "--out", out.string()}, dir_);
  EXPECT_EQ(both.Wait(), 2);
}

// The locale chooses the language of what tarvik says, --lang overrides it;
// a locale that names none ("C") leaves the command line in English.
TEST_F(TarvikCliTest, TheLocaleChoosesTheLanguageAndLangOverridesIt) {
  struct Case {
    const char* lang;
    std::vector<std::string> extra;
    const char* caption;
  } cases[] = {
      {"zh_CN.UTF-8", {}, "[找到] 首页分类前标识 / 首页分类后标识，于 "},
      {"en_US.UTF-8", {}, "[found] Menu from / Menu to on "},
      {"C.UTF-8", {}, "[found] Menu from / Menu to on "},
      {"zh_CN.UTF-8", {"--lang", "en"}, "[found] Menu from / Menu to on "},
      {"en_US.UTF-8", {"--lang", "zh"}, "[找到] 首页分类前标识 / 首页分类后标识，于 "},
  };
  const char* saved = std::getenv("LANG");
  const std::string before = saved ? saved : "";
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    setenv("LANG", c.lang, 1);
    std::vector<std::string> args = {"--check-rules", "--demo"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Process tarvik(args, dir_);
    EXPECT_EQ(tarvik.Wait(), 0) << tarvik.Err();
    EXPECT_NE(tarvik.Out().find(c.caption), std::string::npos) << c.lang << "\n" << tarvik.Out();
  }
  if (saved) {
    setenv("LANG", before.c_str(), 1);
  } else {
    unsetenv("LANG");
  }
}

TEST_F(TarvikCliTest, CheckRulesPrintsEachStepAndExitsOneWhenAMarkerIsMissing) {
  const fs::path out = dir_ / "out";
  {
    Process tarvik({"--check-rules", "--demo", "--out", out.string()}, dir_);
    ASSERT_EQ(tarvik.Wait(), 0) << tarvik.Out() << tarvik.Err();
    std::string text = tarvik.Out();
    for (const char* line : {
             "[found] Menu from / Menu to on http://www.example.com/\n",
             "[found] Category regex on http://www.example.com/\n"
             "    1. link: http://www.example.com/xinggan/ | name: 性感美女 | folder: 性感美女\n",
             "last-page link: list_1_3.html | count: 1_3 | list pages: 3\n",
             "[found] Gallery regex on http://www.example.com/xinggan/\n"
             "    1. link: http://www.example.com/xinggan/1001.html | title: ",
             "first picture: http://img.example.com/pic/1001/1.jpg\n",
         }) {
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    EXPECT_EQ(LastLine(text), "every step found something");
  }
  EXPECT_FALSE(fs::exists(out)) << "a rule check makes no folder";
  // The site changed its menu: the front marker is looked for in vain.
  // [编辑框] 编辑框_分类前标识=导航 (GBK)
  const fs::path config = dir_ / "moved-menu.ini";
  std::ofstream(config) << "[\xB1\xE0\xBC\xAD\xBF\xF2]\r\n"
                        << "\xB1\xE0\xBC\xAD\xBF\xF2_\xB7\xD6\xC0\xE0\xC7\xB0\xB1\xEA\xCA\xB6"
                        << "=\xB5\xBC\xBA\xBD\r\n";
  Process moved({"--check-rules", "--demo", "--config", config.string()}, dir_);
  EXPECT_EQ(moved.Wait(), 1) << moved.Err();
  EXPECT_NE(moved.Out().find("[NOT FOUND] Menu from / Menu to on "
                             "http://www.example.com/\n    Menu from not found in the home "
                             "page\nsome steps found nothing\n"),
            std::string::npos)
      << moved.Out();
}

}  // namespace
