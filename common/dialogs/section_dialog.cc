/*
 * Runs a modal dialog in which proc() calls open() at the start and then turns each command into
 * confirm(), an end with 64, or choose().
 */
#include "common/dialogs/section_dialog.h"

#include "platform/profile/profile.h"
#include "platform/win/messages.h"

namespace pw = platform::win;

namespace yorb32 {

// Null names become empty strings. ctx is kept as a pointer, so it must outlive this object.
SectionDialog::SectionDialog(const char* ini, const char* section, PrintContext* ctx, int confirm_id, int cancel_id)
    : m_ini(ini ? ini : ""), m_section(section ? section : ""), m_ctx(ctx), m_confirm(confirm_id), m_cancel(cancel_id) {}

INT_PTR SectionDialog::run(HWND owner, const pw::DialogTemplate& tmpl) {
  return pw::dialog_box(tmpl, owner, [this](HWND d, UINT m, WPARAM wp, LPARAM) { return proc(d, m, wp); });
}

std::optional<LRESULT> SectionDialog::proc(HWND dlg, UINT msg, WPARAM wp) {
  if (msg == pw::WM_INITDIALOG) return open(dlg);
  if (msg != pw::WM_COMMAND) return std::nullopt;
  int id = static_cast<int>(wp & 0xFFFF), code = static_cast<int>(wp >> 16);
  // IDOK counts as the confirm button, whatever id the derived dialog gave that.
  if (id == m_confirm || id == pw::IDOK) {
    if (confirm(dlg)) pw::end_dialog(dlg, 1);
  } else if (id == m_cancel) {
    pw::end_dialog(dlg, 64);
  } else if (!choose(dlg, id, code)) {
    // A command that choose() did not take goes on to the default handling.
    return std::nullopt;
  }
  return 0;
}

void SectionDialog::write(const char* key, const std::string& value) const {
  platform::profile::write_private_profile_string(m_section.c_str(), key, value.c_str(), m_ini.c_str());
}

}  // namespace yorb32
