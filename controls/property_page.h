// The "General" property page of each control: caption or text, border,
// bevel, alignment, lines, click flag and, on the input fields, the counts,
// mode, input-method mode and ActFlag. Exchanged by property name with
// every selected control.
#pragma once
#include <memory>
#include <vector>

#include "controls/control_classes.h"
#include "platform/com/object.h"
#include "platform/win/dialog.h"

namespace yorbolec {

class PropPage : public platform::com::PropertyPage {
 public:
  explicit PropPage(Kind kind);
  ~PropPage() override;

  platform::com::PageInfo info() override;
  void set_objects(std::vector<std::shared_ptr<platform::com::Dispatch>> objects) override;
  HWND activate(HWND parent) override;
  void deactivate() override;
  bool is_dirty() override { return m_dirty; }
  platform::com::HRESULT apply() override;

  HWND dialog() const { return m_dlg; }

 private:
  void read_in();
  Kind m_kind;
  std::vector<std::shared_ptr<platform::com::Dispatch>> m_objects;
  HWND m_dlg = 0;
  bool m_dirty = false;
  bool m_loading = false;
};

platform::win::DialogTemplate page_template(Kind kind);

// The ActFlag list's entries name these values, by position.
int act_flag_of_position(int position);
int position_of_act_flag(int value);  // -1: no entry names it

}  // namespace yorbolec
