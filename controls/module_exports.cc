// The server entry points of YORBOLEC.
#include "controls/module_exports.h"

#include "controls/factories.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"
#include "shared/export.h"

namespace com = platform::com;

YORB_EXPORT com::HRESULT DllGetClassObject(const com::Guid* clsid, const com::Guid* iid, void** out) {
  if (!clsid || !iid || !out) return com::E_POINTER;
  *out = nullptr;
  auto* f = yorbolec::find_factory(*clsid);
  if (!f) return com::CLASS_E_CLASSNOTAVAILABLE;
  if (!(*iid == com::kIidClassFactory) && !(*iid == com::kIidUnknown)) return com::E_NOINTERFACE;
  *out = static_cast<com::ClassFactory*>(f);
  return com::S_OK;
}

YORB_EXPORT com::HRESULT DllCanUnloadNow() { return yorbolec::live_objects() == 0 ? com::S_OK : com::S_FALSE; }

YORB_EXPORT com::HRESULT DllRegisterServer() {
  using namespace yorbolec;
  if (!com::register_type_library({type_library_id(), "1.0", "YorbOLEC OLE Control module", module_path()}))
    return com::SELFREG_E_TYPELIB;
  // Every factory writes its entries; one that cannot is reported.
  for (auto& f : factories())
    if (!f->update_registry(true)) return com::SELFREG_E_CLASS;
  // Action, Cmd, CmdIn, Input, Item, Output, Panel, Input1.
  for (auto& c : control_classes()) {
    Kind k = c.kind;
    // Written as the registry API writes it; the result is not checked.
    platform::registry::store().set_value(com::class_key(control_clsid(k)) + "\\InprocServer32", "ThreadingModel",
                                          "Apartment");
  }
  return com::S_OK;
}

YORB_EXPORT com::HRESULT DllUnregisterServer() {
  using namespace yorbolec;
  if (!com::unregister_type_library(type_library_id(), "1.0")) return com::SELFREG_E_TYPELIB;
  for (auto& f : factories())
    if (!f->update_registry(false)) return com::SELFREG_E_CLASS;
  return com::S_OK;
}

namespace {

// The module answers for its classes as soon as it is in the process.
struct SelfRegistration {
  SelfRegistration() {
    yorbolec::factories();
    com::register_server_module(yorbolec::module_path(), &DllGetClassObject);
  }
  // An unloaded module answers for nothing any more.
  ~SelfRegistration() { com::unregister_server_module(yorbolec::module_path()); }
};
SelfRegistration g_self_registration;

}  // namespace
