// What FileWriter does the same on every system: gathering the pieces.
#include "platform/fs/file_writer.h"

namespace tarvik {

bool FileWriter::Write(std::string_view bytes) {
  if (!Ok()) return false;
  // Small pieces (a slow link) are gathered: copying them costs less than
  // a system call each. A large one with nothing gathered before it (a fast
  // link hands over a whole picture at once) goes straight to the file:
  // copying it first would only cost time and memory.
  if (pending_.empty() && bytes.size() >= kDirectBytes) return WriteNow(bytes);
  if (pending_.size() + bytes.size() > kBufferBytes && !Flush()) return false;
  if (bytes.size() > kBufferBytes) return WriteNow(bytes);
  if (pending_.capacity() == 0) pending_.reserve(kFirstBufferBytes);
  pending_.append(bytes);
  return true;
}

bool FileWriter::Flush() {
  if (pending_.empty()) return true;
  bool written = WriteNow(pending_);
  pending_.clear();  // keeps its capacity for the next pieces
  return written;
}

}  // namespace tarvik
