// Window classes: a name with a procedure and class styles. Windows created
// with that name and no procedure of their own use the class's procedure.
// The built-in controls (controls/controls.h) are always known.
#pragma once
#include <functional>
#include <string>

#include "platform/win/window.h"

namespace platform::win {

struct WindowClass {
  std::string name;
  WindowProc proc;
  UINT style = 0;  // CS_ bits
};

// Names compare ignoring ASCII case. Registering a name again replaces it.
bool register_class(const WindowClass& cls);
bool unregister_class(const std::string& name);
// Registered classes first, then the built-in controls.
bool find_class(const std::string& name, WindowClass* out);
void reset_classes();

// A last resort for names no class was registered under (the control
// containment of platform/com answers class-id names with it). Survives
// reset_classes(); an empty function removes it.
using ClassResolver = std::function<bool(const std::string& name, WindowClass* out)>;
void set_class_resolver(ClassResolver resolver);

}  // namespace platform::win
