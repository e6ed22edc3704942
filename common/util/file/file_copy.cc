// FileCopy: whole-file copy in blocks of 640 KiB.
#include "common/util/file/file_copy.h"

#include <vector>

#include "common/util/file/file_messages.h"
#include "common/util/file/large_io.h"
#include "common/util/file/pending_file.h"

namespace yorb::file {

// The source is copied block by block at explicit offsets into a pending file, which takes the
// destination's name only after both handles have closed without error. Failures before that point
// discard the pending file once it is open. Because fatal_path does not return, whatever must be
// released is released before it is called.
bool file_copy(HWND owner, const char* caption, std::string_view source, std::string_view destination) {
  if (!path_exists(source)) fatal_path(owner, caption, kFileMissing, source);
  HFILE in = open_for_read(source);
  if (in == HFILE_ERROR) fatal_path(owner, caption, kCannotOpen, source);
  PendingFile out(destination);
  if (!out.open()) {
    close_file(in);
    fatal_path(owner, caption, kCannotOpen, destination);
  }
  std::vector<char> block(kCopyBlock);

  int64_t size = file_length(in);
  bool measured = size >= 0;
  int64_t offset = 0;
  bool copied = false;
  for (;;) {
    // A source of 1,500,000 bytes takes two full blocks and a last one of 189,280. A size of
    // exactly one block is already the last, and an empty file is done after one pass with nothing
    // to move.
    bool last = measured && size - offset <= static_cast<int64_t>(kCopyBlock);
    size_t want = last ? static_cast<size_t>(size - offset) : kCopyBlock;
    // Messages are handled only when more blocks follow, so a file that fits one block is copied
    // without a pause for them.
    if (!last) pump_messages(owner);
    size_t got = large_read(in, offset, block.data(), want);
    // A file whose size cannot be told is copied block by block to its end.
    if (!measured && got < want) {
      // Lowering the wanted count to what arrived lets the checks below pass, so a short read
      // counts as the end of the file instead of a failure.
      last = true;
      want = got;
    }
    if (got != want) break;
    if (large_write(out.handle(), offset, block.data(), want) != want) break;
    offset += static_cast<int64_t>(want);
    if (last) {
      copied = true;
      break;
    }
  }

  if (!copied) {
    close_file(in);
    out.discard();
    return false;
  }
  if (!close_file(in)) {
    out.discard();
    fatal_path(owner, caption, kCannotClose, source);
  }
  if (!out.close()) {
    out.discard();
    fatal_path(owner, caption, kCannotClose, destination);
  }
  // The rename is where the former destination goes.
  if (!out.commit()) fatal_path(owner, caption, kCannotDelete, destination);
  return true;
}

}  // namespace yorb::file

YORB_EXPORT BOOL FileCopy(HWND owner, const char* caption, const char* source, const char* destination) {
  return yorb::file::guarded(FALSE, [&] {
    return yorb::file::file_copy(owner, caption, yorb::file::text_or_empty(source),
                                 yorb::file::text_or_empty(destination));
  });
}
