// What FileWriter does the same on every system: gathering the pieces.
#include "platform/fs/file_writer.h"

namespace tarvik {

bool FileWriter::Write(std::string_view bytes) {
  if (!Ok()) return false;
  // Pieces arrive at 16 KiB at most: gathering them costs less than a
  // system call each.
  if (pending_.size() + bytes.size() > kBufferBytes && !Flush()) return false;
  if (bytes.size() > kBufferBytes) return WriteNow(bytes);
  if (pending_.capacity() == 0) pending_.reserve(kFirstBufferBytes);
  pending_.append(bytes);
  return true;
}

bool FileWriter::Flush() {
  bool written = WriteNow(pending_);
  pending_.clear();  // keeps its capacity for the next pieces
  return written;
}

}  // namespace tarvik
