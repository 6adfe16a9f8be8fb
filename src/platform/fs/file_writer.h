// FileWriter: writes a file piece by piece (a picture as it arrives) so that
// its final name never holds a partial file.
//
// On Linux a new file is written without a name and linked under its name
// by Commit (a crash leaves nothing behind). Where the file system has no
// unnamed files, and on Windows, it goes through "<name>.part" in the same
// folder (reusing one left by a crash; writers of the same name take turns)
// and a rename. Commit replaces an existing file. Destroying an uncommitted writer discards what
// it wrote. Data is not forced to the disk.
//
// One thread at a time per object; different objects are independent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

class FileWriter {
 public:
  // Opens a writer for |gbkPath| (backslash-separated, GBK). Check Ok().
  explicit FileWriter(std::string_view gbkPath);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // False when the file cannot be written (the folder is missing or not
  // writable, the name is a folder) or a write or Commit failed; Error()
  // says why, in system text (GBK) with the path as the system names it.
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  // Appends |bytes| (small pieces are gathered in memory up to 256 KiB
  // before they are written). False (and nothing more is written) after a
  // failure.
  bool Write(std::string_view bytes);

  // Puts the file under its final name. True once it is there whole; false
  // after a failure, and then the final name holds what it held before.
  bool Commit();

 private:
  static constexpr size_t kBufferBytes = size_t{256} * 1024;
  // A piece at least this large is written at once when nothing is gathered.
  static constexpr size_t kDirectBytes = size_t{16} * 1024;
  // Enough for most pictures, and small enough to come from the heap
  // rather than a mapping of its own.
  static constexpr size_t kFirstBufferBytes = size_t{64} * 1024;

  bool Fail(const char* what);
  bool Flush();
  bool WriteNow(std::string_view bytes);
  void Discard();

  std::string target_;  // native path
  std::string temp_;    // native path of "<name>.part" when used, else empty
  intptr_t file_ = -1;  // the system's descriptor or handle; -1 for none
  bool committed_ = false;
  std::string pending_;  // written at kBufferBytes and at Commit
  std::string error_;
};

}  // namespace tarvik
