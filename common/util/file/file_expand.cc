// FileExpand on our own LZ expansion.
#include "common/util/file/file_expand.h"

#include <string>

#include "common/util/file/file_messages.h"
#include "common/util/file/lz_expand.h"
#include "common/util/file/pending_file.h"
#include "common/util/message_box.h"

namespace yorb::file {
namespace {

// Opening, expansion and the final rename all report through one number: 1 or more is success,
// anything lower is a failure. On failure the pending file is discarded and the number is shown to
// the user.
constexpr const char* kExpandFailed = "ファイル(%s)の転送が、失敗しました。(Error=%ld)";

int64_t expand_into(std::string_view source, PendingFile& out) {
  HFILE in = open_for_read(source);
  if (in == HFILE_ERROR) return LZERROR_BADINHANDLE;
  if (!out.open()) {
    close_file(in);
    return LZERROR_BADOUTHANDLE;
  }
  int64_t result = lz_copy(in, out.handle());
  close_file(in);
  // The destination is replaced only when something was produced. A failed rename overwrites the
  // positive result with an error code, since file_expand would otherwise report success.
  if (result >= 1 && !out.commit()) result = LZERROR_WRITE;
  return result;
}

}  // namespace

bool file_expand(HWND owner, const char* caption, std::string_view source, std::string_view destination) {
  PendingFile out(destination);
  int64_t result = expand_into(source, out);
  if (result >= 1) return true;
  out.discard();
  // LZ error codes are negative, so the sign is turned for display: LZERROR_BADINHANDLE, -1,
  // appears as 1.
  std::string text = format_text(kExpandFailed, std::string(source).c_str(), static_cast<long>(-result));
  OkMessageBox(owner, caption, text.c_str());
  return false;
}

}  // namespace yorb::file

YORB_EXPORT BOOL FileExpand(HWND owner, const char* caption, const char* source, const char* destination) {
  return yorb::file::guarded(FALSE, [&] {
    return yorb::file::file_expand(owner, caption, yorb::file::text_or_empty(source),
                                   yorb::file::text_or_empty(destination));
  });
}
