// Message boxes on the platform's message-box service.
#include "common/util/message_box.h"

#include <cstdlib>

#include "platform/win/message_box.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace pw = platform::win;

namespace {

// A null caption shows the library's module name, as the framework does.
constexpr const char* kModuleName = "YORB32";

int show(HWND owner, const char* caption, const char* text, UINT style) {
  pw::message_beep(0);
  int answer = pw::message_box(owner, text, caption ? caption : kModuleName, style);
  if (owner) pw::update_window(owner);
  return answer;
}

}  // namespace

YORB_EXPORT void OkMessageBox(HWND owner, const char* caption, const char* text) {
  show(owner, caption, text, pw::MB_OK | pw::MB_ICONEXCLAMATION);
}

YORB_EXPORT int OkCancelMessageBox(HWND owner, const char* caption, const char* text, UINT extra) {
  return show(owner, caption, text, pw::MB_OKCANCEL | pw::MB_ICONQUESTION | extra);
}

YORB_EXPORT int YesNoMessageBox(HWND owner, const char* caption, const char* text, UINT extra) {
  return show(owner, caption, text, pw::MB_YESNO | pw::MB_ICONQUESTION | extra);
}

YORB_EXPORT int YesNoCancelMessageBox(HWND owner, const char* caption, const char* text, UINT extra) {
  return show(owner, caption, text, pw::MB_YESNOCANCEL | pw::MB_ICONQUESTION | extra);
}

YORB_EXPORT int RetryCancelMessageBox(HWND owner, const char* caption, const char* text) {
  return show(owner, caption, text, pw::MB_RETRYCANCEL | pw::MB_ICONQUESTION);
}

YORB_EXPORT void AbnormalEndMessageBox(HWND owner, const char* caption, const char* text) {
  pw::message_beep(0);
  const char* shown_caption = caption ? caption : kModuleName;
  // Retry only shows the message again; the failed operation is not repeated.
  while (pw::message_box(owner, text, shown_caption, pw::MB_RETRYCANCEL | pw::MB_ICONEXCLAMATION) !=
         pw::IDCANCEL) {
  }
  if (owner) {
    HWND parent = pw::get_parent(owner);
    pw::send_message(parent ? parent : owner, pw::WM_COMMAND, pw::ID_APP_EXIT, 0);
  }
  // A fatal end must not look like success to whoever started us.
  std::exit(EXIT_FAILURE);
}
