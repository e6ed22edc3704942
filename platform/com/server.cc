// Server modules, object creation and class registration entries.
#include "platform/com/server.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/registry/registry.h"

namespace platform::com {
namespace {

namespace reg = platform::registry;

// Guards the map in modules(). It is not recursive, so it must not be held across dlopen: a module
// registering itself while loading takes it on the same thread and would block on itself.
std::mutex g_mutex;
// The map is built on first use, so a module registering from a static constructor finds it ready
// whatever the order of initialisation.
std::map<std::string, GetClassObjectFn>& modules() {
  static std::map<std::string, GetClassObjectFn> m;
  return m;
}

// Gives the map its keys: "/opt/x/../b.so" and "/opt/b.so" meet in one entry when x is a plain
// directory. On a filesystem error the path is used as it stands, and only the same spelling
// matches.
std::string canonical(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

std::string root(std::string_view rest) { return std::string(reg::kClassesRoot) + "\\" + std::string(rest); }

GetClassObjectFn entry_of(const std::string& path) {
  {
    std::lock_guard lock(g_mutex);
    auto it = modules().find(canonical(path));
    if (it != modules().end()) return it->second;
  }
  // Not in the process yet: loading it registers it (its constructor runs);
  // a module that does not is asked for its entry point directly.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return nullptr;
  {
    // Looks again because the module's constructor may have filled the table during dlopen, under
    // the canonical form of its own path.
    std::lock_guard lock(g_mutex);
    auto it = modules().find(canonical(path));
    if (it != modules().end()) return it->second;
  }
  // The handle stays open because the returned pointer lies inside the module. A missing symbol
  // gives null, which get_class_object reports as CO_E_DLLNOTFOUND, just like a failed load.
  return reinterpret_cast<GetClassObjectFn>(dlsym(h, "DllGetClassObject"));
}

}  // namespace

void register_server_module(const std::string& module_path, GetClassObjectFn entry) {
  std::lock_guard lock(g_mutex);
  modules()[canonical(module_path)] = entry;
}

void unregister_server_module(const std::string& module_path) {
  std::lock_guard lock(g_mutex);
  modules().erase(canonical(module_path));
}

std::string module_path_of(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  // The main program answers with the name it was started by.
  if (path.empty() || path.find('/') == std::string::npos) {
    char buf[4096];
    // readlink writes no terminator, so its count sets the length. If it fails, the name from
    // dladdr is kept.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) path.assign(buf, static_cast<size_t>(n));
  }
  return canonical(path);
}

std::string class_key(const Guid& clsid) { return root("CLSID\\" + format_guid(clsid)); }

HRESULT get_class_object(const Guid& clsid, ClassFactory** out) {
  *out = nullptr;
  auto path = reg::store().get_value(class_key(clsid) + "\\InprocServer32", "");
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  GetClassObjectFn entry = entry_of(*path);
  if (!entry) return CO_E_DLLNOTFOUND;
  void* factory = nullptr;
  HRESULT hr = entry(&clsid, &kIidClassFactory, &factory);
  if (failed(hr)) return hr;
  *out = static_cast<ClassFactory*>(factory);
  return S_OK;
}

HRESULT create_instance(const Guid& clsid, std::shared_ptr<ComObject>* out) {
  ClassFactory* f = nullptr;
  HRESULT hr = get_class_object(clsid, &f);
  if (failed(hr)) return hr;
  return f->create_instance(out);
}

std::optional<Guid> class_id_from_prog_id(std::string_view prog_id) {
  auto v = reg::store().get_value(root(std::string(prog_id) + "\\CLSID"), "");
  return v ? parse_guid(*v) : std::nullopt;
}

bool register_class_entry(const ClassEntry& e) {
  auto& s = reg::store();
  std::string key = class_key(e.clsid);
  std::string id = format_guid(e.clsid);
  // The chain stops at the first write that fails and leaves the earlier ones in place; the
  // control values below are then not tried.
  bool ok = s.set_value(key, "", e.user_type) && s.set_value(key + "\\ProgID", "", e.prog_id) &&
            s.set_value(key + "\\InprocServer32", "", e.module_path) && s.set_value(root(e.prog_id), "", e.user_type) &&
            s.set_value(root(e.prog_id) + "\\CLSID", "", id);
  if (ok && e.control) {
    ok = s.create_key(key + "\\Control") &&
         s.set_value(key + "\\MiscStatus", "", "0") &&
         s.set_value(key + "\\MiscStatus\\1", "", std::to_string(e.misc_status)) &&
         s.set_value(key + "\\ToolboxBitmap32", "", e.module_path + ", " + std::to_string(e.toolbox_bitmap)) &&
         s.set_value(key + "\\TypeLib", "", format_guid(e.type_library)) &&
         s.set_value(key + "\\Version", "", e.type_library_version);
  }
  return ok;
}

bool unregister_class_entry(const Guid& clsid, const std::string& prog_id) {
  auto& s = reg::store();
  bool ok = s.delete_tree(class_key(clsid));
  // The delete stands before ok so that it runs even when deleting the class key failed. An empty
  // prog_id is skipped, as root would then name the classes root with a bare trailing backslash.
  if (!prog_id.empty()) ok = s.delete_tree(root(prog_id)) && ok;
  return ok;
}

bool register_type_library(const TypeLibraryEntry& e) {
  auto& s = reg::store();
  std::string key = root("TypeLib\\" + format_guid(e.id) + "\\" + e.version);
  return s.set_value(key, "", e.help) && s.set_value(key + "\\FLAGS", "", "0") &&
         s.set_value(key + "\\0\\win32", "", e.module_path) && s.set_value(key + "\\HELPDIR", "", "");
}

bool unregister_type_library(const Guid& id, const std::string& version) {
  auto& s = reg::store();
  std::string lib = root("TypeLib\\" + format_guid(id));
  // With versions 1.0 and 1.1 stored, deleting 1.0 leaves 1.1 under the library, so its key stays;
  // deleting 1.1 afterwards removes it too.
  bool ok = s.delete_tree(lib + "\\" + version);
  // The library's key goes with its last version.
  if (ok && s.subkeys(lib).empty()) ok = s.delete_tree(lib);
  return ok;
}

}  // namespace platform::com
