// What the printer and font dialogs share: the INI file's section and the
// print context they edit, a modal run on a template, the confirm (1) and
// cancel (64) buttons, and the write into the section.
#pragma once
#include <optional>
#include <string>

#include "platform/win/dialog.h"
#include "shared/print_context.h"

namespace yorb32 {

class SectionDialog {
 public:
  SectionDialog(const char* ini, const char* section, PrintContext* ctx, int confirm_id, int cancel_id);
  virtual ~SectionDialog() = default;
  INT_PTR run(HWND owner, const platform::win::DialogTemplate& tmpl);

 protected:
  // WM_INITDIALOG.
  virtual LRESULT open(HWND dlg) = 0;
  // A choice in the dialog (not the two buttons); false: not taken.
  virtual bool choose(HWND dlg, int id, int code) = 0;
  // The confirm button: true, and the dialog ends with 1; false keeps it
  // open (the choice was refused, and the dialog said why).
  virtual bool confirm(HWND dlg) = 0;
  void write(const char* key, const std::string& value) const;

  std::string m_ini, m_section;
  PrintContext* m_ctx;

 private:
  std::optional<LRESULT> proc(HWND dlg, UINT msg, WPARAM wp);
  int m_confirm, m_cancel;
};

}  // namespace yorb32
