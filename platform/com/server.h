// In-process servers and object creation: a server module hands out class
// factories through its DllGetClassObject; creation by class id (or
// program id) finds the module in the registration store
// (CLSID\{id}\InprocServer32), takes a module already in the process from
// the server table, else loads it, and asks it for the factory.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/object.h"

namespace platform::com {

// The server entry point's shape: *out receives a ClassFactory* that the
// module keeps.
using GetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** out);

// A module registers itself when it loads, under its file's path.
void register_server_module(const std::string& module_path, GetClassObjectFn entry);
void unregister_server_module(const std::string& module_path);
// The absolute path of the module file that holds `address`.
std::string module_path_of(const void* address);

// The class's factory, through the registration store.
HRESULT get_class_object(const Guid& clsid, ClassFactory** out);
HRESULT create_instance(const Guid& clsid, std::shared_ptr<ComObject>* out);
// "YORBOLEC.YorbOLECInputCtrl.1" -> its class id (ProgID\CLSID).
std::optional<Guid> class_id_from_prog_id(std::string_view prog_id);

// Registration entries that servers write for their classes.
struct ClassEntry {
  Guid clsid;
  std::string prog_id;
  std::string user_type;  // the class key's default value
  std::string module_path;
  // Controls only.
  bool control = false;
  uint32_t misc_status = 0;
  int toolbox_bitmap = 0;
  Guid type_library;
  std::string type_library_version;
};
bool register_class_entry(const ClassEntry& entry);
bool unregister_class_entry(const Guid& clsid, const std::string& prog_id);

struct TypeLibraryEntry {
  Guid id;
  std::string version;  // "1.0"
  std::string help;     // the library's help string
  std::string module_path;
};
bool register_type_library(const TypeLibraryEntry& entry);
bool unregister_type_library(const Guid& id, const std::string& version);

// "HKEY_CLASSES_ROOT\CLSID\{id}" and the like, for writers of extra values.
std::string class_key(const Guid& clsid);

}  // namespace platform::com
