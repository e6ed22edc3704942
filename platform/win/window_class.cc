// The registry of window classes.
#include "platform/win/window_class.h"

#include <mutex>
#include <vector>

#include "platform/proc/last_error.h"
#include "platform/win/controls/controls.h"
#include "platform/win/text_util.h"

namespace platform::win {
namespace {

// Guards the class list and the resolver alike. Neither accessor locks, so callers take the mutex
// first; it is not recursive.
std::mutex g_mutex;
std::vector<WindowClass>& classes() {
  static std::vector<WindowClass> list;
  return list;
}

ClassResolver& class_resolver() {
  static ClassResolver resolver;
  return resolver;
}

}  // namespace

bool register_class(const WindowClass& cls) {
  if (cls.name.empty()) {
    set_last_error(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard lock(g_mutex);
  // Replacing in place keeps one entry per name: after "Edit", registering "EDIT" overwrites that
  // entry instead of adding a second.
  for (auto& c : classes())
    if (detail::iequals(c.name, cls.name)) {
      c = cls;
      return true;
    }
  classes().push_back(cls);
  return true;
}

bool unregister_class(const std::string& name) {
  std::lock_guard lock(g_mutex);
  auto& list = classes();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (detail::iequals(it->name, name)) {
      list.erase(it);
      return true;
    }
  set_last_error(ERROR_CANNOT_FIND_WND_CLASS);
  return false;
}

bool find_class(const std::string& name, WindowClass* out) {
  {
    std::lock_guard lock(g_mutex);
    for (auto& c : classes())
      if (detail::iequals(c.name, name)) {
        *out = c;
        return true;
      }
  }
  // Reached when no registered class matched, so a registered class hides a built-in of the same
  // name.
  if (detail::builtin_class(name, out)) return true;
  ClassResolver resolver;
  {
    // The resolver is copied under the lock and called after its release, so it may call
    // register_class itself without blocking on g_mutex.
    std::lock_guard lock(g_mutex);
    resolver = class_resolver();
  }
  return resolver && resolver(name, out);
}

void set_class_resolver(ClassResolver resolver) {
  std::lock_guard lock(g_mutex);
  class_resolver() = std::move(resolver);
}

void reset_classes() {
  std::lock_guard lock(g_mutex);
  classes().clear();
}

}  // namespace platform::win
