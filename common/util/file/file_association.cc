// FileAssociationRelatedStringFromRegistry on the desktop's MIME data.
#include "common/util/file/file_association.h"

#include <string>

#include "platform/proc/desktop_apps.h"
#include "common/util/file/file_messages.h"
#include "common/util/message_box.h"

namespace {

// The extension is brought to dotted form, looked up, and the program path found is copied to the
// caller's buffer, which is emptied first so that a failed lookup leaves an empty text.
constexpr const char* kTooSmall = "fault AssocQueryString() The pszOut buffer is too small to hold the entire string.";
constexpr const char* kQueryFailed = "fault AssocQueryString()";

void look_up(HWND owner, const char* caption, std::string_view extension, char* out) {
  out[0] = '\0';
  // Both "txt" and ".txt" become ".txt"; an empty extension is looked up as a lone dot.
  std::string dotted = extension.empty() || extension[0] != '.' ? "." : "";
  dotted += extension;
  auto program = platform::proc::associated_program(dotted);
  if (!program || program->empty()) {
    OkMessageBox(owner, caption, kQueryFailed);
    return;
  }
  // The NUL needs a byte too, so 269 characters is the longest path that fits. The copy below
  // relies on this call not returning.
  if (program->size() >= FILE_ASSOCIATION_BUFFER_SIZE) AbnormalEndMessageBox(owner, caption, kTooSmall);
  program->copy(out, program->size());
  out[program->size()] = '\0';
}

}  // namespace

YORB_EXPORT BOOL FileAssociationRelatedStringFromRegistry(HWND owner, const char* caption, const char* extension,
                                                          char* out) {
  if (!out) return FALSE;
  yorb::file::guarded(FALSE, [&] {
    look_up(owner, caption, yorb::file::text_or_empty(extension), out);
    return FALSE;
  });
  return FALSE;
}
