// The sixteen class factories of the module (eight controls, eight pages)
// and the module's application object, made when the module loads, in the
// order the module builds them, and kept until it unloads.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "controls/control_classes.h"
#include "platform/com/object.h"

namespace yorbolec {

class Factory : public platform::com::ClassFactory {
 public:
  Factory(Kind kind, bool page) : m_kind(kind), m_page(page) {}
  platform::com::Guid class_id() const override;
  platform::com::HRESULT create_instance(std::shared_ptr<platform::com::ComObject>* out) override;
  bool update_registry(bool register_it) override;
  Kind kind() const { return m_kind; }
  bool page() const { return m_page; }
  // "CYorbOLECActionCtrl::CYorbOLECActionCtrlFactory" or the page's.
  std::string name() const;

 private:
  Kind m_kind;
  bool m_page;
};

// In the order they were built.
const std::vector<std::unique_ptr<Factory>>& factories();
Factory* find_factory(const platform::com::Guid& clsid);

// The module's file (for its registration entries).
std::string module_path();

// Makes a control of the kind without the registry (the sample tool and
// tests of a single control use it).
std::shared_ptr<class ControlBase> make_control(Kind kind);

}  // namespace yorbolec
