// The factories and the application object.
#include "controls/factories.h"

#include "controls/display_controls.h"
#include "controls/input_field.h"
#include "controls/property_page.h"
#include "platform/com/server.h"


namespace yorbolec {

namespace com = platform::com;

std::shared_ptr<ControlBase> make_control(Kind kind) {
  if (is_input(kind)) return std::make_shared<InputField>(kind);
  return std::make_shared<DisplayControl>(kind);
}

// Worked out from the class table on each call, so a factory stores only its kind and whether it
// serves the page.
com::Guid Factory::class_id() const { return m_page ? page_clsid(m_kind) : control_clsid(m_kind); }

std::string Factory::name() const {
  const auto& c = control_class(m_kind);
  std::string cls = m_page ? c.page_class : c.ctrl_class;
  // For the Cmd page this gives "CYorbOLECCmdPropPage::CYorbOLECCmdPropPageFactory".
  return cls + "::" + cls + "Factory";
}

// The factory keeps no reference to what it makes; ownership passes to the caller through *out.
com::HRESULT Factory::create_instance(std::shared_ptr<com::ComObject>* out) {
  if (m_page)
    *out = std::make_shared<PropPage>(m_kind);
  else
    *out = std::static_pointer_cast<com::OleControl>(make_control(m_kind));
  return com::S_OK;
}

bool Factory::update_registry(bool register_it) {
  const auto& c = control_class(m_kind);
  const char* prog = m_page ? c.page_prog_id : c.prog_id;
  // Removal needs only the class id and program id, so no entry is filled in.
  if (!register_it) return com::unregister_class_entry(class_id(), prog);
  com::ClassEntry e;
  e.clsid = class_id();
  e.prog_id = prog;
  e.user_type = m_page ? page_type(m_kind) : user_type(m_kind);
  e.module_path = module_path();
  // Pages skip this block and keep the entry's initial values for the control-only fields.
  if (!m_page) {
    e.control = true;
    e.misc_status = kMiscStatus;
    e.toolbox_bitmap = c.bitmap;
    e.type_library = type_library_id();
    e.type_library_version = "1.0";
  }
  return com::register_class_entry(e);
}

namespace {

// The control-module application: start-up and shut-down are the
// framework's own.
struct OlecApp {
  OlecApp() = default;
};

// The constructor fixes the order that factories() exposes. It differs from Kind: CmdIn comes
// before Cmd, and both Input controls come before their pages. A position in the list therefore
// cannot be derived from a kind.
struct Built {
  std::vector<std::unique_ptr<Factory>> factories;
  std::unique_ptr<OlecApp> app;
  Built() {
    auto add = [&](Kind k, bool page) { factories.push_back(std::make_unique<Factory>(k, page)); };
    add(Kind::Action, false);
    add(Kind::Action, true);
    app = std::make_unique<OlecApp>();
    for (Kind k : {Kind::CmdIn, Kind::Cmd}) {
      add(k, false);
      add(k, true);
    }
    add(Kind::Input, false);
    add(Kind::Input1, false);
    add(Kind::Input, true);
    add(Kind::Input1, true);
    for (Kind k : {Kind::Item, Kind::Output, Kind::Panel}) {
      add(k, false);
      add(k, true);
    }
  }
};

// Everything is built on the first call, and later calls return the same object.
Built& built() {
  static Built b;
  return b;
}

}  // namespace

const std::vector<std::unique_ptr<Factory>>& factories() { return built().factories; }

// Compares each factory's id in turn and gives null when none matches. The pointer is borrowed:
// the static list owns the factory, so callers must not delete it.
Factory* find_factory(const com::Guid& clsid) {
  for (auto& f : factories())
    if (f->class_id() == clsid) return f.get();
  return nullptr;
}

// The function passes its own address, which lies inside this module, so the path found is the
// module's and not that of the program that loaded it.
std::string module_path() { return com::module_path_of(reinterpret_cast<const void*>(&module_path)); }

}  // namespace yorbolec
