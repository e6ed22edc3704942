// FileErase and WildFileErase.
#include "common/util/file/file_erase.h"

#include "common/util/file/file_handle.h"
#include "common/util/file/file_messages.h"
#include "common/util/file/folder_walk.h"
#include "platform/codepage/sjis.h"
#include "platform/win/message_box.h"
#include "platform/win/messages.h"

namespace yorb::file {
namespace {

namespace pw = platform::win;

// The library's old name; these boxes never take the caller's caption.
constexpr const char* kEraseCaption = "YORBCOMM.DLL";
constexpr const char* kEraseQuestion = "ファイル[%s]削除します。\n";

// A pattern that names files of the folder itself: no separator, no drive,
// so neither "..\*.*" nor "\*.*" reaches outside.
bool is_name_pattern(std::string_view pattern) {
  namespace cp = platform::codepage;
  // The search goes by Shift-JIS characters because the second byte of a double-byte character can
  // equal the backslash; a plain byte search would refuse valid Japanese names. An empty pattern
  // is refused as well.
  return !pattern.empty() && cp::find_char(pattern, '\\') == std::string_view::npos &&
         cp::find_char(pattern, '/') == std::string_view::npos && cp::find_char(pattern, ':') == std::string_view::npos;
}

}  // namespace

bool file_erase(HWND owner, std::string_view path, uint8_t mode) {
  // An absent file counts as erased, and this comes before the question so that the user is not
  // asked about nothing.
  if (!path_exists(path)) return true;
  std::string text;
  if (mode == 1) {
    text = format_text(kEraseQuestion, std::string(path).c_str());
    // Any answer but OK leaves the file in place and gives the same FALSE as a failed deletion.
    if (pw::message_box(owner, text.c_str(), kEraseCaption, pw::MB_OKCANCEL | pw::MB_ICONQUESTION) != pw::IDOK) {
      return false;
    }
  }
  if (remove_file(path)) return true;
  text = format_text(kCannotDelete, std::string(path).c_str());
  pw::message_box(owner, text.c_str(), kEraseCaption, pw::MB_OK | pw::MB_ICONQUESTION);
  return false;
}

void wild_file_erase(HWND owner, const char* caption, std::string_view folder, std::string_view pattern, uint8_t mode) {
  // This runs again at each level of the recursion, and a refused pattern returns before any
  // folder is listed.
  if (!is_name_pattern(pattern)) return;
  for (const auto& e : list_folder(folder, pattern)) {
    // The fixed 2 matters: mode 1 means "this folder only" here but "ask first" in file_erase, so
    // handing the mode on would bring up a question for each file. The result is ignored so that
    // one failure does not end the walk.
    if (!is_folder(e)) file_erase(owner, child_path(folder, e.name), 2);
  }
  if (mode == 1) return;
  // The folder is listed again without the pattern, since sub-folder names need not match it: with
  // "*.tmp", a sub-folder "old" would otherwise never be entered.
  for (const auto& e : list_folder(folder)) {
    if (may_descend(folder, e)) wild_file_erase(owner, caption, child_path(folder, e.name), pattern, mode);
  }
}

}  // namespace yorb::file

YORB_EXPORT BOOL FileErase(HWND owner, const char*, const char* path, uint8_t mode) {
  return yorb::file::guarded(FALSE,
                             [&] { return yorb::file::file_erase(owner, yorb::file::text_or_empty(path), mode); });
}

YORB_EXPORT BOOL WildFileErase(HWND owner, const char* caption, const char* folder, const char* pattern, uint8_t mode) {
  yorb::file::guarded(FALSE, [&] {
    yorb::file::wild_file_erase(owner, caption, yorb::file::text_or_empty(folder), yorb::file::text_or_empty(pattern),
                                mode);
    return TRUE;
  });
  return TRUE;
}
