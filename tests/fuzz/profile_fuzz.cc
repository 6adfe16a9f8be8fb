// Profile files (platform/fs/profile.h) starting from any file content: a
// write that succeeds reads back as written (cut at its first NUL byte), a
// failed write leaves the file as it was, and writing the same key again
// replaces its line instead of adding one.
// Input: section NUL key NUL value NUL the file's text before the writes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/fs/file_system.h"
#include "platform/fs/profile.h"

namespace {

// A file of its own in a folder made once per process under $TMPDIR.
const std::string& ProfilePath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvik-profile-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    return folder + "/fuzz.ini";
  }();
  return path;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A value as a read gives it back.
std::string AsRead(std::string_view value) {
  value = value.substr(0, value.find('\0'));
  return std::string(value.substr(0, tarvik::kProfileBufferSize - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvik;
  auto fields = fuzz::Fields(data, size, 4);
  std::string_view section = fields[0], key = fields[1], value = fields[2], before = fields[3];
  const std::string& path = ProfilePath();
  TARVIK_FUZZ_CHECK(WriteWholeFile(path, before) == 1);

  // A default no value can equal: values never hold CR or LF.
  constexpr std::string_view kMissing = "\n";
  if (WriteProfileString(section, key, value, path) != 1) {
    TARVIK_FUZZ_CHECK(Contents(path) == before);
    return 0;
  }
  TARVIK_FUZZ_CHECK(ReadProfileString(section, key, kMissing, path) == AsRead(value));
  std::string first = Contents(path);

  TARVIK_FUZZ_CHECK(WriteProfileString(section, key, value, path) == 1);
  TARVIK_FUZZ_CHECK(Contents(path) == first);

  // A value of another length: the file changes by exactly the difference.
  std::string other = std::string(value) + "x";
  TARVIK_FUZZ_CHECK(WriteProfileString(section, key, other, path) == 1);
  TARVIK_FUZZ_CHECK(Contents(path).size() == first.size() + 1);
  TARVIK_FUZZ_CHECK(ReadProfileString(section, key, kMissing, path) == AsRead(other));
  return 0;
}
