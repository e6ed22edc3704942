// Chunked reads and writes of a file region.
#include "common/util/file/large_io.h"

#include <algorithm>
#include <type_traits>

namespace yorb::file {
namespace {

// Cuts a transfer into pieces and hands each, with its own file offset and buffer position, to
// read_at or write_at. The exported calls end in the same loop, which reports how many bytes
// moved.
template <typename Buf, typename Call>
size_t in_pieces(HFILE file, int64_t offset, Buf* buf, size_t count, Call call) {
  if (offset < 0) return 0;
  auto* bytes = reinterpret_cast<std::conditional_t<std::is_const_v<Buf>, const char, char>*>(buf);
  size_t done = 0;
  while (done < count) {
    // A count of 70,000 goes as 32,768, 32,768 and 4,464 bytes.
    size_t piece = std::min(count - done, kLargeIoPiece);
    int64_t n = call(file, offset + static_cast<int64_t>(done), bytes + done, piece);
    if (n > 0) done += static_cast<size_t>(n);
    // A failed or short piece stops the loop, with done holding the bytes moved so far.
    if (n != static_cast<int64_t>(piece)) break;
  }
  return done;
}

}  // namespace

size_t large_read(HFILE file, int64_t offset, void* buf, size_t count) {
  return in_pieces(file, offset, buf, count, read_at);
}

size_t large_write(HFILE file, int64_t offset, const void* buf, size_t count) {
  return in_pieces(file, offset, buf, count, write_at);
}

}  // namespace yorb::file

YORB_EXPORT DWORD LargeRead(HWND, const char*, HFILE file, LONG offset, void* buf, DWORD count) {
  if (!buf) return 0;
  return static_cast<DWORD>(yorb::file::large_read(file, offset, buf, count));
}

YORB_EXPORT DWORD LargeWrite(HWND, const char*, HFILE file, LONG offset, const void* buf, DWORD count) {
  if (!buf) return 0;
  return static_cast<DWORD>(yorb::file::large_write(file, offset, buf, count));
}
