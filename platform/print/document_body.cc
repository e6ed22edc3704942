// Reading a document's body for the printer's roads.
#include "platform/print/document_body.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform::print {

// A body in memory goes to `take` in one call, a file in pieces of up to 65536 bytes. An empty
// body succeeds without calling `take`.
bool for_each_body_piece(const gdi::FinishedDocument& doc, const std::function<bool(const char*, size_t)>& take) {
  if (doc.body_file.empty()) return doc.bytes.empty() || take(doc.bytes.data(), doc.bytes.size());
  int fd = ::open(doc.body_file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> piece(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, piece.data(), piece.size());
    // A read interrupted by a signal is repeated; other errors end the loop as failure, while 0 is
    // the normal end.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!take(piece.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace platform::print
